// Effect scripts, lights on the machine: 8 (win-line light), 15 (flashing
// picture), 30 (lantern lights), 31 (light running round a rectangle), 34
// (line light while a long symbol shows), 43 (jackpot light), 47 (yellow
// cell frame), 57 (reel waiting).
#include <algorithm>

#include "fx/effect.h"
#include "fx/script_kit.h"

using fxkit::pictureAt;

namespace {

// Line light by variant a: picture, base scale, rotation.
struct LineLight {
    const char* picture;
    float base_scale;
    float rotation;
};
constexpr LineLight kLineLights[] = {
    {"line_light_1.png", 3.75f, 0.0f},    // 0 bottom edge
    {"line_light_6.png", 2.9f, 90.0f},    // 1 left edge
    {"line_light_1.png", 5.65f, 180.0f},  // 2 top edge
    {"line_light_6.png", 8.4f, 270.0f},   // 3 right edge
};
constexpr float kLinePulse = 0.0625f;  // per frame, between 0 and 1

constexpr const char* kFlashingPictures[] = {"effect7_1_1.png", "effect7_1_2.png", "effect7_1_3.png"};
constexpr const char* kLanternLights[] = {"light1_3.png", "light1_4.png", "light1_5.png"};
constexpr const char* kReelWaitFrames[] = {"reel_wait_1.png", "reel_wait_2.png", "reel_wait_3.png"};

// The light of 8 and 34 by variant; the pulse runs on its vertical axis.
void lineLightStep(Effect& e, bool pulsing) {
    const int variant = std::clamp(static_cast<int>(e.param_a), 0, 3);
    const LineLight& light = kLineLights[variant];
    switch (e.step_no) {
    case kEffectStepStart:
        e.beginScript(1);
        e.scale = 0.0f;     // the pulsing axis
        e.speed_x = kLinePulse;
        e.entryEffectSprite(e.owner, light.picture, e.sprite_name,
                            {.x = e.pos_x, .y = e.pos_y, .z = e.z_order, .scale = light.base_scale,
                             .rotation = light.rotation, .blend = kBlendAdd});
        e.setEffectSpriteScale(e.owner, e.sprite_name, light.base_scale, e.scale);
        break;
    case 1:
        if (pulsing) {
            e.scale = std::clamp(e.scale + e.speed_x, 0.0f, 1.0f);
            if (e.scale >= 1.0f || e.scale <= 0.0f) e.speed_x = -e.speed_x;
            e.setEffectSpriteScale(e.owner, e.sprite_name, light.base_scale, e.scale);
        }
        if (e.countReach(e.time_frames)) e.nextStep(kEffectStepEnd);
        break;
    default:
        e.commonStep();
        break;
    }
}

}  // namespace

void Effect::mainEffect008() { lineLightStep(*this, true); }

void Effect::mainEffect034() { lineLightStep(*this, long_pic_flag); }

