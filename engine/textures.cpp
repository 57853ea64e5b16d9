// Texture cache, frame lists and the loader thread.
//
// Sections: picture files (PNG header, archives) / texture cache / loader
// thread and paced completions / frame lists.
#include "engine/textures.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/archive.h"
#include "engine/backend.h"
#include "engine/director.h"
#include "engine/engine_internal.h"
#include "engine/files.h"
#include "engine/log.h"

namespace eng {
namespace {

ArchiveKey g_key;
int g_frames_per_archive = 1;
// Read by the loader thread when it starts a decode: a load asked for
// before the window's first frame still comes at the window's scale.
std::atomic<int> g_reduction{1};
bool g_fitted = false;  // fitTexturesToDisplay has set g_reduction

// --- picture files -------------------------------------------------------------

struct LoadResult {
    bool ok = false;
    std::string reason;  // why it failed
    int width = 0;
    int height = 0;
    bool has_pixels = false;
    int reduction = 0;  // what the pixels handed on will be (0: none)
    DecodedImage image;
};

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Reads and checks one picture file. Touches no shared state, so the loader
// thread runs it as well as the main thread.
LoadResult loadPicture(const std::string& path, const ArchiveKey& key, bool want_pixels, int reduction) {
    LoadResult r;
    std::optional<std::vector<uint8_t>> data = readAssetFile(path);
    if (!data) {
        r.reason = "cannot read the file";
        return r;
    }
    const std::vector<uint8_t>& bytes = *data;
    const bool png_magic = bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
    const bool archive_magic = bytes.size() >= 4 && std::memcmp(bytes.data(), "SLTA", 4) == 0;
    if (archive_magic || endsWith(path, ".pvr.ccz") || endsWith(path, ".ccz")) {
        ArchiveStatus st;
        if (want_pixels) {
            // The texture keeps the file's size; only the pixels shrink.
            st = peekArchive(bytes, key, r.width, r.height);
            if (st == ArchiveStatus::Ok) st = decodeArchive(bytes, key, r.image, reduction);
            r.has_pixels = st == ArchiveStatus::Ok;
            r.reduction = !r.has_pixels ? 0 : (reduction == 2 || reduction == 4 || reduction == 8 ? reduction : 1);
        } else {
            st = peekArchive(bytes, key, r.width, r.height);
        }
        if (st != ArchiveStatus::Ok) {
            r.reason = archiveStatusText(st);
            return r;
        }
    } else if (png_magic) {
        // Size from the IHDR chunk; the desktop back end decodes the pixels itself.
        if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
            r.reason = "truncated PNG header";
            return r;
        }
        r.width = static_cast<int>(be32(bytes.data() + 16));
        r.height = static_cast<int>(be32(bytes.data() + 20));
        r.reduction = want_pixels ? 1 : 0;  // pictures are small: the back end keeps them whole
    } else {
        r.reason = bytes.empty() ? "empty file" : "bad magic: not a PNG or texture archive";
        return r;
    }
    if (r.width <= 0 || r.height <= 0) {
        r.reason = "picture has no size";
        return r;
    }
    r.ok = true;
    return r;
}

bool isArchivePath(const std::string& path) { return endsWith(path, ".ccz"); }

std::string canonicalKey(const std::string& full) {
    std::error_code ec;
    auto p = std::filesystem::canonical(full, ec);
    return ec ? full : p.string();
}

// An archive's file and decoding buffers are megabytes, freed between
// textures that stay: hand the free pages back rather than let the
// allocator keep them.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool backendWantsPixels() {
    Backend* b = Director::instance().getBackend();
    return b && b->needsPixels();
}

// --- loader thread -----------------------------------------------------------------

struct Request {
    std::string name;      // as asked for (for messages)
    std::string full;      // resolved path; empty when no search path holds it
    std::string key_path;  // cache key
    ArchiveKey key;
    bool want_pixels = false;
    uint64_t request_frame = 0;
    // Main-thread loading: where to look again for a file still arriving.
    std::vector<std::string> search_paths;
    std::function<void(Texture*)> done;
    bool needs_load = true;
    // Written by the loader thread under the loader's mutex.
    bool finished = false;
    bool cancelled = false;
    LoadResult result;
};

