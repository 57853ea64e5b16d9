#include "engine/files.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Joins with exactly one '/' between the parts; an empty folder means "here".
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Anything we could open as a file: a directory never counts.
bool isReadableFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return false;
    return !fs::is_directory(st);
}

template <typename Container>
std::optional<Container> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Container out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return out;
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::setAssetRoot(const std::string& root) {
    asset_root_ = root;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    search_paths_ = paths;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    return fullPathForFilename(name, search_paths_);
}

std::string FileUtils::fullPathForFilename(const std::string& name, const std::vector<std::string>& search_paths) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isReadableFile(name) ? name : std::string();

    for (const std::string& folder : search_paths) {
        // An absolute search folder is taken as it stands, anything else
        // hangs off the asset root.
        const std::string base = (!folder.empty() && folder.front() == '/') ? folder : joinPath(asset_root_, folder);
        const std::string candidate = joinPath(base, name);
        if (isReadableFile(candidate)) return candidate;
    }
    const std::string at_root = joinPath(asset_root_, name);
    if (isReadableFile(at_root)) return at_root;
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole<std::vector<uint8_t>>(path);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole<std::string>(path);
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_path_ = dir;
    if (dir.empty()) return;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) log("files: cannot create the writable folder %s (%s)", dir.c_str(), ec.message().c_str());
}

std::string defaultSaveDir(const std::string& app_name) {
    // XDG says a relative $XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return joinPath(xdg, app_name);

    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        std::error_code ec;
        home = fs::current_path(ec).string();
        if (ec || home.empty()) home = "/tmp";
    }
    return joinPath(joinPath(home, ".local/share"), app_name);
}

}  // namespace eng
