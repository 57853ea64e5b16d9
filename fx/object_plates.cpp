// Object scripts, win plates and their numbers: 1 (big-win plate), 6 (payout
// plate), 16 (medium win plate with its draining number), 19 (big win
// number), 20 (free-game counter).
#include <algorithm>

#include "fx/effect.h"
#include "fx/object_item.h"
#include "fx/script_kit.h"
#include "scene/master_nodes.h"

namespace {

constexpr const char* kPlatePicture = "win6_1.png";
constexpr const char* kPanelPicture = "kanban_3.png";

// The spin-in shared by objects 1 and 6.
enum PlateStep : unsigned {
    kPlateSpin = 1,    // 30 frames: grows 0.1 (to 3) while turning 12 a frame
    kPlateSettle = 2,  // 5 frames: shrinks 0.15 (not below 2.25)
    kPlateRest = 3,    // 15 frames, then the fanfare
    kPlateStage1 = 10,
    kPlateBurst1 = 11,
    kPlateStage2 = 20,
    kPlateBurst2 = 21,
    kPlateStage3 = 30,
    kPlateBurst3 = 31,
    kPlateTail = 90,
};

// Object 1's three stages: letterings, sparkles and coins per third frame,
// and the height of the burst (times vw).
struct PlateStage {
    int lettering_a;
    int lettering_b;
    int sparkles;
    int coins;
    float burst_dy;
};
constexpr PlateStage kBigWinStages[] = {
    {0, 3, 1, 3, 60.0f},  // class 0
    {1, 4, 2, 6, 70.0f},  // class 1
    {2, 5, 3, 9, 80.0f},  // class 2
};
constexpr int kStageFrames = 180;

void bursts(eng::Node* owner, int sparkles, int coins, float dy) {
    const float x = center_pos_x;
    const float y = center_pos_y + dy * view_ajust_w;
    for (int i = 0; i < sparkles; ++i) startEffect(kEffSparkle, owner, {.x = x, .y = y, .time_frames = 30, .z = 10});
    for (int i = 0; i < coins; ++i) startEffect(kEffCoinBurst, owner, {.x = x, .y = y, .time_frames = 50, .z = 10});
}

}  // namespace

// Objects 1 and 6 share the plate's spin-in (steps 0..3); true when the step
// was one of them. `plate` is the node's name, se the fanfare.
static bool plateSpinIn(ObjectItem& o, const char* plate, int se) {
    switch (o.step_no) {
    case 0:
        o.pos_x = center_pos_x;
        o.pos_y = center_pos_y + 10.0f * view_ajust_h;
        o.scale = 0.0f;
        o.rotation = 0.0f;
        o.alpha = 255.0f;
        o.sprite_name = plate;
        entrySprite(o.owner, kPlatePicture, plate, o.pos_x, o.pos_y, 12, 0, 0, 255, 0, true);
        o.nextStep(kPlateSpin);
        return true;
    case kPlateSpin:
        o.scale = std::min(o.scale + 0.1f, 3.0f);
        o.rotation = o.rotation + 12.0f > 360.0f ? 0.0f : o.rotation + 12.0f;
        setSpriteParam(o.owner, plate, o.scale, o.rotation, o.alpha);
        if (o.countReach(30)) o.nextStep(kPlateSettle);
        return true;
    case kPlateSettle:
        o.scale = std::max(o.scale - 0.15f, 2.25f);
        setSpriteParam(o.owner, plate, o.scale, o.rotation, o.alpha);
        if (o.countReach(5)) o.nextStep(kPlateRest);
        return true;
    case kPlateRest:
        if (o.countReach(15)) {
            fxkit::playSE(se);
            o.nextStep(kPlateStage1);
        }
        return true;
    default:
        return false;
    }
}

// 1: the big-win plate: spins in, then one to three stages of "WIN" lettering
// with sparkles and coins (param_no is the last stage).
void ObjectItem::mainObject001() {
    if (plateSpinIn(*this, "id_win_plate", 20)) return;
    const int stage = step_no == kPlateStage1 || step_no == kPlateBurst1   ? 0
                      : step_no == kPlateStage2 || step_no == kPlateBurst2 ? 1
                                                                           : 2;
    const PlateStage& row = kBigWinStages[stage];
    switch (step_no) {
    case kPlateStage1:
    case kPlateStage2:
    case kPlateStage3:
        for (int p : {row.lettering_a, row.lettering_b}) {
            startEffect(kEffWinLettering, owner,
                        {.x = center_pos_x, .y = center_pos_y, .time_frames = 180, .z = 14, .param_no = p});
        }
        nextStep(step_no + 1);
        break;
    case kPlateBurst1:
    case kPlateBurst2:
    case kPlateBurst3:
        ++frame_count;
        if (frame_count % 3 == 0) bursts(owner, row.sparkles, row.coins, row.burst_dy);
        if (frame_count == 15) displayObjectSprite(owner, "id_win_plate", 2.0f, 0.1f, 2.25f, 0.1f);
        if (frame_count == kStageFrames) {
            const bool last = stage >= static_cast<int>(param_no) || stage == 2;
            nextStep(last ? kPlateTail : (stage == 0 ? kPlateStage2 : kPlateStage3));
        }
        break;
    case kPlateTail:
        if (countReach(time_frames - kStageFrames * static_cast<int>(param_no) - 230)) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, "id_win_plate");
        endScript();
        break;
    default:
        break;
    }
}