struct Loader {
    std::mutex mutex;
    std::condition_variable work_ready;
    std::condition_variable work_done;
    std::deque<std::shared_ptr<Request>> work;  // for the thread
    bool thread_started = false;

    std::deque<std::shared_ptr<Request>> pending;  // main thread only, request order
    uint64_t last_release_frame = 0;
    std::map<std::string, std::shared_ptr<Request>> prefetches;  // main thread only, by cache key

    void start(const std::shared_ptr<Request>& req) {
        ensureThread();
        std::lock_guard<std::mutex> lock(mutex);
        work.push_back(req);
        work_ready.notify_one();
    }

    void dropPrefetch(const std::string& key_path) {
        auto it = prefetches.find(key_path);
        if (it == prefetches.end()) return;
        std::lock_guard<std::mutex> lock(mutex);
        it->second->cancelled = true;
        prefetches.erase(it);
    }

    void ensureThread() {
        if (thread_started) return;
        thread_started = true;
        // Detached: the loader lives as long as the program and only ever
        // blocks on its own queue, which is never destroyed.
        std::thread([this] { run(); }).detach();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work_ready.wait(lock, [this] { return !work.empty(); });
            std::shared_ptr<Request> req = std::move(work.front());
            work.pop_front();
            if (req->cancelled) continue;
            const std::string path = req->full;
            const ArchiveKey key = req->key;
            const bool pixels = req->want_pixels;
            const int reduction = g_reduction.load();
            lock.unlock();
            LoadResult result = loadPicture(path, key, pixels, reduction);
            lock.lock();
            req->result = std::move(result);
            req->finished = true;
            work_done.notify_all();
        }
    }

    void waitFor(const std::shared_ptr<Request>& req) {
        std::unique_lock<std::mutex> lock(mutex);
        work_done.wait(lock, [&] { return req->finished; });
    }

    bool isFinished(const std::shared_ptr<Request>& req) {
        std::lock_guard<std::mutex> lock(mutex);
        return req->finished;
    }

    void cancelAll() {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& r : pending) r->cancelled = true;
        pending.clear();
        for (auto& [key, r] : prefetches) r->cancelled = true;
        prefetches.clear();
        last_release_frame = 0;
    }
};

Loader& loader() {
    static auto* l = new Loader;
    return *l;
}

}  // namespace

// Registers a loaded picture in the cache (main thread).
class LoaderAccess {
public:
    static Texture* insert(TextureCache& cache, const std::string& key_path, LoadResult& r) {
        auto tex = std::make_unique<Texture>();
        tex->path = key_path;
        tex->width = r.width;
        tex->height = r.height;
        Texture* raw = tex.get();
        cache.textures_[key_path] = std::move(tex);
        hand(*raw, r);
        return raw;
    }

    // The decoded image is the back end's to upload; it is not kept.
    static void hand(Texture& tex, LoadResult& r) {
        tex.reduction = r.reduction;
        if (Backend* b = Director::instance().getBackend()) b->textureLoaded(tex, r.has_pixels ? &r.image : nullptr);
        dropImage(r);
    }

    static void dropImage(LoadResult& r) {
        if (r.image.rgba.empty()) return;
        r.image = DecodedImage{};
        returnFreedMemory();
    }

    static bool held(const TextureCache& cache, const std::string& key_path) { return cache.held_.count(key_path) > 0; }

