// The director: owns the running scene and the frame loop.
//
// One frame (tick), in this order:
//   1. deliver what arrived since the last frame on the main thread: touches
//      and presses, keys, background/foreground, texture-load completions and any
//      posted task (purchase and share results);
//   2. step the running actions by one frame (1/60 s);
//   3. call the scheduled updates (the game's master layer);
//   4. draw through the back end; destroy the nodes removed this frame.
// While the frame loop is stopped (app in the background) a tick only
// delivers input and lifecycle events; steps 2-4, posted tasks and texture
// completions wait. Whether a tick animates is decided after its events are
// delivered, so the tick that delivers Foreground runs a whole frame.
//
// Every frame steps game time by exactly 1/60 s (actions, update's dt); the
// animation interval only paces the desktop back end. Without a back end set,
// the first tick or openDisplay makes a headless one. The director is never
// destroyed (the launcher calls reset() to tear the scene down).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {

class Backend;
class Node;
class Scene;

class Director {
public:
    static Director& instance();

    // --- start-up (engine/platform.h and tests, before the scene runs) -------
    void setBackend(std::unique_ptr<Backend> backend);
    Backend* getBackend() const { return backend_.get(); }  // engine and tests only
    bool openDisplay(const std::string& title);  // asks the back end for its size
    void setDisplayStats(bool on) { display_stats_ = on; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // Fixed-height policy: visible height = design height, width follows the
    // display's aspect ratio.
    void setDesignResolution(float width, float height);
    // Art pixels per design point. With a display open it also fits the
    // texture pixels to it (fitTexturesToDisplay), before the scene asks
    // for its first textures.
    void setContentScaleFactor(float f);
    float getContentScaleFactor() const { return content_scale_; }
    Size getVisibleSize() const { return visible_size_; }
    Vec2 getVisibleOrigin() const { return visible_origin_; }
    Size getDisplayPixels() const { return display_px_; }

    void runWithScene(std::unique_ptr<Scene> scene);
    Scene* getRunningScene() const { return scene_.get(); }

    // --- frame loop ------------------------------------------------------------
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame as described above.
    void tick();
    uint64_t getTotalFrames() const { return frames_; }          // ticks so far
    uint64_t getAnimatedFrames() const { return animated_frames_; }  // frames that ran steps 2-4

    // --- input and tasks ------------------------------------------------------
    // Queues a platform event for the next tick (scripted input uses this).
    void postEvent(const PlatformEvent& e);
    // Queues a task to run on the main thread in the next animating tick's
    // step 1. Safe to call from any thread.
    void post(std::function<void()> task);

    // Handlers for lifecycle events; defaults stop/start the frame loop.
    std::function<void()> on_background;
    std::function<void()> on_foreground;
    bool quitRequested() const { return quit_; }

    // --- bookkeeping used by nodes ----------------------------------------------
    void scheduleUpdate(Node* n);
    void unscheduleUpdate(Node* n);
    void destroyLater(std::unique_ptr<Node> n);

    // Drops the scene (destroyed now), scheduled updates, queued events and
    // tasks, running actions, touch listeners, pending texture loads and the
    // recorded alerts, and puts the display settings and counters back to
    // program start. Keeps the back end. Texture, frame and font caches are
    // cleared by their own removeAll (tests and exit).
    void reset();

private:
    Director();
    ~Director();
    void deliverEvent(const PlatformEvent& e);

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Scene> scene_;
    double interval_ = 1.0 / 60.0;
    float content_scale_ = 1.0f;
    Size visible_size_{480.0f, 320.0f};
    Vec2 visible_origin_{};
    Size display_px_{480.0f, 320.0f};
    bool display_stats_ = false;
    bool animating_ = true;
    bool quit_ = false;
    uint64_t frames_ = 0;
    uint64_t animated_frames_ = 0;

    std::vector<Node*> scheduled_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    std::vector<PlatformEvent> events_;
    std::vector<PlatformEvent> events_swap_;
    std::mutex task_mutex_;
    std::vector<std::function<void()>> tasks_;
    std::vector<std::function<void()>> tasks_swap_;
};

}  // namespace eng
