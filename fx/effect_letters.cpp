// Effect scripts, lettering and number pictures: 3 (number picture), 11
// ("WIN"), 12 ("GET"), 41 (jackpot number), 64 (login start prompt), 65 (dice
// face), 67 (high chance zone text), 74 (free-game text), 76 (multiplier).
#include <algorithm>

#include "fx/effect.h"
#include "fx/script_kit.h"

using fxkit::pictureAt;

namespace {

constexpr const char* kWinNumbers[] = {
    "win_num0.png", "win_num1.png", "win_num2.png", "win_num3.png", "win_num4.png",  "win_num5.png",
    "win_num6.png", "win_num7.png", "win_num8.png", "win_num9.png", "win_num10.png", "win_num11.png",
};

// "WIN" lettering: the picture and the point it flies in from (design units
// from its place, times vw / vh). Rows 0..2 are the three win classes, 3..5
// their second letterings. Row 6 is the payout plate's (object 6 passes 7):
// the top class's lettering.
struct WinLettering {
    const char* picture;
    float from_x;
    float from_y;
};
constexpr WinLettering kWinLetterings[] = {
    {"win1_1.png", -240.0f, 160.0f},   // 0 class 1
    {"win2_1.png", -240.0f, 160.0f},   // 1 class 2
    {"win3_1.png", -240.0f, 160.0f},   // 2 class 3
    {"win1_2.png", 240.0f, -160.0f},   // 3 class 1, second
    {"win2_2.png", 240.0f, -160.0f},   // 4 class 2, second
    {"win3_2.png", 240.0f, -160.0f},   // 5 class 3, second
    {"win3_1.png", 0.0f, 240.0f},      // 6 unused by the starters
    {"win3_1.png", 0.0f, 240.0f},      // 7 payout plate
};
constexpr int kWinFlyFrames = 15;
constexpr float kWinShrink = 0.28f;  // per frame while flying in (from 5.2 to 1)
constexpr int kWinGrowFrames = 5;
constexpr float kWinGrow = 0.03f;

// "GET" lettering, one picture per row of the announcement's table: rows
// 0..5 enter from the right, 6 and 7 from the left.
constexpr const char* kGetLetterings[] = {
    "get1_1.png",  // 0 free games
    "get5_1.png",  // 1 high chance zone
    "get3_1.png",  // 2 jackpot
    "get1_2.png",  // 3 free games, second style
    "get2_2.png",  // 4 bonus game
    "get3_2.png",  // 5 jackpot, second style
    "get4_1.png",  // 6 "GET!" from the left
    "get4_2.png",  // 7 "GET!" from the left, second style
};
constexpr float kGetScale = 1.5f;
constexpr float kGetStartOffset = 832.5f;  // times vw
constexpr float kGetStartSpeed = -150.0f;
constexpr float kGetBrake = 13.5f;
constexpr float kGetLeave = 13.0f;         // acceleration of the slide out
constexpr int kGetSlideFrames = 15;

constexpr const char* kJackpotNumbers[] = {
    "jackpot_num1.png",  "jackpot_num2.png",  "jackpot_num3.png",  "jackpot_num4.png",  "jackpot_num5.png",
    "jackpot_num6.png",  "jackpot_num7.png",  "jackpot_num8.png",  "jackpot_num9.png",  "jackpot_num10.png",
    "jackpot_num11.png", "jackpot_num12.png", "jackpot_num13.png", "jackpot_num14.png", "jackpot_num15.png",
    "jackpot_num16.png", "jackpot_num17.png", "jackpot_num18.png", "jackpot_num19.png", "jackpot_num5_1.png",
};

constexpr const char* kDiceFaces[] = {"sai0.png", "sai1.png", "sai2.png", "sai3.png",
                                      "sai4.png", "sai5.png", "sai6.png"};

constexpr const char* kZoneTexts[] = {"pic10_9_1.png", "pic10_9_2.png"};
constexpr float kZoneTextCellShare = 0.94f;  // of a cell's width, the most the zone text takes

// Free-game text by hold count 1..3, three frames each.
constexpr const char* kFreeGameTexts[3][3] = {
    {"fg_text1_1.png", "fg_text1_2.png", "fg_text1_3.png"},
    {"fg_text2_1.png", "fg_text2_2.png", "fg_text2_3.png"},
    {"fg_text3_1.png", "fg_text3_2.png", "fg_text3_3.png"},
};

constexpr const char* kMultipliers[] = {"mul1.png", "mul2.png", "mul3.png", "mul4.png", "mul5.png"};

}  // namespace

