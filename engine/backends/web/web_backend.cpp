// The browser back end.
//
// Sections: page calls / start-up / input and lifecycle / drawing and capture /
// textures / the frame loop / the save folder / web page and alert.
#include "engine/backends/web/web_backend.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include "stb/stb_image.h"

#include "engine/archive.h"
#include "engine/backends/headless/headless_backend.h"
#include "engine/backends/web/web_audio.h"
#include "engine/backends/web/web_draw.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "engine/textures.h"

// --- page calls ------------------------------------------------------------------

// The canvas as the largest box of the design's aspect in the page, centred;
// its drawing buffer in device pixels. Writes the CSS size and returns the
// buffer's width and height through the pointers.
EM_JS(void, slot_fit_canvas, (double aspect, int* w, int* h, double* css_w, double* css_h), {
    var c = document.getElementById('canvas');
    var vw = window.innerWidth, vh = window.innerHeight;
    var cw = vw, ch = vw / aspect;
    if (ch > vh) { ch = vh; cw = vh * aspect; }
    cw = Math.max(1, Math.floor(cw)); ch = Math.max(1, Math.floor(ch));
    c.style.width = cw + 'px'; c.style.height = ch + 'px';
    c.style.left = Math.floor((vw - cw) / 2) + 'px'; c.style.top = Math.floor((vh - ch) / 2) + 'px';
    var dpr = window.devicePixelRatio || 1;
    var bw = Math.max(1, Math.round(cw * dpr)), bh = Math.max(1, Math.round(ch * dpr));
    if (c.width != bw) c.width = bw;
    if (c.height != bh) c.height = bh;
    HEAP32[w >> 2] = bw; HEAP32[h >> 2] = bh;
    HEAPF64[css_w >> 3] = cw; HEAPF64[css_h >> 3] = ch;
});

// The canvas's place in the page (CSS pixels), for pointer positions given
// against the window.
EM_JS(void, slot_canvas_origin, (double* x, double* y), {
    var r = document.getElementById('canvas').getBoundingClientRect();
    HEAPF64[x >> 3] = r.left; HEAPF64[y >> 3] = r.top;
});

EM_JS(int, slot_packs_pending, (), { return Module.slotPacksPending || 0; });

// Writes the save folder through to the browser's storage (the page queues
// a write asked for while one runs).
EM_JS(void, slot_sync_save, (), { if (Module.slotSync) Module.slotSync(); });

EM_JS(void, slot_show_notice, (const char* text), { if (Module.slotNotice) Module.slotNotice(UTF8ToString(text)); });

EM_JS(void, slot_open_page, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });

EM_JS(void, slot_game_ended, (), { if (Module.slotEnded) Module.slotEnded(); });

// The whole page goes full screen, so the canvas is fitted to the screen as
// to any page size (a full-screen canvas would be stretched by the browser).
EM_JS(int, slot_request_fullscreen, (), {
    var page = document.documentElement;
    if (document.fullscreenElement) { document.exitFullscreen(); return 1; }
    if (!page.requestFullscreen) return 0;
    page.requestFullscreen().catch(function() {});
    return 1;
});

// The page reads the game's state through these (the same fields as --state-json).
extern "C" EMSCRIPTEN_KEEPALIVE const char* slot_state_json() {
    static std::string text;
    text = eng::reportState();
    return text.c_str();
}

// Frames the game has played (not those it stood still in the background).
extern "C" EMSCRIPTEN_KEEPALIVE double slot_frame_count() {
    return static_cast<double>(eng::Director::instance().getAnimatedFrames());
}

