// Machine 2's bonus game. Sections: opening, the frame steps, leaving.
#include "bonus/jackpot2.h"

#include "fx/effect.h"
#include "fx/object_item.h"
#include "rules/sound.h"
#include "scene/shared_values.h"
#include "ui/ui_layer.h"

namespace {

constexpr int kEffectFrames = 180;
constexpr int kHintZ = 16;
constexpr int kDiceZ = 16;
constexpr int kDiceFrames = 60;
constexpr int kMultiZ = 7;
// Whole rows only: the division drops any remainder, so kCards has to stay a multiple of
// kCardColumns or the last cards would never be laid.
constexpr int kCardRows = kCards / kCardColumns;

// Where the dice drop in, unscaled points from the centre (x) and 1.3 x the
// centre's height (y).
constexpr float kDiceDx[2] = {-200.0f, -140.0f};
constexpr float kDiceDy[2] = {0.0f, 20.0f};

constexpr unsigned kGateOpen = 30;
constexpr unsigned kDiceThrow = 10;
constexpr unsigned kCardMatch = 10;

// Turns a stored pool index back into a card, or null when the entry is out of range, inactive,
// running another script or on another layer. Pool entries are reused, so an index kept over many
// frames has to pass this test before use.
ObjectItem* card(int entry) {
    if (entry < 0 || entry >= kObjectPoolSize) return nullptr;
    ObjectItem& o = obj[entry];
    if (!o.active_flag || o.script_no != kObjCard || o.owner != jackpotLayer()) return nullptr;
    return &o;
}

}  // namespace

// --- opening ---------------------------------------------------------------------------------

void Jackpot2::initJackpot2() {
    bonus_step = kJpWaitStart;
    bonus_count = 0;
    bonus_end = 0;
    round = Jackpot2Round{};
    picked = Gate::None;
    get_multi = 0;
    pick_right = 0;
    award = 0;
    button1_flag = button2_flag = false;
    // -1 marks "no card". The member's own default of 0 would name a real pool entry.
    for (int& c : card_object_no) c = -1;
    dice_effect_no[0] = dice_effect_no[1] = e_doubles = kNoEntry;
    initJackPotGetCoin(0);
    initJackPotGetMulti(get_multi);
    startGates();
    // Set last: mainJackpot2 does nothing until the whole state above is in place.
    run_flag = true;
}

// --- the frame steps ------------------------------------------------------------------------------

