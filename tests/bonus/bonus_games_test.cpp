// The three bonus games on screen, headless and seeded: entered from their
// machine as the spin cycle enters them, played with scripted taps to the
// award, the credit and the save, the post offer, and back to the mode they
// came from; both gates in one frame; the machine closed mid-game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "bonus/jackpot1.h"
#include "bonus/jackpot2.h"
#include "bonus/jackpot3.h"
#include "engine/director.h"
#include "engine/label.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/kanzashi_slot.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "reels/picture.h"
#include "rules/game_tables.h"
#include "rules/random.h"
#include "rules/number_text.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "support/game_fixture.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

namespace {

// 1 and 2 are matched and every other number gives sengokuslot, so callers pass 1 to 3. The result
// is a reference because the tests both read machine_mode and write it.
MachineFrame& machine(int m) {
    if (m == 1) return kanzashislot;
    if (m == 2) return nangokuslot;
    return sengokuslot;
}

// Pool entries of the bonus games' scripts still running on the machine layer.
int bonusEntriesLeft() {
    // A script that is not in this list is not counted, so a new effect script used by a bonus
    // game must be added here or the leftover checks will not see it.
    constexpr unsigned kScripts[] = {kEffShutterLower, kEffShutterUpper, kEffJackpotMultiplier, kEffBonusGate,
                                     kEffBonusColumn, kEffJackpotLight, kEffOperationHint, kEffDiceRoll,
                                     kEffFallingCoin};
    int n = 0;
    for (const Effect& e : effect) {
        if (!e.active_flag) continue;
        for (unsigned s : kScripts) n += e.script_no == s ? 1 : 0;
    }
    // The cards live in the other pool, obj, so they are counted apart from the effects and added
    // to the same total.
    for (const ObjectItem& o : obj) n += o.active_flag && o.script_no == kObjCard ? 1 : 0;
    return n;
}

// Walks every reel and row and counts the cells that exist and are visible. A missing cell counts
// as not shown, so 0 means hidden or absent, while kReels * kStopRows means that each one is there
// and visible.
int shownCells() {
    int n = 0;
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kStopRows; ++r) {
            // The clipping node is numbered from 1 but the picture from 0: reel k = 0, row 2 is
            // id_clipping1/id_pic0_2.
            const eng::Node* cell = findChildPath(Slot::getSlotLayer(), "id_clipping" + std::to_string(k + 1) +
                                                                            "/id_pic" + std::to_string(k) + "_" +
                                                                            std::to_string(r));
            n += cell && cell->isVisible() ? 1 : 0;
        }
    }
    return n;
}

// With no machine open the layer is null and the answer is false, so the caller needs no check of
// its own.
bool hasNode(const char* name) {
    eng::Node* layer = Slot::getSlotLayer();
    return layer && layer->getChildByName(name);
}

// The saved balance is split over two keys, with Coin1 counting thousands of millions: Coin1 = 2
// and Coin2 = 5 give 2000000005. If either key is missing the result is -1, which cannot be
// mistaken for a saved balance of 0.
int64_t storedCoins(const std::string& dir) {
    bool found1 = false, found2 = false;
    const long long hi = readStoreInt(dir + "/store.db", "Coin1", found1);
    const long long lo = readStoreInt(dir + "/store.db", "Coin2", found2);
    return found1 && found2 ? hi * 1000000000LL + lo : -1;
}