namespace eng {
namespace {

// The design's shape: a phone held sideways, as the desktop window.
constexpr double kAspect = 3.0 / 2.0;
// Frames are 1/60 s of game time: on a faster display some animation frames
// run none, so the game keeps 60 a second on average.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kFrameEarlyMs = 2.0;     // an animation frame this early still runs one
constexpr double kFrameBehindMs = 100.0;  // this far behind (a stall): start the beat again

WebBackend* g_backend = nullptr;
std::function<bool()> g_frame;
double g_next_frame_ms = 0;
bool g_resized = true;

Key keyOf(const EmscriptenKeyboardEvent& e) {
    const std::string k = e.key;
    if (k == " " || k == "Spacebar") return Key::Space;
    if (k == "Backspace") return Key::Backspace;
    if (k == "Escape") return Key::Escape;
    if (k == "ArrowUp") return Key::Up;
    if (k == "ArrowDown") return Key::Down;
    if (k == "ArrowLeft") return Key::Left;
    if (k == "ArrowRight") return Key::Right;
    if (k == "Enter") return Key::Enter;
    if (k.size() != 1) return Key::None;
    switch (std::tolower(static_cast<unsigned char>(k[0]))) {
        case 'a': return Key::A;
        case 'b': return Key::B;
        case 'h': return Key::H;
        case 'q': return Key::Q;
        case '9': return Key::Nine;
        case '0': return Key::Zero;
        default: return Key::None;
    }
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    auto* b = static_cast<WebBackend*>(user);
    const std::string k = e->key;
    if (k == "F11") {
        slot_request_fullscreen();
        return EM_TRUE;
    }
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;  // the browser's own shortcuts
    if (k == "p" || k == "P") {
        if (!e->repeat) b->togglePause();
        return EM_TRUE;
    }
    if (k == "m" || k == "M") {
        if (!e->repeat) b->toggleMute();
        return EM_TRUE;
    }
    const Key key = keyOf(*e);
    if (key == Key::None) return EM_FALSE;
    // A held key repeats only where that means going on through a list.
    if (e->repeat && key != Key::Up && key != Key::Down) return EM_TRUE;
    b->queue(PlatformEvent{PlatformEvent::KeyDown, {}, key, e->shiftKey ? kModShift : kModNone});
    return EM_TRUE;  // no page scroll on Space, no history step on Backspace
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* b = static_cast<WebBackend*>(user);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    double ox = 0, oy = 0;
    slot_canvas_origin(&ox, &oy);
    const Vec2 p = b->cssToDesign(e->clientX - ox, e->clientY - oy);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (b->touchDown()) return EM_TRUE;
        b->setTouchDown(true, p);
        b->queue(PlatformEvent{PlatformEvent::TouchBegan, p});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (!b->touchDown()) return EM_FALSE;
        b->queue(PlatformEvent{PlatformEvent::TouchMoved, p});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!b->touchDown()) return EM_FALSE;
        b->setTouchDown(false, p);
        b->queue(PlatformEvent{PlatformEvent::TouchEnded, p});
    }
    return EM_TRUE;
}

// One finger: the first that touched, until it lifts.
long g_finger = -1;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* b = static_cast<WebBackend*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 p = b->cssToDesign(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (b->touchDown()) continue;
            g_finger = t.identifier;
            b->setTouchDown(true, p);
            b->queue(PlatformEvent{PlatformEvent::TouchBegan, p});
        } else if (t.identifier == g_finger && b->touchDown()) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                b->queue(PlatformEvent{PlatformEvent::TouchMoved, p});
            } else {
                g_finger = -1;
                b->setTouchDown(false, p);
                b->queue(PlatformEvent{PlatformEvent::TouchEnded, p});
            }
        }
    }
    return EM_TRUE;  // no mouse events made up from the finger, no page scroll
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebBackend*>(user)->setHidden(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    g_resized = true;
    return EM_FALSE;
}

// One game frame when it is due (or at once when `now_anyway`).
void runFrameNow(void* user, bool now_anyway) {
    const double now = emscripten_get_now();
    if (!now_anyway) {
        if (g_next_frame_ms > 0 && now + kFrameEarlyMs < g_next_frame_ms) return;
        g_next_frame_ms = (g_next_frame_ms <= 0 || now - g_next_frame_ms > kFrameBehindMs) ? now + kFrameMs
                                                                                            : g_next_frame_ms + kFrameMs;
    }
    if (!g_frame || g_frame()) return;
    // The game ended (Escape with nothing open): save, write through, stop.
    emscripten_cancel_main_loop();
    g_frame = nullptr;
    Director::instance().reset();
    KeyValueStore::instance().close();
    static_cast<WebBackend*>(user)->pollEvents([](const PlatformEvent&) {});
    slot_game_ended();
}

void runFrame(void* user) { runFrameNow(user, false); }

}  // namespace

// --- start-up ------------------------------------------------------------------------

WebBackend::WebBackend() { g_backend = this; }

WebBackend::~WebBackend() {
    drawer_.reset();
    if (capture_fbo_) glDeleteFramebuffers(1, &capture_fbo_);
    if (capture_tex_) glDeleteTextures(1, &capture_tex_);
    audio_.reset();
    if (context_) emscripten_webgl_destroy_context(context_);
    if (g_backend == this) g_backend = nullptr;
}

