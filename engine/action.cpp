// Actions and the runner that steps them once per frame (step 2).
//
// Frame exactness: an action of duration d finishes on the step where the
// summed frame times reach d, allowing for float rounding, so 10/60 s takes
// exactly 10 frames.
#include "engine/action.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine_internal.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {
namespace {

// Far below one frame (1/60 s), far above the rounding of summed frame times.
constexpr float kTimeEpsilon = 1e-4f;

// Tells a sequence whether an action uses up the frame it runs in. Calls, and interval actions no
// longer than kTimeEpsilon, count as instant, so several of them can run within one frame. An
// endless animation has infinite duration and does take time.
bool takesTime(const Action* a) {
    auto* interval = dynamic_cast<const IntervalAction*>(a);
    return interval != nullptr && interval->getDuration() > kTimeEpsilon;
}

// --- the runner -------------------------------------------------------------

struct Entry {
    // Not owned. The stepper dereferences it while the entry is alive, so a node's entries must be
    // dropped before the node goes away.
    Node* target;
    std::unique_ptr<Action> action;
    // Cleared to end an entry. The slot itself stays until compact(), which keeps indices stable
    // while stepActions walks the list.
    bool alive;
};

// Entries are stepped in the order they were added. While stepping is set, stopping only marks
// entries dead, and stepActions compacts once its loop is over.
struct Runner {
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<Action>> trash;  // finished ones, freed after the step
    bool stepping = false;
};

// Never destroyed: nodes may be destroyed during static destruction.
Runner& runner() {
    static Runner* r = new Runner;
    return *r;
}

// Closes the gaps without changing the order of live entries. With A alive, B dead and C alive, C
// moves to slot 1, B's action goes to the trash and the tail is erased. No action is destroyed
// until the list is consistent again, because a destructor may call back into the runner.
void compact(Runner& r) {
    size_t keep = 0;
    for (size_t i = 0; i < r.entries.size(); ++i) {
        if (r.entries[i].alive) {
            if (keep != i) r.entries[keep] = std::move(r.entries[i]);
            ++keep;
        } else {
            r.trash.push_back(std::move(r.entries[i].action));
        }
    }
    r.entries.erase(r.entries.begin() + static_cast<std::ptrdiff_t>(keep), r.entries.end());
    // Destructors of finished actions (and what their callbacks hold) run last.
    while (!r.trash.empty()) {
        // Taken out before pop_back, so the action dies at the end of the loop body, when the
        // trash list is already valid for a nested compact().
        std::unique_ptr<Action> a = std::move(r.trash.back());
        r.trash.pop_back();
    }
}

// --- interval actions ----------------------------------------------------------

class MoveBy : public IntervalAction {
public:
    MoveBy(float d, Vec2 delta) : IntervalAction(d), delta_(delta) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        // prev_ holds the position this action last wrote; update() takes any difference from it
        // as someone else's move.
        start_ = prev_ = target->getPosition();
    }

protected:
    void update(float t) override {
        // Moves stack: a change made by someone else since the last frame is kept.
        const Vec2 cur = target_->getPosition();
        // Shifts the origin by the outside change. With a start of 0 and a delta of 10, t = 0.5
        // writes 5; if other code then sets 8, the origin becomes 3 and the move ends at 13. Two
        // moves on one node add up the same way.
        start_.x += cur.x - prev_.x;
        start_.y += cur.y - prev_.y;
        const Vec2 next{start_.x + delta_.x * t, start_.y + delta_.y * t};
        target_->setPosition(next);
        prev_ = next;
    }
    Vec2 delta_;
    Vec2 start_{};
    Vec2 prev_{};
};

// A MoveBy whose delta is worked out when it starts, so it can be built before the node's position
// is known. An outside shift during the move also shifts where it lands.
class MoveTo : public MoveBy {
public:
    MoveTo(float d, Vec2 pos) : MoveBy(d, {}), end_(pos) {}
    void start(Node* target) override {
        MoveBy::start(target);
        // Needs start_, which MoveBy::start has just set.
        delta_ = {end_.x - start_.x, end_.y - start_.y};
    }

private:
    Vec2 end_;
};