// Shared steps for all three games, called in the order openForPlay, enterBonus, the game's own
// phase, pickAndCheckAward, checkBackIn. An ASSERT inside one of these void helpers ends only that
// helper: the failure is recorded, but the calling test goes on with its next line.
class BonusGames : public GameFixture {
protected:
    // Through the title and the lobby into machine m at bet step `bet`; on
    // the desktop back end when `desktop` (false when no window opens).
    void openForPlay(int m, int bet = 0, bool desktop = false) {
        LaunchOptions o;
        // A fixed date and seed make each run draw the same values. The plaque check in
        // TheCoinsOnScreenAreTheRulesDraws counts on this seed, so changing it can break that
        // test.
        o.setDate(2026, 12, 22);
        o.setSeed(5);
        if (desktop) {
            o.quiet = true;
            o.unpaced = true;  // thousands of frames: no 60-a-second waits
            o.asset_dir = SLOT_TEST_ASSET_DIR;
            // The same folder that pickAndCheckAward later reads through storedCoins, so the saved
            // balance can be checked on this path too.
            o.save_dir = save_dir;
            std::string error;
            ASSERT_TRUE(session.start(o, error)) << error;
        } else {
            launch(o);
        }
        ASSERT_TRUE(reachLobbyWithEveryMachine());
        ASSERT_TRUE(openMachineFromLobby(m, bet));
        // enterBonus overwrites machine_mode directly, so the machine must have finished opening
        // and reached normal play before a test goes on.
        ASSERT_TRUE(stepUntil([&] { return machine(m).machine_mode == kMachineNormal; }, 100));
    }
    // What the spin cycle does on a bonus trigger.
    void enterBonus(int m, uint32_t from) {
        // Both fields are set between two frames, so the machine sees the trigger and the mode to
        // go back to together. checkBackIn later waits for this same mode.
        machine(m).return_mode = from;
        machine(m).machine_mode = kMachineBonusEnter;
        ASSERT_TRUE(stepUntil([&] { return machine(m).machine_mode == kMachineBonus; }, 60));
    }
    // Callers follow this with step() to let the game see the tap. Several taps before one step()
    // fall in the same frame, which the tests use on purpose.
    void tapAt(float x, float y) { session.tap(x, y); }
    float cx() const { return center_pos_x; }
    float gateY() const { return center_pos_y + 7.0f; }
    // The gates are aimed at two picture widths either side of the centre: with a centre of 160
    // and a width of 50, the taps go to x = 60 and x = 260.
    float leftGateX() const { return center_pos_x - 2.0f * pic_ajust_w; }
    float rightGateX() const { return center_pos_x + 2.0f * pic_ajust_w; }

    // From the pick to the offer: both gates or one, then the credit.
    // Returns the coins before the credit.
    void pickAndCheckAward(JackpotScreen& game, Gate press, bool both, uint32_t expected_multi,
                           int64_t expected_award) {
        ASSERT_TRUE(stepUntil([&] { return game.bonus_step == kJpPick; }, 400)) << "at step " << game.bonus_step;
        // When both is true, press is ignored and the two taps are sent before a single step(), so
        // the game has to choose between them within one frame.
        if (both || press == Gate::Left) tapAt(leftGateX(), gateY());
        if (both || press == Gate::Right) tapAt(rightGateX(), gateY());
        step();
        EXPECT_EQ(game.picked, both ? Gate::Left : press) << "both in one frame: the left one wins";
        EXPECT_EQ(game.get_multi, expected_multi);
        if (!both) {
            EXPECT_FALSE(hasNode(press == Gate::Left ? kJpButton1 : kJpButton2)) << "the pressed button goes";
            EXPECT_TRUE(hasNode(press == Gate::Left ? kJpButton2 : kJpButton1)) << "until the exit";
        }
        // Read after the gate is pressed but before the award step, so the difference at
        // kJpAwardShow is exactly what the game credited.
        const int64_t before = userdata.coins;
        ASSERT_TRUE(stepUntil([&] { return game.bonus_step == kJpAwardShow; }, 300));
        EXPECT_EQ(game.award, expected_award);
        EXPECT_EQ(userdata.coins, before + expected_award) << "credited once, whole";
        // Compares the store on disk with the balance in memory at once, before the offer is
        // answered, so a save that came only with the closing of the box would fail here.
        EXPECT_EQ(storedCoins(save_dir), userdata.coins) << "saved right after the credit";
        ASSERT_TRUE(stepUntil([] { return findChildPath(Slot::getSlotScene(), kMessageBoxName) != nullptr; }, 500));
        const auto* text = dynamic_cast<const eng::Label*>(
            findChildPath(Slot::getSlotScene(), std::string(kMessageBoxName) + "/id_message_text"));
        ASSERT_NE(text, nullptr);
        // Looks for the award as formatted by convertNumber anywhere in the text, so the wording
        // around it can change without breaking the test.
        EXPECT_NE(text->getString().find(convertNumber(expected_award)), std::string::npos)
            << "the offer names the whole award: " << text->getString();
        // Declining the offer takes the box away and lets the game go on to its exit, which
        // checkBackIn then waits for.
        ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_no_btn"));
        step();
        EXPECT_EQ(userdata.coins, before + expected_award) << "no second credit";
    }

