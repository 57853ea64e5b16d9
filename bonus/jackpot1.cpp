// Machine 1's bonus game. Sections: opening, the frame steps, taps, leaving.
#include "bonus/jackpot1.h"

#include <algorithm>
#include <cmath>

#include "engine/extra_nodes.h"
#include "engine/touch.h"
#include "fx/effect.h"
#include "rules/sound.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"
#include "ui/ui_layer.h"

namespace {

constexpr int kEffectFrames = 180;
constexpr int kLightZ = 6;
constexpr int kReelZ = 7;
constexpr int kTapZ = 8;
constexpr int kHintZ = 16;
constexpr int kAreaZ = 11;
constexpr float kTapScale = 3.5f;  // the middle cell's scale on a tap (E10)
constexpr int kTapStars = 6;

// Effect commands.
constexpr unsigned kGateOpen = 30;
constexpr unsigned kGateCloseOver = 40;
constexpr unsigned kReelSpin = 10;
constexpr unsigned kReelStop = 20;

}  // namespace

// --- opening ---------------------------------------------------------------------------------

void Jackpot1::initJackpot1() {
    // Puts the round, the saved play and the touch state back to their start, so nothing from an
    // earlier game carries over. run_flag is raised last; until then mainJackpot1 does nothing.
    bonus_step = kJpWaitStart;
    bonus_count = 0;
    bonus_end = 0;
    round = Jackpot1Round{};
    play = {};
    picked = Gate::None;
    get_multi = 0;
    pick_right = 0;
    award = 0;
    touch_flag = false;
    button1_flag = button2_flag = false;
    initJackPotGetCoin(0);
    initJackPotGetMulti(get_multi);
    startGates();
    run_flag = true;
}

// --- the frame steps ------------------------------------------------------------------------------

uint32_t Jackpot1::mainJackpot1() {
    if (!run_flag) return 0;
    const JackpotLayout l = JackpotLayout::now();
    const float y = l.gateY();
    // Holds no state of its own and forwards to the game's one stream, so making a new one each
    // frame does not restart the draws.
    GameBonusRandom rng;
    // While the shared opening reports that it has handled the frame, none of the steps below run.
    if (stepOpening(kJp1ReelShow)) return 0;
    switch (bonus_step) {
    case kJp1ReelShow:
        if (!waited(61)) break;
        showReels(false);
        round.startReel(rng);
        e8 = startOn(kEffJackpotLight, l.cx, y, kEffectFrames, kLightZ);
        {
            const int p = round.reel_pos;
            // The cells above and below wrap round the strip. The length is added before the
            // remainder because p - 1 is negative at p = 0: the places are then kSmallReelLength -
            // 1, 0 and 1.
            const int places[3] = {(p + kSmallReelLength - 1) % kSmallReelLength, p, (p + 1) % kSmallReelLength};
            int* cells[3] = {&e9, &e10, &e11};
            for (int c = 0; c < 3; ++c)
                *cells[c] = startOn(kEffBonusColumn, l.cx, y, kEffectFrames, kReelZ, 0,
                                    static_cast<float>(places[c]), static_cast<float>(c + 1));
        }
        command(e1, kEffBonusGate, kGateOpen);
        command(e2, kEffBonusGate, kGateOpen);
        e12 = startOn(kEffOperationHint, l.cx + 500.0f * l.vw, l.cy - 140.0f * l.vh, kEffectFrames, kHintZ);
        bonus_step = kJp1WaitSpin;
        break;
    case kJp1WaitSpin:
        if (!uilayer.spin_flag) break;
        // The gates are drawn before the two multiplier effects start, since those take their
        // pictures from the result.
        round.revealGates(rng);
        e13 = startOn(kEffJackpotMultiplier, l.cx - 2.0f * l.w, y, kEffectFrames, kReelZ,
                      static_cast<int>(round.gates.left_pic));
        e14 = startOn(kEffJackpotMultiplier, l.cx + 2.0f * l.w, y, kEffectFrames, kReelZ,
                      static_cast<int>(round.gates.right_pic));
        for (int e : {e9, e10, e11}) command(e, kEffBonusColumn, kReelSpin);
        // e12 is used again for the tap hint after landing, so the spin hint has to end while its
        // entry is still known.
        endEffect(e12, kEffOperationHint);
        // Uses up the press, so that it does not stay pending for whatever reads the flag next.
        uilayer.spin_flag = false;
        bonus_count = 0;
        bonus_step = kJp1Spinning;
        break;
    case kJp1Spinning:
        if (!waited(kSmallReelSpinFrames)) break;
        for (int e : {e9, e10, e11}) command(e, kEffBonusColumn, kReelStop);
        bonus_step = kJp1Landing;
        break;
    case kJp1Landing: {
        if (!waited(kSmallReelStopFrames)) break;
        // The middle cell's report; a cell that is gone (or a symbol past the
        // point table) counts as none.
        const Effect* middle = steered(e10, kEffBonusColumn);
        round.landReel(middle ? static_cast<int>(middle->param_d) : kPicEmpty);
        setPushArea("id_push_area", l.cx, y);
        e12 = startOn(kEffOperationHint, l.cx, l.cy + 280.0f * l.vh, kEffectFrames, kHintZ);
        e15 = startOn(kEffOperationHint, l.cx, l.cy - 280.0f * l.vh, kEffectFrames, kHintZ, 0, 2.0f);
        // A touch noted before this point must not count as the first tap.
        touch_flag = false;
        bonus_step = kJp1FirstTap;
        break;
    }
    case kJp1FirstTap:
        if (touch_flag && std::fabs(touch_x - l.cx) <= 1.5f * l.w && std::fabs(touch_y - l.cy) <= 2.0f * l.h) {
            // The tap is settled before the save and the display, so both use the round as it
            // stands after this tap. It is saved at frame 0, where the timed phase begins.
            dispGetCoinEffect();
            saveTaps(0);
            dispJackPotGetCoin(round.get_coin);
            // The same length goes to both gate halves below, which ties their closing to the end
            // of the tap phase.
            bonus_end = kTapPhaseFrames;
            for (int e : {e1, e2}) {
                if (Effect* g = steered(e, kEffBonusGate)) {
                    g->time_frames = kTapPhaseFrames;
                    g->nextStep(kGateCloseOver);
                }
            }
            bonus_count = 0;
            bonus_step = kJp1Tapping;
        }
        // Dropped even when the touch missed the area, so an old position is never tested again on
        // a later frame.
        touch_flag = false;
        break;
    case kJp1Tapping: {
        // The open part of the closing gates takes taps: the left half's
        // offset s runs from -1.5 W to 0.
        const Effect* left = steered(e1, kEffBonusGate);
        // Taps count strictly between cx + s and cx - s. With s at -0.5 W that is half a cell to
        // either side of the centre; at 0, or with the gate gone, the span is empty and no tap
        // counts.
        const float s = left ? left->speed_x : 0.0f;
        const bool tapped =
            touch_flag && touch_x > l.cx + s && touch_x < l.cx - s && std::fabs(touch_y - l.cy) <= 2.0f * l.h;
        if (tapped) dispGetCoinEffect();
        touch_flag = false;
        dispJackPotGetCoin(round.get_coin);
        // The tap above is handled before this test, so one on the very last frame still pays and
        // goes into the closing save. The else branch keeps it to one save a frame.
        if (++bonus_count > bonus_end + kTapPhaseTailFrames) {
            saveTaps(bonus_count);  // the phase is over: no more taps to play on
            deleatePushArea();
            endEffect(e12, kEffOperationHint);
            endEffect(e15, kEffOperationHint);
            bonus_count = 0;
            bonus_step = kJpPickShow;
        } else if (tapped) {
            saveTaps(bonus_count);
        }
        break;
    }
    default:
        // The gate pick and the award are shared steps, and their result goes straight to the
        // caller; the steps above all end in 0.
        return stepPickAndAward(round, false);
    }
    return 0;
}

