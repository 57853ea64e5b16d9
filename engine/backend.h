// The platform interface: what a back end (headless or SDL) must provide.
// The engine is the only caller; the game never sees this header (the
// launcher picks and opens a back end through engine/platform.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/types.h"
#include "engine/window.h"

namespace eng {

class Scene;
struct Texture;
struct DecodedImage;

// Output of sound; Audio (engine/audio.h) forwards to it.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void preloadMusic(const std::string& full_path) = 0;
    virtual void playMusic(const std::string& full_path, bool loop) = 0;
    virtual void stopMusic(bool release) = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void preloadEffect(const std::string& full_path) = 0;
    virtual unsigned playEffect(const std::string& full_path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Called by the director once at start-up; width x height in pixels of
    // the display (headless: the design size).
    virtual bool openDisplay(const std::string& title, int& width_px, int& height_px) = 0;

    // Called at the start of every frame: hands over the platform's pending
    // events (desktop: window input; headless: none, input arrives through
    // Director::postEvent).
    virtual void pollEvents(const std::function<void(const PlatformEvent&)>& sink) = 0;

    // Called at the end of every animating frame with the running scene.
    virtual void draw(Scene* scene) = 0;

    // Reads `scene` into RGBA pixels (top row first); headless fills a plain
    // picture of the scene's colour layers and rectangles or leaves it grey.
    virtual void capture(Scene* scene, int width, int height, std::vector<uint8_t>& rgba) = 0;

    // Called by the texture cache on the main thread once a texture is
    // decoded (desktop: upload it). Headless keeps no pixels. Without an
    // image, a texture whose `reduction` is 0 is held back (its size only,
    // nothing to show yet); one of 1 is a picture file to decode here.
    virtual void textureLoaded(Texture& texture, DecodedImage* image) = 0;
    virtual void textureReleased(Texture& texture) = 0;
    // Whether archives must be fully decoded (desktop) or only checked (headless).
    virtual bool needsPixels() const = 0;

    // Asynchronous loads: true = release completions one per
    // loadFramesPerArchive() frames in request order (headless).
    virtual bool pacedLoading() const = 0;

    virtual AudioDevice& audio() = 0;

    // Desktop: sleep to keep 60 frames per second of real time. Headless: nothing.
    virtual void waitForNextFrame() = 0;
    // Whether waitForNextFrame sleeps at all (the launcher, once, before the
    // scene runs). Headless ignores it.
    virtual void setPacing(bool /*on*/) {}

    // Desktop: where the window opens (called before openDisplay) or moves to
    // (after), fitted to the displays (fitWindowPlacement). Headless ignores it.
    virtual void setWindowPlacement(const WindowPlacement& /*placement*/) {}
    // Desktop: the placement now (true). Headless: false, no window.
    virtual bool getWindowPlacement(WindowPlacement& /*out*/) const { return false; }

    // Desktop: show the page; headless: nothing (the web view records it).
    virtual void openWebPage(const std::string& url) = 0;
    virtual void showAlert(const std::string& message, const std::string& title) = 0;

    // Runs `frame` until it returns false. A browser runs it once per
    // animation frame instead and never returns (the page owns the loop).
    virtual void runLoop(const std::function<bool()>& frame) {
        while (frame()) {
        }
    }

    // A platform without threads (the browser) loads textures on the main
    // thread, one per frame, instead of on the loader thread.
    virtual bool loadsOnMainThread() const { return false; }
    // True while asset files are still arriving (the browser fetches the
    // machines' packs after the title starts): a texture not there yet is
    // waited for instead of failing.
    virtual bool assetsArriving() const { return false; }
};

std::unique_ptr<Backend> createHeadlessBackend();
// Null when the SDL back end is not built in or no display can be opened.
std::unique_ptr<Backend> createSdlBackend();
// Null when the browser back end is not built in.
std::unique_ptr<Backend> createWebBackend();
// A message box with no window of the game's (a launch that cannot go on);
// returns when the player closes it. Without the SDL back end: nothing.
void showDesktopMessage(const std::string& message, const std::string& title);

}  // namespace eng
