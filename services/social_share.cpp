/*
 * Stands in for a social network by copying the picture and its caption into the user's pictures
 * folder, and holds the bridge the game currently uses. A post finds the folder from the
 * environment, picks an unused file name, copies the picture, writes the text beside it and posts
 * a result code. One error code runs through the saving steps, so a failure in one skips those
 * after it. The fake bridge only records the post and answers with a preset result.
 */
#include "services/social_share.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/director.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace {

// A static inside the function is built on first use, so it is ready even if called while other
// globals are being set up.
std::unique_ptr<SocialShare>& slot() {
    static std::unique_ptr<SocialShare> s;
    return s;
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return v && *v ? std::string(v) : fallback;
}

// One value of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures". Only
// "$HOME/..." and absolute paths are valid there.
std::string picturesFromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        const size_t at = line.find_first_not_of(" \t");
        // Leading blanks are allowed. Comment lines and other keys fail this comparison and are
        // skipped.
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string v = line.substr(at + key.size());
        if (v.size() < 2 || v.front() != '"') continue;
        const size_t close = v.find('"', 1);
        if (close == std::string::npos) continue;
        v = v.substr(1, close - 1);
        if (v.rfind("$HOME", 0) == 0) {
            // Replaces the five characters of "$HOME": with home "/home/u", "$HOME/Pictures"
            // becomes "/home/u/Pictures".
            v = home + v.substr(5);
        } else if (v.empty() || v.front() != '/') {
            // A relative or empty path is passed over and the search goes on, so the first usable
            // entry wins.
            continue;
        }
        return v;
    }
    return "";
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char buf[32] = "";
    // If the local time cannot be had, the buffer stays an empty string.
    if (localtime_r(&now, &local)) std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

std::string userPicturesDir() {
    const std::string home = envOr("HOME", "");
    std::string dir = envOr("XDG_PICTURES_DIR", "");
    if (dir.empty()) {
        const std::string config = envOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
        if (!config.empty()) dir = picturesFromUserDirs(config + "/user-dirs.dirs", home);
    }
    if (dir.empty() && !home.empty()) dir = home + "/Pictures";
    return dir;
}

bool LocalSocialShare::isAvailable(int service) const {
    return service == kSocialFacebook && !userPicturesDir().empty();
}

void LocalSocialShare::postMessage(int service, const std::string& message, const std::string& image_path,
                                   const std::string& caption, std::function<void(int result)> done) {
    int result = kShareDone;
    const std::string dir = userPicturesDir();
    std::error_code ec;
    if (service != kSocialFacebook || dir.empty()) {
        result = kShareFailed;
    } else {
        // A folder that already exists is no error. A real failure sets ec, which skips the copy
        // loop and the text file.
        fs::create_directories(dir, ec);
        // Two games (on two save folders) share the pictures folder: the
        // process id keeps their names apart, and a name already there is
        // never written over.
        std::string base;
        for (int tries = 0; !ec; ++tries) {
            base = dir + "/kanzashi-slots-" + timeStamp() + "-" + std::to_string(static_cast<long>(::getpid())) + "-" +
                   std::to_string(++saved_count_);
            // Without an overwrite option the copy itself reports a taken name, so no separate
            // check is needed. Only that error is retried, each time with a higher counter, for at
            // most 101 attempts; the last one leaves its error in ec.
            fs::copy_file(image_path, base + ".png", fs::copy_options::none, ec);
            if (ec != std::errc::file_exists || tries == 100) break;
            ec.clear();
        }
        if (!ec) {
            std::ofstream text(base + ".txt");
            text << caption << '\n';
            if (!message.empty()) text << message << '\n';
            if (!text) ec = std::make_error_code(std::errc::io_error);
        }
        if (ec) {
            eng::log("share: cannot save the picture into %s: %s", dir.c_str(), ec.message().c_str());
            result = kShareFailed;
        } else {
            last_saved_ = base + ".png";
            eng::log("share: picture saved as %s", last_saved_.c_str());
        }
    }
    // The closure holds only the callback and the code, not the bridge, so it still works if the
    // bridge is replaced before it runs. Failures are reported this way too.
    if (done) eng::Director::instance().post([done, result] { done(result); });
}

void FakeSocialShare::postMessage(int service, const std::string& message, const std::string& image_path,
                                  const std::string& caption, std::function<void(int result)> done) {
    posts.push_back({service, message, image_path, caption});
    // Copied now, so a test that changes result afterwards does not alter an answer already on its
    // way.
    const int r = result;
    if (done) eng::Director::instance().post([done, r] { done(r); });
}

SocialShare& socialShare() {
    // Also covers a null install: the slot is then empty and the next call makes a new local
    // bridge.
    if (!slot()) slot() = std::make_unique<LocalSocialShare>();
    return *slot();
}

// Destroys the former bridge, so a reference obtained earlier from socialShare() must not be used
// after this.
void installSocialShare(std::unique_ptr<SocialShare> bridge) { slot() = std::move(bridge); }