    static void complete(TextureCache& cache, Request& req) {
        Texture* tex = nullptr;
        if (!req.key_path.empty()) tex = cache.getTextureForKey(req.key_path);
        if (!tex) {
            if (req.full.empty()) {
                log("cannot load texture %s: file not found", req.name.c_str());
            } else {
                if (!req.needs_load) {
                    // It was cached when asked for and dropped since: load it now.
                    req.result = loadPicture(req.full, req.key, req.want_pixels && !held(cache, req.key_path),
                                             g_reduction.load());
                }
                if (req.result.ok) {
                    tex = insert(cache, req.key_path, req.result);
                    // The window changed its scale while this one was decoding.
                    if (tex->reduction > 0 && tex->reduction != g_reduction && isArchivePath(tex->path))
                        cache.reloadPixels();
                } else {
                    log("cannot load texture %s: %s", req.name.c_str(), req.result.reason.c_str());
                }
            }
        }
        // Decoded, but cached meanwhile by another load: never handed on.
        dropImage(req.result);
        // The callback may ask for the next texture; the request is already off the queue.
        std::function<void(Texture*)> done = std::move(req.done);
        if (done) done(tex);
    }
};

// --- archive key and pacing ------------------------------------------------------------

void setArchiveKey(const ArchiveKey& key) { g_key = key; }
const ArchiveKey& getArchiveKey() { return g_key; }

void setTextureReduction(int reduction) {
    g_reduction = reduction == 2 || reduction == 4 || reduction == 8 ? reduction : 1;
}
int textureReduction() { return g_reduction; }

int chooseTextureReduction(float art_px_per_point, float shown_px_per_point) {
    if (!(art_px_per_point > 0) || !(shown_px_per_point > 0)) return 1;
    int r = 1;
    while (r < 8 && art_px_per_point / static_cast<float>(r * 2) >= shown_px_per_point) r *= 2;
    return r;
}

void fitTexturesToDisplay(float shown_px_per_point) {
    const int wanted = chooseTextureReduction(Director::instance().getContentScaleFactor(), shown_px_per_point);
    if (g_fitted && wanted >= g_reduction) return;
    g_fitted = true;
    if (wanted == g_reduction) return;
    log("textures: decoded at 1/%d of the art's size for %.2f pixels a point", wanted, shown_px_per_point);
    setTextureReduction(wanted);
    TextureCache::instance().reloadPixels();
}

void setLoadFramesPerArchive(int frames) { g_frames_per_archive = std::max(1, frames); }
int loadFramesPerArchive() { return g_frames_per_archive; }

// --- texture cache -------------------------------------------------------------------------

TextureCache& TextureCache::instance() {
    static auto* c = new TextureCache;
    return *c;
}

Texture* TextureCache::addImage(const std::string& name) {
    const std::string full = FileUtils::instance().fullPathForFilename(name);
    if (full.empty()) {
        log("cannot load texture %s: file not found", name.c_str());
        return nullptr;
    }
    const std::string key_path = canonicalKey(full);
    if (Texture* t = getTextureForKey(key_path)) return t;
    LoadResult r = loadPicture(full, g_key, backendWantsPixels() && held_.count(key_path) == 0, g_reduction);
    if (!r.ok) {
        log("cannot load texture %s: %s", name.c_str(), r.reason.c_str());
        return nullptr;
    }
    return LoaderAccess::insert(*this, key_path, r);
}

void TextureCache::addImageAsync(const std::string& name, std::function<void(Texture*)> done) {
    Loader& l = loader();
    auto req = std::make_shared<Request>();
    req->name = name;
    // Resolved now: the caller may change the search paths right after asking.
    req->full = FileUtils::instance().fullPathForFilename(name);
    req->key = g_key;
    req->want_pixels = backendWantsPixels();
    req->request_frame = Director::instance().getAnimatedFrames();
    req->done = std::move(done);
    Backend* backend = Director::instance().getBackend();
    const bool main_thread = backend && backend->loadsOnMainThread();
    if (main_thread) req->search_paths = FileUtils::instance().getSearchPaths();
    if (req->full.empty()) {
        // A file still on its way is looked for again when its turn comes.
        req->needs_load = main_thread && backend->assetsArriving();
        req->finished = !req->needs_load;
    } else {
        req->key_path = canonicalKey(req->full);
        if (held_.count(req->key_path)) req->want_pixels = false;
        if (getTextureForKey(req->key_path)) {
            req->needs_load = false;
            req->finished = true;
        }
    }
    l.pending.push_back(req);
    if (req->needs_load && !main_thread) l.start(req);
}

