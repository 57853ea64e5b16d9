// Textures, atlases (frame lists) and the asynchronous texture loader.
//
// Textures are picture files (.png) or our compressed, keyed archives
// (.pvr.ccz, see engine/archive.h). A frame list (.plist) names rectangles
// of one texture; registering it makes its frames available to sprites by
// name.
//
// Asynchronous loading: addImageAsync reads and decodes on the loader thread;
// the completion callback runs on the main thread between frames (step 1).
// The headless back end releases completions deterministically: one finished
// archive every `loadFramesPerArchive()` frames (1 by default), in request
// order. A texture that fails to load is logged and still completes (with a
// null texture), so nothing waits for ever.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {

struct Texture {
    std::string path;             // full path it was loaded from
    int width = 0;                // pixels
    int height = 0;               // pixels
    std::vector<uint8_t> rgba;    // decoded pixels (desktop back end); may be empty headless
    void* backend_handle = nullptr;  // back-end object (SDL texture), owned by the back end
};

struct SpriteFrame {
    std::string name;
    std::string texture_path;  // the texture it lives in
    Rect rect;                 // pixels within the texture (x, y from the top left)
    bool rotated = false;
    Size size_points;          // rect size / content scale factor
};

// The four-word key of the texture archives (a build setting).
struct ArchiveKey {
    uint32_t w[4] = {0, 0, 0, 0};
};
void setArchiveKey(const ArchiveKey& key);
const ArchiveKey& getArchiveKey();

class TextureCache {
public:
    static TextureCache& instance();

    // Synchronous load through the search paths; null (logged) when it fails.
    Texture* addImage(const std::string& name);
    // Asynchronous load; `done` runs on the main thread in a later frame.
    void addImageAsync(const std::string& name, std::function<void(Texture*)> done);
    Texture* getTextureForKey(const std::string& full_path) const;
    void removeAll();

    // Requests not yet completed (tests, loading diagnostics).
    size_t pendingCount() const;

private:
    friend class LoaderAccess;
    std::map<std::string, std::unique_ptr<Texture>> textures_;
};

// Headless pacing of asynchronous loads: frames each archive takes (>= 1).
void setLoadFramesPerArchive(int frames);
int loadFramesPerArchive();

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Reads the frame list and registers its frames for `texture_name`
    // (loading that texture synchronously if it is not loaded yet). A list
    // that cannot be read is logged and counts as registered.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& texture_name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeAll();

    // Null when no registered list holds the frame.
    const SpriteFrame* getSpriteFrameByName(const std::string& name) const;

private:
    std::map<std::string, std::vector<std::string>> lists_;  // plist -> its frame names
    std::map<std::string, SpriteFrame> frames_;
};

// Parses our frame-list format (see tools/assetgen): returns false on any
// malformed content. Frame size in points uses `content_scale`.
bool parseFrameList(const std::string& text, float content_scale, std::vector<SpriteFrame>& out,
                    std::string& texture_file);

}  // namespace eng