    // Back in `mode` with nothing of the game left and the HUD showing the coins.
    void checkBackIn(int m, uint32_t mode_back) {
        ASSERT_TRUE(stepUntil([&] { return machine(m).machine_mode == mode_back; }, 200))
            << "in mode " << machine(m).machine_mode;
        steps(40);  // the closing flash runs out by itself
        for (const char* n : {kJpCoinLabel, kJpMultiLabel, kJpButton1, kJpButton2, "id_push_area", "id_treasure"})
            EXPECT_FALSE(hasNode(n)) << n << " left behind";
        // Nodes and pool entries are checked separately because an effect can still be running in
        // the pool after its node has gone from the layer.
        EXPECT_EQ(bonusEntriesLeft(), 0);
        EXPECT_EQ(shownCells(), kReels * kStopRows) << "every reel cell shows again";
        const auto* coin = dynamic_cast<const eng::Label*>(
            findChildPath(Slot::getSlotScene(), "id_ui_layer/id_display_win/id_display_coin"));
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->getString(), convertNumber(userdata.coins)) << "the HUD shows the credited coins";
        // An equality between two booleans, so it checks both ways: the lock must be on after a
        // return to free games and off after a return to normal play or the zone.
        EXPECT_EQ(uilayer.spin_lock_flag, mode_back == kMachineFree) << "free games keep spin locked";
    }
};

// --- bonus game 1 -----------------------------------------------------------------------------

class BonusGame1 : public BonusGames {
protected:
    // The small reel spun and landed; the tap phase open.
    void toTapPhase() {
        // Goes from the entry to the open tap phase without making an accepted tap, so round.taps
        // is still 0 and the caller's first tap is the one that starts the count.
        ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJp1WaitSpin; }, 200));
        EXPECT_EQ(shownCells(), 0) << "the small reel replaces the reels";
        // Idles for 120 frames without input to show that no timer starts the reel.
        steps(120);
        EXPECT_EQ(jackpot1.bonus_step, kJp1WaitSpin) << "waits for the spin button";
        tapAt(cx(), gateY());  // a tap before the reel stops does nothing
        step();
        EXPECT_EQ(jackpot1.round.taps, 0);
        ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn"));
        ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJp1FirstTap; }, 400));
        EXPECT_EQ(jackpot1.round.bonus_symbol, smallReelSymbol(jackpot1.round.reel_pos))
            << "the middle cell lands on the place the rules drew";
    }
};

TEST_F(BonusGame1, TapsToTheAwardCreditSaveOfferAndBackToNormalPlay) {
    // Bet step 2 must match the getBetRate(1, 2) in the expected award below; change one and the
    // other has to follow.
    openForPlay(1, 2);
    enterBonus(1, kMachineNormal);
    toTapPhase();

    // The first tap must fall inside the whole area; then the gates close
    // over 300 frames and only their open part takes taps, one a frame.
    tapAt(cx() + 2.0f * pic_ajust_w, gateY());  // outside
    step();
    EXPECT_EQ(jackpot1.bonus_step, kJp1FirstTap);
    tapAt(cx() + 1.4f * pic_ajust_w, gateY());
    step();
    ASSERT_EQ(jackpot1.bonus_step, kJp1Tapping);
    // Starts at 1 because the tap that opened the phase counts as well.
    int accepted = 1;
    int frame = 0;
    // The cap of 400 lies above the 300 closing frames, so the loop ends even if the phase never
    // does.
    while (jackpot1.bonus_step == kJp1Tapping && frame < 400) {
        const Effect& left = effect[jackpot1.e1];
        // speed_x is used as the left gate's edge relative to the centre: negative while the gate
        // is open, rising as it closes. It is read before step(), since the step may move the
        // gate.
        const float s = left.speed_x;  // what this frame's hit test reads
        if (frame % 3 == 0) {
            tapAt(cx(), gateY());
            tapAt(cx(), gateY());  // two in one frame count once
            // A centre tap counts as long as the edge is still left of the centre. The two taps
            // add at most one, matching the limit of one a frame.
            accepted += s < 0.0f ? 1 : 0;
        } else if (frame % 3 == 1) {
            const float x = cx() - 1.2f * pic_ajust_w;  // near the left edge: in while the gate is open that far
            tapAt(x, gateY());
            // With a picture width of 50 the tap is 60 left of the centre: at s = -75 it lies
            // inside the opening and counts, at s = -50 the gate has passed it and it does not.
            // Every third frame has no tap at all.
            accepted += x > cx() + s ? 1 : 0;
        }
        step();
        ++frame;
    }
    EXPECT_EQ(jackpot1.round.taps, accepted);
    EXPECT_GT(accepted, 100) << "a tap every frame or two while the gates close";
    EXPECT_GT(jackpot1.round.get_coin, 0);
    const auto* label = dynamic_cast<const eng::Label*>(findChildPath(Slot::getSlotLayer(), kJpCoinLabel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), convertNumber(jackpot1.round.get_coin));

    // Copied before the pick, so the expected multiplier comes from the draw that stood before any
    // gate was pressed.
    const GateDraw g = jackpot1.round.gates;
    pickAndCheckAward(jackpot1, Gate::Right, false, g.right_multi,
                      bonusAward(jackpot1.round.get_coin, g.right_multi, getBetRate(1, 2)));
    checkBackIn(1, kMachineNormal);
}

