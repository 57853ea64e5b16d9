// The bonus games' shared screen pieces. Sections: layout and waits, labels,
// gate buttons, reels and effects, the pick and the award, leaving.
#include "bonus/jackpot_screen.h"

#include <memory>

#include "engine/extra_nodes.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "reels/picture.h"
#include "reels/reel_defs.h"
#include "rules/amounts.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"
#include "ui/ui_layer.h"

namespace {

constexpr int kLabelZ = 10;
constexpr int kButtonZ = 11;
// One above the multiplier pictures, which the games start at 7, so the shutters stand in front of
// them until they open.
constexpr int kGateZ = 8;
constexpr int kGateFrames = 180;
constexpr int kHintZ = 16;
constexpr int kFlashZ = 17;
constexpr int kSeGates = 24;
constexpr unsigned kGateClose = 10;  // the command that closes gates and shutters
constexpr int kSeButton = 40;
constexpr int kMusicAward = 8;
constexpr int kAwardObjectFrames = 410;
// Delay and count make 350 frames, which leaves 60 of kAwardObjectFrames for the finished sum.
constexpr float kCountDelay = 60.0f;
constexpr float kCountFrames = 290.0f;
constexpr int kFlashFrames = 30;
constexpr const char* kFrameAnchor = "id_reel_frame0";

// Shutter and centre-gate commands (effects 36, 37, 39).
constexpr unsigned kShutClose = 10;
constexpr unsigned kShutOpen = 30;
constexpr unsigned kMultiShow = 10;  // effect 38 fades in
constexpr unsigned kMultiDim = 20;

// Label x offsets count the digits and separators of the text.
int textWidthUnits(int64_t v) {
    // Starts at 1 so that 0 counts as one digit. 1,234,567 gives 7 digits and 2 separators, 9
    // units; a minus sign is not counted.
    int digits = 1;
    for (int64_t x = v < 0 ? -v : v; x >= 10; x /= 10) ++digits;
    const int separators = v >= 1000000000 ? 3 : v >= 1000000 ? 2 : v >= 1000 ? 1 : 0;
    return digits + separators;
}

// Adds a label under the given name and returns null without a layer. It does not remove an older
// label of that name, so the disp methods clear theirs first.
eng::Label* addLabel(const char* name, const std::string& text, float x, float y, bool visible) {
    eng::Node* layer = jackpotLayer();
    if (!layer) return nullptr;
    auto label = eng::Label::createWithBMFont(kJpLabelFont, text);
    label->setPosition(x, y);
    label->setScale(1.0f);
    label->setVisible(visible);
    return layer->addChild(std::move(label), kLabelZ, name);
}

// Each further character moves the label 18.75 units left. A 0 is 1 unit wide and sits at 140 + 11
// x 18.75 = 346.25 right of the centre; 1,234,567 is 9 units and sits at 196.25.
float coinLabelX(int64_t coins) {
    const JackpotLayout l = JackpotLayout::now();
    return 140.0f * l.vw + l.cx + 18.75f * l.vw * static_cast<float>(12 - textWidthUnits(coins));
}

// The opposite of the coin label: longer text moves right. One digit sits at -320 from the centre,
// two at -301.25. The "X" in front is not counted, as it is there for every value.
float multiLabelX(uint32_t multi) {
    const JackpotLayout l = JackpotLayout::now();
    return -320.0f * l.vw + l.cx + 18.75f * l.vw * static_cast<float>(textWidthUnits(multi) - 1);
}

}  // namespace

// --- layout and waits ------------------------------------------------------------------

JackpotLayout JackpotLayout::now() {
    // Filled by position, so this order has to match the order of the struct's fields. The values
    // are read afresh on each call.
    return {center_pos_x, center_pos_y, pic_ajust_w, pic_ajust_h, view_ajust_w, view_ajust_h};
}

eng::Node* jackpotLayer() { return machineLayer(); }

uint32_t currentBetRate() {
    return getBetRate(static_cast<unsigned>(slot_type_id), static_cast<unsigned>(bet_coin_id));
}