// 3: number picture p at scale 1 until its starter writes 99.
void Effect::mainEffect003() {
    enum : unsigned { kShow = 1 };
    if (step_no == kEffectStepStart) {
        beginScript(kShow);
        if (const char* pic = pictureAt(kWinNumbers, param_no))
            entryEffectSprite(owner, pic, sprite_name, {.x = pos_x, .y = pos_y, .z = z_order});
        return;
    }
    commonStep();
}

// 11: "WIN" flies in shrinking, swells a little, holds until T - 20.
void Effect::mainEffect011() {
    enum : unsigned { kFlyIn = 1, kSwell = 2 };
    const WinLettering* row =
        param_no >= 0 && param_no < static_cast<int>(std::size(kWinLetterings)) ? &kWinLetterings[param_no] : nullptr;
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFlyIn);
        scale = 1.0f + kWinShrink * kWinFlyFrames;
        speed_x = row ? row->from_x * view_ajust_w : 0.0f;
        speed_y = row ? row->from_y * view_ajust_h : 0.0f;
        if (row) {
            entryEffectSprite(owner, row->picture, sprite_name,
                              {.x = pos_x + speed_x, .y = pos_y + speed_y, .z = z_order, .scale = scale});
        }
        break;
    case kFlyIn: {
        ++frame_count;
        const float left = 1.0f - static_cast<float>(frame_count) / kWinFlyFrames;
        scale = std::max(scale - kWinShrink, 1.0f);
        setEffectSprite(owner, sprite_name, true, pos_x + speed_x * left, pos_y + speed_y * left, z_order, scale, 0,
                        255);
        if (frame_count >= kWinFlyFrames) nextStep(kSwell);
        break;
    }
    case kSwell:
        scale += kWinGrow;
        setEffectSpriteScale(owner, sprite_name, scale);
        if (countReach(kWinGrowFrames)) {
            nextStep(kEffectStepWaitOut);
            frame_count = kWinFlyFrames + kWinGrowFrames;  // the wait counts the whole life to T
        }
        break;
    default:
        commonStep();
        break;
    }
}

// 12: "GET" slides in braking, holds until T - 30, slides out speeding up.
void Effect::mainEffect012() {
    enum : unsigned { kIn = 1, kHold = 2, kOut = 3 };
    const float side = param_no >= 6 ? -1.0f : 1.0f;
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kIn);
        speed_x = kGetStartOffset * side;  // offset
        speed_y = kGetStartSpeed * side;   // offset change this frame
        if (const char* pic = pictureAt(kGetLetterings, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x + speed_x * view_ajust_w, .y = pos_y, .z = z_order, .scale = kGetScale});
        }
        break;
    case kIn:
        speed_x += speed_y;
        speed_y += kGetBrake * side;
        setEffectSpritePosXY(owner, sprite_name, pos_x + speed_x * view_ajust_w, pos_y);
        if (countReach(kGetSlideFrames)) {
            speed_x = 0.0f;
            speed_y = 0.0f;
            nextStep(kHold);
        }
        break;
    case kHold:
        if (countReach(time_frames - 2 * kGetSlideFrames)) nextStep(kOut);
        break;
    case kOut:
        speed_y -= kGetLeave * side;
        speed_x += speed_y;
        setEffectSpritePosXY(owner, sprite_name, pos_x + speed_x * view_ajust_w, pos_y);
        if (countReach(kGetSlideFrames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 41: jackpot number p: brightens from 32 while growing, rises, then holds to T.
void Effect::mainEffect041() {
    enum : unsigned { kGrow = 1, kRise = 2 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kGrow);
        scale = 0.5f;
        alpha = 32.0f;
        fxkit::playSE(41);
        if (const char* pic = pictureAt(kJackpotNumbers, param_no)) {
            entryEffectSprite(owner, pic, sprite_name,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .opacity = alpha});
        }
        break;
    case kGrow:
        scale += 0.05f;
        alpha = std::min(alpha + 25.0f, 255.0f);
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order, scale, 0, alpha);
        if (countReach(10)) nextStep(kRise);
        break;
    case kRise:
        pos_y += 2.0f * view_ajust_h;
        setEffectSpritePosXY(owner, sprite_name, pos_x, pos_y);
        if (countReach(15)) {
            nextStep(kEffectStepWaitOut);
            frame_count = 25;  // the whole life counts to T
        }
        break;
    default:
        commonStep();
        break;
    }
}