TEST_F(BonusGame1, BothGatesInOneFrameOpenTheLeftOneAndFreeGamesResume) {
    openForPlay(1);
    // Entering with kMachineFree as the mode to return to makes checkBackIn expect the spin lock
    // to stay on.
    enterBonus(1, kMachineFree);
    toTapPhase();
    // This single tap is the only one of the round, which the taps check near the end relies on;
    // the gates then close without further input.
    tapAt(cx(), gateY());
    step();
    const GateDraw g = jackpot1.round.gates;
    ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJpPick; }, 400));
    // With both set, the left multiplier is the expected one whatever press says.
    pickAndCheckAward(jackpot1, Gate::Left, true, g.left_multi,
                      bonusAward(jackpot1.round.get_coin, g.left_multi, getBetRate(1, 0)));
    EXPECT_EQ(jackpot1.round.taps, 1);
    checkBackIn(1, kMachineFree);
}

TEST_F(BonusGame1, AutoPlayEndsAndTheGameWaitsForTheSpinButton) {
    openForPlay(1);
    ASSERT_TRUE(session.press("id_ui_layer/id_auto_btn"));
    step();
    ASSERT_TRUE(uilayer.auto_flag);
    enterBonus(1, kMachineNormal);
    // Auto play has to be off by the time the game is entered; otherwise it could press spin by
    // itself and the long wait below would prove nothing.
    EXPECT_FALSE(uilayer.auto_flag);
    // 600 idle frames, far more than the 200 that toTapPhase allows for reaching this step, so the
    // game is known to be standing still.
    steps(600);
    EXPECT_EQ(jackpot1.bonus_step, kJp1WaitSpin);
    session.background();
    steps(5);
    session.foreground();
    steps(5);
    EXPECT_EQ(jackpot1.bonus_step, kJp1WaitSpin) << "a backgrounded app resumes where it stood";
}

// A lobby press mid-game is remembered: the game plays to its award, then
// the machine closes and leaves nothing of the game behind.
TEST_F(BonusGame1, ALobbyPressMidGameClosesTheMachineAfterTheAwardLeavingNothing) {
    openForPlay(1);
    enterBonus(1, kMachineNormal);
    toTapPhase();
    tapAt(cx(), gateY());
    steps(30);
    ASSERT_EQ(jackpot1.bonus_step, kJp1Tapping);
    ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
    steps(5);
    EXPECT_TRUE(pending_close) << "remembered";
    EXPECT_NE(Slot::getSlotLayer(), nullptr) << "not closed under the game";
    // Taken before the award while the close is already pending, so the check after
    // playBonusThrough shows that the close did not cost the player the coins.
    const int64_t before = userdata.coins;
    ASSERT_TRUE(playBonusThrough(1));
    EXPECT_EQ(userdata.coins, before + jackpot1.award) << "the award is credited before the machine goes";
    ASSERT_TRUE(stepUntilMode(kModeLobby, 400));
    EXPECT_EQ(Slot::getSlotLayer(), nullptr);
    // This reads the pools and not the layer, so it still works now that the layer is null.
    EXPECT_EQ(bonusEntriesLeft(), 0);
    EXPECT_FALSE(jackpot1.run_flag);
    // The next visit plays normally: a tap in normal play reaches no bonus game.
    ASSERT_TRUE(openMachineFromLobby(1));
    ASSERT_TRUE(stepUntil([&] { return kanzashislot.machine_mode == kMachineNormal; }, 100));
    // The finished round may have left its count here, so the tap is judged against the value just
    // before it and not against zero.
    const int taps = jackpot1.round.taps;
    tapAt(cx(), gateY());
    steps(3);
    EXPECT_EQ(jackpot1.round.taps, taps);
    EXPECT_FALSE(jackpot1.touch_flag) << "no listener of the old tap area is left";
}