// Counts its own calls and returns true on the last one: waited(16) is false 15 times, then true,
// and sets the count back to 0 for the next step. It shares bonus_count with the steps that count
// for themselves, so the count has to be 0 when a wait begins.
bool JackpotScreen::waited(int frames) {
    if (++bonus_count > frames - 1) {
        bonus_count = 0;
        return true;
    }
    return false;
}

// --- labels ---------------------------------------------------------------------------------

void JackpotScreen::initJackPotGetCoin(int64_t coins) {
    // Created hidden; dispJackPotGetCoin later replaces it with a visible one.
    addLabel(kJpCoinLabel, convertNumber(coins), coinLabelX(coins), 215.0f * view_ajust_h + center_pos_y, false);
}

void JackpotScreen::dispJackPotGetCoin(int64_t coins) {
    // The label is rebuilt rather than edited, because its x depends on the width of the new text.
    clearJackPotGetCoin();
    addLabel(kJpCoinLabel, convertNumber(coins), coinLabelX(coins), 215.0f * view_ajust_h + center_pos_y, true);
}

void JackpotScreen::clearJackPotGetCoin() { deleteSprite(jackpotLayer(), kJpCoinLabel); }

void JackpotScreen::initJackPotGetMulti(uint32_t multi) {
    addLabel(kJpMultiLabel, "X" + convertNumber(multi), multiLabelX(multi), 215.0f * view_ajust_h + center_pos_y,
             false);
}

void JackpotScreen::dispJackPotGetMulti(uint32_t multi) {
    clearJackPotGetMulti();
    addLabel(kJpMultiLabel, "X" + convertNumber(multi), multiLabelX(multi), 215.0f * view_ajust_h + center_pos_y,
             true);
}

void JackpotScreen::clearJackPotGetMulti() { deleteSprite(jackpotLayer(), kJpMultiLabel); }

// --- gate buttons ----------------------------------------------------------------------------

namespace {
// Lays an invisible touch area, one cell wide and four high, centred by the caller on a gate. The
// callback lives in the menu item, so it lasts until the node of that name is deleted.
void addGateButton(const char* name, float x, float y, std::function<void(eng::Node*)> cb) {
    eng::Node* layer = jackpotLayer();
    if (!layer) return;
    deleteSprite(layer, name);  // never two of one name
    auto item = eng::MenuItem::createArea(pic_ajust_w, 4.0f * pic_ajust_h, std::move(cb));
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(x, y);
    layer->addChild(std::move(menu), kButtonZ, name);
}
}  // namespace

// Arms the left gate. The callback holds this object's address, so the button must not outlive the
// game; exitCommon deletes it if it was not pressed.
void JackpotScreen::setPushButton1(float x, float y) {
    button1_name = kJpButton1;
    addGateButton(kJpButton1, x, y, [this](eng::Node* sender) { pushButton1(sender); });
    button1_flag = false;
}

void JackpotScreen::setPushButton2(float x, float y) {
    button2_name = kJpButton2;
    addGateButton(kJpButton2, x, y, [this](eng::Node* sender) { pushButton2(sender); });
    button2_flag = false;
}

void JackpotScreen::pushButton1(eng::Node*) {
    // Only the first press counts. The flag stays set after the button is gone, so a step running
    // later can still read the choice.
    if (button1_flag) return;
    sound.onSE(kSeButton, false);
    button1_flag = true;
    deleteSprite(jackpotLayer(), button1_name);
}

void JackpotScreen::pushButton2(eng::Node*) {
    if (button2_flag) return;
    sound.onSE(kSeButton, false);
    button2_flag = true;
    deleteSprite(jackpotLayer(), button2_name);
}

// --- reels and effects -----------------------------------------------------------------------

void JackpotScreen::dispReelRange(const std::string& frame_name, const std::string& child_name, bool visible) {
    if (frame_name.empty()) return;
    eng::Node* layer = jackpotLayer();
    if (!layer) return;
    if (eng::Node* frame = layer->getChildByName(frame_name)) setSpriteDisp(frame, child_name, visible);
}

