// Effect scripts, reel symbols lifted or dressed: 7 (lifted symbol), 16 and 21
// (symbol pulse), 19 (widening symbol), 22 (pulse and move), 23 (long-symbol
// animation), 29 (frame highlight), 33 (long-symbol win animation), 35 (big
// symbol). The symbol pictures ("pic<n>_<kind>_<frame>.png") are the reels'.
#include <algorithm>
#include <vector>

#include "fx/effect.h"
#include "fx/script_kit.h"
#include "machines/machine_defs.h"

using fxkit::draw;
using fxkit::symbolPicture;

namespace {

constexpr float kPulseStep = 0.0625f;  // scale per frame, 1 -> 1.5 -> 1
constexpr int kPulseFrames = 8;

// The long symbol's own animation (script 23), 21 frames.
constexpr const char* kLongSymbolFrames[] = {
    "pic8_10_1.png",  "pic8_10_2.png",  "pic8_10_3.png",  "pic8_10_4.png",  "pic8_10_5.png",  "pic8_10_6.png",
    "pic8_10_7.png",  "pic8_10_8.png",  "pic8_10_9.png",  "pic8_10_10.png", "pic8_10_11.png", "pic8_10_12.png",
    "pic8_10_13.png", "pic8_10_14.png", "pic8_10_15.png", "pic8_10_16.png", "pic8_10_17.png", "pic8_10_18.png",
    "pic8_10_19.png", "pic8_10_20.png", "pic8_10_21.png",
};

// Long-symbol win animations (script 33): the wild of machine 2, the tall
// symbol elsewhere.
constexpr const char* kLongWildFrames[] = {
    "pic12_10_000.png", "pic12_10_003.png", "pic12_10_006.png", "pic12_10_009.png", "pic12_10_012.png",
    "pic12_10_015.png", "pic12_10_018.png", "pic12_10_021.png", "pic12_10_024.png", "pic12_10_027.png",
    "pic12_10_030.png", "pic12_10_033.png", "pic12_10_036.png",
};
constexpr const char* kLongTallFrames[] = {
    "pic13_10_019.png", "pic13_10_022.png", "pic13_10_025.png", "pic13_10_028.png",
    "pic13_10_031.png", "pic13_10_034.png", "pic13_10_037.png",
};

}  // namespace

// 7: symbol p lifted above the reels (the reel engine's display priority);
// ends at its time, which its starter sets to the next stop.
void Effect::mainEffect007() {
    enum : unsigned { kShow = 1 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kShow);
        const std::string pic = symbolPicture(param_no);
        if (!pic.empty()) entryEffectSprite(owner, pic, sprite_name, {.x = pos_x, .y = pos_y, .z = z_order});
        break;
    }
    case kShow:
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

void Effect::mainEffect016() { runSymbolPulse(true); }
void Effect::mainEffect021() { runSymbolPulse(false); }

// Symbol p over a black reel cell that clears while the symbol swells to
// 1.5; two flashes, then back to 1. 16 then stays while free games run.
void Effect::runSymbolPulse(bool free_game_wait) {
    enum : unsigned { kSwell = 1, kShrink = 2, kFreeWait = 3 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kSwell);
        sprite_name2 = sprite_name + "_cell";
        scale = 1.0f;
        alpha = param_a;  // the cell's opacity
        createEffectSquareBlack(owner, sprite_name2, true, pos_x, pos_y, z_order, 1.0f, 0, alpha, pic_ajust_w,
                                pic_ajust_h);
        const std::string pic = symbolPicture(param_no);
        if (!pic.empty()) entryEffectSprite(owner, pic, sprite_name, {.x = pos_x, .y = pos_y, .z = z_order + 1});
        break;
    }
    case kSwell:
        scale = std::min(scale + kPulseStep, 1.5f);
        alpha = std::max(alpha - (255.0f - param_a) / kPulseFrames, 0.0f);
        setEffectSpriteScale(owner, sprite_name, scale);
        setEffectSpriteAlpha(owner, sprite_name2, alpha);
        if (scale >= 1.5f) {
            startEffect(kEffExpandingFlash, owner,
                        {.x = pos_x, .y = pos_y, .time_frames = 20, .z = z_order - 1, .param_no = 0, .a = 1, .b = 3});
            startEffect(kEffExpandingFlash, owner,
                        {.x = pos_x, .y = pos_y, .time_frames = 30, .z = z_order - 1, .param_no = 1, .a = 1, .b = 4});
            nextStep(kShrink);
        }
        break;
    case kShrink:
        scale = std::max(scale - kPulseStep, 1.0f);
        setEffectSpriteScale(owner, sprite_name, scale);
        if (scale <= 1.0f) nextStep(free_game_wait ? kFreeWait : kEffectStepEnd);
        break;
    case kFreeWait:
        if (!free_mode_flag) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 19: the tall symbol's highlight widening from 0.1 to 1 while it fades by 128.