// --- bonus game 2 -----------------------------------------------------------------------------

TEST_F(BonusGames, Game2CardsAndDiceToTheAwardAndBackToTheZone) {
    openForPlay(2, 1);
    enterBonus(2, kMachineZone);
    ASSERT_TRUE(stepUntil([] { return jackpot2.bonus_step == kJp2WaitSpin; }, 300));
    steps(100);
    EXPECT_EQ(jackpot2.bonus_step, kJp2WaitSpin) << "waits for the spin button";
    // Indexed by the face itself, 1 to 6, so slot 0 is never checked.
    bool faces[7] = {};
    for (int i = 0; i < kCards; ++i) {
        const ObjectItem& card = obj[jackpot2.card_object_no[i]];
        // Checks that the remembered pool index still points at a live card before its parameters
        // are read; a reused slot would give numbers of something else.
        ASSERT_TRUE(card.active_flag && card.script_no == kObjCard) << "card " << i;
        EXPECT_EQ(card.param_d, static_cast<float>(jackpot2.round.card_value[i])) << "card " << i;
        // Whole-number division gives the row: cards 0 to 2 are in row 0 and card 4 is in row 1.
        // The values are small whole numbers, so comparing floats exactly is fine.
        EXPECT_EQ(card.param_b, static_cast<float>(i / 3)) << "row by row";
        faces[jackpot2.round.card_value[i]] = true;
    }
    for (int f = 1; f <= 6; ++f) EXPECT_TRUE(faces[f]) << "face " << f << " lies on a card";

    ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn"));
    ASSERT_TRUE(stepUntil([] { return jackpot2.bonus_step == kJp2Light; }, 400));
    const int d1 = jackpot2.round.dice_value[0], d2 = jackpot2.round.dice_value[1];
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(effect[jackpot2.dice_effect_no[d]].param_d, static_cast<float>(jackpot2.round.dice_value[d]))
            << "die " << d << " shows the face that pays";
    }
    int count1 = 0, count2 = 0;
    // Each die counts its matching cards on its own. Dice 3 and 5 with two 3s and one 5 pay 100 *
    // (3 * 2 + 5 * 1) = 1100; a double 4 with two 4s pays for both dice, 100 * (8 + 8) = 1600.
    for (int v : jackpot2.round.card_value) count1 += v == d1, count2 += v == d2;
    EXPECT_EQ(jackpot2.round.get_coin, 100 * (d1 * count1 + d2 * count2));
    // One more frame lets the cards react to the light step before their state is read.
    step();
    for (int i = 0; i < kCards; ++i) {
        const bool lit = jackpot2.round.card_value[i] == d1 || jackpot2.round.card_value[i] == d2;
        // A step number of 10 or more is taken as lit. Comparing with lit also fails if a card
        // that matches neither die lights up.
        EXPECT_EQ(obj[jackpot2.card_object_no[i]].step_no >= 10u, lit) << "card " << i;
    }
    const GateDraw g = jackpot2.round.gates;
    pickAndCheckAward(jackpot2, Gate::Left, false, g.left_multi,
                      bonusAward(jackpot2.round.get_coin, g.left_multi, getBetRate(2, 1)));
    checkBackIn(2, kMachineZone);
}

// --- bonus game 3 -----------------------------------------------------------------------------

