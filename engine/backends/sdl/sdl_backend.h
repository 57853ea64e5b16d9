// The desktop back end: one resizable SDL window with an SDL_Renderer, mouse
// and finger input as touches, SDL2_mixer sound, real-time frame pacing.
//
// The director drives it exactly like the headless one (see engine/backend.h);
// createSdlBackend() makes it and returns null when no display can be opened,
// so the launcher falls back to headless. Tests downcast
// Director::getBackend() (or hold their own instance) to reach the extras
// below.
//
// Desktop keys (handled in pollEvents):
//   Escape  quit
//   F12     save a screenshot PNG into the save folder (path is logged)
//   P       pause / resume (background / foreground)
//   M       mute / unmute all sound
//   F11     full screen (on the window's display) / back to the window
//   9, 0    passed to the game as keys (its volume steps), like Space, A, B
//
// The window opens at the placement the launcher gave (engine/window.h),
// fitted to the displays present; moves, resizes and F11 are reported as one
// WindowChanged event per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace eng {

class SceneDrawer;
class MixerAudioDevice;

class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // SDL video, image and font libraries; false (logged) when there is no
    // display. Called once by createSdlBackend before the director sees it.
    bool init();

    bool openDisplay(const std::string& title, int& width_px, int& height_px) override;
    void pollEvents(const std::function<void(const PlatformEvent&)>& sink) override;
    void draw(Scene* scene) override;
    void capture(Scene* scene, int width, int height, std::vector<uint8_t>& rgba) override;
    void textureLoaded(Texture& texture, DecodedImage* image) override;
    void textureReleased(Texture& texture) override;
    bool needsPixels() const override { return true; }
    // Real loader-thread timing, unless a run asked for slow loads
    // (--load-frames N > 1) to look at the loading screen.
    bool pacedLoading() const override;
    AudioDevice& audio() override;
    void waitForNextFrame() override;
    void openWebPage(const std::string& url) override;
    void showAlert(const std::string& message, const std::string& title) override;
    void setWindowPlacement(const WindowPlacement& placement) override;
    bool getWindowPlacement(WindowPlacement& out) const override;

    // --- desktop extras (tests, tools) ------------------------------------------
    // Window size the display opens with, in pixels (before openDisplay).
    void setInitialWindowSize(int width, int height) {
        initial_width_ = width;
        initial_height_ = height;
    }
    // Off: waitForNextFrame returns at once (frame timing tools, tests).
    void setPacing(bool on) override { pacing_ = on; }
    // Design point under a window position (window coordinates, y down).
    Vec2 windowToDesign(float wx, float wy) const;
    // Handles one SDL event as pollEvents does.
    void handleEvent(const SDL_Event& e, const std::function<void(const PlatformEvent&)>& sink);

    // F11's switch; false (logged) when the window manager refused it.
    bool toggleFullscreen();
    bool isFullscreen() const { return fullscreen_; }
    // The usable areas of the displays present, the primary first.
    static std::vector<ScreenRect> displayAreas();

    bool isMuted() const;
    bool isPausedByKey() const { return paused_by_key_; }
    const std::string& lastScreenshot() const { return last_screenshot_; }
    // Whether audio() is a real mixer device (false: the silent fallback).
    bool hasSoundDevice() const;

    // Time spent in draw() (walk, submit, present and, on OpenGL, the wait
    // for the frame to be drawn) since start.
    uint64_t drawnFrames() const { return drawn_frames_; }
    double drawSeconds() const { return draw_seconds_; }

    // TrueType texts rendered into textures so far (an idle frame renders none).
    uint64_t textRenders() const;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }

private:
    void setBackground(bool hidden, bool paused, const std::function<void(const PlatformEvent&)>& sink);
    void saveScreenshot();
    bool coversDisplay() const;
    void reapChildren();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneDrawer> drawer_;
    std::unique_ptr<AudioDevice> audio_;
    MixerAudioDevice* mixer_ = nullptr;  // audio_ when it is a real device
    bool sdl_ready_ = false;

    int initial_width_ = 960;   // a phone-like 3:2 window
    int initial_height_ = 640;
    WindowPlacement requested_;       // from the launcher, applied at open
    bool has_request_ = false;
    ScreenRect windowed_;             // the window's area out of full screen
    bool fullscreen_ = false;
    bool window_changed_ = false;     // a move, resize or F11 since the last poll

    // glFinish of the renderer's context, when it draws with OpenGL (see draw).
    void (*gl_finish_)() = nullptr;

    SDL_Texture* capture_target_ = nullptr;  // reused while the size stays
    int capture_w_ = 0;
    int capture_h_ = 0;
    std::unordered_set<Texture*> uploaded_;  // textures holding one of our SDL textures

    // Touch state: one pointer at a time (mouse button or first finger).
    bool mouse_down_ = false;
    bool finger_down_ = false;
    int64_t finger_id_ = 0;
    Vec2 last_touch_{};  // design point of the last touch event

    // Background is the union of these; only changes of it are reported.
    bool minimised_ = false;
    bool paused_by_key_ = false;
    bool in_background_ = false;
    bool needs_redraw_ = false;  // exposed while the frame loop is stopped

    bool pacing_ = true;
    bool frame_open_ = false;  // a tick started since the last wait
    uint64_t next_frame_at_ = 0;

    uint64_t drawn_frames_ = 0;
    double draw_seconds_ = 0.0;
    std::string last_screenshot_;
    int screenshots_taken_ = 0;
    std::vector<int> children_;  // browser processes started, reaped when they end
};

}  // namespace eng