// --- taps ----------------------------------------------------------------------------------------

void Jackpot1::saveTaps(int phase_frame) {
    // play has to carry the new tap state before saveDecided runs.
    play.taps = round.taps;
    play.tap_frame = phase_frame;
    saveDecided();
}

void Jackpot1::dispGetCoinEffect() {
    GameBonusRandom rng;
    if (Effect* middle = steered(e10, kEffBonusColumn)) middle->scale = kTapScale;
    startOn(kEffExpandingFlash, touch_x, touch_y, 15, kTapZ, 1, 0.5f, 1.5f);
    // Each call makes one draw and changes the round, so it must run once per accepted tap; the
    // number shown is the value this draw returned.
    const int c = round.tap(rng);
    startOn(kEffJackpotNumber, touch_x, touch_y, 30, kTapZ, c);
    for (int i = 0; i < kTapStars; ++i) startOn(kEffStarBurst, touch_x, touch_y, 20, kTapZ, 1);
}

void Jackpot1::setPushArea(const std::string& name, float x, float y) {
    eng::Node* layer = jackpotLayer();
    if (!layer) return;
    // An area left standing is removed first, so there is one listener at most and push_area_name
    // always names the area in place.
    deleatePushArea();
    auto area = eng::LayerColor::create({0, 0, 0, 0}, 3.0f * pic_ajust_w, 4.0f * pic_ajust_h);
    // Shifts the corner by half of the 3 by 4 cell size, which centres the area on (x, y).
    area->setPosition(x - 1.5f * pic_ajust_w, y - 2.0f * pic_ajust_h);
    area->setOpacity(0);
    eng::Node* node = layer->addChild(std::move(area), kAreaZ, name);
    push_area_name = name;
    eng::TouchHandlers handlers;
    // The handler holds this object's address, so the listener must be gone before the object is.
    handlers.began = [this](eng::Vec2 p) { return onPushArea(p.x, p.y); };
    eng::addTouchListener(node, std::move(handlers));
}

void Jackpot1::deleatePushArea() {
    if (push_area_name.empty()) return;
    if (eng::Node* layer = jackpotLayer()) {
        if (eng::Node* area = layer->getChildByName(push_area_name)) {
            eng::removeTouchListeners(area);
            layer->removeChild(area);
        }
    }
    // Cleared even when the layer has already gone, which makes a repeated call harmless: the tap
    // phase, setPushArea and exitJackpot1 may each call this.
    push_area_name.clear();
}

// Keeps just the latest position, so several touches between two frames count as one. Whether it
// hit is decided in mainJackpot1, against the gates as they stand on that frame.
bool Jackpot1::onPushArea(float x, float y) {
    touch_x = x;
    touch_y = y;
    touch_flag = true;
    return false;  // the HUD below still hears it
}

// --- leaving ------------------------------------------------------------------------------------------

void Jackpot1::exitJackpot1() {
    // Leaving can come before the tap phase has removed its area, so it is taken down here as
    // well.
    deleatePushArea();
    for (int* e : {&e9, &e10, &e11}) endEffect(*e, kEffBonusColumn);
    endEffect(e8, kEffJackpotLight);
    exitCommon();
}