Texture* TextureCache::getTextureForKey(const std::string& full_path) const {
    auto it = textures_.find(full_path);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAll() {
    loader().cancelAll();
    held_.clear();
    Backend* b = Director::instance().getBackend();
    for (auto& [path, tex] : textures_) {
        if (b) b->textureReleased(*tex);
    }
    textures_.clear();
}

size_t TextureCache::pendingCount() const { return loader().pending.size(); }

void TextureCache::holdPixels(const std::string& name) {
    const std::string full = FileUtils::instance().fullPathForFilename(name);
    if (full.empty()) return;
    const std::string key_path = canonicalKey(full);
    held_.insert(key_path);
    if (Texture* t = getTextureForKey(key_path)) releasePixels(*t);
}

void TextureCache::prefetchPixels(const std::string& name) {
    Backend* b = Director::instance().getBackend();
    // Without a loader thread a decode now would only move the wait forward.
    if (!b || !b->needsPixels() || b->loadsOnMainThread()) return;
    const std::string full = FileUtils::instance().fullPathForFilename(name);
    if (full.empty()) return;
    const std::string key_path = canonicalKey(full);
    Texture* t = getTextureForKey(key_path);
    Loader& l = loader();
    if ((t && t->reduction > 0) || l.prefetches.count(key_path)) return;
    auto req = std::make_shared<Request>();
    req->name = name;
    req->full = full;
    req->key_path = key_path;
    req->key = g_key;
    req->want_pixels = true;
    l.prefetches[key_path] = req;
    l.start(req);
}

void TextureCache::ensurePixels(Texture& texture) {
    held_.erase(texture.path);
    Loader& l = loader();
    std::shared_ptr<Request> ahead;
    if (auto it = l.prefetches.find(texture.path); it != l.prefetches.end()) {
        ahead = it->second;
        l.prefetches.erase(it);
    }
    if (texture.reduction > 0 || !backendWantsPixels()) return;
    LoadResult r;
    if (ahead) {
        l.waitFor(ahead);
        r = std::move(ahead->result);
    }
    // Decoded at another scale meanwhile, or not started: decode here.
    if (!r.ok || !r.has_pixels || r.reduction != g_reduction) r = loadPicture(texture.path, g_key, true, g_reduction);
    if (!r.ok) {
        log("cannot load texture %s again: %s", texture.path.c_str(), r.reason.c_str());
        return;
    }
    LoaderAccess::hand(texture, r);
}

void TextureCache::releasePixels(Texture& texture) {
    held_.insert(texture.path);
    loader().dropPrefetch(texture.path);
    if (texture.reduction == 0) return;
    texture.reduction = 0;
    if (Backend* b = Director::instance().getBackend()) b->textureReleased(texture);
    returnFreedMemory();
}

void TextureCache::reloadPixels() {
    if (!backendWantsPixels()) return;
    for (auto& [path, tex] : textures_) {
        // Pictures are kept whole; only archives follow the window.
        if (tex->reduction == 0 || tex->reduction == g_reduction || !isArchivePath(path)) continue;
        LoadResult r = loadPicture(path, g_key, true, g_reduction);
        if (r.ok) {
            LoaderAccess::hand(*tex, r);
        } else {
            log("cannot load texture %s again: %s", path.c_str(), r.reason.c_str());
        }
    }
}

namespace detail {

void deliverTextureCompletions() {
    Loader& l = loader();
    if (l.pending.empty()) return;
    TextureCache& cache = TextureCache::instance();
    Backend* b = Director::instance().getBackend();
    if (b && b->pacedLoading()) {
        // One completion per loadFramesPerArchive() frames, in request order,
        // whatever the loader thread's speed: a seeded run repeats exactly.
        const uint64_t now = Director::instance().getAnimatedFrames();
        std::shared_ptr<Request> head = l.pending.front();
        const uint64_t due =
            std::max(head->request_frame, l.last_release_frame) + static_cast<uint64_t>(g_frames_per_archive);
        if (now < due) return;
        l.waitFor(head);
        l.pending.pop_front();
        l.last_release_frame = now;
        LoaderAccess::complete(cache, *head);
        return;
    }
    if (b && b->loadsOnMainThread()) {
        // No loader thread: the head request is read here, one a frame, so
        // the loading screen still moves between archives.
        std::shared_ptr<Request> head = l.pending.front();
        if (!head->finished) {
            if (head->full.empty()) {
                head->full = FileUtils::instance().fullPathForFilename(head->name, head->search_paths);
                if (head->full.empty() && b->assetsArriving()) return;
            }
            if (!head->full.empty()) {
                head->key_path = canonicalKey(head->full);
                if (cache.getTextureForKey(head->key_path)) {
                    head->needs_load = false;
                } else {
                    head->result = loadPicture(head->full, head->key,
                                               head->want_pixels && !LoaderAccess::held(cache, head->key_path),
                                               g_reduction.load());
                }
            }
            head->finished = true;
        }
        l.pending.pop_front();
        LoaderAccess::complete(cache, *head);
        return;
    }
    while (!l.pending.empty() && l.isFinished(l.pending.front())) {
        std::shared_ptr<Request> head = l.pending.front();
        l.pending.pop_front();
        LoaderAccess::complete(cache, *head);
    }
}

void cancelTextureLoads() { loader().cancelAll(); }

void resetTextureFit() {
    g_fitted = false;
    g_reduction = 1;
}

}  // namespace detail

// --- frame lists ----------------------------------------------------------------------------

namespace {



bool parseInt(const std::string& s, int& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// The parser behind parseFrameList; `error` says what was wrong and where.
bool parseFrameListText(const std::string& text, float content_scale, std::vector<SpriteFrame>& out,
                        std::string& texture_file, std::string& error) {
    out.clear();
    texture_file.clear();
    int tex_w = 0, tex_h = 0;
    bool have_texture = false;
    std::istringstream lines(text);
    std::string line;
    int line_no = 0;
    const float scale = content_scale > 0.0f ? content_scale : 1.0f;
    auto fail = [&](const char* what) {
        error = "line " + std::to_string(line_no) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++line_no;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        if (w[0] == "texture") {
            if (have_texture) return fail("second texture line");
            if (w.size() != 4) return fail("texture line needs a file, a width and a height");
            if (!parseInt(w[2], tex_w) || !parseInt(w[3], tex_h) || tex_w <= 0 || tex_h <= 0)
                return fail("bad texture size");
            texture_file = w[1];
            have_texture = true;
        } else if (w[0] == "frame") {
            if (!have_texture) return fail("frame before the texture line");
            if (w.size() != 6 && w.size() != 7) return fail("frame line needs a name, x, y, w, h and maybe r");
            int x, y, fw, fh;
            if (!parseInt(w[2], x) || !parseInt(w[3], y) || !parseInt(w[4], fw) || !parseInt(w[5], fh))
                return fail("frame numbers are not integers");
            const bool rotated = w.size() == 7;
            if (rotated && w[6] != "r") return fail("unknown frame flag");
            if (x < 0 || y < 0 || fw <= 0 || fh <= 0) return fail("frame has a negative place or no size");
            // A rotated frame lies turned by 90 degrees in the texture.
            const int used_w = rotated ? fh : fw;
            const int used_h = rotated ? fw : fh;
            // Compared as differences: x + w of a hostile list overflows int.
            if (used_w > tex_w - x || used_h > tex_h - y) return fail("frame lies outside the texture");
            for (const SpriteFrame& f : out) {
                if (f.name == w[1]) return fail("frame name used twice");
            }
            SpriteFrame f;
            f.name = w[1];
            f.rect = Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(fw), static_cast<float>(fh)};
            f.rotated = rotated;
            f.size_points = Size{static_cast<float>(fw) / scale, static_cast<float>(fh) / scale};
            out.push_back(std::move(f));
        } else {
            return fail("unknown record");
        }
    }
    if (!have_texture) {
        line_no = 0;
        return fail("no texture line");
    }
    return true;
}

// Lists are known by full path: the machines share list names in different
// folders. Screens ask "is it registered?" on every gate frame, so found
// paths are remembered per name and search-path setting (no file look-up and
// no allocation when asked again).
struct ListKeyMemo {
    std::string name;
    std::string root;
    std::vector<std::string> paths;
    std::string key;
};

std::vector<ListKeyMemo>& listKeyMemo() {
    static auto* v = new std::vector<ListKeyMemo>;
    return *v;
}

const std::string& listKey(const std::string& plist) {
    const FileUtils& files = FileUtils::instance();
    auto& memo = listKeyMemo();
    for (const ListKeyMemo& m : memo) {
        if (m.name == plist && m.root == files.getAssetRoot() && m.paths == files.getSearchPaths()) return m.key;
    }
    const std::string full = files.fullPathForFilename(plist);
    if (full.empty()) {
        static std::string unresolved;
        unresolved = plist;  // not remembered: the file may appear later
        return unresolved;
    }
    memo.push_back(ListKeyMemo{plist, files.getAssetRoot(), files.getSearchPaths(), canonicalKey(full)});
    return memo.back().key;
}

}  // namespace

bool parseFrameList(const std::string& text, float content_scale, std::vector<SpriteFrame>& out,
                    std::string& texture_file, std::string* error) {
    std::string why;
    const bool ok = parseFrameListText(text, content_scale, out, texture_file, why);
    if (error) *error = why;
    return ok;
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static auto* c = new SpriteFrameCache;
    return *c;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& texture_name) {
    const std::string key = listKey(plist);  // a copy: the memo may grow below
    if (auto known = lists_.find(key); known != lists_.end()) {
        // Registered before: its frames take their names back from any list
        // registered since (the machines share frame names across folders).
        for (const auto& f : known->second) frames_[f->name] = Entry{f, known->first};
        if (!known->second.empty()) {
            if (Texture* t = TextureCache::instance().getTextureForKey(known->second.front()->texture_path))
                TextureCache::instance().ensurePixels(*t);
        }
        return;
    }
    std::vector<std::shared_ptr<const SpriteFrame>>& list = lists_[key];

    const std::optional<std::string> text = FileUtils::instance().getStringFromFile(plist);
    if (!text) {
        log("cannot read frame list %s: file not found or unreadable", plist.c_str());
        return;
    }
    std::vector<SpriteFrame> frames;
    std::string texture_file, error;
    if (!parseFrameListText(*text, Director::instance().getContentScaleFactor(), frames, texture_file, error)) {
        log("bad frame list %s: %s", plist.c_str(), error.c_str());
        return;
    }
    const std::string& tex_name = texture_name.empty() ? texture_file : texture_name;
    Texture* tex = TextureCache::instance().addImage(tex_name);
    if (tex) TextureCache::instance().ensurePixels(*tex);
    // Frames are registered even without their texture, so layout still works; the load was logged.
    const std::string tex_path = tex ? tex->path : std::string();

    list.reserve(frames.size());
    for (SpriteFrame& f : frames) {
        f.texture_path = tex_path;
        auto shared = std::make_shared<const SpriteFrame>(std::move(f));
        frames_[shared->name] = Entry{shared, key};
        list.push_back(std::move(shared));
    }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return lists_.count(listKey(plist)) > 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto list = lists_.find(listKey(plist));
    if (list == lists_.end()) return;
    for (const auto& f : list->second) {
        auto it = frames_.find(f->name);
        if (it != frames_.end() && it->second.owner == list->first) frames_.erase(it);  // else taken over
    }
    const std::string tex_path = list->second.empty() ? std::string() : list->second.front()->texture_path;
    lists_.erase(list);
    // The last list on a texture takes its pixels with it: no screen shows them now.
    if (tex_path.empty()) return;
    for (const auto& [key, frames] : lists_) {
        if (!frames.empty() && frames.front()->texture_path == tex_path) return;
    }
    if (Texture* t = TextureCache::instance().getTextureForKey(tex_path)) TextureCache::instance().releasePixels(*t);
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    lists_.clear();
    listKeyMemo().clear();
}

std::shared_ptr<const SpriteFrame> SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame;
}

const SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame.get();
}

}  // namespace eng
