/*
 * Plays the award as a chain of timed steps over named nodes, then moves the pool into the coins.
 * initJackpot builds the whole screen at once with its pictures hidden, and updateJackpot runs one
 * step a frame, finding each node by name. The steps share step_count, scale, stretch and alpha,
 * so a step often starts from the value the one before it left. The touch only raises back_flag;
 * the money moves in closeJackpot, which needs the layer to be still in place, since its presence
 * is what marks an award as open.
 */
#include "bonus/jackpot.h"

#include <cmath>
#include <numbers>

#include "bonus/jackpot_award.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "rules/number_text.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"

namespace {

constexpr int kLayerZ = 1;
constexpr const char* kBack = "id_back";
constexpr const char* kLight1 = "id_light1";
constexpr const char* kLight2 = "id_light2";
constexpr const char* kLight3 = "id_light3";
constexpr const char* kLight4 = "id_light4";
constexpr const char* kLight5 = "id_light5";
// The same text as kJackpotLayerName, but the title is looked up from the award's layer and the
// layer from the master scene, so the parent decides which one is meant.
constexpr const char* kTitle = "id_jackpot";
constexpr const char* kNumber = "id_jackpot_num";
constexpr const char* kBackBtn = "id_backbtn";

constexpr int kSeFanfare = 35;
constexpr int kSeTouch = 40;

// Steps of the animation.
enum : int32_t {
    kStepLead = 0,       // wait 31 frames
    kStepDarken = 1,
    kStepFlashShow = 2,
    kStepFlashShrink = 3,
    kStepStretchSet = 4,
    kStepStretchShrink = 5,
    kStepHold = 6,
    kStepRaysShow = 7,
    kStepRaysGrow = 8,
    kStepTitleShow = 9,
    kStepTitleGrow = 10,
    kStepNumber = 11,
    kStepRaysFade = 12,
    kStepButton = 13,
    kStepWait = 14,
};
constexpr int32_t kLeadCount = 60;   // the wait steps count 2 a frame
constexpr int32_t kHoldCount = 420;
constexpr int32_t kNumberCount = 120;

// Looked up afresh on each call instead of keeping a pointer, so a layer removed elsewhere reads
// as null and not as a dangling node.
eng::Node* layer() {
    eng::Node* master = masterScene();
    return master ? master->getChildByName(kJackpotLayerName) : nullptr;
}

}  // namespace

bool Jackpot::isOpen() const { return layer() != nullptr; }

void Jackpot::initJackpot() {
    // The first flash appears at this scale in step 2 and shrinks from it; spin_b starts half a
    // turn from spin_a so the two ray pictures stay apart while they turn opposite ways.
    scale = 2.0f;
    spin_b = 180;
    step_count = step_no = alpha = spin_a = 0;
    back_flag = false;
    sound.stopBGM();
    eng::Node* master = masterScene();
    if (!master) return;
    // A screen left from an award that never closed goes first.
    deleteSprite(master, kJackpotLayerName);
    eng::Node* g = entryNode(master, kJackpotLayerName, 0.0f, 0.0f, kLayerZ);
    const float cx = center_pos_x, cy = center_pos_y;
    entrySquare(g, kBack, cx, cy, display_size_w, display_size_h, 0, 0, 0, 0.0f, 0);
    entrySprite(g, "freez1_1.png", kLight1, cx, cy, 1, 1.0f, 0.0f, 255.0f, 0, false);
    entrySprite(g, "freez1_2.png", kLight2, cx, cy, 1, 1.0f, 0.0f, 255.0f, 0, false);
    entrySprite(g, "login_eff.png", kLight3, cx, cy, 1, 6.0f, 0.0f, 192.0f, 1, false);
    entrySprite(g, "login_eff.png", kLight4, cx, cy, 1, 6.0f, 180.0f, 192.0f, 1, false);
    entrySprite(g, "open_gate_eff1.png", kLight5, cx, cy, 1, 5.0f, 0.0f, 255.0f, 1, false);
    entrySprite(g, "get2_1.png", kTitle, cx, 1.4f * cy, 2, 1.0f, 0.0f, 255.0f, 0, false);
    // The whole pool: it can pass 2^32 after a long run of paid spins.
    if (eng::Label* n = entryTextNumber(g, convertNumber(userdata.jackpot), cx, 0.7f * cy, 2, 2.5f)) {
        n->setName(kNumber);
        n->setVisible(false);
    }
    auto item = eng::MenuItem::createArea(display_size_w, display_size_h, [](eng::Node*) { jackpot.pushBackBtn(); });
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(cx, cy);
    menu->setVisible(false);
    g->addChild(std::move(menu), 4, kBackBtn);
}

void Jackpot::pushBackBtn() { back_flag = true; }