// 15: machine 1's after-spin flash over the reel window, its picture changing
// every 4 frames; ends at T.
void Effect::mainEffect015() {
    enum : unsigned { kFlash = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFlash);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        param_c = 0.0f;  // picture shown
        fxkit::playSE(39);
        entryEffectClip(owner, kFlashingPictures[0], sprite_name, sprite_name2, 5.0f * pic_ajust_w,
                        4.0f * pic_ajust_h, {.x = pos_x, .y = pos_y, .z = z_order, .blend = kBlendAdd});
        break;
    case kFlash:
        ++frame_count;
        if (frame_count % 4 == 0) {
            const int next = (static_cast<int>(param_c) + 1) % 3;
            param_c = static_cast<float>(next);
            changeEffectSprite(owner, kFlashingPictures[next], sprite_name, sprite_name2, true, 0, 0, z_order, true,
                               1.0f, 0, 255);
        }
        if (frame_count >= time_frames) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 30: a lantern's lights, after p frames: a flare that swells and fades after
// 30 frames, a breathing glow and a steady base; until T - p - 30.
void Effect::mainEffect030() {
    enum : unsigned { kDelay = 1, kShine = 2 };
    constexpr int kFlareGrowFrames = 8;
    constexpr int kBreathFrames = 90;
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kDelay);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        break;
    case kDelay:
        if (countReach(param_no)) {
            nextStep(kShine);
            scale = 0.5f;   // flare
            param_c = 1.0f; // glow
            alpha = 255.0f;
            const EffectLook look{.x = pos_x, .y = pos_y, .z = z_order, .blend = kBlendAdd};
            entryEffectClip(owner, kLanternLights[2], "base", sprite_name2, 200.0f * view_ajust_w,
                            300.0f * view_ajust_h, look);
            eng::Node* clip = owner ? owner->getChildByName(sprite_name2) : nullptr;
            entryEffectSprite(clip, kLanternLights[0], "flare", {.z = 2, .scale = scale, .blend = kBlendAdd});
            entryEffectSprite(clip, kLanternLights[1], "glow", {.z = 1, .scale = param_c, .blend = kBlendAdd});
        }
        break;
    case kShine: {
        ++frame_count;
        if (frame_count <= kFlareGrowFrames) scale += 0.3125f;
        if (frame_count > 30) alpha = std::max(alpha - 11.0f, 0.0f);
        const bool swelling = (frame_count / kBreathFrames) % 2 == 0;
        param_c += swelling ? 1.0f / kBreathFrames : -1.0f / kBreathFrames;
        setEffectSpriteScale(owner, "flare", sprite_name2, scale);
        setEffectSpriteAlpha(owner, "flare", sprite_name2, alpha);
        setEffectSpriteScale(owner, "glow", sprite_name2, param_c);
        if (frame_count >= time_frames - param_no - 30) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 31: a light running round a rectangle of 48 vw by 48 vh about its place,
// turned to each side, leaving trail piece p every 4 frames; ends at T.
void Effect::mainEffect031() {
    enum : unsigned { kRun = 1 };
    constexpr float kHalf = 48.0f;
    constexpr float kSpeed = 8.0f;  // design units a frame along the outline
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kRun);
        speed_x = (param_no % 4) * 2.0f * kHalf * 2.0f;  // distance along the outline; p starts on its side
        entryEffectSprite(owner, "line_light_2.png", sprite_name,
                          {.x = pos_x, .y = pos_y, .z = z_order, .blend = kBlendAdd});
        break;
    case kRun: {
        speed_x = std::fmod(speed_x + kSpeed, 8.0f * kHalf);
        const int side = static_cast<int>(speed_x / (2.0f * kHalf));
        const float along = std::fmod(speed_x, 2.0f * kHalf) - kHalf;
        // Sides in turn: bottom (left to right), right (up), top (right to left), left (down).
        const float dx[] = {along, kHalf, -along, -kHalf};
        const float dy[] = {-kHalf, along, kHalf, -along};
        const float x = pos_x + dx[side] * view_ajust_w;
        const float y = pos_y + dy[side] * view_ajust_h;
        setEffectSprite(owner, sprite_name, true, x, y, z_order, 1.0f, 90.0f * side, 255);
        if (frame_count % 4 == 0) {
            startEffect(kEffTrailPiece, owner, {.x = x, .y = y, .time_frames = 20, .z = z_order, .param_no = param_no});
        }
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 43: bonus game 1's light over its small reel, breathing between 3.5 and 3.75
// until 99. The window is three cells wide and four high.
void Effect::mainEffect043() {
    enum : unsigned { kBreathe = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kBreathe);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        scale = 3.5f;
        speed_x = 1.0f / 240.0f;
        entryEffectClip(owner, "jackpot_light.png", sprite_name, sprite_name2, 3.0f * pic_ajust_w,
                        4.0f * pic_ajust_h,
                        {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .opacity = 64, .blend = kBlendAdd});
        break;
    case kBreathe:
        scale = std::clamp(scale + speed_x, 3.5f, 3.75f);
        if (scale >= 3.75f || scale <= 3.5f) speed_x = -speed_x;
        setEffectSpriteScale(owner, sprite_name, sprite_name2, scale);
        break;
    default:
        commonStep();
        break;
    }
}

// 47: a lit reel cell of a notice pattern: a white cell (b x c, opacity 64)
// under an additive yellow frame; ends at its time.
void Effect::mainEffect047() {
    enum : unsigned { kLit = 1 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kLit);
        eng::Node* at = makeHome(pos_x, pos_y);
        createEffectSquareWhite(at, "flashEffect_01", true, 0, 0, 0, 1.0f, 0.0f, 64.0f, param_b, param_c);
        entryEffectSprite(at, "frame_yellow2.png", "flashEffect_02", {.z = 1, .opacity = 196, .blend = kBlendAdd});
        break;
    }
    case kLit:
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 57: a reel's waiting animation at 1.115, additive, until T.
void Effect::mainEffect057() {
    enum : unsigned { kWait = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kWait);
        entryEffectSprite(owner, kReelWaitFrames, sprite_name, 2, 0.1f,
                          {.x = pos_x, .y = pos_y, .z = z_order, .scale = 1.115f, .blend = kBlendAdd});
        break;
    case kWait:
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}