// Hides or shows the reel pictures together with the two back sprites under the first reel frame.
// A game that hides them relies on exitCommon to bring them back.
void JackpotScreen::showReels(bool visible) {
    for (auto& column : pic)
        for (Picture& cell : column) cell.dispReelPic(visible);
    dispReelRange(kFrameAnchor, "id_reel_back2", visible);
    dispReelRange(kFrameAnchor, "id_reel_back3", visible);
}

// Starts an effect on the machine layer and returns its index in the effect pool, or kNoEntry
// without a layer. The games keep the index, not a pointer, and go through steered each time,
// since the entry may have ended or passed to another script by then.
int JackpotScreen::startOn(unsigned script, float x, float y, int time_frames, int z, int param_no, float a,
                           float b) {
    eng::Node* layer = jackpotLayer();
    if (!layer) return kNoEntry;
    Effect& e = startEffect(script, layer,
                            {.x = x, .y = y, .time_frames = time_frames, .z = z, .param_no = param_no, .a = a, .b = b});
    e.speed_x = e.speed_y = 0.0f;  // read back by the games (gate offset, coin offsets)
    return static_cast<int>(&e - effect);
}

Effect* JackpotScreen::steered(int entry, unsigned script) {
    if (entry < 0 || entry >= kEffectPoolSize) return nullptr;
    Effect& e = effect[entry];
    // The test for a missing owner matters when there is no layer: null would equal null, and an
    // ownerless entry would pass as ours.
    if (!e.active_flag || e.script_no != script || !e.owner || e.owner != jackpotLayer()) return nullptr;
    return &e;
}

// Does nothing for kNoEntry or a stale index, so callers need not check whether the effect is
// still running.
void JackpotScreen::command(int entry, unsigned script, unsigned step) {
    if (Effect* e = steered(entry, script)) e->nextStep(step);
}

// Takes the index by reference and clears it, so ending the same effect twice is harmless.
// exitCommon depends on this, as some effects have ended by then and others never started.
void JackpotScreen::endEffect(int& entry, unsigned script) {
    command(entry, script, kEffectStepEnd);
    entry = kNoEntry;
}

// Runs the two opening steps all the games share: a wait of 16 frames, then one frame that closes
// gates and shutters. True means the frame is spent; false means the step belongs to the caller.
// The step given as next is where the caller's own steps begin.
bool JackpotScreen::stepOpening(uint32_t next) {
    switch (bonus_step) {
    case kJpWaitStart:
        if (waited(16)) bonus_step = kJpGatesClose;
        return true;
    case kJpGatesClose:
        sound.onSE(kSeGates, false);
        for (int e : {e1, e2}) command(e, kEffBonusGate, kGateClose);
        for (int e : {e3, e6}) command(e, kEffShutterLower, kGateClose);
        for (int e : {e4, e7}) command(e, kEffShutterUpper, kGateClose);
        bonus_step = next;
        return true;
    default:
        return false;
    }
}

// e1 and e2 are the centre gates, e3 and e4 the left shutter pair, e6 and e7 the right pair.
// openPicked and openOther rely on this split. The pairs stand two cells either side of the
// centre, where the games also put e13 and e14.
void JackpotScreen::startGates() {
    const JackpotLayout l = JackpotLayout::now();
    const float y = l.gateY();
    e1 = startOn(kEffBonusGate, l.cx - 0.75f * l.w + 1.5f * l.vw, y, kGateFrames, kGateZ);
    e2 = startOn(kEffBonusGate, l.cx + 0.75f * l.w - 1.5f * l.vw, y, kGateFrames, kGateZ, 0, 1.0f);
    e3 = startOn(kEffShutterLower, l.cx - 2.0f * l.w, y, kGateFrames, kGateZ);
    e4 = startOn(kEffShutterUpper, l.cx - 2.0f * l.w, y - 2.0f * l.h, kGateFrames, kGateZ);
    e6 = startOn(kEffShutterLower, l.cx + 2.0f * l.w, y, kGateFrames, kGateZ);
    e7 = startOn(kEffShutterUpper, l.cx + 2.0f * l.w, y - 2.0f * l.h, kGateFrames, kGateZ);
}

