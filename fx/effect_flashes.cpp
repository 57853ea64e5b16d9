// Effect scripts, flashes, stars and glows: 4 (fading circle), 5 (star hold
// and fade), 6 (turning flash), 9 (shrinking flash), 10 (rising star), 13
// (drifting star), 14 (rising roll with stars), 17 (expanding flash), 24
// (cherry spiral), 25 (popping star), 26 (turning flash until ended), 32
// (trail piece), 42 (star burst), 55 (arcing star), 61 (dice flash), 62 (ring
// of sprites), 68 (opening light), 71 (light beam), 72 (side glow), 75 (white
// flash).
#include <algorithm>

#include "fx/effect.h"
#include "fx/script_kit.h"

using fxkit::draw;
using fxkit::perFrame;
using fxkit::pictureAt;

namespace {

constexpr const char* kCircles[] = {"circle_1.png", "circle_2.png", "circle_3.png", "circle_4.png",
                                    "circle_5.png", "effect10_1_1.png", "effect3_1_1.png"};
constexpr const char* kStars[] = {"star_1.png", "star_2.png", "star_3.png", "star_4.png", "star_5.png", "star_6.png"};
constexpr int kFiveStars = 5;  // scripts 10 and 13 use the first five
constexpr const char* kTurningFlashes[] = {"effect2_1_1.png", "effect11_1_1.png"};
constexpr const char* kShrinkingFlashes[] = {"effect5_1_1.png", "effect11_1_1.png"};
constexpr const char* kExpandingFlashes[] = {"effect4_1_1.png", "effect3_1_1.png", "wide1.png", "wide2.png"};
constexpr const char* kTrailPieces[] = {"botan_1.png", "cherry_1.png", "ougi01.png"};
constexpr const char* kBurstStars[] = {"star_3.png", "star_4.png"};
constexpr const char* kOpeningLights[] = {"open_gate_eff1.png", "freez1_2.png", "login_eff.png"};

// A star p of the first five, additive, at the entry's place.
eng::Sprite* addStar(Effect& e, int index, float sc, float opacity) {
    const char* pic = index < kFiveStars ? pictureAt(kStars, index) : nullptr;
    if (!pic) return nullptr;
    return e.entryEffectSprite(e.owner, pic, e.sprite_name,
                               {.x = e.pos_x, .y = e.pos_y, .z = e.z_order, .scale = sc, .opacity = opacity,
                                .blend = kBlendAdd});
}

void push(Effect& e) {
    e.setEffectSprite(e.owner, e.sprite_name, true, e.pos_x, e.pos_y, e.z_order, e.scale, e.rotation, e.alpha);
}

}  // namespace