uint32_t Jackpot2::mainJackpot2() {
    if (!run_flag) return 0;
    const JackpotLayout l = JackpotLayout::now();
    const float y = l.gateY();
    GameBonusRandom rng;
    // The shared opening steps are handled there. It returns true even on the frame it sets
    // kJp2ReelsAway, so the switch below first sees that step a frame later.
    if (stepOpening(kJp2ReelsAway)) return 0;
    switch (bonus_step) {
    case kJp2ReelsAway:
        if (!waited(61)) break;
        showReels(false);
        for (int e : {e1, e2}) command(e, kEffBonusGate, kGateOpen);
        bonus_step = kJp2Wait;
        break;
    case kJp2Wait:
        if (waited(31)) bonus_step = kJp2Deal;
        break;
    case kJp2Deal:
        round.dealCards(rng);
        bonus_count = 0;
        bonus_step = kJp2LayCards;
        break;
    case kJp2LayCards:
        // A row goes down when the count is a multiple of kCardRowFrames. At 4 frames a row,
        // counts 0, 4 and 8 lay rows 0, 1 and 2.
        if (bonus_count % kCardRowFrames == 0) {
            const int k = bonus_count / kCardRowFrames;
            for (int c = 0; c < kCardColumns && k < kCardRows; ++c) {
                eng::Node* layer = jackpotLayer();
                if (!layer) break;
                // Row-major index, shared by round.card_value and card_object_no, so kJp2Light can
                // go from a lit card to its object.
                const int i = k * kCardColumns + c;
                ObjectItem& o = startObject(kObjCard, layer);
                // Columns 0, 1 and 2 stand one cell left of the centre, on it and one cell right.
                o.pos_x = l.cx + static_cast<float>(c - 1) * l.w;
                o.pos_y = y;
                o.time_frames = kEffectFrames;
                o.param_no = 0;
                o.value = 0;
                o.param_a = static_cast<float>(c);
                o.param_b = static_cast<float>(k);
                o.param_c = 0.0f;
                o.param_d = static_cast<float>(round.card_value[i]);
                card_object_no[i] = static_cast<int>(&o - obj);
            }
            // The last row is down. Leaving here skips the increment below, so the count stays 0.
            if (k >= kCardRows - 1) {
                bonus_count = 0;
                bonus_step = kJp2Dice;
                break;
            }
        }
        ++bonus_count;
        break;
    case kJp2Dice:
        e12 = startOn(kEffOperationHint, l.cx + 500.0f * l.vw, l.cy - 140.0f * l.vh, kEffectFrames, kHintZ);
        for (int d = 0; d < 2; ++d)
            dice_effect_no[d] = startOn(kEffDiceRoll, l.cx + kDiceDx[d], 1.3f * l.cy + kDiceDy[d], kDiceFrames, kDiceZ);
        bonus_step = kJp2WaitSpin;
        break;
    case kJp2WaitSpin:
        if (!uilayer.spin_flag) break;
        round.revealGates(rng);
        e13 = startOn(kEffJackpotMultiplier, l.cx - 2.0f * l.w, y, kEffectFrames, kMultiZ,
                      static_cast<int>(round.gates.left_pic));
        e14 = startOn(kEffJackpotMultiplier, l.cx + 2.0f * l.w, y, kEffectFrames, kMultiZ,
                      static_cast<int>(round.gates.right_pic));
        // Also clears e12, which showPick uses again for the left gate's hint.
        endEffect(e12, kEffOperationHint);
        // The press is used up here, so it does not count again as a spin.
        uilayer.spin_flag = false;
        dispJackPotGetCoin(0);
        bonus_step = kJp2Throw;
        break;
    case kJp2Throw:
        round.throwDice(rng);
        for (int d = 0; d < 2; ++d) {
            // The round already holds the thrown faces, so a die whose effect is gone costs only
            // its picture, not the result. The face is set before the step changes.
            if (Effect* die = steered(dice_effect_no[d], kEffDiceRoll)) {
                die->param_no = round.dice_value[d];
                die->param_a = 1.0f;
                die->nextStep(kDiceThrow);
            }
        }
        bonus_end = kDiceRollFrames;
        bonus_count = 0;
        bonus_step = kJp2Rolling;
        break;
    case kJp2Rolling:
        // One more than the roll length, since waited counts its first call too.
        if (waited(bonus_end + 1)) bonus_step = kJp2Light;
        break;
    case kJp2Light:
        for (int i = 0; i < kCards; ++i) {
            if (!round.cardLit(i)) continue;
            if (ObjectItem* o = card(card_object_no[i])) o->nextStep(kCardMatch);
        }
        if (round.doubles()) e_doubles = startOn(kEffMultiplier, l.cx, l.cy, 80, kHintZ, 1, 10.0f, 2.0f);
        bonus_step = kJp2Admire;
        break;
    case kJp2Admire:
        if (waited(121)) bonus_step = kJpPickShow;
        break;
    default:
        // From kJpPickShow on, the steps are shared ones. Their result is passed straight out,
        // because the 10 that ends the game comes from there.
        return stepPickAndAward(round, true);
    }
    return 0;
}

// --- leaving ------------------------------------------------------------------------------------------

void Jackpot2::exitJackpot2() {
    // Cards are this game's own, so they are ended here; exitCommon handles only the shared
    // pieces. Each index goes back to -1, which makes a second exit harmless for them.
    for (int& i : card_object_no) {
        if (ObjectItem* o = card(i)) o->nextStep(kObjectStepEnd);
        i = -1;
    }
    for (int& d : dice_effect_no) endEffect(d, kEffDiceRoll);
    exitCommon();
}
