// Textures, atlases (frame lists) and the asynchronous texture loader.
//
// Textures are picture files (.png) or our compressed, keyed archives
// (.pvr.ccz, see engine/archive.h). A frame list (.plist) names rectangles
// of one texture; registering it makes its frames available to sprites by
// name.
//
// Textures are keyed by the canonical full path of their file, so a file
// reached through a symbolic link and its target are one texture. The back
// end gets every new texture through Backend::textureLoaded on the main
// thread; the decoded image it is handed (archives, when the back end
// needsPixels()) lives only for that call. PNG files are only measured here
// (IHDR); a back end that wants their pixels decodes the file itself.
//
// Asynchronous loading: addImageAsync resolves the name through the search
// paths at once (callers change the paths right after asking), then reads and
// decodes on the loader thread; the completion callback runs on the main
// thread in step 1 of an animating frame. The headless back end releases
// completions deterministically: in request order, one every
// `loadFramesPerArchive()` animating frames (1 by default: a request made in
// frame F completes in frame F + 1), waiting for the loader thread when it is
// slower, so a seeded run is the same frame by frame. A texture that fails to
// load (missing, bad magic, wrong key, truncated) is logged with its name and
// the reason and still completes, with a null texture, so nothing waits for
// ever. TextureCache::removeAll and Director::reset drop pending requests
// without calling them back.
//
// Frame-list files (.plist), plain text, one record a line; '#' starts a
// comment, blank lines are skipped, words are separated by blanks:
//
//   texture <file name> <width px> <height px>
//   frame <name> <x> <y> <w> <h> [r]
//
// Exactly one texture line, before the frames. x and y are pixels from the
// top left of the texture, w and h the frame's size in pixels as shown. With
// "r" the frame is stored turned by 90 degrees, so it takes h x w pixels in
// the texture. Names hold no blanks and appear once. Every frame lies inside
// the texture. Anything else makes the list malformed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {

struct Texture {
    std::string path;             // full path it was loaded from
    int width = 0;                // pixels
    int height = 0;               // pixels
    // The pixels live only in the back end (no copy is kept here).
    void* backend_handle = nullptr;  // back-end object (SDL texture), owned by the back end
    // Pixels the back end holds: one for every reduction x reduction of the
    // file's (see textureReduction); 0 when it holds none. width and height
    // stay the file's, so frames and texture coordinates never change.
    int reduction = 0;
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
    // Called by sprites made from files and by frame-list registration.
    Texture* addImage(const std::string& name);
    // Asynchronous load; `done` runs on the main thread in a later frame with
    // the texture, or null when it failed. Called by the staged loading.
    void addImageAsync(const std::string& name, std::function<void(Texture*)> done);
    Texture* getTextureForKey(const std::string& full_path) const;
    void removeAll();

    // Requests not yet completed (tests, loading diagnostics).
    size_t pendingCount() const;

    // Pixels only for what a screen shows. A texture held back (the name is
    // resolved through the search paths now) loads with its size but without
    // pixels, and its pixels go when it is loaded already; they come back
    // when a frame list registers on it, and go again when the last list on
    // it is removed. Headless runs hold no pixels, so none of this shows there.
    void holdPixels(const std::string& name);
    // Starts decoding a held texture's pixels on the loader thread, for a
    // screen about to open (the name through the search paths now); the
    // frame list that registers on it then waits for that decode instead of
    // doing its own.
    void prefetchPixels(const std::string& name);
    // Decodes the pixels of a texture that holds none (frame lists call it).
    void ensurePixels(Texture& texture);
    // Lets the back end drop the pixels; the texture stays, held back.
    void releasePixels(Texture& texture);
    // Decodes again every archive whose pixels are at another reduction than
    // textureReduction() (the window grew past what they cover).
    void reloadPixels();

private:
    friend class LoaderAccess;
    std::map<std::string, std::unique_ptr<Texture>> textures_;
    std::set<std::string> held_;  // keys whose pixels no screen needs
};

// Archives are decoded at a fraction of their size when the display shows
// them smaller: 1, 2, 4 or 8 (each side divided by it). Set by the back end
// from the window; loads started later use it.
void setTextureReduction(int reduction);
int textureReduction();
// The largest of 1, 2, 4 and 8 that keeps at least one texture pixel for
// every pixel shown: the art has `art_px_per_point` pixels per design point
// (the content scale), the display shows `shown_px_per_point`.
int chooseTextureReduction(float art_px_per_point, float shown_px_per_point);
// Back ends call it every frame with the pixels per design point they show.
// The first call, and any that needs a smaller reduction than the one in use
// (the window grew past what the pixels cover, or went full screen), sets
// it and decodes the archives again; a shrinking display keeps the sharper
// pixels it has.
void fitTexturesToDisplay(float shown_px_per_point);

// Headless pacing of asynchronous loads: frames each archive takes (>= 1).
void setLoadFramesPerArchive(int frames);
int loadFramesPerArchive();

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Reads the frame list and registers its frames for `texture_name`
    // (loading that texture synchronously if it is not loaded yet; an empty
    // name takes the list's own texture line). A list that cannot be read is
    // logged and counts as registered. Lists are told apart by full path, so
    // the same list name in two machine folders is two lists; a frame name
    // registered again is taken over by the newer list, and registering a
    // known list again makes all of its own frames win once more (no file is
    // read). Frames are shared with the sprites showing them: a frame that is
    // replaced or removed lives on until the last such sprite lets go.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& texture_name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeAll();

    // Null when no registered list holds the frame.
    const SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The same, shared: what sprites keep (a sprite keeps its frame alive).
    std::shared_ptr<const SpriteFrame> findSpriteFrame(const std::string& name) const;

private:
    struct Entry {
        std::shared_ptr<const SpriteFrame> frame;
        std::string owner;  // key of the list that registered it last
    };
    std::map<std::string, std::vector<std::shared_ptr<const SpriteFrame>>> lists_;  // list key -> its frames
    std::map<std::string, Entry> frames_;                                         // name -> current frame
};

// Parses the frame-list format above: returns false on any malformed
// content, with `error` (when given) saying what was wrong and on which line.
// Frame size in points uses `content_scale`.
bool parseFrameList(const std::string& text, float content_scale, std::vector<SpriteFrame>& out,
                    std::string& texture_file, std::string* error = nullptr);

}  // namespace eng
