/*
 * Runs the daily bonus screen: a tap draws three dice faces, three rings spin and stop on them,
 * and a result row shows the coins won. initLoginBonus builds the node tree and resets the state.
 * After that updateLoginBonus is a state machine stepped once a frame, with bonus_status as the
 * state and bonus_count as the frames spent in it. pushBtn feeds it from outside by moving the
 * waiting state on to the draw, and later by raising close_flag. The prize is drawn, added and
 * saved before the first ring turns, so the spin and the result row merely display roulette_result
 * and bonus_coin. Effects and the glow live in shared pools and are remembered by index, so each
 * index is checked again before use.
 */
#include "ui/login_bonus.h"

#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/action.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "rules/amounts.h"
#include "rules/number_text.h"
#include "rules/random.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "ui/menu_button.h"

// The row order is part of the logic, because loginPrizeFor finds a row by position: triples of
// face 1 to 6 first, then pairs of face 1 to 6, then the fallback as the last row. A 0 stands for
// a die that does not match. The same rows are drawn from top to bottom as the prize table on
// screen.
const LoginPrize login_prize_tbl[kLoginPrizeRows] = {
    {{1, 1, 1}, 500000},  // triple 1
    {{2, 2, 2}, 250000},  // triple 2
    {{3, 3, 3}, 200000},  // triple 3
    {{4, 4, 4}, 150000},  // triple 4
    {{5, 5, 5}, 125000},  // triple 5
    {{6, 6, 6}, 100000},  // triple 6
    {{1, 1, 0}, 75000},   // pair 1
    {{2, 2, 0}, 50000},   // pair 2
    {{3, 3, 0}, 45000},   // pair 3
    {{4, 4, 0}, 35000},   // pair 4
    {{5, 5, 0}, 35000},   // pair 5
    {{6, 6, 0}, 30000},   // pair 6
    {{0, 0, 0}, 25000},   // all different
};