// --- the pick and the award ---------------------------------------------------------------------

void JackpotScreen::showPick(int64_t coins, bool coin_label) {
    const JackpotLayout l = JackpotLayout::now();
    // Same places as the shutter pairs, so a touch on a gate hits its button.
    setPushButton1(l.cx - 2.0f * l.w, l.gateY());
    setPushButton2(l.cx + 2.0f * l.w, l.gateY());
    // The game has to have started e13 and e14 by now; otherwise these commands do nothing and the
    // gates hide no picture.
    command(e13, kEffJackpotMultiplier, kMultiShow);
    command(e14, kEffJackpotMultiplier, kMultiShow);
    // Overwrites e12, so a game that used it for its own hint has to end that one first, or it
    // could no longer be reached.
    e12 = startOn(kEffOperationHint, l.cx - 100.0f * l.vh, l.gateY(), kGateFrames, kHintZ, 4, 1.0f);
    e15 = startOn(kEffOperationHint, l.cx + 100.0f * l.vh, l.gateY(), kGateFrames, kHintZ, 4, 3.0f);
    if (coin_label) dispJackPotGetCoin(coins);
}

// Opens the chosen side's shutters and dims the multiplier on the other side: a Left pick opens e3
// and e4 and dims e14. Any value but Left takes the right-hand branch. The pick is stored here for
// openOther.
void JackpotScreen::openPicked(Gate pick, uint32_t multi) {
    picked = pick;
    get_multi = multi;
    pick_right = pick == Gate::Right ? 1 : 0;
    if (pick == Gate::Left) {
        command(e3, kEffShutterLower, kShutOpen);
        command(e4, kEffShutterUpper, kShutOpen);
        command(e14, kEffJackpotMultiplier, kMultiDim);
    } else {
        command(e6, kEffShutterLower, kShutOpen);
        command(e7, kEffShutterUpper, kShutOpen);
        command(e13, kEffJackpotMultiplier, kMultiDim);
    }
    endEffect(e12, kEffOperationHint);
    endEffect(e15, kEffOperationHint);
}

// Opens the side openPicked left shut, so it has to run after it: with Right picked, the left pair
// e3 and e4 opens.
void JackpotScreen::openOther() {
    if (picked == Gate::Right) {
        command(e3, kEffShutterLower, kShutOpen);
        command(e4, kEffShutterUpper, kShutOpen);
    } else {
        command(e6, kEffShutterLower, kShutOpen);
        command(e7, kEffShutterUpper, kShutOpen);
    }
}

void JackpotScreen::savePicked(int64_t amount) {
    // Before the gate opens: a game quit once the multiplier is seen gets
    // this award at its relaunch, not a new game.
    if (!userdata.game.open) return;
    userdata.game.bonusPicked(amount);
    userdata.saveUserData();
}

// Stores what the player has decided so far, held in play, while the bonus is still being played.
// Once the stage has moved on it writes nothing, so a late call cannot touch a pick already saved.
void JackpotScreen::saveDecided() {
    if (!userdata.game.open || userdata.game.bonus_stage != GameInPlay::BonusStage::Playing) return;
    userdata.game.bonusDecided(play);
    userdata.saveUserData();
}