// Interpolates between fixed end points, so unlike MoveBy it overwrites any scale set by others
// while it runs.
class ScaleTo : public IntervalAction {
public:
    ScaleTo(float d, float sx, float sy) : IntervalAction(d), end_x_(sx), end_y_(sy) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        start_x_ = target->getScaleX();
        start_y_ = target->getScaleY();
    }

protected:
    void update(float t) override {
        target_->setScale(start_x_ + (end_x_ - start_x_) * t, start_y_ + (end_y_ - start_y_) * t);
    }

private:
    float end_x_, end_y_;
    float start_x_ = 1.0f, start_y_ = 1.0f;
};

class FadeTo : public IntervalAction {
public:
    FadeTo(float d, uint8_t to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->getOpacity();
    }

protected:
    void update(float t) override {
        const float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
        // The cast drops the fraction: fading 255 to 0 gives 127 at t = 0.5. The last step has t =
        // 1 and so lands exactly on to_.
        target_->setOpacity(static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)));
    }

private:
    uint8_t to_;
    uint8_t from_ = 255;
};

// Changes nothing on the node; the elapsed time kept by IntervalAction is what holds up a
// sequence.
class DelayTime : public IntervalAction {
public:
    explicit DelayTime(float d) : IntervalAction(d) {}

protected:
    void update(float) override {}
};

// Runs its actions one after another. A finished action hands over in the same
// frame only to actions that take no time (calls), so a move of 10 frames
// followed by a move of 10 frames takes 20 frames.
class Sequence : public IntervalAction {
public:
    // The base class is initialised before actions_, so totalDuration still sees the full vector
    // before it is moved from.
    explicit Sequence(std::vector<std::unique_ptr<Action>> actions)
        : IntervalAction(totalDuration(actions)), actions_(std::move(actions)) {
        // Null actions are dropped here, so step() can use each pointer unchecked.
        actions_.erase(std::remove(actions_.begin(), actions_.end(), nullptr), actions_.end());
    }
    // Only rewinds; the first action is started by step(). This lets RepeatForever run the same
    // sequence again.
    void start(Node* target) override {
        IntervalAction::start(target);
        index_ = 0;
        started_ = false;
    }
    // Works through the list until an action is unfinished or the frame is spent. For a 10-frame
    // move, a call and another 10-frame move, frame 10 ends the first move and runs the call, and
    // the second move starts on frame 11.
    void step(float dt) override {
        bool used_frame = false;
        while (index_ < actions_.size()) {
            Action* a = actions_[index_].get();
            // Checked before start(), so the next timed action reads its starting values in the
            // frame where it first steps.
            if (used_frame && takesTime(a)) break;
            if (!started_) {
                a->start(target_);
                started_ = true;
            }
            a->step(dt);
            if (takesTime(a)) used_frame = true;
            if (!a->isDone()) break;
            ++index_;
            started_ = false;
        }
    }
    // The index decides, not elapsed time: step() never advances elapsed_ here.
    bool isDone() const override { return index_ >= actions_.size(); }
    // Only the action in progress is told; finished ones and those not yet started have nothing to
    // undo.
    void stop() override {
        if (index_ < actions_.size() && started_) actions_[index_]->stop();
    }

protected:
    void update(float) override {}

private:
    // Calls add nothing, so a nested sequence made only of calls has duration 0 and takesTime
    // treats it as instant. Null pointers fail the cast and are skipped, which matters because
    // they are still in the list at this point.
    static float totalDuration(const std::vector<std::unique_ptr<Action>>& actions) {
        float sum = 0.0f;
        for (const auto& a : actions) {
            if (auto* i = dynamic_cast<const IntervalAction*>(a.get())) sum += i->getDuration();
        }
        return sum;
    }
    std::vector<std::unique_ptr<Action>> actions_;
    size_t index_ = 0;
    bool started_ = false;
};

class CallFunc : public Action {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void start(Node* target) override {
        Action::start(target);
        // Cleared so that the call fires again on every round of a repeat.
        done_ = false;
    }
    void step(float) override {
        if (done_) return;
        done_ = true;
        if (fn_) fn_();
    }
    bool isDone() const override { return done_; }

private:
    std::function<void()> fn_;
    bool done_ = false;
};