namespace {

constexpr const char* kRootName = "id_login_bonus";
constexpr const char* kRingNames[kLoginRings] = {"id_roulette1", "id_roulette2", "id_roulette3"};
constexpr const char* kRingPictures[kLoginRings] = {"login_bonus2.png", "login_bonus3.png", "login_bonus4.png"};
// At one step a frame a full turn takes 45, 36 and 60 frames.
constexpr int kRingSpeed[kLoginRings] = {8, 10, 6};  // degrees a frame
constexpr float kRouletteScale = 1.8f;
constexpr float kStopEffectScale = 1.9f;
constexpr int kFaceDegrees = 360 / kLoginFaces;

// Stop highlights, from the inner ring out: picture, name, anchor y.
struct StopHighlight {
    const char* picture;
    const char* name;
    float anchor_y;
};
// The rings stop in the opposite order to this list: ring index 0 stops first and lights
// id_stop_eff3, and ring index 2 stops last and lights id_stop_eff1.
constexpr StopHighlight kStopHighlights[kLoginRings] = {
    {"login_eff_l1.png", "id_stop_eff1", 0.0f},   // inner ring
    {"login_eff_l2.png", "id_stop_eff2", -1.0f},  // middle ring
    {"login_eff_l3.png", "id_stop_eff3", -1.7f},  // outer ring
};

// Indexed by face. Entry 0 is the picture for the 0 entries of the prize table's pair and fallback
// rows.
constexpr const char* kDicePictures[kLoginFaces + 1] = {"sai0.png", "sai1.png", "sai2.png", "sai3.png",
                                                       "sai4.png", "sai5.png", "sai6.png"};

// Frame waits of the spin states ("passes n").
constexpr int kSpinUpFrames = 10;
// The waits are compared with > after counting, so a wait of 90 lasts 91 updates.
constexpr int kRing1Frames = 90;
constexpr int kRing2Frames = 40;
constexpr int kRing3Frames = 90;
// State 30: a die every 10 frames, "=" at 60, the prize at 100.
constexpr int kDicePitch = 10;
constexpr int kEqualsAt = 60;
constexpr int kPrizeAt = 100;
// Must stay above kPrizeAt. The count parks at this value, and if it parked at 100 instead,
// stepResult would add the prize label and play its sound again every frame.
constexpr int kResultCountMax = 101;

// The result row, in display widths: the dice right of the prize table (it
// ends at 0.33), then "=" and the prize, on a dark band over the roulette;
// "TAP TO COLLECT" under it once the prize shows, breathing.
constexpr const char* kTableName = "id_prize_table";
constexpr float kDiceX = 0.40f;
constexpr float kDicePitchX = 0.06f;
constexpr float kEqualsX = 0.585f;
constexpr float kPrizeX = 0.63f;
constexpr float kBandX = 0.60f;
// Centred on 0.60, the band runs from 0.37 to 0.83 of the width, which takes in the first die at
// 0.40 and the start of the prize at 0.63.
constexpr float kBandWidth = 0.46f;
constexpr float kBandHeight = 84.0f;  // points, the row and the line under it
constexpr float kBandDy = -17.0f;     // its centre below the row
constexpr int kBandOpacity = 176;
constexpr const char* kCollectName = "id_tap_collect";
constexpr const char* kCollectText = "TAP TO COLLECT";
constexpr float kCollectDy = -37.0f;  // points below the row
constexpr float kCollectScale = 2.2f;
constexpr int kCollectBreathFrames = 30;  // each way
constexpr uint8_t kCollectDim = 150;

// Scripts it starts (fx/): the prompt, a result die, the glow.
constexpr unsigned kEffectStartPrompt = 64;
constexpr unsigned kEffectResultDie = 65;
constexpr unsigned kObjectGlow = 28;

// Sound effects.
constexpr int kSeRingStop = 0;
constexpr int kSeTap = 1;
constexpr int kSePrize = 29;

// The table's own number text: groups of three with "." ("500.000").
std::string dottedNumber(uint32_t v) {
    // convertNumber groups with commas. The result row calls it directly and so keeps them; this
    // version is for the table.
    std::string s = convertNumber(v);
    for (char& c : s) {
        if (c == ',') c = '.';
    }
    return s;
}

// Through the pool's own starter (full-pool rule, pace of the moment); the
// index is kept to end the effect later.
Effect& startEffect(unsigned script, eng::Node* owner, int& index_out) {
    // The third argument picks the overload: an EffectStart goes to the pool's starter, an int
    // reference comes back here. The index is the entry's distance from the start of the effect
    // array.
    Effect& e = startEffect(script, owner, EffectStart{});
    index_out = static_cast<int>(&e - effect);
    return e;
}

// The effect at a kept index, when it still runs `script` on this screen:
// the entry may have ended and been taken by another effect since.
Effect* keptEffect(int index, unsigned script) {
    // Covers an index that names no pool entry, so callers need only test the result for null.
    if (index < 0 || index >= kEffectPoolSize) return nullptr;
    Effect& e = effect[index];
    eng::Node* layer = Slot::getLoginBonusLayer();
    if (!e.active_flag || e.script_no != script || !layer || e.owner != layer) return nullptr;
    return &e;
}

}  // namespace

// Counts how often each face came up and turns a count of 3 or 2 into a table row. For 4, 2, 4 the
// count of face 4 is 2, giving row 6 + 4 - 1 = 9, the pair of 4 at 35000. Three rings can hold at
// most one pair or triple, so the loop's order does not matter.
uint32_t loginPrizeFor(const int results[kLoginRings]) {
    int count[kLoginFaces + 1] = {};
    for (int i = 0; i < kLoginRings; ++i) {
        // A result outside the faces is left out of the count, which also keeps the index inside
        // the array.
        if (results[i] >= 1 && results[i] <= kLoginFaces) ++count[results[i]];
    }
    // Starts from the last row, which stands when no face repeats.
    uint32_t prize = login_prize_tbl[kLoginPrizeRows - 1].coins;
    for (int face = 1; face <= kLoginFaces; ++face) {
        if (count[face] == 3) prize = login_prize_tbl[face - 1].coins;
        if (count[face] == 2) prize = login_prize_tbl[kLoginFaces + face - 1].coins;
    }
    return prize;
}