class BonusGame3 : public BonusGames {
protected:
    // Posts a raw platform event so that a finger can be held and moved over many frames, which a
    // tap cannot do. The height is fixed at 100 and only x varies; the caller steps the frame
    // afterwards.
    void touch(eng::PlatformEvent::Kind t, float x) {
        eng::PlatformEvent e{t, {x, 100.0f}};
        eng::Director::instance().postEvent(e);
    }
    // Plays the catch phase with a finger that follows the lowest coin.
    void catchCoins() {
        touch(eng::PlatformEvent::TouchBegan, center_pos_x);
        step();
        ASSERT_EQ(jackpot3.bonus_step, kJp3Catch) << "the first touch starts the coins";
        int frames = 0;
        while (jackpot3.bonus_step == kJp3Catch && frames < 2000) {
            // 1e9 lies above any coin, so the first one in reach always replaces it. With none in
            // reach the finger goes to the centre.
            float lowest = 1e9f, x = center_pos_x;
            for (int e : jackpot3.coin_effect_list) {
                const Effect& c = effect[e];
                const float y = c.pos_y + c.speed_y;
                // Skips coins still in step 0 and those already 10 or more below the box height,
                // which are past catching. With the box at 80, a coin at 65 is ignored, and of two
                // at 75 and 200 the one at 75 is followed.
                if (c.step_no != 0 && y > jackpot3.geometry().boxY() - 10.0f && y < lowest) lowest = y, x = c.pos_x;
            }
            touch(eng::PlatformEvent::TouchMoved, x);
            step();
            ++frames;
        }
        // Lifts the finger so that no open touch carries over into the gate pick that follows.
        touch(eng::PlatformEvent::TouchEnded, center_pos_x);
        EXPECT_GE(frames, 871) << "the last coin drops at frame 870";
        EXPECT_EQ(jackpot3.round.drops, kCoinDrops);
    }
};

TEST_F(BonusGame3, CatchingToTheAwardAndTheListenerGoesWithTheGame) {
    openForPlay(3, 3);
    enterBonus(3, kMachineNormal);
    ASSERT_TRUE(stepUntil([] { return jackpot3.bonus_step == kJp3WaitTouch; }, 300));
    // The node is only looked at here, before the catch phase; its size is compared with the
    // constants for the picture so that the drawing and the catching rectangle agree.
    const eng::Node* box = findChildPath(Slot::getSlotLayer(), kJp3BoxNode);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->getContentSize().width, kBoxPicWidth) << "the picture sets the catching rectangle";
    EXPECT_FLOAT_EQ(box->getContentSize().height, kBoxPicHeight);
    steps(200);
    EXPECT_EQ(jackpot3.bonus_step, kJp3WaitTouch) << "waits for the first touch";
    catchCoins();
    EXPECT_GT(jackpot3.round.catches, 3) << "a finger under the coins catches some";
    EXPECT_GE(jackpot3.round.get_coin, 0);
    const auto* label = dynamic_cast<const eng::Label*>(findChildPath(Slot::getSlotLayer(), kJpCoinLabel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), convertNumber(jackpot3.round.get_coin));

    const GateDraw g = jackpot3.round.gates;
    pickAndCheckAward(jackpot3, Gate::Right, false, g.right_multi,
                      bonusAward(jackpot3.round.get_coin, g.right_multi, getBetRate(3, 3)));
    checkBackIn(3, kMachineNormal);
    EXPECT_FALSE(hasNode(kJp3TouchNode));
    // A touch after the return to normal play would set touching_flag if the game's listener were
    // still registered. The lift below ends it again.
    touch(eng::PlatformEvent::TouchBegan, 100.0f);
    step();
    EXPECT_FALSE(jackpot3.touching_flag) << "no listener of the game hears normal play";
    touch(eng::PlatformEvent::TouchEnded, 100.0f);
    step();
}

TEST_F(BonusGame3, AGameLeftByALobbyPressMidCatchLeavesNothingForTheNextOne) {
    openForPlay(3);
    enterBonus(3, kMachineNormal);
    ASSERT_TRUE(stepUntil([] { return jackpot3.bonus_step == kJp3WaitTouch; }, 300));
    touch(eng::PlatformEvent::TouchBegan, center_pos_x);
    steps(100);
    // Makes sure that coins are in flight when the lobby button is pressed; otherwise the
    // empty-list check at the end would prove nothing.
    ASSERT_FALSE(jackpot3.coin_effect_list.empty());
    ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
    steps(5);
    EXPECT_TRUE(pending_close);
    // The finger is lifted after the press is remembered, so the rest of the game plays without a
    // held touch.
    touch(eng::PlatformEvent::TouchEnded, center_pos_x);
    ASSERT_TRUE(playBonusThrough(3));
    ASSERT_TRUE(stepUntilMode(kModeLobby, 400));
    EXPECT_EQ(bonusEntriesLeft(), 0);
    EXPECT_TRUE(jackpot3.coin_effect_list.empty());
    EXPECT_FALSE(jackpot3.touching_flag);

    ASSERT_TRUE(openMachineFromLobby(3));
    ASSERT_TRUE(stepUntil([] { return sengokuslot.machine_mode == kMachineNormal; }, 100));
    enterBonus(3, kMachineNormal);
    ASSERT_TRUE(stepUntil([] { return jackpot3.bonus_step == kJp3WaitTouch; }, 300));
    // The second visit has to start a fresh round; drops left over from the first would end its
    // catch phase early and fail the count in catchCoins.
    EXPECT_EQ(jackpot3.round.drops, 0);
    catchCoins();
    EXPECT_EQ(jackpot3.bonus_step, kJpPickShow) << "the catch phase ends";
}

