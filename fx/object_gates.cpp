// Object scripts, the gates that close over the screen while a machine opens
// or its high chance zone begins: 4 (machine 1, sliding halves), 25 (machine
// 2, turning halves), 27 (machine 3, three folding fans).
//
// Started with param_no 0 (the lobby) a gate closes and idles in step 4 until
// its starter writes step 30; with param_no 1 it goes on to 30 by itself. In
// step 30 it waits, then opens and ends.
#include <algorithm>

#include "fx/object_item.h"
#include "fx/script_kit.h"

namespace {

enum GateStep : unsigned {
    kGateClose = 1,     // halves move in
    kGateRebound = 2,   // a little way back out
    kGateSettle = 3,    // and in again
    kGateClosed = 4,    // idle until step 30 is written
    kGateWait = 30,     // waits time_frames - 32, then opens
    kGateOpen = 31,
};

// The two-half gates, in design units times vw from the screen centre.
struct HalfGate {
    const char* picture;
    float start;         // distance of each half's centre from the screen centre
    float shut;          // distance when closed
    float close_speed;   // per frame in steps 1 and 31
    int close_frames;
    float scale;
    bool mirror_right;   // right half mirrored left to right
    bool turning;        // halves turn 11 degrees a frame while moving
};
constexpr HalfGate kGateKanzashi{"gate1_1.png", 1144.0f, 344.0f, 66.67f, 12, 2.0f, true, false};
constexpr HalfGate kGateNangoku{"gate_kasa_1.png", 1150.0f, 330.0f, 45.0f, 20, 3.2f, false, true};
constexpr float kReboundSpeed = 26.67f;  // 3 frames out
constexpr int kReboundFrames = 3;
constexpr float kSettleSpeed = 16.0f;    // 5 frames in
constexpr int kSettleFrames = 5;
constexpr int kGateOpenLead = 32;        // opening starts time_frames - 32 into step 30
constexpr float kTurnPerFrame = 11.0f;
constexpr float kLeftTurn = -40.0f;
constexpr float kRightTurn = -140.0f;

constexpr const char* kGateLeft = "id_gate_l";
constexpr const char* kGateRight = "id_gate_r";

// The folding fans of machine 3.
constexpr const char* kFanPicture = "gate_ougi_1.png";
constexpr float kFanScale = 2.5f;
constexpr int kFanZ = 15;
constexpr int kFanOpenLead = 39;
constexpr const char* kFans[] = {"id_gate_1", "id_gate_2", "id_gate_3"};

}  // namespace

void ObjectItem::mainObject004() { runGate(kObjGateKanzashi); }
void ObjectItem::mainObject025() { runGate(kObjGateNangoku); }

// work_x: each half's distance from the centre (design units); param_a: the
// turning angle of machine 2's halves.
void ObjectItem::runGate(unsigned script) {
    const HalfGate& gate = script == kObjGateNangoku ? kGateNangoku : kGateKanzashi;
    auto place = [&] {
        const float d = work_x * view_ajust_w;
        setSpritePosXY(owner, kGateLeft, center_pos_x - d, center_pos_y);
        setSpritePosXY(owner, kGateRight, center_pos_x + d, center_pos_y);
        if (gate.turning) {
            setSpriteRotation(owner, kGateLeft, param_a + kLeftTurn);
            setSpriteRotation(owner, kGateRight, -param_a + kRightTurn);
        }
    };
    switch (step_no) {
    case 0:
        scale = gate.scale;
        rotation = 0.0f;
        alpha = 255.0f;
        work_x = gate.start;
        param_a = 0.0f;
        sprite_name = kGateLeft;
        sprite_name2 = kGateRight;
        entrySprite(owner, gate.picture, kGateLeft, center_pos_x - work_x * view_ajust_w, center_pos_y, 15, scale, 0,
                    alpha, 0, true);
        if (eng::Sprite* right = entrySprite(owner, gate.picture, kGateRight, center_pos_x + work_x * view_ajust_w,
                                             center_pos_y, 15, scale, 0, alpha, 0, true)) {
            right->setFlippedX(gate.mirror_right);
        }
        place();
        nextStep(kGateClose);
        break;
    case kGateClose:
        work_x = std::max(work_x - gate.close_speed, gate.shut);
        if (gate.turning) param_a += kTurnPerFrame;
        place();
        if (countReach(gate.close_frames)) {
            fxkit::playSE(23);
            nextStep(kGateRebound);
        }
        break;
    case kGateRebound:
        work_x += kReboundSpeed;
        place();
        if (countReach(kReboundFrames)) nextStep(kGateSettle);
        break;
    case kGateSettle:
        work_x = std::max(work_x - kSettleSpeed, gate.shut);
        place();
        if (countReach(kSettleFrames)) nextStep(param_no == 0 ? kGateClosed : kGateWait);
        break;
    case kGateWait:
        if (countReach(time_frames - kGateOpenLead)) {
            fxkit::playSE(24);
            nextStep(kGateOpen);
        }
        break;
    case kGateOpen:
        work_x += gate.close_speed;
        if (gate.turning) param_a += kTurnPerFrame;
        place();
        if (countReach(gate.close_frames)) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, kGateLeft);
        deleteSprite(owner, kGateRight);
        endScript();
        break;
    default:
        break;  // closed: idle
    }
}