// Builds the screen under the master layer and leaves the state machine waiting for a tap. Without
// a master layer it returns before touching any field.
void LoginBonus::initLoginBonus() {
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    const float W = display_size_w, H = display_size_h, cx = center_pos_x, cy = center_pos_y;
    roulette_x = 0.66f * W;
    roulette_y = 0.9f * cy;
    const float rx = roulette_x, ry = roulette_y;
    eng::Node* root = entryNode(layer, kRootName, 0, 0, 1);

    // Five background tiles side by side, each scaled to the screen's height. The term - k shifts
    // every tile one point further left than the one before, so neighbours overlap by a point and
    // no gap shows.
    for (int k = 0; k < 5; ++k) {
        eng::Sprite* tile = entrySprite(root, "select_slot_back.png", "", 0, cy, 0, 1.0f, 0.0f, 255, 0, true);
        const eng::Size s = tile->getContentSize();
        const float scale = s.height > 0 ? H / s.height : 1.0f;
        tile->setScale(scale);
        tile->setPosition(s.width * scale * (static_cast<float>(k) + 0.5f) - static_cast<float>(k), cy);
    }
    // One button covers the whole screen and reports taps in every state; pushBtn decides which of
    // them count.
    auto area = eng::MenuItem::createArea(W, H, [this](eng::Node*) { pushBtn(); });
    auto menu = eng::Menu::createWithItem(std::move(area));
    menu->setPosition(cx, cy);
    root->addChild(std::move(menu), 10, "id_tap_area");

    Effect& prompt = startEffect(kEffectStartPrompt, root, start_effect_no);
    prompt.z_order = 9;
    prompt.pos_x = cx;
    prompt.pos_y = cy;

    entrySprite(root, "login_bonus1.png", "", rx, ry, 2, kRouletteScale, 0.0f, 255, 0, true);
    for (int r = 0; r < kLoginRings; ++r) {
        entrySprite(root, kRingPictures[r], kRingNames[r], rx, ry, 2, kRouletteScale, 0.0f, 255, 0, true);
    }
    // The picture's height is unscaled here. For a height of 100 the ring is drawn 180 high, a
    // radius of 90, and the pin's centre sits 100 above the middle, just past that edge.
    const float ring_h = frameSize("login_bonus2.png").height;
    entrySprite(root, "login_pin.png", "", rx, ry + ring_h, 3, kRouletteScale, 0.0f, 255, 0, true);
    // Built hidden; updateLoginBonus shows each one as its ring stops. An anchor y of 0 or below
    // puts the picture's lower edge at or above the roulette's centre, so the further out the
    // ring, the higher its highlight.
    for (const StopHighlight& s : kStopHighlights) {
        if (eng::Sprite* eff = entrySprite(root, s.picture, s.name, rx, ry, 2, kStopEffectScale, 0.0f, 255, 0, false)) {
            eff->setAnchorPoint({0.5f, s.anchor_y});
        }
    }
    if (eng::Label* caption = entryTextWhite(root, "Daily Bonus", 20.0f, H - 20.0f, 2, 4.0f)) {
        caption->setAnchorPoint({0.0f, 0.5f});
    }
    entrySquare(root, kTableName, 0.18f * W, 0.43f * H, 0.3f * W, 0.9f * H, 0, 0, 0, 128, 2);
    for (int r = 0; r < kLoginPrizeRows; ++r) {
        const float y = 0.88f * H - 15.0f - 21.0f * static_cast<float>(r);
        for (int d = 0; d < 3; ++d) {
            entrySprite(root, kDicePictures[login_prize_tbl[r].faces[d]], "", 30.0f + 21.0f * static_cast<float>(d), y,
                        3, 1.5f, 0.0f, 255, 0, true);
        }
        // Anchored at its right middle, so the amounts line up on their last digit just inside the
        // panel's edge.
        if (eng::Label* prize =
                entryTextGold(root, "$ " + dottedNumber(login_prize_tbl[r].coins), 0.32f * W, y, 3, 2.4f)) {
            prize->setAnchorPoint({1.0f, 0.5f});
        }
    }

    bonus_status = kLoginWaitTap;
    bonus_count = 0;
    for (int& r : roulette_result) r = 0;
    bonus_coin = 0;
    close_flag = false;
    glow_object_no = -1;
    // roulette_angle carries on from the last roulette of this run.
}

