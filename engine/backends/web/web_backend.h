// The browser back end: a WebGL 2 canvas (#canvas) that fills the page at the
// design's aspect, mouse and touch as the game's taps, the desktop's keys,
// OpenAL sound, and the tab's visibility as the app's background.
//
// Only this folder knows Emscripten. The director drives it like the other
// back ends; runLoop hands the frames to the browser's animation frames.
//
// Keys as on the desktop: Space, A, B, Backspace, 9, 0, H, Q, the arrows,
// Enter and Shift; Escape closes an open panel (and otherwise ends the game,
// the record saved, as on the desktop), P pauses, M mutes, F11 asks the
// browser for full screen. A hidden tab is the app in the background (the
// record is saved); the save folder is written through to the browser's
// storage after every save (the page mounts it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/backend.h"

namespace eng {

class GlSceneDrawer;
class OpenAlAudioDevice;

class WebBackend : public Backend {
public:
    WebBackend();
    ~WebBackend() override;

    bool openDisplay(const std::string& title, int& width_px, int& height_px) override;
    void pollEvents(const std::function<void(const PlatformEvent&)>& sink) override;
    void draw(Scene* scene) override;
    void capture(Scene* scene, int width, int height, std::vector<uint8_t>& rgba) override;
    void textureLoaded(Texture& texture, DecodedImage* image) override;
    void textureReleased(Texture& texture) override;
    bool needsPixels() const override { return true; }
    bool pacedLoading() const override { return false; }
    AudioDevice& audio() override;
    void waitForNextFrame() override {}
    void openWebPage(const std::string& url) override;
    void showAlert(const std::string& message, const std::string& title) override;
    void runLoop(const std::function<bool()>& frame) override;
    bool loadsOnMainThread() const override { return true; }
    bool assetsArriving() const override;

    // Input from the page's callbacks (queued until the next poll).
    void queue(const PlatformEvent& e) { queued_.push_back(e); }
    Vec2 cssToDesign(double css_x, double css_y) const;
    void setHidden(bool hidden);
    void togglePause();
    void toggleMute();
    bool touchDown() const { return touch_down_; }
    void setTouchDown(bool down, Vec2 at);

private:
    // Background is hidden or paused; true when that changed (and was queued).
    bool setBackground(bool hidden, bool paused);
    void fitCanvas();
    void syncSaveFolder();

    std::unique_ptr<GlSceneDrawer> drawer_;
    std::unique_ptr<AudioDevice> audio_;
    OpenAlAudioDevice* openal_ = nullptr;
    intptr_t context_ = 0;
    int width_px_ = 0;
    int height_px_ = 0;
    double css_w_ = 0;
    double css_h_ = 0;
    std::vector<PlatformEvent> queued_;
    bool touch_down_ = false;
    Vec2 last_touch_{};
    bool hidden_ = false;
    bool paused_ = false;
    bool in_background_ = false;
    // The save file as last written through to the browser's storage.
    int64_t saved_mtime_ = -1;
    int64_t saved_size_ = -1;
    unsigned capture_fbo_ = 0;
    unsigned capture_tex_ = 0;
    int capture_w_ = 0;
    int capture_h_ = 0;
};

}  // namespace eng
