// Timed actions run by the director's action step (step 2 of every frame),
// 1/60 s per frame. Durations are seconds here only: the game writes its
// timings as frame counts and converts at the call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {

class Node;

class Action {
public:
    virtual ~Action() = default;
    // Called once when the action starts on `target`.
    virtual void start(Node* target);
    // One frame of `dt` seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called when the action is stopped before finishing (node removed or
    // stopAllActions); frame animations restore their first frame here if asked.
    virtual void stop() {}
    Node* getTarget() const { return target_; }

protected:
    Node* target_ = nullptr;
};

// Base of actions with a duration: progress t runs 0..1.
class IntervalAction : public Action {
public:
    explicit IntervalAction(float duration) : duration_(duration) {}
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_; }
    float getDuration() const { return duration_; }

protected:
    virtual void update(float t) = 0;
    float duration_;
    float elapsed_ = 0.0f;
    bool first_ = true;
};

std::unique_ptr<Action> moveBy(float duration, Vec2 delta);
std::unique_ptr<Action> moveTo(float duration, Vec2 pos);
std::unique_ptr<Action> scaleTo(float duration, float scale);
std::unique_ptr<Action> scaleTo(float duration, float sx, float sy);
std::unique_ptr<Action> fadeTo(float duration, uint8_t opacity);
std::unique_ptr<Action> fadeOut(float duration);
std::unique_ptr<Action> delayTime(float duration);
std::unique_ptr<Action> sequence(std::vector<std::unique_ptr<Action>> actions);
std::unique_ptr<Action> callFunc(std::function<void()> fn);
std::unique_ptr<Action> repeatForever(std::unique_ptr<Action> action);

// Frame animation over atlas frame names, `delay` seconds per frame, played
// `loops` times (a negative count plays forever). With `restore` the sprite
// shows its original frame again when the animation ends or is stopped.
struct Animation {
    std::vector<std::string> frames;
    float delay = 0.1f;
    int loops = 1;
    bool restore = false;
};
std::unique_ptr<Action> animate(Animation animation);

}  // namespace eng
