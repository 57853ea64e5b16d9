// Object scripts, status displays that follow the record or the game state:
// 17 (the HUD's coin count-up), 18 (experience meter), 28 (login roulette
// glow), 40 (stock icons of held free games and zone games).
#include <algorithm>
#include <cmath>

#include "fx/object_item.h"
#include "fx/script_kit.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "scene/master_nodes.h"

namespace {

void showTotalCoin(float coins) {
    if (total_coin_display) total_coin_display(static_cast<int64_t>(std::max(coins, 0.0f)));
}

}  // namespace

// 17: counts the HUD's coins from param_a up by value over param_d frames,
// after param_c frames; param_b is the shown count.
void ObjectItem::mainObject017() {
    enum : unsigned { kDelay = 1, kCount = 2 };
    const int frames = static_cast<int>(param_d);
    switch (step_no) {
    case 0:
        param_b = param_a;
        nextStep(kDelay);
        break;
    case kDelay:
        if (countReach(static_cast<int>(param_c))) nextStep(kCount);
        break;
    case kCount:
        ++frame_count;
        if (frame_count <= frames) {
            const float amount = static_cast<float>(countAmount());
            param_b = std::min(param_b + countUpStep(amount, frames), amount + param_a);
            showTotalCoin(param_b);
        } else {
            // The record was credited when the count began: the last frame
            // shows the true count, whole (the float steps only approach it).
            if (total_coin_display) total_coin_display(userdata.coins);
            nextStep(kObjectStepEnd);
        }
        break;
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}

namespace {
constexpr const char* kMeterBase = "id_exp_base";
constexpr const char* kMeterBar = "id_exp_bar";
constexpr const char* kMeterTitle = "id_exp_title";
constexpr float kMeterScale = 1.5f;
constexpr int kMeterFrames = 60;

// The bar's share of the level row: shown experience between the row's ends.
float barShare(float shown, int row) {
    const float lo = static_cast<float>(getLevelExp1(row));
    const float hi = static_cast<float>(getLevelExp2(row));
    if (hi <= lo) return 0.0f;
    return std::clamp((shown - lo) / (hi - lo), 0.0f, 1.0f);
}
}  // namespace

// 18: the experience meter of the HUD's player panel. value = level row,
// param_a = shown experience, param_b = target; the HUD rewrites them. The
// bar fills over 60 frames and passes into the next row on the way.
void ObjectItem::mainObject018() {
    enum : unsigned { kWatch = 1, kFill = 2 };
    auto drawBar = [&](float shown) {
        setSpriteScale(owner, kMeterBar, barShare(shown, value) * kMeterScale, kMeterScale);
    };
    switch (step_no) {
    case 0: {
        scale = kMeterScale;
        rotation = 0.0f;
        alpha = 255.0f;
        sprite_name = kMeterBase;
        sprite_name2 = kMeterBar;
        sprite_name3 = kMeterTitle;
        eng::Sprite* base = entrySprite(owner, "meter1_2.png", kMeterBase, pos_x, pos_y, 11, kMeterScale, 0, 255, 0,
                                        true);
        const float width = base ? base->getContentSize().width : 0.0f;
        entrySprite(owner, "meter1_1.png", kMeterBar, pos_x - kMeterScale * width / 2.0f + 1.0f, pos_y, 11,
                    kMeterScale, 0, 255, 0, true);
        setSpriteAnchor(owner, kMeterBar, 0.0f, 0.5f);
        drawBar(param_a);
        initLevelRankTitle(owner, kMeterTitle, value, pos_x, pos_y, 0.5f);
        nextStep(kWatch);
        break;
    }
    case kWatch:
        if (param_b > param_a) {
            time_frames = kMeterFrames;
            param_c = param_a;
            nextStep(kFill);
        }
        break;
    case kFill:
        ++frame_count;
        if (frame_count <= kMeterFrames) {
            param_a = std::min(param_b, std::ceil((param_a + (param_b - param_c) / kMeterFrames) * 100.0f) / 100.0f);
            if (param_a >= static_cast<float>(getLevelExp2(value)) && value < kLevelRows - 1) {
                ++value;
                dispLevelRankTitle(owner, kMeterTitle, value);
            }
            drawBar(param_a);
        } else {
            param_a = param_b;
            drawBar(param_a);
            nextStep(kWatch);
        }
        break;
    case kObjectStepEnd:
        deleteSprite(owner, kMeterBase);
        deleteSprite(owner, kMeterBar);
        deleteSprite(owner, kMeterTitle);
        endScript();
        break;
    default:
        break;  // lives as long as its panel
    }
}

// 28: two glows over the login roulette breathing against each other; ends
// when the login screen has gone.
void ObjectItem::mainObject028() {
    enum : unsigned { kRise = 1, kBreathe = 2 };
    constexpr float kStep = 30.0f;
    constexpr float kTop = 240.0f;
    switch (step_no) {
    case 0:
        sprite_name = "id_roulette_eff1";
        sprite_name2 = "id_roulette_eff2";
        entrySprite(owner, "login_eff.png", sprite_name, pos_x, pos_y, 1, 3.5f, 0, 0, 1, true);
        entrySprite(owner, "login_eff.png", sprite_name2, pos_x, pos_y, 1, 3.5f, 150.0f, 0, 1, true);
        param_a = 0.0f;  // opacities
        param_b = 0.0f;
        nextStep(kRise);
        break;
    case kRise:
        param_a = std::min(param_a + kStep, kTop);
        setSpriteAlpha(owner, sprite_name, param_a);
        if (param_a >= kTop) {
            work_x = -kStep;  // each glow's own step
            work_y = kStep;
            nextStep(kBreathe);
        }
        break;
    case kBreathe:
        if (!loginBonusLayer()) {
            endScript();  // its nodes went with the screen
            break;
        }
        param_a = std::clamp(param_a + work_x, 0.0f, kTop);
        param_b = std::clamp(param_b + work_y, 0.0f, kTop);
        if (param_a <= 0.0f || param_a >= kTop) work_x = -work_x;
        if (param_b <= 0.0f || param_b >= kTop) work_y = -work_y;
        setSpriteAlpha(owner, sprite_name, param_a);
        setSpriteAlpha(owner, sprite_name2, param_b);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, sprite_name);
        deleteSprite(owner, sprite_name2);
        endScript();
        break;
    default:
        break;
    }
}