// 64: the login bonus's start prompt over a dark band, swinging until 99.
void Effect::mainEffect064() {
    enum : unsigned { kSwing = 1 };
    constexpr float kSwingLimit = 10.0f;  // degrees either way
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kSwing);
        rotation = 0.0f;
        speed_x = 2.0f;  // degrees per frame
        eng::Node* at = makeHome(pos_x, pos_y);
        createEffectSquareBlack(at, "back", true, 0, 0, 0, 1.0f, 0.0f, 192.0f, display_size_w,
                                0.4f * center_pos_y);
        entryEffectSprite(at, "login_start_btn.png", "text", {.z = 1, .scale = 2.0f});
        break;
    }
    case kSwing:
        rotation += speed_x;
        if (rotation >= kSwingLimit || rotation <= -kSwingLimit) speed_x = -speed_x;
        setEffectSpriteRotation(home(), "text", rotation);
        break;
    default:
        commonStep();
        break;
    }
}

// 65: dice face p growing from nothing to 2 at z 11, until 99.
void Effect::mainEffect065() {
    enum : unsigned { kGrow = 1, kShow = 2 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kGrow);
        scale = 0.0f;
        if (const char* pic = pictureAt(kDiceFaces, param_no))
            entryEffectSprite(owner, pic, sprite_name, {.x = pos_x, .y = pos_y, .z = 11, .scale = scale});
        break;
    case kGrow:
        scale = std::min(scale + 0.05f, 2.0f);
        setEffectSpriteScale(owner, sprite_name, scale);
        if (scale >= 2.0f) nextStep(kShow);
        break;
    default:
        commonStep();
        break;
    }
}

// 67: "HIGH CHANCE" over the reels: pops up, then its two pictures take turns
// every 8 frames until T. Its owner is a reel cell's window, so the text
// grows only as far as it fits the cell's width.
void Effect::mainEffect067() {
    enum : unsigned { kPop = 1, kBlink = 2 };
    auto fitted = [&] {
        const eng::Node* text = owner ? owner->getChildByName(sprite_name) : nullptr;
        const float w = text ? text->getContentSize().width : 0.0f;
        return w > 0.0f ? std::min(1.0f, kZoneTextCellShare * pic_ajust_w / w) : 1.0f;
    };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kPop);
        scale = 0.1f;
        param_c = 0.0f;  // picture shown
        entryEffectSprite(owner, kZoneTexts[0], sprite_name, {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale});
        scale = std::min(scale, fitted());
        setEffectSpriteScale(owner, sprite_name, scale);
        break;
    case kPop:
        scale = std::min(scale + 0.09f, fitted());
        setEffectSpriteScale(owner, sprite_name, scale);
        if (countReach(10)) nextStep(kBlink);
        break;
    case kBlink:
        if (frame_count % 8 == 7) {
            param_c = 1.0f - param_c;
            changeEffectSprite(owner, kZoneTexts[param_c > 0.5f ? 1 : 0], sprite_name, true, pos_x, pos_y, z_order, 0,
                               scale, 0, 255);
        }
        if (countReach(std::max(time_frames - 10, 1))) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 74: the free-game text of hold count p (1..3), growing to 2, until 99.
void Effect::mainEffect074() {
    enum : unsigned { kGrow = 1, kShow = 2 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kGrow);
        scale = 0.1f;
        if (param_no >= 1 && param_no <= 3) {
            entryEffectSprite(owner, kFreeGameTexts[param_no - 1], sprite_name, 2, 0.1f,
                              {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale});
        }
        break;
    case kGrow:
        scale = std::min(scale + 0.1f, 2.0f);
        setEffectSpriteScale(owner, sprite_name, scale);
        if (scale >= 2.0f) nextStep(kShow);
        break;
    default:
        commonStep();
        break;
    }
}

// 76: multiplier p (1..5) easing from scale b to a over T - 60 frames; 60
// frames later a flash and the end.
void Effect::mainEffect076() {
    enum : unsigned { kEase = 1, kHold = 2 };
    const int ease = std::max(time_frames - 60, 1);
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kEase);
        scale = param_b;
        if (const char* pic = pictureAt(kMultipliers, param_no - 1))
            entryEffectSprite(owner, pic, sprite_name, {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale});
        break;
    case kEase:
        ++frame_count;
        // Ease out: each frame covers a share of what is left.
        scale += (param_a - scale) * 4.0f / static_cast<float>(std::max(ease - frame_count + 4, 4));
        if (frame_count >= ease) scale = param_a;
        setEffectSpriteScale(owner, sprite_name, scale);
        if (frame_count >= ease) nextStep(kHold);
        break;
    case kHold:
        if (countReach(60)) {
            startEffect(kEffExpandingFlash, owner,
                        {.x = pos_x, .y = pos_y, .time_frames = 30, .z = z_order - 1, .param_no = 0, .a = 1.0f, .b = 4.0f});
            nextStep(kEffectStepEnd);
        }
        break;
    default:
        commonStep();
        break;
    }
}