void JackpotScreen::credit(int64_t amount) {
    award = amount;
    // Taken before the award is added, because the count-up starts from the old balance.
    coins_before = userdata.coins;
    eng::Node* layer = jackpotLayer();
    if (layer) {
        // Every count shows the whole 64-bit award; value keeps a 32-bit form for scripts that read it.
        const int value32 = amount > INT32_MAX ? INT32_MAX : static_cast<int>(amount);
        ObjectItem& plate = startObject(kObjPayoutPlate, layer);
        plate.time_frames = kAwardObjectFrames;
        // An award of 3,000,000,000 leaves 2,147,483,647 here and the full sum in whole_value.
        plate.value = value32;
        plate.whole_value = amount;
        plate.param_no = 0;
        plate.param_a = 2.0f;
        plate.param_b = 4.0f;
        plate.param_c = plate.param_d = 0.0f;
        ObjectItem& number = startObject(kObjBigWinNumber, layer);
        number.pos_x = center_pos_x;
        number.pos_y = center_pos_y;
        number.time_frames = kAwardObjectFrames;
        number.value = value32;
        number.whole_value = amount;
        number.param_no = 0;
        number.param_a = number.param_b = 0.0f;
        number.param_c = kCountDelay;
        number.param_d = kCountFrames;
        ObjectItem& count = startObject(kObjCoinCountUp, layer);
        count.time_frames = kAwardObjectFrames;
        count.value = value32;
        count.whole_value = amount;
        count.param_no = 0;
        count.param_a = static_cast<float>(coins_before);
        count.param_b = 0.0f;
        count.param_c = kCountDelay;
        count.param_d = kCountFrames;
    }
    // The coins and the game's own record change together ahead of one save, so the saved data
    // does not hold one without the other.
    addTo(userdata.coins, amount);
    userdata.game.creditBonus(amount);
    // Saved at once: a game closed or killed during the count-up keeps its prize.
    userdata.saveUserData();
    bonus_end = kAwardEndFrame;
    sound.stopBGM();
    sound.onBGM(kMusicAward, false);
}

// Counts the award's frames and fires each event by an exact match, which works because the count
// rises by one per call. It returns 0 until bonus_end, set by credit, and then 10. The count must
// start below the first event's frame, or that event is missed.
uint32_t JackpotScreen::stepAwardShow() {
    ++bonus_count;
    if (bonus_count == kAwardShotFrame) {
        screenshot_wanted = true;
    }
    if (bonus_count == kAwardMessageFrame) post_offer_win = award;
    // The flash is given 30 frames but starts 15 before the end, so it is still running when the
    // game leaves. exitCommon does not end e16.
    if (bonus_count == bonus_end - 15) {
        const JackpotLayout l = JackpotLayout::now();
        e16 = startOn(kEffBonusEndDisplay, l.cx, l.cy, kFlashFrames, kFlashZ, 8, 8.0f);
    }
    if (bonus_count >= bonus_end) {
        bonus_step = kJpOver;
        // The value the machine's modes wait for before they call the game's exit.
        return 10;
    }
    return 0;
}

// --- leaving --------------------------------------------------------------------------------------

void JackpotScreen::exitCommon() {
    // Undoes what the shared steps put on screen. Each game's exit removes its own pieces first,
    // then calls this.
    showReels(true);
    endEffect(e1, kEffBonusGate);
    endEffect(e2, kEffBonusGate);
    endEffect(e3, kEffShutterLower);
    endEffect(e4, kEffShutterUpper);
    endEffect(e6, kEffShutterLower);
    endEffect(e7, kEffShutterUpper);
    endEffect(e13, kEffJackpotMultiplier);
    endEffect(e14, kEffJackpotMultiplier);
    endEffect(e12, kEffOperationHint);
    endEffect(e15, kEffOperationHint);
    clearJackPotGetCoin();
    clearJackPotGetMulti();
    // The gate that was not picked still stands: left over, it would catch
    // touches over reel 5 (or 1) for the rest of the visit.
    eng::Node* layer = jackpotLayer();
    deleteSprite(layer, kJpButton1);
    deleteSprite(layer, kJpButton2);
    run_flag = false;
}

// Only forgets the entries: unlike exitCommon it sends no commands, removes no nodes and does not
// show the reels again. With run_flag off, the frame method returns at once until the next init.
void JackpotScreen::abandon() {
    e1 = e2 = e3 = e4 = e6 = e7 = e12 = e13 = e14 = e15 = e16 = kNoEntry;
    run_flag = false;
}