// 4: circle p, additive at scale a, fading out over T + 1 frames; ends at T.
void Effect::mainEffect004() {
    enum : unsigned { kFade = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFade);
        scale = param_a;
        alpha = 255.0f;
        if (const char* pic = pictureAt(kCircles, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .blend = kBlendAdd});
        }
        break;
    case kFade:
        alpha = std::max(alpha - perFrame(255.0f, time_frames + 1), 0.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 5: a star that holds 9 frames, then fades for T - 8 frames.
void Effect::mainEffect005() {
    enum : unsigned { kHold = 1, kFade = 2 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kHold);
        alpha = 255.0f;
        addStar(*this, 0, 1.0f, alpha);
        break;
    case kHold:
        if (countReach(9)) nextStep(kFade);
        break;
    case kFade:
        alpha = std::max(alpha - perFrame(255.0f, time_frames + 1), 0.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(time_frames - 8)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 6: a flash that swells for 4 frames, turns for 8, then turns on while it
// grows and fades until T - 12 frames.
void Effect::mainEffect006() {
    enum : unsigned { kSwell = 1, kTurn = 2, kFade = 3 };
    const int fade = std::max(time_frames - 12, 1);
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kSwell);
        scale = 0.5f;
        rotation = 0.0f;
        alpha = 255.0f;
        if (const char* pic = pictureAt(kTurningFlashes, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .blend = kBlendAdd});
        }
        break;
    case kSwell:
        scale += 0.375f;
        push(*this);
        if (countReach(4)) nextStep(kTurn);
        break;
    case kTurn:
        rotation += 5.0f;
        push(*this);
        if (countReach(8)) nextStep(kFade);
        break;
    case kFade:
        rotation += 5.0f;
        scale += perFrame(2.0f, fade);
        alpha = std::max(alpha - perFrame(255.0f, fade), 0.0f);
        push(*this);
        if (countReach(fade)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 9: flash p at 1.25 shrinking by 1 / T per frame; ends at T.
void Effect::mainEffect009() {
    enum : unsigned { kShrink = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kShrink);
        scale = 1.25f;
        if (const char* pic = pictureAt(kShrinkingFlashes, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .blend = kBlendAdd});
        }
        break;
    case kShrink:
        scale = std::max(scale - perFrame(1.0f, time_frames), 0.0f);
        setEffectSpriteScale(owner, sprite_name, scale);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 10: star p rising 400 vh over T while it shrinks and fades.
void Effect::mainEffect010() {
    enum : unsigned { kRise = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kRise);
        scale = 1.0f;
        rotation = 0.0f;
        alpha = 255.0f;
        addStar(*this, param_no, scale, alpha);
        break;
    case kRise:
        pos_y += perFrame(400.0f * view_ajust_h, time_frames);
        scale = std::max(scale - perFrame(1.0f, time_frames), 0.0f);
        alpha = std::max(alpha - perFrame(255.0f, time_frames), 0.0f);
        push(*this);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 13: star p drifting by (a, b) over T, its scale from c toward 0 as (1 - c)
// says, fading out.
void Effect::mainEffect013() {
    enum : unsigned { kDrift = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kDrift);
        scale = param_c;
        rotation = 0.0f;
        alpha = 255.0f;
        addStar(*this, param_no, scale, alpha);
        break;
    case kDrift:
        pos_x += perFrame(param_a, time_frames) * view_ajust_w;
        pos_y += perFrame(param_b, time_frames) * view_ajust_h;
        scale = std::max(scale - perFrame(1.0f - param_c, time_frames), 0.0f);
        alpha = std::max(alpha - perFrame(255.0f, time_frames), 0.0f);
        push(*this);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 14: a "roll" light rising from 300 vh below its place, its opacity
// breathing, leaving a drifting star every fourth frame.
void Effect::mainEffect014() {
    enum : unsigned { kRise = 1 };
    // Opacity cycle: rise 4 a frame to 255, hold 60, fall 3 a frame to 64, hold 60.
    enum : int { kBrighten = 0, kHoldBright = 1, kDim = 2, kHoldDim = 3 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kRise);
        scale = 2.0f;
        alpha = param_b;
        speed_y = -300.0f * view_ajust_h;  // offset from pos_y
        param_c = kBrighten;
        param_d = 0.0f;  // frames in the phase
        entryEffectSprite(owner, "roll_2.png", sprite_name,
                          {.x = pos_x, .y = pos_y + speed_y, .z = z_order, .scale = scale, .opacity = alpha});
        break;
    case kRise: {
        speed_y += perFrame(800.0f * view_ajust_h, time_frames);
        const int phase = static_cast<int>(param_c);
        if (phase == kBrighten) {
            alpha = std::min(alpha + 4.0f, 255.0f);
            if (alpha >= 255.0f) param_c = kHoldBright, param_d = 0;
        } else if (phase == kDim) {
            alpha = std::max(alpha - 3.0f, 64.0f);
            if (alpha <= 64.0f) param_c = kHoldDim, param_d = 0;
        } else if (++param_d >= 60.0f) {
            param_c = phase == kHoldBright ? kDim : kBrighten;
            param_d = 0;
        }
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y + speed_y, z_order, scale, 0, alpha);
        if (frame_count % 4 == 0) {
            startEffect(kEffDriftingStar, owner,
                        {.x = pos_x + static_cast<float>(draw(0, 40) - 20) * view_ajust_w,
                         .y = pos_y + speed_y,
                         .time_frames = 30,
                         .z = z_order - 1,
                         .param_no = param_no,
                         .a = static_cast<float>(draw(0, 60) - 30),
                         .b = static_cast<float>(draw(0, 60) - 30),
                         .c = 0.5f});
        }
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 17: flash p, additive, growing from a to b and fading out over T.
void Effect::mainEffect017() {
    enum : unsigned { kGrow = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kGrow);
        scale = param_a;
        rotation = 0.0f;
        alpha = 255.0f;
        if (const char* pic = pictureAt(kExpandingFlashes, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .blend = kBlendAdd});
        }
        break;
    case kGrow:
        scale = fxkit::toward(scale, perFrame(param_b - param_a, time_frames), param_b);
        alpha = std::max(alpha - perFrame(255.0f, time_frames), 0.0f);
        push(*this);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 24: a cherry blossom spiralling out from (pos_x, pos_y): angle from p by
// a over T, radius by b over T; fades in its last 16 frames; ends at T or
// after d frames.
void Effect::mainEffect024() {
    enum : unsigned { kSpiral = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kSpiral);
        speed_x = static_cast<float>(param_no);  // angle, degrees
        speed_y = 0.0f;                          // radius; (pos_x, pos_y) stays the centre
        scale = 0.5f;
        alpha = 255.0f;
        if (param_d <= 0.0f) param_d = static_cast<float>(time_frames);
        entryEffectSprite(owner, "cherry_1.png", sprite_name, {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale});
        break;
    case kSpiral: {
        speed_x += perFrame(param_a, time_frames);
        speed_y += perFrame(param_b, time_frames);
        scale = std::min(scale + perFrame(2.5f, time_frames), 3.0f);
        const int end = std::min(time_frames, static_cast<int>(param_d));
        if (frame_count >= end - 16) alpha = std::max(alpha - 15.0f, 0.0f);
        const float x = pos_x + speed_y * fxkit::cosDeg(speed_x) * view_ajust_w;
        const float y = pos_y + speed_y * fxkit::sinDeg(speed_x) * view_ajust_h;
        setEffectSprite(owner, sprite_name, true, x, y, z_order, scale, 0, alpha);
        if (countReach(end)) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 25: star p pops to 2.5, then shrinks (not below 0.2) while it moves b / c a
// frame in the direction a (degrees); ends at T - 3.
void Effect::mainEffect025() {
    enum : unsigned { kPop = 1, kShrink = 2 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kPop);
        scale = 0.5f;
        rotation = 0.0f;
        alpha = 255.0f;
        if (const char* pic = pictureAt(kStars, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .blend = kBlendAdd});
        }
        break;
    case kPop:
        scale = std::min(scale + 0.5f, 2.5f);
        setEffectSpriteScale(owner, sprite_name, scale);
        if (countReach(4)) nextStep(kShrink);
        break;
    case kShrink: {
        const float step = param_c != 0.0f ? param_b / param_c : 0.0f;
        scale = std::max(scale - perFrame(2.3f, time_frames - 4), 0.2f);
        pos_x += step * fxkit::cosDeg(param_a);
        pos_y += step * fxkit::sinDeg(param_a);
        push(*this);
        if (countReach(time_frames - 3 - 4)) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 26: flash p at 3.5 turning 3 degrees a frame until its starter writes 99.
void Effect::mainEffect026() {
    enum : unsigned { kTurn = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kTurn);
        rotation = 0.0f;
        if (const char* pic = pictureAt(kTurningFlashes, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = 3.5f, .blend = kBlendAdd});
        }
        break;
    case kTurn:
        rotation += 3.0f;
        if (rotation >= 360.0f) rotation -= 360.0f;
        setEffectSpriteRotation(owner, sprite_name, rotation);
        break;
    default:
        commonStep();
        break;
    }
}

// 32: piece p of a running light's trail flying off in a random direction.
void Effect::mainEffect032() {
    enum : unsigned { kFly = 1 };
    constexpr float kSpeed = 1.5f;  // points per frame, times vw / vh
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kFly);
        const float angle = static_cast<float>(draw(0, 359));
        speed_x = kSpeed * fxkit::cosDeg(angle) * view_ajust_w;
        speed_y = kSpeed * fxkit::sinDeg(angle) * view_ajust_h;
        rotation = angle + 180.0f;
        scale = 0.5f;
        alpha = 255.0f;
        if (const char* pic = pictureAt(kTrailPieces, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .rotation = rotation});
        }
        break;
    }
    case kFly:
        pos_x += speed_x;
        pos_y += speed_y;
        scale += perFrame(0.5f, time_frames);
        alpha = std::max(alpha - perFrame(255.0f, time_frames), 0.0f);
        push(*this);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 42: star p bursting out along a random direction for 15 frames, then fading.
void Effect::mainEffect042() {
    enum : unsigned { kBurst = 1, kFade = 2 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kBurst);
        scale = static_cast<float>(draw(0, 10) / 10);  // integer division: 0, or 1 for a 10
        rotation = 0.0f;
        const float angle = static_cast<float>(draw(0, 360));
        speed_x = 4.0f * fxkit::cosDeg(angle) * view_ajust_w;
        speed_y = 4.0f * fxkit::sinDeg(angle) * view_ajust_h;
        alpha = 255.0f;
        if (const char* pic = pictureAt(kBurstStars, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .blend = kBlendAdd});
        }
        break;
    }
    case kBurst:
        scale += 1.0f / 15.0f;
        pos_x += speed_x;
        pos_y += speed_y;
        push(*this);
        if (countReach(15)) nextStep(kFade);
        break;
    case kFade:
        alpha = std::max(alpha - perFrame(255.0f, time_frames - 15), 0.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(time_frames - 15)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 55: a star on a sine arc of height b, moving c a frame, growing to d and
// brightening; ends at T.
void Effect::mainEffect055() {
    enum : unsigned { kArc = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kArc);
        scale = 0.0f;
        rotation = 0.0f;
        alpha = 0.0f;
        speed_y = pos_y;  // base line
        entryEffectSprite(owner, "star_3.png", sprite_name,
                          {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .opacity = alpha, .blend = kBlendAdd});
        break;
    case kArc: {
        pos_x += param_c;
        const float t = static_cast<float>(frame_count + 1) / static_cast<float>(std::max(time_frames, 1));
        pos_y = speed_y + param_b * fxkit::sinDeg(180.0f * t);
        scale = std::min(scale + 0.05f, param_d);
        alpha = std::min(alpha + 20.0f, 255.0f);
        push(*this);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 61: the dice flash: from 2 down to 1 while it brightens to 128; ends at T.
void Effect::mainEffect061() {
    enum : unsigned { kFlash = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFlash);
        scale = 2.0f;
        rotation = 0.0f;
        alpha = 0.0f;
        entryEffectSprite(owner, "sai_effect.png", sprite_name,
                          {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .opacity = alpha, .blend = kBlendAdd});
        break;
    case kFlash:
        scale = std::max(scale - 0.1f, 1.0f);
        alpha = std::min(alpha + 15.0f, 128.0f);
        push(*this);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 62: a ring of 36 small flashes (three circles of twelve at 30 degree steps)
// spreading out, fading in the last 9 frames; ends at T.
void Effect::mainEffect062() {
    enum : unsigned { kSpread = 1 };
    constexpr int kPieces = 36;
    constexpr int kPerCircle = 12;
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kSpread);
        alpha = 255.0f;
        eng::Node* at = makeHome(pos_x, pos_y);
        for (int i = 0; i < kPieces; ++i) {
            entryEffectSprite(at, "effect5_1_1.png", "ring" + std::to_string(i),
                              {.scale = 0.3f, .rotation = 30.0f * (i % kPerCircle), .blend = kBlendAdd});
        }
        break;
    }
    case kSpread: {
        ++frame_count;
        if (frame_count > time_frames - 9) alpha = std::max(alpha - 28.0f, 0.0f);
        eng::Node* at = home();
        for (int i = 0; at && i < kPieces; ++i) {
            const float radius = (8.0f + 2.5f * frame_count) * (1.0f + 0.35f * (i / kPerCircle));
            const float angle = 30.0f * (i % kPerCircle) + 10.0f * (i / kPerCircle);
            setEffectSprite(at, "ring" + std::to_string(i), true, radius * fxkit::cosDeg(angle) * view_ajust_w,
                            radius * fxkit::sinDeg(angle) * view_ajust_h, 0, 0.3f, angle, alpha);
        }
        if (frame_count >= time_frames) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 68: light p at opacity 156: grows for 5 frames, turns 30 degrees a frame for
// 25, then stays until T.
void Effect::mainEffect068() {
    enum : unsigned { kGrow = 1, kTurn = 2 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kGrow);
        scale = 0.5f;
        rotation = 0.0f;
        alpha = 156.0f;
        if (const char* pic = pictureAt(kOpeningLights, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .opacity = alpha,
                               .blend = kBlendAdd});
        }
        break;
    case kGrow:
        scale += 0.5f;
        setEffectSpriteScale(owner, sprite_name, scale);
        if (countReach(5)) nextStep(kTurn);
        break;
    case kTurn:
        rotation += 30.0f;
        setEffectSpriteRotation(owner, sprite_name, rotation);
        if (countReach(25)) {
            nextStep(kEffectStepWaitOut);
            frame_count = 30;
        }
        break;
    default:
        commonStep();
        break;
    }
}

// 71: a light beam entering from the left, its opacity swinging 191 +- 64.
void Effect::mainEffect071() {
    enum : unsigned { kShine = 1 };
    constexpr int kEnterFrames = 10;
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kShine);
        speed_x = -center_pos_x;  // offset from pos_x while entering
        alpha = 191.0f;
        entryEffectSprite(owner, "freez1_2.png", sprite_name,
                          {.x = pos_x + speed_x, .y = pos_y, .z = z_order, .scale = 3.0f, .rotation = 90.0f,
                           .opacity = alpha, .blend = kBlendAdd});
        break;
    case kShine:
        ++frame_count;
        speed_x = std::min(speed_x + center_pos_x / kEnterFrames, 0.0f);
        alpha = 191.0f + 64.0f * fxkit::sinDeg(12.0f * static_cast<float>(frame_count));
        setEffectSprite(owner, sprite_name, true, pos_x + speed_x, pos_y, z_order, 3.0f, 90.0f, alpha);
        if (frame_count >= time_frames) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 72: the glow in the left half beside the beam of 71 (its starter names no
// picture: it is the beam's light), opacity 156 x sin(180 x frame / T).
void Effect::mainEffect072() {
    enum : unsigned { kGlow = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kGlow);
        // Half way from the left edge to the centre, where the beam passes:
        // measured from the screen's centre it would sit left of the screen.
        pos_x = center_pos_x / 2.0f;
        pos_y = center_pos_y;
        entryEffectSprite(owner, "freez1_2.png", sprite_name,
                          {.x = pos_x, .y = pos_y, .z = z_order, .rotation = 90.0f, .opacity = 0.0f,
                           .blend = kBlendAdd});
        break;
    case kGlow:
        ++frame_count;
        alpha = std::max(156.0f * fxkit::sinDeg(180.0f * static_cast<float>(frame_count) /
                                                static_cast<float>(std::max(time_frames, 1))),
                         0.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (frame_count >= time_frames) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 75: white flash of two additive circles, starting at opacity p, fading 30
// and shrinking 0.05 a frame; ends when it is fully faded.
void Effect::mainEffect075() {
    enum : unsigned { kFlash = 1 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kFlash);
        scale = 0.5f;
        alpha = static_cast<float>(std::clamp(param_no, 0, 255));
        eng::Node* at = entryNode(makeHome(pos_x, pos_y), "id_white_eff", 0, 0, 0);
        entryEffectSprite(at, "circle_3.png", "effect1",
                          {.scale = scale, .opacity = alpha, .blend = kBlendAdd});
        entryEffectSprite(at, "circle_3.png", "effect2",
                          {.scale = scale * 0.6f, .opacity = alpha, .blend = kBlendAdd});
        break;
    }
    case kFlash: {
        alpha = std::max(alpha - 30.0f, 0.0f);
        scale = std::max(scale - 0.05f, 0.0f);
        eng::Node* at = home() ? home()->getChildByName("id_white_eff") : nullptr;
        setEffectSpriteParam(at, "effect1", scale, 0, alpha);
        setEffectSpriteParam(at, "effect2", scale * 0.6f, 0, alpha);
        if (alpha <= 0.0f) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}
