// Asset look-up and whole-file reads.
//
// The search paths are folders relative to the asset root. A relative name is
// looked up in each listed folder in order; the list always ends with the
// asset root itself, so "data/...", "fonts/..." and "sound/..." resolve
// whatever folders the loaders have set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// A data or asset file is read only when it is a regular file (a link to
// one is followed) of at most this size; anything else is logged and taken
// as missing.
constexpr uintmax_t kMaxAssetFileBytes = 64ull * 1024 * 1024;

// The whole file at `path` as it stands (no search paths) under the rule
// above: nullopt when it is missing, unreadable or refused. Safe on any
// thread: the texture loader reads archives with it.
std::optional<std::vector<uint8_t>> readAssetFile(const std::string& path);

class FileUtils {
public:
    static FileUtils& instance();

    // Set once at start-up by the launcher (the generated asset folder).
    void setAssetRoot(const std::string& root);
    const std::string& getAssetRoot() const { return asset_root_; }

    void setSearchPaths(const std::vector<std::string>& paths);
    // As set by the game, without the implicit root entry.
    const std::vector<std::string>& getSearchPaths() const { return search_paths_; }

    // Full path of the first match, or empty when the file is nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    // The same through the folders given instead of the search paths set.
    std::string fullPathForFilename(const std::string& name, const std::vector<std::string>& search_paths) const;
    bool isFileExist(const std::string& name) const;

    // Whole file; nullopt when missing, unreadable or refused (above).
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Folder the game may write to (the save folder); created on demand.
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath() const { return writable_path_; }

private:
    std::string asset_root_;
    std::vector<std::string> search_paths_;
    std::string writable_path_;
};

// The user's data folder for the game, following the XDG rules:
// $XDG_DATA_HOME/<app>, else $HOME/.local/share/<app>.
std::string defaultSaveDir(const std::string& app_name);

}  // namespace eng