// Never finishes by itself; it runs until its entry is stopped or dropped.
class RepeatForever : public Action {
public:
    explicit RepeatForever(std::unique_ptr<Action> inner) : inner_(std::move(inner)) {}
    void start(Node* target) override {
        Action::start(target);
        if (inner_) inner_->start(target);
    }
    void step(float dt) override {
        if (!inner_) return;
        inner_->step(dt);
        // Restarted but not stepped again in this frame, so a 10-frame inner action repeats every
        // 10 frames.
        if (inner_->isDone()) inner_->start(target_);
    }
    bool isDone() const override { return false; }
    void stop() override {
        if (inner_) inner_->stop();
    }

private:
    std::unique_ptr<Action> inner_;
};

// Frame animation. Frame k of a loop shows from k * delay until (k + 1) * delay
// after the start; the first frame is set at once when the animation starts.
class Animate : public IntervalAction {
public:
    // Four frames at 0.1 s played twice last 0.8 s. A negative loop count lasts forever, and an
    // empty frame list or zero loops gives duration 0, which ends on the first step.
    explicit Animate(Animation anim)
        : IntervalAction(anim.loops < 0 || anim.frames.empty()
                             ? (anim.frames.empty() ? 0.0f : std::numeric_limits<float>::infinity())
                             : anim.delay * static_cast<float>(anim.frames.size()) * static_cast<float>(anim.loops)),
          anim_(std::move(anim)) {}

    void start(Node* target) override {
        IntervalAction::start(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        clock_ = 0.0;
        // Matches no frame index, so show(0) below is not skipped as already shown.
        shown_ = std::numeric_limits<size_t>::max();
        original_.clear();
        // Must be read before show(0) replaces the picture. It stays empty when the target is no
        // sprite or has no frame, and then nothing is restored.
        if (sprite_ && sprite_->getSpriteFrame()) original_ = sprite_->getPictureName();
        show(0);
    }

    void step(float dt) override {
        IntervalAction::step(dt);
        if (anim_.frames.empty()) return;
        const size_t count = anim_.frames.size();
        if (isDone()) {
            // A non-empty original_ also proves that sprite_ is set.
            if (anim_.restore && !original_.empty()) {
                sprite_->setSpriteFrame(original_);
            } else {
                show(count - 1);
            }
            return;
        }
        // Avoids dividing by zero below; an endless animation without a delay stays on its first
        // frame.
        if (anim_.delay <= 0.0f) return;
        clock_ += dt;
        const double cycle = static_cast<double>(anim_.delay) * static_cast<double>(count);
        if (anim_.loops < 0 && clock_ >= cycle) clock_ -= cycle;  // keeps precision when endless
        // The small addition absorbs rounding: at a delay of 0.1 s, a clock of 0.0999999 after six
        // frames already counts as slot 1.
        const auto slot = static_cast<size_t>(std::floor(clock_ / anim_.delay + 1e-4));
        // Folds later loops back onto the list: slot 5 of four frames shows frame 1.
        show(slot % count);
    }

    // Covers stopping early only. The runner does not call stop() on an action that ended by
    // itself, so step() does its own restore.
    void stop() override {
        if (anim_.restore && sprite_ && !original_.empty()) sprite_->setSpriteFrame(original_);
    }

protected:
    void update(float) override {}

private:
    // Sets the sprite only when the index changes, since step() calls this every frame.
    void show(size_t index) {
        if (!sprite_ || index >= anim_.frames.size() || index == shown_) return;
        shown_ = index;
        sprite_->setSpriteFrame(anim_.frames[index]);
    }

    Animation anim_;
    Sprite* sprite_ = nullptr;
    std::string original_;
    double clock_ = 0.0;
    size_t shown_ = 0;
};

}  // namespace

// --- base classes ------------------------------------------------------------------

void Action::start(Node* target) { target_ = target; }

// Resetting the clock is what allows one action object to be started repeatedly.
void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0.0f;
    first_ = true;
}

// Snapping elapsed_ to duration_ makes isDone() true and t exactly 1 in the same step, so the
// final value is applied before the action ends. A zero duration gets t = 1 on its first step.
void IntervalAction::step(float dt) {
    first_ = false;
    elapsed_ += dt;
    if (elapsed_ + kTimeEpsilon >= duration_) elapsed_ = duration_;
    const float t = duration_ > 0.0f ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    update(t);
}

