// Effect scripts, screen fades: 18 (with hold, the master loop's), 20 (no
// hold) and 48 (display-sized fade with its own ramp length).
#include <algorithm>

#include "fx/effect.h"
#include "fx/script_kit.h"

namespace {

enum FadeStep : unsigned {
    kFadeStepIn = 1,
    kFadeStepHold = 2,
    kFadeStepOut = 3,
};
constexpr int kFadeRampFrames = 10;  // frames of the ramp up and of the ramp down
constexpr int kFadeHoldTail = 19;    // the hold lasts time_frames - 19 frames

}  // namespace

void Effect::mainEffect018() { runScreenFade(true); }

void Effect::mainEffect020() { runScreenFade(false); }

void Effect::runScreenFade(bool hold) {
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFadeStepIn);
        scale = 1.0f;
        rotation = 0.0f;
        alpha = 0.0f;
        createEffectSquareBlack(owner, sprite_name, true, pos_x, pos_y, z_order, scale, rotation, alpha, param_a,
                                param_b);
        break;
    case kFadeStepIn:
        alpha = std::min(alpha + param_c / kFadeRampFrames, param_c);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countPast(kFadeRampFrames)) nextStep(kFadeStepHold);
        break;
    case kFadeStepHold:
        if (hold) {
            if (countReach(time_frames - kFadeHoldTail)) nextStep(kFadeStepOut);
            break;
        }
        nextStep(kFadeStepOut);  // the quick fade goes straight on
        [[fallthrough]];
    case kFadeStepOut:
        alpha = std::max(alpha - param_c / kFadeRampFrames, 0.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countPast(kFadeRampFrames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 48: fade in by a / p per frame for p frames, hold T - 2p, fade out over p.
void Effect::mainEffect048() {
    enum : unsigned { kIn = 1, kHold = 2, kOut = 3 };
    const int ramp = std::max(param_no, 1);
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kIn);
        alpha = 0.0f;
        createEffectSquareBlack(owner, sprite_name, true, center_pos_x, center_pos_y, z_order, 1.0f, 0.0f, alpha,
                                display_size_w, display_size_h);
        break;
    case kIn:
        alpha = std::min(alpha + param_a / ramp, std::max(param_a, 0.0f));
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(ramp)) nextStep(kHold);
        break;
    case kHold:
        if (countReach(time_frames - 2 * ramp)) nextStep(kOut);
        break;
    case kOut:
        alpha = std::max(alpha - param_a / ramp, 0.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(ramp)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}
