// The SDL desktop back end.
//
// Sections: start-up / input and lifecycle / drawing and capture / textures /
// pacing / web page and alert.
#include "engine/backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "engine/backends/headless/headless_backend.h"
#include "engine/backends/sdl/sdl_audio.h"
#include "engine/backends/sdl/sdl_draw.h"
#include "engine/archive.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render_target.h"
#include "engine/textures.h"

// Programs declare this POSIX variable themselves. openWebPage passes it on so the opener inherits
// our environment.
extern char** environ;

namespace eng {
namespace {

// The executable `name` on $PATH, or empty.
std::string findOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all = path;
    size_t start = 0;
    // The test is <= so that an empty last entry is looked at too: for "/bin:" the second round
    // starts at 5, the end of the string, and yields an empty folder name.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        // In PATH an empty entry means the current folder.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The session bus library SDL starts for the desktop keeps a buffer LeakSanitizer
// cannot trace back; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

// --- start-up -------------------------------------------------------------------

SdlBackend::SdlBackend() = default;

// Tears down in reverse order of dependence: the drawer and the textures belong to the renderer,
// and the renderer to the window. Handles are set to null because the Texture objects are not
// owned here and may live on after their SDL textures are gone.
SdlBackend::~SdlBackend() {
    drawer_.reset();
    for (Texture* t : uploaded_) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(t->backend_handle));
        t->backend_handle = nullptr;
    }
    uploaded_.clear();
    if (capture_target_) SDL_DestroyTexture(capture_target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    audio_.reset();
    // Set only after init brought video up, so a failed start does not quit subsystems it never
    // held.
    if (sdl_ready_) {
        TTF_Quit();
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

// Must succeed before openDisplay can do anything. Only a missing display is fatal; without PNG or
// font support the back end still starts and logs what will not work.
bool SdlBackend::init() {
    // Smooth scaling: the art is made for a much larger screen than the window.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("sdl: no display (%s)", SDL_GetError());
        return false;
    }
    sdl_ready_ = true;
    // With no real display SDL falls back to drivers that show nothing; those
    // count as no display unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER unset, the dummy driver is turned down. With it set to dummy, in upper
    // or lower case, the same driver is accepted, so a run without a screen can be asked for.
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
        log("sdl: no display (only the %s video driver works)", driver);
        // Undone here with the flag cleared, so the destructor does not quit the same subsystems a
        // second time.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        sdl_ready_ = false;
        return false;
    }
    // IMG_Init returns the formats it has ready, so the PNG bit is tested rather than the whole
    // value.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) log("sdl: PNG support missing (%s)", IMG_GetError());
    if (TTF_Init() != 0) log("sdl: font library failed (%s); TrueType labels stay blank", TTF_GetError());
    return true;
}

bool SdlBackend::openDisplay(const std::string& title, int& width_px, int& height_px) {
    if (!sdl_ready_) return false;
    if (!window_) {
        // The surface the game asks for; used when the renderer runs on OpenGL.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        // A saved place on a screen since unplugged or shrunk must not open the window out of sight.
        const std::vector<ScreenRect> areas = displayAreas();
        const WindowPlacement fitted =
            fitWindowPlacement(has_request_ ? requested_ : WindowPlacement{}, areas, initial_width_, initial_height_);
        const bool placed = !areas.empty() || fitted.has_position;
        window_ = SDL_CreateWindow(title.c_str(), placed ? fitted.rect.x : SDL_WINDOWPOS_CENTERED,
                                   placed ? fitted.rect.y : SDL_WINDOWPOS_CENTERED, fitted.rect.width,
                                   fitted.rect.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            log("sdl: cannot open a window (%s)", SDL_GetError());
            return false;
        }
        windowed_ = fitted.rect;
        if (!placed) SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        if (fitted.fullscreen && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = true;
        // No vsync: waitForNextFrame paces the loop.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) {
            log("sdl: cannot create a renderer (%s)", SDL_GetError());
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            log("sdl: drawing with the %s renderer", info.name);
            if (SDL_strncmp(info.name, "opengl", 6) == 0)
                gl_finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        }
        drawer_ = std::make_unique<SceneDrawer>(renderer_);
    } else {
        SDL_SetWindowTitle(window_, title.c_str());
    }
    SDL_GetRendererOutputSize(renderer_, &width_px, &height_px);
    return width_px > 0 && height_px > 0;
}

// Opens the sound output on first use, not at start-up. When the mixer cannot open, a silent
// device takes its place and stays, so callers get a device either way and opening is tried once.
// mixer_ is a second, non-owning pointer to the same object, set only for the real mixer, for the
// mute functions.
AudioDevice& SdlBackend::audio() {
    if (!audio_) {
        if (auto mixer = MixerAudioDevice::open()) {
            mixer_ = mixer.get();
            audio_ = std::move(mixer);
        } else {
            audio_ = std::make_unique<HeadlessAudioDevice>();
        }
    }
    return *audio_;
}

uint64_t SdlBackend::textRenders() const { return drawer_ ? drawer_->textRenders() : 0; }

// Completions are spread out only when an archive is set to take more than one frame: 1 gives
// false, 2 gives true.
bool SdlBackend::pacedLoading() const { return loadFramesPerArchive() > 1; }

std::vector<ScreenRect> SdlBackend::displayAreas() {
    std::vector<ScreenRect> out;
    // A negative count means SDL failed; the loop then does not run and the list is empty, which
    // openDisplay allows for.
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        // The usable area leaves out panels and docks; some drivers only know the whole screen.
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
        out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

// Before the window exists the wish is only stored, and openDisplay fits it to the displays.
// Afterwards it is fitted and applied at once.
void SdlBackend::setWindowPlacement(const WindowPlacement& placement) {
    if (!window_) {
        requested_ = placement;
        has_request_ = true;
        return;
    }
    const WindowPlacement fitted = fitWindowPlacement(placement, displayAreas(), initial_width_, initial_height_);
    // Full screen is left before the size and position are set, and entered only after them. That
    // way they apply to the normal window, and windowed_ holds the rectangle to come back to.
    if (fullscreen_ && !fitted.fullscreen && SDL_SetWindowFullscreen(window_, 0) == 0) fullscreen_ = false;
    SDL_SetWindowSize(window_, fitted.rect.width, fitted.rect.height);
    SDL_SetWindowPosition(window_, fitted.rect.x, fitted.rect.y);
    windowed_ = fitted.rect;
    if (fitted.fullscreen && !fullscreen_ && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
        fullscreen_ = true;
    needs_redraw_ = true;
}

// Gives the normal window's rectangle even while full screen is on, so both facts can be saved
// together. Without a window it returns false and leaves out untouched.
bool SdlBackend::getWindowPlacement(WindowPlacement& out) const {
    if (!window_) return false;
    out.rect = windowed_;
    out.has_position = true;
    out.fullscreen = fullscreen_;
    return true;
}

// The flag follows SDL: if the switch is refused, fullscreen_ keeps its old value and the caller
// sees false, so F11 reports no window change.
bool SdlBackend::toggleFullscreen() {
    if (!window_) return false;
    const bool want = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("sdl: cannot switch full screen %s (%s)", want ? "on" : "off", SDL_GetError());
        return false;
    }
    fullscreen_ = want;
    if (!want) {
        // Without a window manager (or with one that forgets) the window would keep the screen's size.
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    needs_redraw_ = true;
    log("sdl: full screen %s", want ? "on" : "off");
    return true;
}

// Stays false until audio() has been called once, because the mixer is opened there.
bool SdlBackend::hasSoundDevice() const { return mixer_ != nullptr; }
bool SdlBackend::isMuted() const { return mixer_ && mixer_->isMuted(); }

// --- input and lifecycle ------------------------------------------------------------

Vec2 SdlBackend::windowToDesign(float wx, float wy) const {
    // Sizes start at zero, so a missing window or renderer ends in the early return and the point
    // comes back unconverted. Otherwise window units become pixels first: in a 480-wide window
    // with 960 pixels of output, x = 100 becomes 200. ViewMap then turns pixels into design
    // points.
    int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
    if (window_) SDL_GetWindowSize(window_, &win_w, &win_h);
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (win_w <= 0 || win_h <= 0 || out_w <= 0 || out_h <= 0) return {wx, wy};
    // Window coordinates differ from pixels on high-density screens.
    const float px = wx * static_cast<float>(out_w) / static_cast<float>(win_w);
    const float py = wy * static_cast<float>(out_h) / static_cast<float>(win_h);
    return ViewMap::fit(Director::instance().getVisibleSize(), out_w, out_h).toDesign(px, py);
}

void SdlBackend::pollEvents(const std::function<void(const PlatformEvent&)>& sink) {
    frame_open_ = true;
    if (!children_.empty()) reapChildren();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e, sink);
    // A drag moves the window every few pixels: one report a frame is enough.
    if (window_changed_) {
        window_changed_ = false;
        sink(PlatformEvent{PlatformEvent::WindowChanged, {}});
    }
    // Texture pixels follow the window before anything of this frame loads or draws.
    if (renderer_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        if (w > 0 && h > 0) fitTexturesToDisplay(ViewMap::fit(Director::instance().getVisibleSize(), w, h).scale);
    }
    // While stopped nothing draws: repaint the frozen scene when the window needs it.
    if (needs_redraw_ && in_background_ && !minimised_) draw(Director::instance().getRunningScene());
}

// SDL's desktop full-screen flag contains the plain full-screen bit, so this one test finds both
// kinds.
bool SdlBackend::coversDisplay() const {
    // Also a full screen the window manager made on its own (its title-bar button).
    return fullscreen_ || (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
}

// Keeps two separate reasons for being stopped, hidden and paused by key, and is in the background
// while either holds. Events go out only when the combined state changes. Pause, then minimise:
// the second step sends nothing, and restoring the window leaves the game paused until the key is
// pressed again.
void SdlBackend::setBackground(bool hidden, bool paused, const std::function<void(const PlatformEvent&)>& sink) {
    minimised_ = hidden;
    paused_by_key_ = paused;
    const bool bg = hidden || paused;
    if (bg == in_background_) return;
    in_background_ = bg;
    if (bg && (mouse_down_ || finger_down_)) {
        // Close the touch now: touches are dropped while the loop is stopped.
        mouse_down_ = finger_down_ = false;
        // Sent before the Background event, at the last known position, since no release position
        // exists. The flags are already clear, so the real release later is ignored.
        sink(PlatformEvent{PlatformEvent::TouchEnded, last_touch_});
    }
    sink(PlatformEvent{bg ? PlatformEvent::Background : PlatformEvent::Foreground, {}});
    if (bg) needs_redraw_ = true;
}

// Turns one SDL event into platform events for the sink, or handles it here when it concerns the
// window, the sound or a screenshot. Mouse and finger share one touch: whichever starts first owns
// it, and the other is ignored until it ends.
void SdlBackend::handleEvent(const SDL_Event& e, const std::function<void(const PlatformEvent&)>& sink) {
    // Remembers each position so that setBackground can end an open touch where it last was.
    auto touch = [&](PlatformEvent::Kind kind, Vec2 p) {
        last_touch_ = p;
        sink(PlatformEvent{kind, p});
    };
    switch (e.type) {
        case SDL_QUIT: sink(PlatformEvent{PlatformEvent::Quit, {}}); break;
        case SDL_KEYDOWN: {
            // A held key repeats only where that means going on through a list.
            if (e.key.repeat && e.key.keysym.sym != SDLK_UP && e.key.keysym.sym != SDLK_DOWN) break;
            // Shift is the only modifier passed on; Ctrl and Alt leave the value at kModNone.
            const uint8_t mods = (e.key.keysym.mod & KMOD_SHIFT) != 0 ? kModShift : kModNone;
            auto press = [&](Key k) { sink(PlatformEvent{PlatformEvent::KeyDown, {}, k, mods}); };
            switch (e.key.keysym.sym) {
                // Escape quits unless an open panel takes it (the director decides).
                case SDLK_ESCAPE: press(Key::Escape); break;
                case SDLK_h: press(Key::H); break;
                // The game's own keys; the HUD turns them into button presses.
                case SDLK_SPACE: press(Key::Space); break;
                case SDLK_a: press(Key::A); break;
                case SDLK_b: press(Key::B); break;
                case SDLK_BACKSPACE: press(Key::Backspace); break;
                case SDLK_9:
                case SDLK_KP_9: press(Key::Nine); break;
                case SDLK_0:
                case SDLK_KP_0: press(Key::Zero); break;
                case SDLK_q: press(Key::Q); break;
                case SDLK_UP: press(Key::Up); break;
                case SDLK_DOWN: press(Key::Down); break;
                case SDLK_LEFT: press(Key::Left); break;
                case SDLK_RIGHT: press(Key::Right); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: press(Key::Enter); break;
                case SDLK_F11:
                    // Only marks the change; pollEvents sends the report once the queue is empty.
                    if (toggleFullscreen()) window_changed_ = true;
                    break;
                case SDLK_F12: saveScreenshot(); break;
                // Flips the pause reason alone and passes the minimised state through unchanged.
                case SDLK_p: setBackground(minimised_, !paused_by_key_, sink); break;
                case SDLK_m:
                    audio();  // opens the device if nothing played yet
                    if (mixer_) {
                        mixer_->setMuted(!mixer_->isMuted());
                        log("sdl: sound %s", mixer_->isMuted() ? "muted" : "on");
                    } else {
                        log("sdl: no sound device to mute");
                    }
                    break;
                default: break;
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || in_background_) break;
            float notches = static_cast<float>(e.wheel.y);
            // With the flipped direction SDL gives the opposite sign, so it is turned back and up
            // means the same on every system.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            int mx = 0, my = 0;
            // The pointer position is asked for separately, so the event can say what the wheel
            // was turned over.
            SDL_GetMouseState(&mx, &my);
            PlatformEvent w{PlatformEvent::Wheel, windowToDesign(static_cast<float>(mx), static_cast<float>(my))};
            w.wheel = notches;
            // A purely sideways scroll has y = 0 and sends nothing.
            if (notches != 0.0f) sink(w);
            break;
        }
        // Mouse events SDL makes up from fingers are skipped: the finger events below carry them.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (mouse_down_ || finger_down_ || in_background_) break;
            mouse_down_ = true;
            touch(PlatformEvent::TouchBegan,
                  windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Plain hovering is dropped: movement counts only between a button press we accepted
            // and its release.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
            touch(PlatformEvent::TouchMoved,
                  windowToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without an accepted press, such as one after a touch closed by going to
            // the background, sends nothing.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_) break;
            mouse_down_ = false;
            touch(PlatformEvent::TouchEnded,
                  windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 of the window.
            int win_w = 0, win_h = 0;
            if (window_) SDL_GetWindowSize(window_, &win_w, &win_h);
            // Scaled to window units first, because windowToDesign expects those: 0.5 across a
            // 480-wide window is 240.
            const Vec2 p = windowToDesign(e.tfinger.x * static_cast<float>(win_w), e.tfinger.y * static_cast<float>(win_h));
            if (e.type == SDL_FINGERDOWN) {
                if (mouse_down_ || finger_down_ || in_background_) break;
                finger_down_ = true;
                // The finger that began the touch is remembered, so moves and releases of other
                // fingers do not disturb it.
                finger_id_ = e.tfinger.fingerId;
                touch(PlatformEvent::TouchBegan, p);
            } else if (finger_down_ && e.tfinger.fingerId == finger_id_) {
                if (e.type == SDL_FINGERUP) finger_down_ = false;
                touch(e.type == SDL_FINGERUP ? PlatformEvent::TouchEnded : PlatformEvent::TouchMoved, p);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                // Only the hidden reason changes here; a pause made with the key survives
                // minimising and restoring.
                case SDL_WINDOWEVENT_MINIMIZED: setBackground(true, paused_by_key_, sink); break;
                case SDL_WINDOWEVENT_RESTORED:
                    setBackground(false, paused_by_key_, sink);
                    needs_redraw_ = true;
                    break;
                // Focus changes do not pause: a desktop player may watch the reels
                // while typing elsewhere, and only a hidden window is "in the background".
                case SDL_WINDOWEVENT_EXPOSED: needs_redraw_ = true; break;
                // Full screen covers the display; what is kept is the window to come back to.
                case SDL_WINDOWEVENT_MOVED:
                    if (!coversDisplay()) {
                        windowed_.x = e.window.data1;
                        windowed_.y = e.window.data2;
                        window_changed_ = true;
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    needs_redraw_ = true;
                    // Sizes of zero are not kept, since windowed_ is what the window returns to.
                    if (!coversDisplay() && e.window.data1 > 0 && e.window.data2 > 0) {
                        windowed_.width = e.window.data1;
                        windowed_.height = e.window.data2;
                        window_changed_ = true;
                    }
                    break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: setBackground(true, paused_by_key_, sink); break;
        case SDL_APP_DIDENTERFOREGROUND: setBackground(false, paused_by_key_, sink); break;
        default: break;
    }
}

// --- drawing and capture ------------------------------------------------------------------

void SdlBackend::draw(Scene* scene) {
    if (!renderer_ || !drawer_) return;
    const uint64_t start = SDL_GetPerformanceCounter();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (scene) drawer_->drawScene(scene, Director::instance().getVisibleSize(), w, h);
    SDL_RenderPresent(renderer_);
    // Wait until the frame is drawn. A swap that shows nothing (the offscreen
    // driver's surface) does not end the frame, and a software GL then
    // queued frame after frame, their geometry and all, until its queue was
    // full: some 60 MB more, drawn in bursts. Only flushing is not enough
    // either: a frame loop that runs ahead of the drawing threads (a busy
    // machine) has the driver keep a queue of frames, tens of MB more.
    if (gl_finish_) gl_finish_();
    needs_redraw_ = false;
    ++drawn_frames_;
    draw_seconds_ += static_cast<double>(SDL_GetPerformanceCounter() - start) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
}

// Draws the scene into an off-screen texture of the wished size and reads it back. An empty rgba
// is the sign of failure for every reason, and saveScreenshot tests for just that. On success it
// holds width x height x 4 bytes, so 480 x 320 gives 614400.
void SdlBackend::capture(Scene* scene, int width, int height, std::vector<uint8_t>& rgba) {
    rgba.clear();
    if (width <= 0 || height <= 0) return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (!renderer_ || !drawer_) {
        log("sdl: capture without a display");
        return;
    }
    // The target is kept between calls and made anew only when the size changes, so repeated
    // captures of one size cost no new texture.
    if (!capture_target_ || capture_w_ != width || capture_h_ != height) {
        if (capture_target_) SDL_DestroyTexture(capture_target_);
        // ABGR8888 is R, G, B, A in memory on little-endian machines.
        capture_target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, width, height);
        // After a failure the remembered size is zero, matching no valid request, so the next call
        // tries again.
        capture_w_ = capture_target_ ? width : 0;
        capture_h_ = capture_target_ ? height : 0;
        if (!capture_target_) {
            log("sdl: cannot make a %dx%d capture target (%s)", width, height, SDL_GetError());
            return;
        }
    }
    if (SDL_SetRenderTarget(renderer_, capture_target_) != 0) {
        log("sdl: cannot draw into the capture target (%s)", SDL_GetError());
        return;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (scene) drawer_->drawScene(scene, Director::instance().getVisibleSize(), width, height);
    rgba.resize(bytes);
    // Reads from the current render target, so this must come before the switch back to the
    // window. The row length is width * 4, with no padding between rows.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width * 4) != 0) {
        log("sdl: cannot read the capture back (%s)", SDL_GetError());
        rgba.clear();
    }
    // Reached after a failed read as well; otherwise the following frames would be drawn into the
    // texture and not the window.
    SDL_SetRenderTarget(renderer_, nullptr);
    needs_redraw_ = true;
}

// Captures the running scene at the full output size, in pixels, and writes it as a PNG in the
// writable folder. It gives up before capturing if there is no scene, renderer or folder.
void SdlBackend::saveScreenshot() {
    Scene* scene = Director::instance().getRunningScene();
    const std::string& dir = FileUtils::instance().getWritablePath();
    if (!scene || !renderer_ || dir.empty()) {
        log("sdl: no screenshot: %s", dir.empty() ? "no save folder" : "nothing on screen");
        return;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    std::vector<uint8_t> rgba;
    capture(scene, w, h, rgba);
    if (rgba.empty()) return;
    // The name to use if the local time cannot be worked out.
    char stamp[32] = "shot";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::error_code ec;
    // An error here is not checked on its own; the result of writePng decides whether the picture
    // counts as saved.
    std::filesystem::create_directories(dir, ec);
    const std::string path =
        (std::filesystem::path(dir) / ("desktop-" + std::string(stamp) + "-" + std::to_string(++screenshots_taken_) + ".png"))
            .string();
    if (writePng(path, w, h, rgba.data())) {
        last_screenshot_ = path;
        log("sdl: screenshot saved to %s", path.c_str());
    }
}

// --- textures -----------------------------------------------------------------------------

void SdlBackend::textureLoaded(Texture& texture, DecodedImage* image) {
    if (!renderer_) return;
    if (texture.backend_handle) textureReleased(texture);
    // Held back (no screen shows it yet): only its size is known, nothing to upload.
    if (!image && texture.reduction == 0) return;
    SDL_Texture* tex = nullptr;
    if (image && image->width > 0 && image->height > 0 &&
        image->rgba.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4) {
        tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, image->width,
                                image->height);
        if (tex && SDL_UpdateTexture(tex, nullptr, image->rgba.data(), image->width * 4) != 0) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
        }
    } else {
        // PNG files come without pixels: decode them here.
        if (SDL_Surface* surf = IMG_Load(texture.path.c_str())) {
            if (surf->w != texture.width || surf->h != texture.height) {
                log("sdl: %s decodes to %dx%d, its header says %dx%d", texture.path.c_str(), surf->w, surf->h,
                    texture.width, texture.height);
                texture.width = surf->w;
                texture.height = surf->h;
            }
            tex = SDL_CreateTextureFromSurface(renderer_, surf);
            SDL_FreeSurface(surf);
        } else {
            log("sdl: cannot decode %s (%s)", texture.path.c_str(), IMG_GetError());
            return;
        }
    }
    if (!tex) {
        log("sdl: cannot upload %s (%dx%d): %s", texture.path.c_str(), texture.width, texture.height, SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    texture.backend_handle = tex;
    uploaded_.insert(&texture);
}

void SdlBackend::textureReleased(Texture& texture) {
    // Leaving the set decides whether there is anything to do, so a texture never uploaded, or
    // released twice, is skipped.
    if (uploaded_.erase(&texture) == 0) return;
    SDL_DestroyTexture(static_cast<SDL_Texture*>(texture.backend_handle));
    texture.backend_handle = nullptr;
    if (drawer_) drawer_->forgetTextures();
}

// --- pacing -----------------------------------------------------------------------------------

// The launcher may call this again after the director's own call in the same
// frame; only the first wait of a frame sleeps.
void SdlBackend::waitForNextFrame() {
    if (!pacing_ || !frame_open_) return;
    frame_open_ = false;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    double interval = Director::instance().getAnimationInterval();
    // Written as a negated test so that NaN, as well as zero and negative values, falls back to 60
    // frames per second.
    if (!(interval > 0)) interval = 1.0 / 60.0;
    // The frame length in counter ticks: 1/60 second at 1 GHz is about 16.67 million.
    const auto period = static_cast<uint64_t>(interval * static_cast<double>(freq));
    uint64_t now = SDL_GetPerformanceCounter();
    // Up to one period late, the beat is kept and the next frames catch up without sleeping. Later
    // than that, catching up would mean a burst of fast frames, so the beat starts afresh from
    // now.
    if (next_frame_at_ == 0 || now > next_frame_at_ + period) {
        // First frame, or far behind (a stall, a debugger): restart the beat.
        next_frame_at_ = now + period;
        return;
    }
    while (now < next_frame_at_) {
        const uint64_t left = next_frame_at_ - now;
        // Sleep most of the way, then spin the last half millisecond.
        if (left * 2000 > freq) {
            // The test above means at least 500 whole microseconds are left, so the subtraction
            // cannot go below zero. With 10 ms left it sleeps 9500 microseconds and the loop spins
            // through the rest.
            std::this_thread::sleep_for(std::chrono::microseconds(left * 1000000 / freq - 500));
        }
        now = SDL_GetPerformanceCounter();
    }
    // Advances from the planned time, not from now, so small oversleeps do not add up to a slower
    // rate.
    next_frame_at_ += period;
}

// --- web page and alert --------------------------------------------------------------------------

void SdlBackend::openWebPage(const std::string& url) {
    // Logged before anything can fail, so the address can be found even where no opener exists.
    log("web page: %s", url.c_str());
    const std::string opener = findOnPath("xdg-open");
    if (opener.empty()) {
        log("web page: no xdg-open on this system; open the address yourself");
        return;
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group: a Ctrl-C in our terminal does not reach the browser.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered after the child itself.
    posix_spawnattr_setpgroup(&attr, 0);
    // The address is one argument, never seen by a shell.
    std::string arg0 = "xdg-open";
    std::string arg1 = url;
    // posix_spawn wants writable strings and a null at the end, hence the local copies and data().
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value itself; errno is not used. The call does not wait for
    // the opener to finish.
    const int rc = posix_spawn(&pid, opener.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        log("web page: cannot start xdg-open (error %d)", rc);
        return;
    }
    // Kept so that reapChildren can collect it later; a finished child nobody waits for would stay
    // behind as a zombie.
    children_.push_back(pid);
}

void SdlBackend::reapChildren() {
    for (size_t i = 0; i < children_.size();) {
        int status = 0;
        // WNOHANG makes this return at once: 0 means still running, while the process id or -1
        // means there is nothing more to wait for. The last entry then moves into the gap, and i
        // stays put so that the moved entry is checked as well.
        if (::waitpid(children_[i], &status, WNOHANG) != 0) {
            children_[i] = children_.back();
            children_.pop_back();
        } else {
            ++i;
        }
    }
}

void SdlBackend::showAlert(const std::string& message, const std::string& title) {
    log("alert: %s: %s", title.c_str(), message.c_str());
    // The box holds up the calling thread until it is closed. Before openDisplay window_ is null,
    // which SDL takes as a box with no parent.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window_) != 0) {
        log("sdl: cannot show the alert (%s)", SDL_GetError());
    }
}

void showDesktopMessage(const std::string& message, const std::string& title) {
    // With the video subsystem up SDL draws the box itself on the display;
    // without it, it only tries outside helpers.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("sdl: cannot show the message (%s)", SDL_GetError());
        return;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) != 0) {
        log("sdl: cannot show the message (%s)", SDL_GetError());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On failure the half-started object is destroyed on return, and its destructor undoes only what
// init left running.
std::unique_ptr<Backend> createSdlBackend() {
    auto b = std::make_unique<SdlBackend>();
    if (!b->init()) return nullptr;
    return b;
}

}  // namespace eng
