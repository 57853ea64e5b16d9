// The frame loop. See director.h for the order of one frame.
#include "engine/director.h"

#include <algorithm>

#include "engine/backend.h"
#include "engine/engine_internal.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/textures.h"

namespace eng {

Director& Director::instance() {
    // Never destroyed: nodes, caches and the loader must not outlive it at exit.
    static Director* d = new Director();
    return *d;
}

Director::Director() = default;
Director::~Director() = default;

void Director::setBackend(std::unique_ptr<Backend> backend) { backend_ = std::move(backend); }

bool Director::openDisplay(const std::string& title) {
    if (!backend_) backend_ = createHeadlessBackend();
    int w = 0, h = 0;
    if (!backend_->openDisplay(title, w, h) || w <= 0 || h <= 0) {
        log("cannot open the display \"%s\"", title.c_str());
        return false;
    }
    display_px_ = Size{static_cast<float>(w), static_cast<float>(h)};
    visible_size_ = display_px_;
    visible_origin_ = Vec2{};
    return true;
}

void Director::setDesignResolution(float width, float height) {
    visible_origin_ = Vec2{};
    if (display_px_.width <= 0 || display_px_.height <= 0 || height <= 0) {
        visible_size_ = Size{width, height};
        return;
    }
    visible_size_ = Size{height * display_px_.width / display_px_.height, height};
}

void Director::setContentScaleFactor(float f) {
    content_scale_ = f;
    // The scene's first loads start before its first frame: without this they
    // would decode at full size, only to be decoded again at the window's.
    if (backend_ && backend_->needsPixels() && display_px_.height > 0 && visible_size_.width > 0 &&
        visible_size_.height > 0) {
        fitTexturesToDisplay(std::min(display_px_.width / visible_size_.width, display_px_.height / visible_size_.height));
    }
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    if (scene_) {
        // The old scene stops at once but lives to the end of the frame, like a removed node.
        detail::cleanupTree(scene_.get());
        destroyLater(std::move(scene_));
    }
    scene_ = std::move(scene);
}

void Director::postEvent(const PlatformEvent& e) { events_.push_back(e); }

void Director::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(task_mutex_);
    tasks_.push_back(std::move(task));
}

void Director::deliverEvent(const PlatformEvent& e) {
    switch (e.kind) {
        case PlatformEvent::TouchBegan:
        case PlatformEvent::TouchMoved:
        case PlatformEvent::TouchEnded:
            // An app in the background gets no touches.
            if (animating_) detail::dispatchTouch(scene_.get(), e);
            break;
        case PlatformEvent::Background:
            if (on_background) {
                on_background();
            } else {
                stopAnimation();
            }
            break;
        case PlatformEvent::Foreground:
            if (on_foreground) {
                on_foreground();
            } else {
                startAnimation();
            }
            break;
        case PlatformEvent::Quit:
            quit_ = true;
            break;
        case PlatformEvent::KeyDown: {
            // Like touches, no keys reach an app in the background.
            const bool taken = animating_ && detail::dispatchKey(e.key, e.mods);
            // Escape quits unless a panel open on screen took it to close.
            if (e.key == Key::Escape && !taken) quit_ = true;
            break;
        }
        case PlatformEvent::Wheel:
            if (animating_) detail::dispatchWheel(e.wheel, e.point);
            break;
        case PlatformEvent::WindowChanged:
            // Not input: a window moved while the game waits is still saved.
            detail::windowChanged();
            break;
    }
}

void Director::tick() {
    if (!backend_) backend_ = createHeadlessBackend();
    ++frames_;
    // Lines standard error could not take before, if it takes them now.
    flushLog(std::chrono::milliseconds(0));

    // 1. Platform input first, then what the script queued, in arrival order.
    backend_->pollEvents([this](const PlatformEvent& e) { events_.push_back(e); });
    if (!events_.empty()) {
        events_swap_.clear();
        events_swap_.swap(events_);
        // Handlers may queue more events; those wait for the next tick.
        for (const PlatformEvent& e : events_swap_) deliverEvent(e);
        events_swap_.clear();
    }
    // The state after the events decides: a Foreground delivered now runs this frame.
    if (!animating_) {
        backend_->waitForNextFrame();  // the desktop loop must not spin while stopped
        return;
    }
    ++animated_frames_;

    detail::deliverTextureCompletions();
    {
        std::lock_guard<std::mutex> lock(task_mutex_);
        tasks_swap_.swap(tasks_);
    }
    for (auto& task : tasks_swap_) task();
    tasks_swap_.clear();

    // 2. Actions.
    detail::stepActions(detail::kFrameSeconds);

    // 3. Scheduled updates, in scheduling order. Nodes scheduled during the
    //    loop start next frame; unscheduled ones leave a hole filled afterwards.
    const size_t n = scheduled_.size();
    for (size_t i = 0; i < n; ++i) {
        Node* node = scheduled_[i];
        if (node && node->isRunning() && !node->isPausedInTree()) node->update(detail::kFrameSeconds);
    }
    scheduled_.erase(std::remove(scheduled_.begin(), scheduled_.end(), nullptr), scheduled_.end());

    // 4. Draw, then destroy what was removed this frame.
    if (scene_) backend_->draw(scene_.get());
    while (!graveyard_.empty()) {
        // One at a time: a destructor may remove further nodes.
        std::unique_ptr<Node> gone = std::move(graveyard_.back());
        graveyard_.pop_back();
    }
    backend_->waitForNextFrame();
}

void Director::scheduleUpdate(Node* n) {
    if (n && std::find(scheduled_.begin(), scheduled_.end(), n) == scheduled_.end()) scheduled_.push_back(n);
}

void Director::unscheduleUpdate(Node* n) {
    auto it = std::find(scheduled_.begin(), scheduled_.end(), n);
    if (it != scheduled_.end()) *it = nullptr;  // compacted after the update step
}

void Director::destroyLater(std::unique_ptr<Node> n) {
    if (n) graveyard_.push_back(std::move(n));
}

void Director::reset() {
    if (scene_) {
        detail::cleanupTree(scene_.get());
        std::unique_ptr<Scene> old = std::move(scene_);
        old.reset();
    }
    while (!graveyard_.empty()) {
        std::unique_ptr<Node> gone = std::move(graveyard_.back());
        graveyard_.pop_back();
    }
    scheduled_.clear();
    events_.clear();
    events_swap_.clear();
    {
        std::lock_guard<std::mutex> lock(task_mutex_);
        tasks_.clear();
    }
    tasks_swap_.clear();
    detail::resetActions();
    detail::resetTouch();
    detail::resetKeys();
    detail::cancelTextureLoads();
    detail::resetTextureFit();
    detail::resetSpriteWarnings();
    clearRecordedAlerts();

    on_background = nullptr;
    on_foreground = nullptr;
    interval_ = 1.0 / 60.0;
    content_scale_ = 1.0f;
    visible_size_ = Size{480.0f, 320.0f};
    visible_origin_ = Vec2{};
    display_px_ = Size{480.0f, 320.0f};
    display_stats_ = false;
    animating_ = true;
    quit_ = false;
    frames_ = 0;
    animated_frames_ = 0;
}

}  // namespace eng