// 40: icons of held free games and zone games on the machine, growing in
// when a stock appears and shrinking away when it is used up.
void ObjectItem::mainObject040() {
    enum : unsigned { kWatch = 1, kFreeIn = 10, kFreeGrow = 11, kFreeKeep = 12, kFreeOut = 13, kFreeGone = 14,
                      kHighIn = 20, kHighGrow = 21, kHighKeep = 22, kHighOut = 23, kHighGone = 24 };
    constexpr const char* kFreeIcon = "id_free_stock";
    constexpr const char* kHighIcon = "id_hight_stock";
    constexpr float kIconScale = 0.4f;
    constexpr float kIconStep = 0.05f;
    const float x = center_pos_x + 205.0f;
    switch (step_no) {
    case 0:
        nextStep(kWatch);
        break;
    case kWatch:
        if (static_cast<float>(free_game_stock) != param_a) {
            step_no = param_a < 1.0f ? kFreeIn : (free_game_stock > 0 ? kFreeKeep : kFreeOut);
            param_a = static_cast<float>(free_game_stock);
        }
        if (static_cast<float>(hight_game_stock) != param_b) {
            step_no = param_b < 1.0f ? kHighIn : (hight_game_stock > 0 ? kHighKeep : kHighOut);
            param_b = static_cast<float>(hight_game_stock);
        }
        break;
    case kFreeIn:
    case kHighIn: {
        const bool free_icon = step_no == kFreeIn;
        const bool other = free_icon ? hight_game_stock != 0 : free_game_stock != 0;
        scale = 0.0f;
        entrySprite(owner, fxkit::symbolPicture(free_icon ? 9 : 10), free_icon ? kFreeIcon : kHighIcon, x,
                    center_pos_y * (other ? 0.75f : 0.9f), 8, 0.0f, 0, 255, 0, true);
        step_no = free_icon ? kFreeGrow : kHighGrow;
        break;
    }
    case kFreeGrow:
    case kHighGrow:
        scale = std::min(scale + kIconStep, kIconScale);
        setSpriteScale(owner, step_no == kFreeGrow ? kFreeIcon : kHighIcon, scale);
        if (scale >= kIconScale) step_no = step_no == kFreeGrow ? kFreeKeep : kHighKeep;
        break;
    case kFreeKeep:
    case kHighKeep:
        step_no = kWatch;
        break;
    case kFreeOut:
    case kHighOut: {
        const bool free_icon = step_no == kFreeOut;
        eng::Node* icon = owner ? owner->getChildByName(free_icon ? kFreeIcon : kHighIcon) : nullptr;
        const float s = std::max((icon ? icon->getScale() : 0.0f) - kIconStep, 0.0f);
        setSpriteScale(owner, free_icon ? kFreeIcon : kHighIcon, s);
        if (s <= 0.0f) step_no = free_icon ? kFreeGone : kHighGone;
        break;
    }
    case kFreeGone:
        deleteSprite(owner, kFreeIcon);
        if (hight_game_stock > 0) setSpritePosXY(owner, kHighIcon, x, center_pos_y * 0.9f);
        step_no = kWatch;
        break;
    case kHighGone:
        deleteSprite(owner, kHighIcon);
        if (free_game_stock > 0) setSpritePosXY(owner, kFreeIcon, x, center_pos_y * 0.9f);
        step_no = kWatch;
        break;
    case kObjectStepEnd:
        deleteSprite(owner, kFreeIcon);
        deleteSprite(owner, kHighIcon);
        endScript();
        break;
    default:
        break;
    }
}