// What falls on screen is what the rules drew: replaying the game's random
// source from the first touch (the gate draws, then each coin's drop and
// look, as the rules take them), every coin shows as that kind at that x.
TEST_F(BonusGame3, TheCoinsOnScreenAreTheRulesDraws) {
    openForPlay(3);
    enterBonus(3, kMachineNormal);
    ASSERT_TRUE(stepUntil([] { return jackpot3.bonus_step == kJp3WaitTouch; }, 300));
    // Taken at the game's current random position, with no step between here and the first touch.
    // A frame in between could use up draws and shift every value after it.
    RandomReplay replay(randomPosition());
    const Jackpot3Geometry g = jackpot3.geometry();
    Jackpot3Round rules;
    rules.revealGates(replay);
    std::vector<FallingCoin> drawn;
    // rules.drop runs before the body of drawCoinLook, so each coin takes its drop draws first and
    // its look draws second. Swapping them, or drawing all drops before all looks, would give
    // other coins.
    for (int i = 0; i < kCoinDrops; ++i) drawn.push_back(drawCoinLook(replay, rules.drop(replay), g));

    touch(eng::PlatformEvent::TouchBegan, center_pos_x);
    step();
    EXPECT_EQ(jackpot3.round.gates.rank, rules.gates.rank);
    size_t checked = 0;  // coins looked at, in drop order
    int plaques = 0;
    for (int f = 0; f < 1200 && jackpot3.bonus_step == kJp3Catch && checked < drawn.size(); ++f) {
        step();
        // No coin fell in this frame, so there is nothing new to compare.
        if (static_cast<size_t>(jackpot3.round.drops) == checked) continue;
        // One coin drops in a frame, and its script has shown it by the frame's end.
        ASSERT_EQ(static_cast<size_t>(jackpot3.round.drops), checked + 1);
        ASSERT_FALSE(jackpot3.coin_effect_list.empty());
        // The newest coin is at the back of the list, and it is looked at in the very frame it
        // drops, before a catch or a miss can remove it.
        const Effect& coin = effect[jackpot3.coin_effect_list.back()];
        SCOPED_TRACE("coin " + std::to_string(checked));
        const FallingCoin& want = drawn[checked++];
        // The coin has two nodes: sprite_name2 names the outer one on the layer and sprite_name
        // the picture inside it.
        const eng::Node* clip = findChildPath(Slot::getSlotLayer(), coin.sprite_name2);
        ASSERT_NE(clip, nullptr);
        const auto* piece = dynamic_cast<const eng::Sprite*>(clip->getChildByName(coin.sprite_name));
        ASSERT_NE(piece, nullptr);
        const bool plaque = want.kind == kPlaqueKind;
        plaques += plaque;
        EXPECT_EQ(piece->getPictureName() == "ema.png", plaque)
            << "drawn kind " << want.kind << ", shown " << piece->getPictureName();
        EXPECT_FLOAT_EQ(coin.param_d, static_cast<float>(want.kind)) << "the kind a catch pays by";
        // The node's x is relative to the centre while the drawn x is absolute, so the centre is
        // added back before comparing.
        EXPECT_FLOAT_EQ(piece->getPosition().x + center_pos_x, want.x) << "where it falls";
        EXPECT_FLOAT_EQ(coin.param_c, want.speed) << "how fast";
    }
    EXPECT_EQ(checked, drawn.size()) << "every coin dropped and was looked at";
    EXPECT_GT(plaques, 0) << "seed 5 drops a plaque among its thirty";
    touch(eng::PlatformEvent::TouchEnded, center_pos_x);
}

