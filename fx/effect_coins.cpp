// Effect scripts, coins and sparkles thrown about: 1 (coin burst), 2 (thrown
// sparkle), 27 (coin flying to the HUD), 28 (star flying the same way) and
// 54 (bonus game 3's falling coin or plaque).
#include <algorithm>

#include "fx/effect.h"
#include "fx/script_kit.h"
#include "bonus/jackpot3_rules.h"

using fxkit::draw;

namespace {

// The spinning coin, 15 frames.
constexpr const char* kCoinFrames[] = {
    "win1_1_0.png",  "win1_1_1.png",  "win1_1_2.png",  "win1_1_3.png",  "win1_1_4.png",
    "win1_1_5.png",  "win1_1_6.png",  "win1_1_7.png",  "win1_1_8.png",  "win1_1_9.png",
    "win1_1_10.png", "win1_1_11.png", "win1_1_12.png", "win1_1_13.png", "win1_1_14.png",
};
constexpr int kCoinLastFrame = 14;
constexpr float kGravity = 0.5f;  // points per frame, every frame

constexpr const char* kSparklePicture = "effect1_1_1.png";
constexpr float kSparkleBlink = 25.0f;  // opacity per frame, down to 0 and back up

constexpr const char* kStarPictures[] = {"star_1.png", "star_2.png", "star_3.png", "star_4.png", "star_5.png"};

// Bonus game 3: the gold koban turning, and the plaque that sometimes falls.
constexpr const char* kKobanFrames[] = {
    "koban_gold_1.png", "koban_gold_2.png", "koban_gold_3.png", "koban_gold_4.png", "koban_gold_5.png",
    "koban_gold_6.png", "koban_gold_7.png", "koban_gold_8.png", "koban_gold_9.png",
};
constexpr const char* kPlaquePicture = "ema.png";
constexpr float kPlaqueScale = 0.6f;

}  // namespace

// 1: a spinning coin thrown up from (pos_x, pos_y), falling back under gravity.
void Effect::mainEffect001() {
    enum : unsigned { kFly = 1 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kFly);
        const float delay = static_cast<float>(draw(5, 10)) / 100.0f;
        rotation = static_cast<float>(draw(0, 60) - 30);
        speed_x = static_cast<float>(draw(0, 240) - 120) * view_ajust_w / 10.0f;
        speed_y = static_cast<float>(draw(15, 25)) * view_ajust_h;
        param_a = static_cast<float>(draw(1, 3)) / 100.0f;
        scale = 0.5f;
        alpha = 255.0f;
        entryEffectSprite(owner, kCoinFrames, sprite_name, kCoinLastFrame, delay,
                          {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .rotation = rotation});
        break;
    }
    case kFly:
        scale += param_a;
        speed_y -= kGravity;
        pos_x += speed_x;
        pos_y += speed_y;
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order, scale, rotation, alpha);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 2: a sparkle thrown like the coin, blinking while it flies.
void Effect::mainEffect002() {
    enum : unsigned { kFly = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFly);
        rotation = static_cast<float>(draw(0, 60) - 30);
        speed_x = static_cast<float>(draw(0, 240) - 120) * view_ajust_w / 10.0f;
        speed_y = static_cast<float>(draw(15, 25)) * view_ajust_h;
        param_a = static_cast<float>(draw(1, 2)) / 100.0f;
        param_b = -kSparkleBlink;
        scale = 0.5f;
        alpha = 255.0f;
        entryEffectSprite(owner, kSparklePicture, sprite_name,
                          {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .rotation = rotation,
                           .blend = kBlendAdd});
        break;
    case kFly:
        scale += param_a;
        speed_y -= kGravity;
        pos_x += speed_x;
        pos_y += speed_y;
        alpha = std::clamp(alpha + param_b, 0.0f, 255.0f);
        if (alpha <= 0.0f || alpha >= 255.0f) param_b = -param_b;
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order, scale, rotation, alpha);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