bool WebBackend::openDisplay(const std::string& title, int& width_px, int& height_px) {
    if (!context_) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        attrs.alpha = EM_FALSE;
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        attrs.antialias = EM_FALSE;
        // The page's screenshots read the canvas after the frame.
        attrs.preserveDrawingBuffer = EM_TRUE;
        context_ = emscripten_webgl_create_context("#canvas", &attrs);
        if (context_ <= 0) {
            log("web: this browser gives no WebGL 2 context (error %d)", static_cast<int>(context_));
            context_ = 0;
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        drawer_ = std::make_unique<GlSceneDrawer>();
        if (!drawer_->ready()) return false;
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
        emscripten_set_mousedown_callback("#canvas", this, EM_TRUE, onMouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
        emscripten_set_touchstart_callback("#canvas", this, EM_TRUE, onTouch);
        emscripten_set_touchmove_callback("#canvas", this, EM_TRUE, onTouch);
        emscripten_set_touchend_callback("#canvas", this, EM_TRUE, onTouch);
        emscripten_set_touchcancel_callback("#canvas", this, EM_TRUE, onTouch);
        emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onResize);
        log("web: drawing with WebGL 2");
    }
    emscripten_set_window_title(title.c_str());
    fitCanvas();
    width_px = width_px_;
    height_px = height_px_;
    return width_px > 0 && height_px > 0;
}

void WebBackend::fitCanvas() {
    slot_fit_canvas(kAspect, &width_px_, &height_px_, &css_w_, &css_h_);
    g_resized = false;
}

AudioDevice& WebBackend::audio() {
    if (!audio_) {
        if (auto al = OpenAlAudioDevice::open()) {
            openal_ = al.get();
            audio_ = std::move(al);
        } else {
            audio_ = std::make_unique<HeadlessAudioDevice>();
        }
    }
    return *audio_;
}

// --- input and lifecycle ----------------------------------------------------------------

Vec2 WebBackend::cssToDesign(double css_x, double css_y) const {
    if (css_w_ <= 0 || css_h_ <= 0) return {};
    const double px = css_x * width_px_ / css_w_;
    const double py = css_y * height_px_ / css_h_;
    return CanvasView::fit(Director::instance().getVisibleSize(), width_px_, height_px_)
        .toDesign(static_cast<float>(px), static_cast<float>(py));
}

void WebBackend::setTouchDown(bool down, Vec2 at) {
    touch_down_ = down;
    last_touch_ = at;
}

bool WebBackend::setBackground(bool hidden, bool paused) {
    hidden_ = hidden;
    paused_ = paused;
    const bool bg = hidden || paused;
    if (bg == in_background_) return false;
    in_background_ = bg;
    if (bg && touch_down_) {
        // Close the touch now: touches are dropped while the loop is stopped.
        touch_down_ = false;
        queue(PlatformEvent{PlatformEvent::TouchEnded, last_touch_});
    }
    queue(PlatformEvent{bg ? PlatformEvent::Background : PlatformEvent::Foreground, {}});
    return true;
}

void WebBackend::setHidden(bool hidden) {
    // A hidden tab gets no more animation frames: run one now so the game
    // goes to the background (and saves) before the tab may be closed.
    if (setBackground(hidden, paused_) && hidden && g_frame) runFrameNow(this, true);
}

void WebBackend::togglePause() { setBackground(hidden_, !paused_); }

void WebBackend::toggleMute() {
    audio();
    if (!openal_) {
        log("web: no sound output to mute");
        return;
    }
    openal_->setMuted(!openal_->isMuted());
    log("web: sound %s", openal_->isMuted() ? "muted" : "on");
}

void WebBackend::pollEvents(const std::function<void(const PlatformEvent&)>& sink) {
    if (g_resized) fitCanvas();
    // Texture pixels follow the canvas before anything of this frame loads or draws.
    const Size vis = Director::instance().getVisibleSize();
    if (width_px_ > 0 && height_px_ > 0 && vis.width > 0 && vis.height > 0) {
        fitTexturesToDisplay(std::min(static_cast<float>(width_px_) / vis.width,
                                      static_cast<float>(height_px_) / vis.height));
    }
    syncSaveFolder();
    std::vector<PlatformEvent> events;
    events.swap(queued_);
    for (const PlatformEvent& e : events) sink(e);
}

bool WebBackend::assetsArriving() const { return slot_packs_pending() > 0; }

// --- drawing and capture ----------------------------------------------------------------

void WebBackend::draw(Scene* scene) {
    if (!drawer_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_px_, height_px_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scene) drawer_->drawScene(scene, Director::instance().getVisibleSize(), width_px_, height_px_);
}