// --- on the desktop ----------------------------------------------------------------------------

// Each game drawn by the desktop back end at the moments a player looks at:
// the pictures go to $BONUS_SHOT_DIR when set (to look at them), else to the
// test's save folder.
TEST_F(BonusGames, EachGameDrawsOnTheDesktop) {
    // The variable is tested for being unset and for being empty, since either leaves no display
    // to open a window on. The second skip below covers a session that started but got no window.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    const char* dir = std::getenv("BONUS_SHOT_DIR");
    const std::string out = dir && *dir ? dir : save_dir;
    openForPlay(1, 0, true);
    if (session.fellBackToHeadless()) GTEST_SKIP() << "no window here";
    std::vector<std::string> shots;
    // An ASSERT in here leaves only the lambda, so a failed picture does not stop the test; it is
    // simply missing from shots, and the count at the end notices.
    auto shoot = [&](const std::string& name) {
        const std::string path = out + "/" + name + ".png";
        ASSERT_TRUE(session.writeScreenshot(path)) << path;
        ASSERT_GT(std::filesystem::file_size(path), 2000u) << path;
        shots.push_back(path);
    };
    enterBonus(1, kMachineNormal);
    ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJp1WaitSpin; }, 200));
    steps(20);
    shoot("bonus1_reel");
    ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn"));
    ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJp1FirstTap; }, 400));
    tapAt(cx(), gateY());
    for (int f = 0; f < 120; ++f) {
        // Taps every fourth frame, alternating sides: 20 left of the centre at frame 0, 20 right
        // at frame 4, left again at frame 8.
        if (f % 4 == 0) tapAt(cx() + (f % 8 == 0 ? -20.0f : 20.0f), gateY());
        step();
    }
    shoot("bonus1_taps");
    ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJpPick; }, 400));
    steps(10);
    shoot("bonus1_gates");
    // The pick is done by hand and not through pickAndCheckAward, because that helper also
    // dismisses the offer and would leave no moment to take the award picture.
    tapAt(leftGateX(), gateY());
    ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJpAwardShow; }, 300));
    steps(200);
    shoot("bonus1_award");

    ASSERT_TRUE(stepUntil([] { return findChildPath(Slot::getSlotScene(), kMessageBoxName) != nullptr; }, 500));
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_no_btn"));
    ASSERT_TRUE(stepUntil([] { return kanzashislot.machine_mode == kMachineNormal; }, 200));
    ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
    ASSERT_TRUE(stepUntilMode(kModeLobby, 300));
    ASSERT_TRUE(openMachineFromLobby(2));
    ASSERT_TRUE(stepUntil([] { return nangokuslot.machine_mode == kMachineNormal; }, 100));
    enterBonus(2, kMachineNormal);
    ASSERT_TRUE(stepUntil([] { return jackpot2.bonus_step == kJp2WaitSpin; }, 300));
    steps(20);
    shoot("bonus2_cards");
    ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn"));
    ASSERT_TRUE(stepUntil([] { return jackpot2.bonus_step == kJp2Admire; }, 400));
    steps(100);
    shoot("bonus2_dice");

    ASSERT_TRUE(stepUntil([] { return jackpot2.bonus_step == kJpPick; }, 400));
    // The rest of game 2 needs no picture, so it is played to its end in one call before the lobby
    // button is pressed.
    ASSERT_TRUE(playBonusThrough(2));
    ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
    ASSERT_TRUE(stepUntilMode(kModeLobby, 300));
    ASSERT_TRUE(openMachineFromLobby(3));
    ASSERT_TRUE(stepUntil([] { return sengokuslot.machine_mode == kMachineNormal; }, 100));
    enterBonus(3, kMachineNormal);
    ASSERT_TRUE(stepUntil([] { return jackpot3.bonus_step == kJp3WaitTouch; }, 300));
    eng::PlatformEvent down{eng::PlatformEvent::TouchBegan, {center_pos_x + 30.0f, 100.0f}};
    eng::Director::instance().postEvent(down);
    // The touch is never lifted, so the finger stays 30 right of the centre while coins fall for
    // 160 frames.
    steps(160);
    shoot("bonus3_catch");
    // Four pictures of game 1, two of game 2 and one of game 3.
    EXPECT_EQ(shots.size(), 7u);
}

}  // namespace