// 6: the payout plate of a free-game series or a bonus game: one lettering
// and param_a sparkles with param_b coin bursts every third frame.
void ObjectItem::mainObject006() {
    if (plateSpinIn(*this, "id_free_plate", 21)) return;
    switch (step_no) {
    case kPlateStage1:
        startEffect(kEffWinLettering, owner,
                    {.x = center_pos_x, .y = center_pos_y, .time_frames = time_frames - 50, .z = 14, .param_no = 7});
        nextStep(kPlateBurst1);
        break;
    case kPlateBurst1:
        ++frame_count;
        if (frame_count % 3 == 0) bursts(owner, static_cast<int>(param_a), static_cast<int>(param_b), 60.0f);
        if (frame_count == 15) displayObjectSprite(owner, "id_free_plate", 2.0f, 0.1f, 2.25f, 0.1f);
        if (frame_count >= time_frames - 50) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, "id_free_plate");
        endScript();
        break;
    default:
        break;
    }
}

// 16: the medium win plate: pops up, then its number drains to 0 over 120
// frames while coins fly to (cx + b vw, cy + c vh).
void ObjectItem::mainObject016() {
    enum : unsigned { kPop = 1, kDrain = 2, kTail = 3 };
    constexpr int kDrainFrames = 120;
    switch (step_no) {
    case 0:
        scale = 0.1f;
        rotation = 0.0f;
        alpha = 255.0f;
        param_a = static_cast<float>(value);
        sprite_name = "id_coin_plate";
        sprite_name2 = "id_coin_number";
        entrySprite(owner, kPanelPicture, sprite_name, center_pos_x, center_pos_y, 14, 0.1f, 0, 255, 0, true);
        initWinCoin(owner, sprite_name, sprite_name2, static_cast<uint32_t>(std::max(value, 0)), 0, -view_ajust_h,
                    0.6f);
        displayObjectSprite(owner, sprite_name, 2.5f, 0.2f, 2.0f, 0.05f);
        nextStep(kPop);
        break;
    case kPop:
        if (countReach(60)) nextStep(kDrain);
        break;
    case kDrain:
        ++frame_count;
        if (frame_count < kDrainFrames) {
            // Integer quotient: below 120 coins nothing drains until the last frame.
            const int e = value / kDrainFrames;
            const float step = static_cast<float>(e != 0 && e % 10 == 0 ? e + 1 : e);
            param_a = std::max(0.0f, param_a - step);
        } else {
            param_a = 0.0f;  // the plate always ends on 0
        }
        dispWinCoin(owner, sprite_name, sprite_name2, static_cast<uint32_t>(param_a));
        if (frame_count % 8 == 0) {
            startEffect(kEffFlyingCoin, masterScene(),
                        {.x = center_pos_x - 110.0f * view_ajust_w, .y = center_pos_y, .time_frames = 80, .z = 14,
                         .a = center_pos_x + param_b * view_ajust_w, .b = center_pos_y + param_c * view_ajust_h});
        }
        if (frame_count >= kDrainFrames) nextStep(kTail);
        break;
    case kTail:
        if (countReach(time_frames - 180)) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, sprite_name);
        endScript();
        break;
    default:
        break;
    }
}

// 19: the big win number counting up to value from a delay param_c over
// param_d frames, then shown until T.
void ObjectItem::mainObject019() {
    enum : unsigned { kDelay = 1, kCount = 2, kHold = 3 };
    const int frames = static_cast<int>(param_d);
    switch (step_no) {
    case 0:
        scale = 1.0f;
        rotation = 0.0f;
        alpha = 255.0f;
        pos_y -= 50.0f * view_ajust_h;
        sprite_name = "id_win_coin";
        initBigWinCoin(owner, sprite_name, 0, pos_x, pos_y, false, 1.0f);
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
            dispBigWinCoin(owner, sprite_name, static_cast<int64_t>(param_b), pos_x, pos_y, true, 1.0f);
        } else {
            // The last frame shows the amount whole (a bonus award passes 2^32).
            dispBigWinCoin(owner, sprite_name, std::max<int64_t>(countAmount(), 0), pos_x, pos_y, true, 1.0f);
            nextStep(kHold);
        }
        break;
    case kHold:
        if (countReach(time_frames - static_cast<int>(param_c) - frames)) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, sprite_name);
        endScript();
        break;
    default:
        break;
    }
}

// 20: the series counter dropping in on its panel; ends after T. param_no 1
// is the zone's counter and names the zone.
void ObjectItem::mainObject020() {
    enum : unsigned { kShow = 1 };
    switch (step_no) {
    case 0:
        fxkit::playSE(20);
        sprite_name = "id_free_panel";
        sprite_name2 = "id_free_text";
        entrySprite(owner, kPanelPicture, sprite_name, pos_x - view_ajust_h, pos_y + 100.0f * view_ajust_h, 16, 3.0f,
                    0, 255, 0, true);
        initFreeGameStatus(owner, sprite_name, sprite_name2, static_cast<int>(param_a), value, 85.0f * view_ajust_w,
                           20.0f * view_ajust_w, 0.5f, param_no == 1);
        fallObjectSprite(owner, sprite_name, -120.0f * view_ajust_h, 0.15f, 20.0f * view_ajust_h, 0.075f);
        nextStep(kShow);
        break;
    case kShow:
        if (countReach(time_frames)) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, sprite_name);  // the text goes with its panel
        endScript();
        break;
    default:
        break;
    }
}