// 27: three fans fold down over the screen one after the other, then fold
// away in reverse. param_a is the angle of the step (0 at each change).
void ObjectItem::mainObject027() {
    enum : unsigned { kFan1 = 1, kFan2 = 2, kFan3 = 3, kClosed = 4, kWait = 30, kOpen3 = 31, kOpen2 = 32,
                      kOpen1 = 33 };
    // Closing: per-frame angle in frames 0-4 and 5-6, the fan's turn offset.
    struct FanClose {
        float swing;
        float back;
        float offset;
        bool drops;  // the fan moves down 60 a frame while it swings
    };
    constexpr FanClose kClose[] = {{-30.0f, 20.0f, -25.0f, true}, {30.0f, -20.0f, 25.0f, true},
                                   {40.0f, -25.0f, -150.0f, false}};
    // Opening: per-frame angle in frames 4-10 and the fan's turn offset.
    struct FanOpen {
        int fan;
        float swing;
        float offset;
    };
    constexpr FanOpen kOpen[] = {{2, -22.0f, 0.0f}, {1, -16.0f, 135.0f}, {0, 16.0f, -135.0f}};
    auto change = [&](unsigned step) {
        nextStep(step);
        param_a = 0.0f;
        fxkit::playSE(24);
    };
    switch (step_no) {
    case 0: {
        eng::Sprite* probe = entrySprite(owner, kFanPicture, kFans[0], 0, 0, kFanZ, kFanScale, 0, 255, 0, true);
        const eng::Size size = probe ? probe->getContentSize() : eng::Size{};
        const float y = display_size_h + 0.1f * size.height + 300.0f;
        if (probe) {
            probe->setPosition(display_size_w + 0.1f * size.width, y);
            probe->setRotation(-25.0f);
        }
        entrySprite(owner, kFanPicture, kFans[1], -0.1f * size.width, y, kFanZ, kFanScale, 25.0f, 255, 0, true);
        entrySprite(owner, kFanPicture, kFans[2], center_pos_x, -0.9f * size.height, kFanZ, kFanScale, -150.0f, 255,
                    0, true);
        for (const char* fan : kFans) setSpriteAnchor(owner, fan, 0.5f, 0.1f);
        sprite_name = kFans[0];
        sprite_name2 = kFans[1];
        sprite_name3 = kFans[2];
        param_a = 0.0f;
        nextStep(kFan1);
        break;
    }
    case kFan1:
    case kFan2:
    case kFan3: {
        const int fan = static_cast<int>(step_no) - 1;
        const FanClose& c = kClose[fan];
        const int f = frame_count;
        if (f == 0 && step_no == kFan1) fxkit::playSE(24);
        if (f <= 6) {
            param_a += f <= 4 ? c.swing : c.back;
            setSpriteRotation(owner, kFans[fan], param_a + c.offset);
            if (c.drops && f <= 4) {
                const eng::Vec2 at = getSpritePosXY(owner, kFans[fan]);
                setSpritePosXY(owner, kFans[fan], at.x, at.y - 60.0f);
            }
        }
        if (f == 9) {
            if (step_no == kFan3) {
                nextStep(param_no == 0 ? kClosed : kWait);
                param_a = 0.0f;
            } else {
                change(step_no + 1);
            }
            break;
        }
        ++frame_count;
        break;
    }
    case kWait:
        if (countReach(time_frames - kFanOpenLead)) change(kOpen3);
        break;
    case kOpen3:
    case kOpen2:
    case kOpen1: {
        const FanOpen& o = kOpen[step_no - kOpen3];
        ++frame_count;
        if (frame_count >= 4 && frame_count <= 10) {
            param_a += o.swing;
            setSpriteRotation(owner, kFans[o.fan], param_a + o.offset);
        }
        if (frame_count > 10) {
            if (step_no == kOpen1) {
                nextStep(kObjectStepEnd);
            } else {
                change(step_no + 1);
            }
        }
        break;
    }
    case kObjectStepEnd:
        for (const char* fan : kFans) deleteSprite(owner, fan);
        endScript();
        break;
    default:
        break;  // closed: idle
    }
}