// Settles the whole outcome in one go. It adds to the coins each time it runs, so it must run once
// per roulette; kLoginDraw guarantees that by lasting a single update.
void LoginBonus::judgeOutput() {
    for (int& r : roulette_result) r = static_cast<int>(getRamdam(1, kLoginFaces));
    bonus_coin = loginPrizeFor(roulette_result);
    // One save for the new login day and the prize that goes with it.
    userdata.login_day = due_login_day;
    userdata.login_year = due_login_year;
    addTo(userdata.coins, bonus_coin);
    addTo(userdata.login_coins, bonus_coin);
    userdata.saveUserData();
}

// Turns a ring one step backwards and wraps the angle into 0 to 359: from 3 degrees, a step of 8
// gives -5, which becomes 355.
void LoginBonus::spinRing(int ring) {
    int& a = roulette_angle[ring];
    a -= kRingSpeed[ring];
    if (a < 0) a += 360;
    setSpriteRotation(Slot::getLoginBonusLayer(), kRingNames[ring], static_cast<float>(a));
}

// Snaps the ring to its drawn face, 60 degrees a face: face 1 rests at 0, face 4 at 180.
// roulette_angle is not changed, so it still holds the last spinning angle.
void LoginBonus::stopRing(int ring) {
    setSpriteRotation(Slot::getLoginBonusLayer(), kRingNames[ring],
                      static_cast<float>((roulette_result[ring] - 1) * kFaceDegrees));
}

// Each state that waits sets bonus_count back to 0 as it leaves, because the next one counts from
// there. Counting the updates in which it turns, ring 1 gets 11 + 11 + 91 = 113, ring 2 gets 11 +
// 91 + 41 = 143 and ring 3 gets 91 + 41 + 91 = 223.
void LoginBonus::updateLoginBonus() {
    eng::Node* root = Slot::getLoginBonusLayer();
    switch (bonus_status) {
        case kLoginWaitTap:
            break;
        case kLoginDraw:
            if (Effect* prompt = keptEffect(start_effect_no, kEffectStartPrompt)) prompt->step_no = kEffectStepEnd;
            judgeOutput();
            bonus_status = kLoginSpin1;
            break;
        case kLoginSpin1:
            spinRing(0);
            if (++bonus_count > kSpinUpFrames) {
                bonus_status = kLoginSpin12;
                bonus_count = 0;
            }
            break;
        case kLoginSpin12:
            spinRing(0);
            spinRing(1);
            if (++bonus_count > kSpinUpFrames) {
                bonus_status = kLoginSpinAll;
                bonus_count = 0;
            }
            break;
        case kLoginSpinAll:
            ++bonus_count;
            for (int r = 0; r < kLoginRings; ++r) spinRing(r);
            if (bonus_count > kRing1Frames) {
                stopRing(0);
                bonus_status = kLoginStop1;
                bonus_count = 0;
            }
            break;
        case kLoginStop1:
        case kLoginSpin23:
            if (bonus_status == kLoginStop1) {
                // Ring 1's highlight, and ring 2 goes on in the same frame.
                setSpriteDisp(root, "id_stop_eff3", true);
                sound.onSE(kSeRingStop, false);
                bonus_status = kLoginSpin23;
            }
            ++bonus_count;
            spinRing(1);
            spinRing(2);
            if (bonus_count > kRing2Frames) {
                stopRing(1);
                bonus_status = kLoginStop2;
                bonus_count = 0;
            }
            break;
        case kLoginStop2:
            setSpriteDisp(root, "id_stop_eff2", true);
            sound.onSE(kSeRingStop, false);
            bonus_status = kLoginSpin3;
            break;
        case kLoginSpin3:
            ++bonus_count;
            spinRing(2);
            if (bonus_count > kRing3Frames) {
                stopRing(2);
                bonus_status = kLoginStop3;
                bonus_count = 0;
            }
            break;
        case kLoginStop3:
            setSpriteDisp(root, "id_stop_eff1", true);
            // Darkens the screen at z 10, with the band on top; the result row is added at 11 so
            // that it stays bright.
            entrySquare(root, "", center_pos_x, center_pos_y, display_size_w, display_size_h, 0, 0, 0, 128, 10);
            entrySquare(root, "", kBandX * display_size_w, center_pos_y + kBandDy, kBandWidth * display_size_w,
                        kBandHeight, 0, 0, 0, kBandOpacity, 10);
            sound.onSE(kSeRingStop, false);
            // stepResult uses dice_no as the index of the next die, so it has to be 0 before the
            // first result frame. bonus_count is already 0 from the state before.
            dice_no = 0;
            bonus_status = kLoginResult;
            break;
        case kLoginResult:
            // Once the closing tap has come, no further die, sign or prize is added.
            if (!close_flag) stepResult();
            break;
        default:
            break;
    }
}