namespace {
// Frames of the flight of 27 and 28 before the fade (at least one).
int flightFrames(int time_frames) { return std::max(time_frames - 30, 1); }
constexpr float kFlightStartSpeed = -12.0f;  // sideways speed at the start, points per frame
constexpr float kFlightPush = 23.7f;         // sideways speed gained over the flight
constexpr float kFlightTurn = 180.0f;        // degrees turned over the flight
constexpr int kFlightFadeFrames = 30;
constexpr float kFlightFade = 8.0f;          // opacity per frame after the flight
}  // namespace

// 27: a coin of random size flying sideways and to the height b, then fading.
void Effect::mainEffect027() {
    enum : unsigned { kFly = 1, kFade = 2 };
    const int flight = flightFrames(time_frames);
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFly);
        scale = 0.5f + static_cast<float>(draw(0, 50)) / 100.0f;
        rotation = static_cast<float>(draw(0, 359));
        alpha = 255.0f;
        speed_x = kFlightStartSpeed;
        speed_y = (param_b - pos_y) / static_cast<float>(flight);
        entryEffectSprite(owner, kCoinFrames, sprite_name, kCoinLastFrame, 0.05f,
                          {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .rotation = rotation});
        break;
    case kFly:
        speed_x += kFlightPush / static_cast<float>(flight);
        pos_x += speed_x;
        pos_y += speed_y;
        rotation += kFlightTurn / static_cast<float>(flight);
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order, scale, rotation, alpha);
        if (countReach(flight)) nextStep(kFade);
        break;
    case kFade:
        alpha = std::max(alpha - kFlightFade, 0.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(kFlightFadeFrames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 28: star p flying like 27, its scale pulsing between 0.5 and 1.
void Effect::mainEffect028() {
    enum : unsigned { kFly = 1 };
    const int flight = flightFrames(time_frames);
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kFly);
        scale = 0.5f;
        rotation = static_cast<float>(draw(0, 359));
        alpha = 255.0f;
        speed_x = kFlightStartSpeed;
        speed_y = (param_b - pos_y) / static_cast<float>(flight);
        param_c = 0.1f;  // scale change this frame
        if (const char* pic = fxkit::pictureAt(kStarPictures, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .rotation = rotation,
                               .blend = kBlendAdd});
        }
        break;
    }
    case kFly:
        speed_x += kFlightPush / static_cast<float>(flight);
        pos_x += speed_x;
        pos_y += speed_y;
        scale = std::clamp(scale + param_c, 0.5f, 1.0f);
        if (scale >= 1.0f) param_c = -0.05f;
        if (scale <= 0.5f) param_c = 0.1f;
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order, scale, rotation, alpha);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 54: bonus game 3's falling piece inside the play window: a koban, or now and
// then the plaque. Ends below the window, or when the game writes 99 on a catch.
// What falls is the game's draw (Jackpot3::mainGame, over the rules'
// drawCoinLook): the starter writes its kind in param_d (0 the plaque), its x
// in pos_x and its fall speed in param_c; the script only shows it.
void Effect::mainEffect054() {
    enum : unsigned { kFall = 1 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kFall);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        const bool plaque = static_cast<int>(param_d) == kPlaqueKind;
        scale = plaque ? kPlaqueScale : (6.0f - param_d) / 10.0f + 0.8f;
        speed_y = center_pos_y;
        const EffectLook look{.x = center_pos_x, .y = pos_y, .z = z_order, .scale = scale};
        const float width = 3.0f * pic_ajust_w;
        const float height = 2.0f * center_pos_y;
        eng::Sprite* piece =
            plaque ? entryEffectClip(owner, kPlaquePicture, sprite_name, sprite_name2, width, height, look)
                   : entryEffectClip(owner, kKobanFrames, sprite_name, sprite_name2, 8, 0.05f, width, height, look);
        if (piece) piece->setPosition(pos_x - center_pos_x, speed_y);
        break;
    }
    case kFall:
        speed_y -= param_c;
        // The window stays; the piece falls inside it.
        if (eng::Node* clip = owner ? owner->getChildByName(sprite_name2) : nullptr) {
            if (eng::Node* piece = clip->getChildByName(sprite_name)) piece->setPosition(pos_x - center_pos_x, speed_y);
        }
        if (speed_y < -center_pos_y) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}
