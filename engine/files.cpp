#include "engine/files.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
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

// A refused file is named in the log once, not at every look-up.
void logRefusedOnce(const std::string& path, const char* why) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> lock(mutex);
    if (said.size() < 256 && said.insert(path).second) log("files: %s %s; it is not read", path.c_str(), why);
}

// Only a regular file (a link is followed) within the size limit is a file
// the game reads: a FIFO would hang the frame, a device never ends.
bool isReadableFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return false;
    if (!fs::is_regular_file(st)) {
        logRefusedOnce(path, "is not a regular file");
        return false;
    }
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxAssetFileBytes) {
        logRefusedOnce(path, "is larger than the 64 MiB a data or asset file may have");
        return false;
    }
    return true;
}

template <typename Container>
std::optional<Container> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // No more than the limit, even if the file grows or is replaced meanwhile.
    Container out;
    // Sized once from the file, not grown by doubling as it is read.
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (!ec) out.reserve(static_cast<size_t>(std::min<uintmax_t>(size, kMaxAssetFileBytes + 1)));
    char chunk[1 << 16];
    while (out.size() <= kMaxAssetFileBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        out.insert(out.end(), chunk, chunk + in.gcount());
    }
    if (in.bad()) return std::nullopt;
    if (out.size() > kMaxAssetFileBytes) {
        logRefusedOnce(path, "is larger than the 64 MiB a data or asset file may have");
        return std::nullopt;
    }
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

std::optional<std::vector<uint8_t>> readAssetFile(const std::string& path) {
    if (!isReadableFile(path)) return std::nullopt;
    return readWhole<std::vector<uint8_t>>(path);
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
    // Stored before the folder is made, so getWritablePath returns it even when creation fails. A
    // folder that already exists is no error.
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
    // An unset and an empty HOME are treated alike: both fall back to the home folder in the user
    // database, then to the current folder, and last to /tmp.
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