// Plays the result row on bonus_count: dice at 0, 10 and 20, "=" at 60 and the prize at 100.
void LoginBonus::stepResult() {
    eng::Node* root = Slot::getLoginBonusLayer();
    const float W = display_size_w, cy = center_pos_y;
    // The count is a multiple of 10 again at 30, 40 and so on; the test on dice_no stops a fourth
    // die, which would index past the three results.
    if (dice_no <= 2 && bonus_count % kDicePitch == 0) {
        Effect& die = startEffect(kEffectResultDie, root, dice_effect_no[dice_no]);
        die.z_order = 11;
        die.pos_x = (kDiceX + kDicePitchX * static_cast<float>(dice_no)) * W;
        die.pos_y = cy;
        die.param_no = roulette_result[dice_no];
        ++dice_no;
    }
    if (bonus_count == kEqualsAt) entryTextWhite(root, "=", kEqualsX * W, cy, 11, 3.0f);
    if (bonus_count == kPrizeAt) {
        sound.onSE(kSePrize, false);
        if (eng::Label* prize = entryTextNumber(root, convertNumber(bonus_coin), kPrizeX * W, cy, 11, 2.0f)) {
            prize->setAnchorPoint({0.0f, 0.5f});
            prize->setName("id_bonus_coin");
        }
        // The prize is there: say what the next tap does.
        if (eng::Label* collect = entryTextWhite(root, kCollectText, kBandX * W, cy + kCollectDy, 11, kCollectScale)) {
            collect->setName(kCollectName);
            // Half a second each way, so the prompt dims to 150 and returns to full once a second.
            constexpr float kBreath = kCollectBreathFrames / 60.0f;
            std::vector<std::unique_ptr<eng::Action>> breath;
            breath.push_back(eng::fadeTo(kBreath, kCollectDim));
            breath.push_back(eng::fadeTo(kBreath, 255));
            collect->runAction(eng::repeatForever(eng::sequence(std::move(breath))));
        }
    }
    if (bonus_count < kResultCountMax) ++bonus_count;
}

// Acts in two states: the first tap starts the roulette, and a tap in the result state begins the
// closing. Taps while the rings spin do nothing.
void LoginBonus::pushBtn() {
    if (bonus_status == kLoginWaitTap) {
        ObjectItem& o = startObject(kObjectGlow, Slot::getLoginBonusLayer());
        o.pos_x = roulette_x;
        o.pos_y = roulette_y;
        o.time_frames = 0;
        o.param_no = 0;
        o.value = 0;
        o.param_a = o.param_b = o.param_c = o.param_d = 0.0f;
        glow_object_no = static_cast<int>(&o - obj);
        sound.onSE(kSeTap, false);
        // Only the state changes here; the draw itself happens in the next updateLoginBonus.
        bonus_status = kLoginDraw;
        return;
    }
    // The result state accepts a tap from its start, even before the prize shows. Nothing is lost
    // by that, since judgeOutput has already added the coins.
    if (bonus_status != kLoginResult || close_flag) return;
    close_flag = true;
    sound.onSE(kSeTap, false);
    // Runs over the dice started so far. After an early tap the remaining entries of
    // dice_effect_no have not been set for this roulette.
    for (int i = 0; i < dice_no; ++i) {
        if (Effect* die = keptEffect(dice_effect_no[i], kEffectResultDie)) die->step_no = kEffectStepEnd;
    }
    // The glow ends now, while its owner node is still there (the screen
    // closes 29 frames later).
    if (glow_object_no >= 0) {
        // The pool entry may have been taken over by another object since the first tap, so script
        // and owner must still match before it is told to end.
        ObjectItem& o = obj[glow_object_no];
        if (o.active_flag && o.script_no == kObjectGlow && o.owner == Slot::getLoginBonusLayer()) {
            o.step_no = kObjectStepEnd;
        }
    }
}

// Removes the screen's whole node tree by name. The prize does not depend on this call.
void LoginBonus::closeLoginBonus() {
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, kRootName);
}