void WebBackend::capture(Scene* scene, int width, int height, std::vector<uint8_t>& rgba) {
    rgba.clear();
    if (!drawer_ || width <= 0 || height <= 0) return;
    if (!capture_fbo_ || capture_w_ != width || capture_h_ != height) {
        if (capture_tex_) glDeleteTextures(1, &capture_tex_);
        if (!capture_fbo_) glGenFramebuffers(1, &capture_fbo_);
        glGenTextures(1, &capture_tex_);
        glBindTexture(GL_TEXTURE_2D, capture_tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, capture_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, capture_tex_, 0);
        capture_w_ = width;
        capture_h_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, capture_fbo_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("web: cannot make a %dx%d capture target", width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Drawn upside down, so the rows read back come top row first.
    if (scene) drawer_->drawScene(scene, Director::instance().getVisibleSize(), width, height, true);
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// --- textures ---------------------------------------------------------------------------

void WebBackend::textureLoaded(Texture& texture, DecodedImage* image) {
    if (!drawer_) return;
    if (texture.backend_handle) textureReleased(texture);
    // Held back (no screen shows it yet): only its size is known, nothing to upload.
    if (!image && texture.reduction == 0) return;
    unsigned tex = 0;
    if (image && image->width > 0 && image->height > 0 &&
        image->rgba.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4) {
        tex = GlSceneDrawer::uploadRgba(image->rgba.data(), image->width, image->height);
    } else {
        // PNG files come without pixels: decode them here.
        std::ifstream in(texture.path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0, n = 0;
        unsigned char* px =
            bytes.empty() ? nullptr : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
        if (!px) {
            log("web: cannot decode %s (%s)", texture.path.c_str(), bytes.empty() ? "unreadable" : stbi_failure_reason());
            return;
        }
        if (w != texture.width || h != texture.height) {
            log("web: %s decodes to %dx%d, its header says %dx%d", texture.path.c_str(), w, h, texture.width,
                texture.height);
            texture.width = w;
            texture.height = h;
        }
        tex = GlSceneDrawer::uploadRgba(px, w, h);
        stbi_image_free(px);
    }
    if (!tex) {
        log("web: cannot upload %s (%dx%d)", texture.path.c_str(), texture.width, texture.height);
        return;
    }
    texture.backend_handle = reinterpret_cast<void*>(static_cast<uintptr_t>(tex));
}

void WebBackend::textureReleased(Texture& texture) {
    if (!texture.backend_handle) return;
    const auto tex = static_cast<unsigned>(reinterpret_cast<uintptr_t>(texture.backend_handle));
    glDeleteTextures(1, &tex);
    texture.backend_handle = nullptr;
    if (drawer_) drawer_->forgetTextures();
}

// --- the frame loop ------------------------------------------------------------------------

void WebBackend::runLoop(const std::function<bool()>& frame) {
    g_frame = frame;
    // Frames on the browser's animation frames; this call does not return
    // (what the frame function refers to stays where it is).
    emscripten_set_main_loop_arg(runFrame, this, 0, EM_TRUE);
}

// --- the save folder -------------------------------------------------------------------------

// The save is written through to the browser's storage once a file of the
// save folder changed (the store writes its log file beside the database).
void WebBackend::syncSaveFolder() {
    const std::string& dir = FileUtils::instance().getWritablePath();
    if (dir.empty()) return;
    int64_t mtime = 0;
    int64_t size = 0;
    for (const char* name : {"/store.db", "/store.db-wal", "/store.db-journal"}) {
        struct stat st {};
        if (::stat((dir + name).c_str(), &st) != 0) continue;
        mtime = std::max<int64_t>(mtime, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        size += static_cast<int64_t>(st.st_size) + 1;
    }
    if (size == 0 || (mtime == saved_mtime_ && size == saved_size_)) return;
    saved_mtime_ = mtime;
    saved_size_ = size;
    slot_sync_save();
}

// --- web page and alert ----------------------------------------------------------------------------

void WebBackend::openWebPage(const std::string& url) {
    log("web page: %s", url.c_str());
    slot_open_page(url.c_str());
}

void WebBackend::showAlert(const std::string& message, const std::string& title) {
    log("alert: %s: %s", title.c_str(), message.c_str());
    slot_show_notice((title + ": " + message).c_str());
}

std::unique_ptr<Backend> createWebBackend() { return std::make_unique<WebBackend>(); }

}  // namespace eng