void Effect::mainEffect019() {
    enum : unsigned { kWiden = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kWiden);
        scale = 0.1f;
        alpha = 255.0f;
        entryEffectSprite(owner, symbolPicture(13, 8), sprite_name, {.x = pos_x, .y = pos_y, .z = z_order});
        setEffectSpriteScale(owner, sprite_name, scale, 1.0f);
        break;
    case kWiden:
        scale = std::min(scale + fxkit::perFrame(0.9f, time_frames), 1.0f);
        alpha = std::max(alpha - fxkit::perFrame(128.0f, time_frames), 0.0f);
        setEffectSpriteScale(owner, sprite_name, scale, 1.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

void Effect::mainEffect022() { runPulseAndMove("frame_yellow.png"); }
void Effect::mainEffect029() { runPulseAndMove(nullptr); }

// 22 (symbol p over a yellow frame) and 29 (the frame alone): pulse 1 -> 1.5
// -> 1, hold 60 frames, move to (c, d) over 120, wait until T - 196.
void Effect::runPulseAndMove(const char* second_picture) {
    enum : unsigned { kSwell = 1, kShrink = 2, kHold = 3, kMove = 4, kRest = 5 };
    constexpr int kHoldFrames = 60;
    constexpr int kMoveFrames = 120;
    auto show = [this] {
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order + 1, scale, 0, 255);
        setEffectSprite(owner, sprite_name2, true, pos_x, pos_y, z_order, scale, 0, 255);
    };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kSwell);
        scale = 1.0f;
        const std::string main = second_picture ? symbolPicture(param_no) : std::string("frame_yellow.png");
        if (!main.empty()) entryEffectSprite(owner, main, sprite_name, {.x = pos_x, .y = pos_y, .z = z_order + 1});
        if (second_picture) {
            sprite_name2 = sprite_name + "_2";
            entryEffectSprite(owner, second_picture, sprite_name2, {.x = pos_x, .y = pos_y, .z = z_order});
        }
        break;
    }
    case kSwell:
        scale = std::min(scale + kPulseStep, 1.5f);
        show();
        if (countReach(kPulseFrames)) nextStep(kShrink);
        break;
    case kShrink:
        scale = std::max(scale - kPulseStep, 1.0f);
        show();
        if (countReach(kPulseFrames)) nextStep(kHold);
        break;
    case kHold:
        if (countReach(kHoldFrames)) {
            speed_x = (param_c - pos_x) / kMoveFrames;
            speed_y = (param_d - pos_y) / kMoveFrames;
            nextStep(kMove);
        }
        break;
    case kMove:
        pos_x += speed_x;
        pos_y += speed_y;
        show();
        if (countReach(kMoveFrames)) nextStep(kRest);
        break;
    case kRest:
        if (countReach(time_frames - 196)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 23: the long symbol's animation in a window of one cell by p cells (at
// least one), popping stars from its edge every 6 frames; ends at T.
void Effect::mainEffect023() {
    enum : unsigned { kOpen = 1, kPlay = 2 };
    constexpr int kOpenFrames = 10;
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kOpen);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        alpha = 0.0f;  // the window opens from transparent
        entryEffectClip(owner, kLongSymbolFrames, sprite_name, sprite_name2, 20, 0.05f, pic_ajust_w,
                        static_cast<float>(std::max(param_no, 1)) * pic_ajust_h,
                        {.x = pos_x, .y = pos_y, .z = z_order, .opacity = 0});
        break;
    case kOpen:
        alpha = std::min(alpha + 255.0f / kOpenFrames, 255.0f);
        setEffectSpriteAlpha(owner, sprite_name, sprite_name2, alpha);
        if (countReach(kOpenFrames)) nextStep(kPlay);
        break;
    case kPlay:
        if (frame_count % 6 == 0) {
            startEffect(kEffPopStar, owner,
                        {.x = pos_x + static_cast<float>(draw(0, 60) - 30) * view_ajust_w,
                         .y = pos_y + static_cast<float>(draw(0, 200) - 100) * view_ajust_h,
                         .time_frames = 24,
                         .z = z_order + 1,
                         .param_no = draw(0, 5),
                         .a = static_cast<float>(draw(0, 359)),
                         .b = 20.0f,
                         .c = 20.0f});
        }
        if (countReach(time_frames - kOpenFrames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 33: a long symbol's win animation in its window while long_pic_flag is set:
// p = its top row, a = its length in cells, b = its reel. Lights its four
// edges (script 34) once the window is open; ends with the flag or at T.
void Effect::mainEffect033() {
    enum : unsigned { kOpen = 1, kPlay = 2 };
    constexpr int kOpenFrames = 6;
    const float cells = std::max(param_a, 1.0f);
    const float centre_y = pos_y + (1.5f - static_cast<float>(param_no) - (cells - 1.0f) / 2.0f) * pic_ajust_h;
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kOpen);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        alpha = 0.0f;
        const MachineDef* machine = machineDef(slot_type_id);
        const bool wild = machine && machine->long_pic_wild;
        const auto frames = wild ? std::span<const char* const>(kLongWildFrames)
                                 : std::span<const char* const>(kLongTallFrames);
        entryEffectClip(owner, frames, sprite_name, sprite_name2, static_cast<int>(frames.size()) - 1, 0.06f,
                        pic_ajust_w, cells * pic_ajust_h,
                        {.x = pos_x, .y = centre_y, .z = z_order, .opacity = alpha});
        break;
    }
    case kOpen:
        alpha = std::min(alpha + 255.0f / kOpenFrames, 255.0f);
        setEffectSpriteAlpha(owner, sprite_name, sprite_name2, alpha);
        if (countReach(kOpenFrames)) {
            const float half_w = pic_ajust_w / 2.0f;
            const float half_h = cells * pic_ajust_h / 2.0f;
            const float edge_x[] = {0.0f, -half_w, 0.0f, half_w};
            const float edge_y[] = {-half_h, 0.0f, half_h, 0.0f};
            for (int side = 0; side < 4; ++side) {
                startEffect(kEffLongLineLight, owner,
                            {.x = pos_x + edge_x[side], .y = centre_y + edge_y[side],
                             .time_frames = time_frames - kOpenFrames, .z = z_order + 1,
                             .a = static_cast<float>(side)});
            }
            nextStep(kPlay);
        }
        break;
    case kPlay:
        if (!long_pic_flag || countReach(time_frames - kOpenFrames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 35: symbol p + 1 at scale 3 until T.
void Effect::mainEffect035() {
    enum : unsigned { kShow = 1 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kShow);
        const std::string pic = symbolPicture(param_no + 1);
        if (!pic.empty())
            entryEffectSprite(owner, pic, sprite_name, {.x = pos_x, .y = pos_y, .z = z_order, .scale = 3.0f});
        break;
    }
    case kShow:
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}