// --- factories -----------------------------------------------------------------------

std::unique_ptr<Action> moveBy(float duration, Vec2 delta) { return std::make_unique<MoveBy>(duration, delta); }
std::unique_ptr<Action> moveTo(float duration, Vec2 pos) { return std::make_unique<MoveTo>(duration, pos); }
std::unique_ptr<Action> scaleTo(float duration, float scale) {
    return std::make_unique<ScaleTo>(duration, scale, scale);
}
std::unique_ptr<Action> scaleTo(float duration, float sx, float sy) {
    return std::make_unique<ScaleTo>(duration, sx, sy);
}
std::unique_ptr<Action> fadeTo(float duration, uint8_t opacity) { return std::make_unique<FadeTo>(duration, opacity); }
std::unique_ptr<Action> fadeOut(float duration) { return std::make_unique<FadeTo>(duration, 0); }
std::unique_ptr<Action> delayTime(float duration) { return std::make_unique<DelayTime>(duration); }
std::unique_ptr<Action> sequence(std::vector<std::unique_ptr<Action>> actions) {
    return std::make_unique<Sequence>(std::move(actions));
}
std::unique_ptr<Action> callFunc(std::function<void()> fn) { return std::make_unique<CallFunc>(std::move(fn)); }
std::unique_ptr<Action> repeatForever(std::unique_ptr<Action> action) {
    return std::make_unique<RepeatForever>(std::move(action));
}
std::unique_ptr<Action> animate(Animation animation) { return std::make_unique<Animate>(std::move(animation)); }

// --- runner hooks ----------------------------------------------------------------------

namespace detail {

// Starts the action at once, before it is listed. The runner owns it, so the returned pointer is
// valid only until the entry ends and is compacted away. A null target or action gives null.
Action* addAction(Node* target, std::unique_ptr<Action> action) {
    if (!target || !action) return nullptr;
    Action* raw = action.get();
    raw->start(target);
    runner().entries.push_back(Entry{target, std::move(action), true});
    return raw;
}

void stepActions(float dt) {
    Runner& r = runner();
    if (r.entries.empty()) return;
    r.stepping = true;
    // Actions started during this step begin stepping next frame.
    const size_t n = r.entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (!r.entries[i].alive) continue;
        // A paused entry stays listed and receives no time, so it resumes where it left off.
        if (r.entries[i].target->isPausedInTree()) continue;
        // The action lives on the heap and is not freed while stepping is set, so this pointer
        // survives growth of the vector; a reference to the entry would not.
        Action* a = r.entries[i].action.get();
        a->step(dt);
        // The entry may have been stopped (or the vector grown) by the step.
        if (r.entries[i].alive && a->isDone()) r.entries[i].alive = false;
    }
    r.stepping = false;
    compact(r);
}

// Ends the node's actions without calling stop(), so no sprite frame is restored. The node is only
// compared by address, never used.
void dropActionsOf(Node* target) {
    Runner& r = runner();
    bool any = false;
    for (Entry& e : r.entries) {
        if (e.alive && e.target == target) {
            e.alive = false;
            any = true;
        }
    }
    if (any && !r.stepping) compact(r);
}

// Like dropActionsOf, but gives each action its stop(). The entry is marked dead first, so a
// nested stop for the same node does not reach it twice.
void stopActionsOf(Node* target) {
    Runner& r = runner();
    bool any = false;
    for (size_t i = 0; i < r.entries.size(); ++i) {
        if (r.entries[i].alive && r.entries[i].target == target) {
            r.entries[i].alive = false;
            any = true;
            r.entries[i].action->stop();
        }
    }
    if (any && !r.stepping) compact(r);
}

size_t countActionsOf(const Node* target) {
    size_t n = 0;
    for (const Entry& e : runner().entries) {
        if (e.alive && e.target == target) ++n;
    }
    return n;
}

// Ends everything without stop(). Called from inside a step, it makes the loop skip the remaining
// entries, and stepActions frees them afterwards.
void resetActions() {
    Runner& r = runner();
    for (Entry& e : r.entries) e.alive = false;
    if (!r.stepping) compact(r);
}

}  // namespace detail
}  // namespace eng