void Jackpot::updateJackpot() {
    eng::Node* g = layer();
    if (!g) return;
    auto rotations = [&] {
        spin_a += 4;
        spin_b -= 4;
        setSpriteRotation(g, kLight3, static_cast<float>(spin_a));
        setSpriteRotation(g, kLight4, static_cast<float>(spin_b));
    };
    // Call it after rotations: spin_a grows by 4 a frame, so spin_a / 4 moves one degree a frame.
    // The scale swings between 4.7 and 4.9 and repeats every 360 frames.
    auto pulse = [&] {
        const double deg = static_cast<double>(spin_a / 4);
        setSpriteScale(g, kLight5, 4.8f + 0.1f * static_cast<float>(std::sin(deg * std::numbers::pi / 180.0)));
    };
    // At the final scale of 5.0 the two ray pictures reach 6.0, the size they were built with. The
    // third light is stretched in height only and keeps its built width.
    auto rayScales = [&] {
        setSpriteScale(g, kLight3, 1.2f * scale);
        setSpriteScale(g, kLight4, 1.2f * scale);
        if (eng::Node* l5 = g->getChildByName(kLight5)) l5->setScaleY(scale);
    };
    // Counts in every step, and the wait steps add a second one themselves. In the lead wait the
    // count is 60 after frame 30, which is not yet past the limit, and 62 on frame 31, which ends
    // it.
    ++step_count;
    switch (step_no) {
        case kStepLead:
            if (++step_count > kLeadCount) {
                step_count = 0;
                sound.onSE(kSeFanfare, false);
                step_no = kStepDarken;
            }
            break;
        case kStepDarken:
            // Testing before adding keeps alpha within 255: 17 frames of 15 reach exactly 255, and
            // the 18th finds 270 and moves on.
            if (alpha + 15 > 255) {
                alpha = 255;
                step_count = 0;
                step_no = kStepFlashShow;
            } else {
                alpha += 15;
            }
            setSpriteAlpha(g, kBack, static_cast<float>(alpha));
            break;
        case kStepFlashShow:
            setSpriteScale(g, kLight1, scale);
            setSpriteDisp(g, kLight1, true);
            step_no = kStepFlashShrink;
            break;
        case kStepFlashShrink:
            if (scale - 0.2f < 0.0f) {
                scale = 0.0f;
                step_no = kStepStretchSet;
            } else {
                scale -= 0.2f;
            }
            // The second flash widens while the first one is still closing, half a unit a frame;
            // steps 4 and 5 then flatten it in height from 1.0 to 0.
            if (scale < 1.0f) {
                stretch += 0.5f;
                setSpriteDisp(g, kLight2, true);
            }
            setSpriteScale(g, kLight1, scale);
            if (eng::Node* l2 = g->getChildByName(kLight2)) l2->setScaleX(stretch);
            break;
        case kStepStretchSet:
            stretch = 1.0f;
            step_no = kStepStretchShrink;
            break;
        case kStepStretchShrink:
            if (stretch - 0.15f < 0.0f) {
                stretch = 0.0f;
                step_no = kStepHold;
            } else {
                stretch -= 0.15f;
            }
            if (eng::Node* l2 = g->getChildByName(kLight2)) l2->setScaleY(stretch);
            break;
        case kStepHold:
            // The count was last cleared when the darkening ended and has gained one a frame
            // through steps 2 to 5, so this wait lasts somewhat under 210 frames.
            if (++step_count > kHoldCount) {
                step_count = 0;
                step_no = kStepRaysShow;
            }
            break;
        case kStepRaysShow:
            scale = 1.0f;
            rayScales();
            for (const char* n : {kLight3, kLight4, kLight5}) setSpriteDisp(g, n, true);
            step_no = kStepRaysGrow;
            break;
        case kStepRaysGrow:
            if (scale + 0.05f > 5.0f) {
                scale = 5.0f;
                step_no = kStepTitleShow;
            } else {
                scale += 0.05f;
            }
            rayScales();
            rotations();
            break;
        case kStepTitleShow:
            scale = 1.0f;
            setSpriteDisp(g, kTitle, true);
            rotations();
            pulse();
            step_no = kStepTitleGrow;
            break;
        case kStepTitleGrow:
            if (scale + 0.1f > 2.0f) {
                scale = 2.0f;
                step_no = kStepNumber;
            } else {
                scale += 0.1f;
            }
            setSpriteScale(g, kTitle, scale);
            rotations();
            pulse();
            break;
        case kStepNumber:
            rotations();
            pulse();
            setSpriteDisp(g, kNumber, true);
            // Steps 7 to 10 have already added about 90 to the count since the hold cleared it, so
            // roughly 14 frames pass here. Changing the speed of those steps changes this wait
            // too.
            if (++step_count > kNumberCount) {
                step_count = 0;
                alpha = 255;
                step_no = kStepRaysFade;
            }
            break;
        case kStepRaysFade:
            rotations();
            pulse();
            // From 255 the fade reaches 5 after 25 frames; the 26th would go below zero, so it
            // sets 0 and ends the step.
            if (alpha - 10 < 0) {
                alpha = 0;
                step_no = kStepButton;
            } else {
                alpha -= 10;
            }
            for (const char* n : {kLight3, kLight4, kLight5}) setSpriteAlpha(g, n, static_cast<float>(alpha));
            break;
        case kStepButton:
            setSpriteDisp(g, kBackBtn, true);
            sound.onSE(kSeTouch, false);
            step_no = kStepWait;
            break;
        default:
            break;
    }
}

// The spin cycle and the machine's close routine can both call this; the check for the layer,
// removed at the end, keeps one award from being paid twice.
void Jackpot::closeJackpot() {
    eng::Node* master = masterScene();
    if (!master || !master->getChildByName(kJackpotLayerName)) return;
    const JackpotPayout paid = payJackpot(userdata.coins, userdata.jackpot);
    userdata.coins = paid.coins;
    userdata.jackpot = paid.pool;
    userdata.game.creditJackpot(paid.paid);
    // Saved only after coins, pool and the game's own credit are all updated, so the record never
    // holds the new coins beside the old pool.
    userdata.saveUserData();
    deleteSprite(master, kJackpotLayerName);
}
