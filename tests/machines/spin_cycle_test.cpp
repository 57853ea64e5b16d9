// The spin cycles through the headless game: a paid spin from the lobby, a
// win with its count-up, free games with each machine's wild feature, the
// zone with a stock, a jackpot award, the lobby press mid-spin, auto-play,
// the forced stops of a record without free games, and long seeded
// auto-play runs with a ledger of every bet and credit.
//
// Outcomes are steered by the strips: a reel whose strip holds one symbol
// shows it in all four rows whatever its stop, so a test picks the window
// and the game still draws, presents and settles it its own way.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <fstream>
#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "bonus/jackpot.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/store.h"
#include "engine/sprite.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/kanzashi_slot.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "machines/spin_cycle.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "reels/reel.h"
#include "reels/picture.h"
#include "reels/win_line.h"
#include "rules/game_history.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "bonus/jackpot1.h"
#include "bonus/jackpot2.h"
#include "bonus/jackpot3.h"
#include "support/game_fixture.h"
#include "support/json_peek.h"
#include "ui/auto_play.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

namespace {

using Columns = std::array<int, kReels>;

// Numbers other than 1 and 2 give the third machine. pressSpin passes slot_type_id here, so it
// relies on a machine being open.
MachineFrame& machine(int m) {
    if (m == 1) return kanzashislot;
    if (m == 2) return nangokuslot;
    return sengokuslot;
}

// Every position of reel k's current strip shows columns[k].
void setColumns(const Columns& columns) {
    // All positions of a strip are filled, so the stop the game draws does not matter. It writes
    // the strips in use at the moment, which is why the tests call it again after a change of
    // mode.
    for (int k = 0; k < kReels; ++k)
        for (int p = 0; p < kStripLength; ++p) drawpic.pic_list[k][p] = columns[k];
}

// What the evaluation pays for a window of constant columns at the open bet.
PayOut expectedPay(const Columns& columns) {
    PicWindow w;
    for (int r = 0; r < kVisibleRows; ++r)
        for (int k = 0; k < kReels; ++k) w[r][k] = columns[k];
    // Works on a copy, so the evaluation uses the open machine's pay table and the game's own
    // result stays as it was. A machine must be open when this is called.
    PayOut out = payout;  // the open machine's pay table
    countWinLines(w, out, getBetCoin(slot_type_id, bet_coin_id, 1), getBetRate(slot_type_id, bet_coin_id), true, 0);
    return out;
}

std::string hudText(const std::string& path) {
    eng::Node* n = findChildPath(Slot::getUILayer(), path);
    // The kind is checked before the cast, because static_cast would not notice another node type.
    // The marker text fails the caller's comparison and names the path.
    if (!n || n->kind() != eng::NodeKind::Label) return "<no label " + path + ">";
    return static_cast<eng::Label*>(n)->getString();
}

long long jsonInt(const std::string& json, const std::string& key) {
    // A key that is not there reads as -1, which differs from the values the tests expect. The
    // number passes through a double, exact for whole amounts up to 2^53.
    return static_cast<long long>(jsonNumber(json, key).value_or(-1.0));
}

int activeObjects(unsigned script) {
    int n = 0;
    for (const ObjectItem& o : obj) n += o.active_flag && o.script_no == script ? 1 : 0;
    return n;
}

// Coins as the store holds them (two keys).
class SpinCycle : public GameFixture {
protected:
    void openMachine(int m, int bet = 0, uint32_t seed = 7, bool quick = false) {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(seed);
        o.quick = quick;
        launch(o);
        ASSERT_TRUE(reachLobbyWithEveryMachine());
        ASSERT_TRUE(openMachineFromLobby(m, bet));
        ASSERT_TRUE(waitIdle(m, 200)) << "machine " << m << " never became idle";
    }
    ::testing::AssertionResult waitIdle(int m, int limit) {
        return stepUntil([&] { return machine(m).machine_mode == kMachineNormal && machine(m).spin_state == kSpinIdle; },
                         limit, "machine " + std::to_string(m) + " idle in normal play");
    }
    ::testing::AssertionResult waitMode(int m, uint32_t mode, int limit) {
        return stepUntilMachineMode(m, mode, limit);
    }
    // Presses spin as soon as the button can be pressed.
    void pressSpin() {
        const MachineFrame& m = machine(slot_type_id);
        ASSERT_TRUE(stepUntil([&] {
            const bool waiting = m.machine_mode == kMachineNormal ? m.spin_state == kSpinIdle
                                                                  : m.spin_state == kSpinLockWait;
            return waiting && !uilayer.spin_lock_flag;
        }, 400)) << "the spin button stays locked";
        ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn")) << "no spin button";
    }
    // Answers a social-post offer with NO; true when one was open.
    bool declineOffer() {
        eng::Node* master = Slot::getSlotScene();
        if (!master || !master->getChildByName(kMessageBoxName)) return false;
        session.press(std::string(kMessageBoxName) + "/id_no_btn");
        step();
        return true;
    }
    long long stored(const std::string& key) {
        bool found = false;
        const long long v = readStoreInt(save_dir + "/store.db", key, found);
        EXPECT_TRUE(found) << key;
        return v;
    }
    // The lettering pictures the announcement showed on the machine layer until
    // `until` held (the "GET!" word that comes with each is left out).
    std::set<std::string> announcedLetterings(const std::function<bool()>& until, int limit) {
        std::set<std::string> seen;
        stepUntil([&] {
            if (eng::Node* layer = Slot::getSlotLayer()) {
                for (eng::Node* n : layer->getChildren()) {
                    auto* sprite = dynamic_cast<eng::Sprite*>(n);
                    if (!sprite) continue;
                    const std::string& pic = sprite->getPictureName();
                    if (pic.rfind("get", 0) == 0 && pic.rfind("get4_", 0) != 0) seen.insert(pic);
                }
            }
            return until();
        }, limit);
        return seen;
    }
    long long storedCoins() { return stored("Coin1") * 1000000000LL + stored("Coin2"); }
    long long storedJackpot() { return stored("Jackpot1") * 1000000000LL + stored("Jackpot2"); }
    long long storedExperience() { return stored("Experience1") * 1000000000LL + stored("Experience2"); }
};

// --- a paid spin ------------------------------------------------------------------------------

TEST_F(SpinCycle, PaidSpinChargesTheBetFeedsTheJackpotAndReturnsIdleWithTheRecordSaved) {
    openMachine(1, 0);
    MachineFrame& m = kanzashislot;
    const Columns plain{1, 2, 3, 4, 5};
    setColumns(plain);
    // Guards the test's own premise: should the pay rules change so that this window pays, the
    // test stops here and not at a puzzling coin check further on.
    ASSERT_FALSE(expectedPay(plain).win_flag) << "the window must not pay";
    const int64_t coins = userdata.coins, pool = userdata.jackpot, exp = userdata.experience;
    const int spins = userdata.spin_counter;
    EXPECT_FALSE(uilayer.spin_lock_flag) << "idle: the spin button is pressable";

    pressSpin();
    step();
    // One frame after the press everything the spin costs is already booked: 5,000 coins off, 5 %
    // of them, 250, into the pool, and 5 points of experience.
    EXPECT_EQ(userdata.coins, coins - 5000) << "the bet of machine 1, step 0";
    EXPECT_EQ(userdata.jackpot, pool + 250) << "5 % of the bet";
    EXPECT_EQ(userdata.experience, exp + 5);
    EXPECT_EQ(userdata.spin_counter, spins + 1);
    EXPECT_TRUE(uilayer.spin_lock_flag);
    EXPECT_TRUE(uilayer.bet_lock_flag);
    // Compared with the store while the reels have yet to start, so a game closed in mid-spin has
    // still paid its bet.
    EXPECT_EQ(storedCoins(), coins - 5000) << "saved before the reels move";
    EXPECT_EQ(stored("SpinCounter"), spins + 1);

    ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinReels; }, 10));
    // The after step takes one frame when the spin has no after presentation.
    int after_frames = 0;
    ASSERT_TRUE(stepUntil([&] {
        // Counted inside the condition because it runs once per frame; afterwards the number of
        // frames spent in the after step could no longer be told.
        after_frames += m.spin_state == kSpinAfter ? 1 : 0;
        return m.spin_state == kSpinIdle;
    }, 2000)) << "stuck in state " << m.spin_state;
    // Whether an after presentation was drawn is up to the seed, so the one-frame rule is checked
    // just for a spin without one.
    if (numeric.production_after == kAfterNone) {
        EXPECT_EQ(after_frames, 1);
    }
    EXPECT_EQ(userdata.coins, coins - 5000);
    EXPECT_EQ(userdata.experience, exp + 5) << "no win, no win experience";
    EXPECT_FALSE(uilayer.spin_lock_flag);
    EXPECT_FALSE(uilayer.bet_lock_flag);
    EXPECT_EQ(storedCoins(), userdata.coins);
    EXPECT_EQ(storedJackpot(), userdata.jackpot);
    EXPECT_EQ(storedExperience(), userdata.experience);
    EXPECT_EQ(hudText("id_display_win/id_display_coin"), convertNumber(userdata.coins));
    // The state report shows the machine idle in normal play.
    const std::string json = session.stateJson();
    // The numbers are written out on purpose in place of the constants: readers of the report
    // depend on 52 for normal play and 20 for idle.
    EXPECT_EQ(jsonInt(json, "machine_mode"), 52);
    EXPECT_EQ(jsonInt(json, "spin_state"), 20);
    EXPECT_EQ(jsonInt(json, "coins"), userdata.coins);
}

TEST_F(SpinCycle, NoSpinWithoutTheCoinsForTheBetAndAutoPlayStopsWithTheButtonsFree) {
    openMachine(1, 0);
    // One coin less than the bet of 5,000, the closest case that must be refused.
    userdata.coins = 4999;
    session.press("id_ui_layer/id_auto_btn");
    step();
    // The shop may still be announced by its flag or already be open, depending on the frame, so
    // either counts here; the last check waits for the shop itself.
    EXPECT_TRUE(stepUntil([] { return coin_charge_flag || Slot::instance()->mode_no == kModeShop; }, 5));
    EXPECT_EQ(userdata.coins, 4999);
    // Auto-play has to switch itself off and free both locks, otherwise the player would come back
    // from the shop to buttons that do not react.
    EXPECT_FALSE(uilayer.auto_flag);
    EXPECT_FALSE(uilayer.spin_lock_flag) << "the player can spin by hand again";
    EXPECT_FALSE(uilayer.bet_lock_flag) << "... or lower the bet";
    EXPECT_TRUE(stepUntilMode(kModeShop, 5)) << "the coin shop opens in sale mode";
}

// --- a win and its count-up ------------------------------------------------------------------------

TEST_F(SpinCycle, LineWinIsCreditedWhenItsCountUpStartsAndTheHudEndsOnTheRecord) {
    struct Case {
        Columns columns;
        unsigned object;  // shown beside the count-up
    };
    openMachine(1, 0);
    MachineFrame& m = kanzashislot;
    const uint32_t rate = getBetRate(1, 0);
    // The first window wins on three reels and expects no extra object, which 0 stands for. The
    // second fills every reel with symbol 8 and must bring up the big-win number.
    for (const Case& c : {Case{{1, 1, 1, 2, 3}, 0}, Case{{8, 8, 8, 8, 8}, kObjBigWinNumber}}) {
        setColumns(c.columns);
        const PayOut pay = expectedPay(c.columns);
        ASSERT_TRUE(pay.win_flag);
        const int64_t w = pay.pay_total;
        SCOPED_TRACE("win " + std::to_string(w) + " = " + std::to_string(w / rate) + " R");
        // What the record should hold once the bet is taken and before the win is added; 50 asks
        // for the bet of the whole spin.
        const int64_t coins = userdata.coins - getBetCoin(1, 0, 50);
        pressSpin();
        ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinCountUp; }, 3000));
        EXPECT_EQ(uilayer.win_coin, static_cast<uint32_t>(w));
        // The HUD already knows the win at this point, but the record does not: the credit comes
        // with the change to the next state, and is saved along with it.
        EXPECT_EQ(userdata.coins, coins) << "not yet credited";
        ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinAfterCountUp; }, 200));
        EXPECT_EQ(userdata.coins, coins + w);
        EXPECT_EQ(storedCoins(), coins + w) << "saved with the credit";
        EXPECT_EQ(activeObjects(kObjCoinCountUp), 1);
        if (c.object) {
            EXPECT_EQ(activeObjects(c.object), 1);
        }
        EXPECT_EQ(hudText("id_display_win/id_display_message"), "WIN: " + convertNumber(w));
        // The cast makes the product 64 bits wide; at high bet rates a 32-bit product could
        // overflow.
        const bool offer = w >= 500 * static_cast<int64_t>(rate);
        ASSERT_TRUE(stepUntil([&] { return m.spin_state != kSpinAfterCountUp; }, 700));
        // Has to be looked at before declineOffer, which closes the box.
        EXPECT_EQ(Slot::getSlotScene()->getChildByName(kMessageBoxName) != nullptr, offer)
            << "the social post is offered from 500 times the bet rate";
        // Called for both wins: without an open box it does nothing and takes no frame.
        declineOffer();
        ASSERT_TRUE(waitIdle(1, 200));
        EXPECT_EQ(hudText("id_display_win/id_display_coin"), convertNumber(userdata.coins))
            << "the count-up ends on the record's coins";
        // The big win may have played other music, so the normal track must be back once the
        // machine is idle.
        EXPECT_EQ(sound.current_music, kMachineFrameTbl[1].music_normal);
    }
}

// A spin that starts the bonus game or the zone pays the win it shows at its
// settlement, counted up while the start is announced, and the game's
// record agrees: nothing of it is left due, and the history row holds it.
TEST_F(SpinCycle, AFeatureStartPaysItsOwnWinWithACountUp) {
    struct Case {
        const char* name;
        Columns columns;
        uint32_t plays_in;  // machine mode of the spin
        uint32_t leads_to;  // what it starts
    };
    const Case cases[] = {
        {"bonus start in normal play", {1, kPicBonus, kPicBonus, kPicBonus, 2}, kMachineNormal, kMachineBonusEnter},
        {"zone start in normal play", {kPicHight, kPicHight, kPicHight, 1, 2}, kMachineNormal, kMachineZoneEnter},
        {"bonus start in the zone", {1, kPicBonus, kPicBonus, kPicBonus, 2}, kMachineZone, kMachineBonusEnter},
    };
    openMachine(1);
    MachineFrame& m = kanzashislot;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m.machine_mode, c.plays_in);
        setColumns(c.columns);
        const int64_t w = expectedPay(c.columns).pay_total;
        ASSERT_GT(w, 0);
        const int64_t bet = c.plays_in == kMachineNormal ? getBetCoin(1, 0, 50) : 0;
        const int64_t before = userdata.coins - bet;
        pressSpin();
        ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinAnnounce; }, 3000));
        EXPECT_EQ(userdata.coins, before + w) << "paid at the settlement";
        EXPECT_EQ(storedCoins(), before + w) << "saved with the credit";
        EXPECT_EQ(userdata.game.due, 0) << "nothing of the spin's win is left due";
        EXPECT_EQ(activeObjects(kObjCoinCountUp), 1);
        EXPECT_EQ(hudText("id_display_win/id_display_coin"), convertNumber(before)) << "the count-up starts from the old coins";
        ASSERT_TRUE(stepUntil([&] { return activeObjects(kObjCoinCountUp) == 0; }, 200));
        EXPECT_EQ(m.machine_mode, c.plays_in) << "counted up before the hand-over";
        EXPECT_EQ(hudText("id_display_win/id_display_coin"), convertNumber(before + w));
        ASSERT_TRUE(waitMode(1, c.leads_to, 300));
        if (c.leads_to != kMachineBonusEnter) {
            ASSERT_TRUE(waitMode(1, kMachineZone, 300));
            continue;
        }
        const int64_t coins_at_bonus = userdata.coins;
        ASSERT_TRUE(playBonusThrough(1)) << "the bonus game plays to its end";
        if (c.plays_in != kMachineNormal) continue;
        ASSERT_TRUE(waitIdle(1, 300));
        const std::vector<GameRecord> kept = loadGames(eng::KeyValueStore::instance());
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.front().feature, kHistoryBonus);
        EXPECT_EQ(kept.front().credited, w + (userdata.coins - coins_at_bonus)) << "the start's win and the award";
    }
}

// --- free games ---------------------------------------------------------------------------------------

// A free-game trigger of three 9s, then the series with the strips the test sets.
class FreeGames : public SpinCycle {
protected:
    void enterFreeGames(int mno, const Columns& free_columns) {
        openMachine(mno);
        MachineFrame& m = machine(mno);
        const Columns trigger{kPicFree, kPicFree, kPicFree, 1, 2};
        setColumns(trigger);
        // Worked out before the press, from the strips just set, because it is compared after the
        // spin has ended.
        const int64_t line_win = expectedPay(trigger).pay_total;
        ASSERT_TRUE(expectedPay(trigger).free_flag);
        pressSpin();
        ASSERT_TRUE(waitMode(mno, kMachineFree, 3000)) << "free games never started";
        // The trigger's line win opens the series total and is not credited on its own, so a test
        // that measures coins from here on sees it arrive with the series.
        EXPECT_EQ(m.free_total, line_win) << "the trigger's win waits for the series' end";
        EXPECT_EQ(m.free_game_num, numeric.getFreeGameNum(1, 3));
        EXPECT_EQ(m.stopped_reels, 5u);
        // Set after the free mode has been reached, so the trigger spin still lands on the
        // trigger's columns and the series on the new ones.
        setColumns(free_columns);
    }
};

TEST_F(FreeGames, MachineOneHoldsAReelOfWildsAndAddsGamesWhileItHolds) {
    // Reel 2 shows four wilds in every game: held for three games, then free
    // for one, then held again; at game 10 it still holds, so the series
    // goes on until the hold runs out after game 12.
    enterFreeGames(1, {1, kPicWild, 2, 3, 4});
    // The held reel traced by game: the wilds land in game 1 and hold for 2, 3 and 4, land again
    // in 5 and hold for 6 to 8, land in 9 and hold for 10 to 12. The ten games awarded thus become
    // twelve.
    MachineFrame& m = kanzashislot;
    const int64_t coins = userdata.coins;
    pressSpin();
    ASSERT_TRUE(stepUntil([&] { return m.free_game_count == 1 && m.spin_state == kSpinEndGame; }, 3000));
    ASSERT_TRUE(stepUntil([&] { return m.free_game_count == 2; }, 300));
    // Index 1 is reel 2. In game 2 the count still stands at its full three games.
    EXPECT_EQ(numeric.free1_hold_count[1], 3);
    EXPECT_TRUE(numeric.free1_flag);
    ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinProduction && m.spin_count == 31; }, 300));
    EXPECT_EQ(activeObjects(kObjHeldReelFire), 1) << "the hold counter over reel 2";
    for (int r = 0; r < kVisibleRows; ++r) EXPECT_EQ(drawpic.draw_pic_tbl[r][1], kPicWild);
    int most = 0;
    int64_t total = -1;
    // The condition also gathers data in every frame: the highest game number, the total while the
    // pay state is on, and an answer to each offer, which would otherwise block the series.
    ASSERT_TRUE(stepUntil([&] {
        most = std::max(most, m.free_game_count);
        // Taken while the pay state lasts, because the total does not survive the payment.
        if (m.spin_state == kSpinPaySeries) total = m.free_total;
        declineOffer();
        return m.machine_mode != kMachineFree;
    }, 20000)) << "stuck in state " << m.spin_state;
    EXPECT_EQ(most, 12);
    // The coins were read after the trigger spin, so the difference is the complete series,
    // trigger win included.
    EXPECT_EQ(userdata.coins, coins + total) << "paid once, at the end";
}

// Data the loader takes can pay a series past 32 bits: every game at the
// highest bet near the largest total. The HUD, the series' number and its
// count-up show the whole total, and the coins take it whole.
TEST_F(FreeGames, ASeriesPast32BitsIsShownAndPaidWhole) {
    openMachine(1, 4);
    MachineFrame& m = kanzashislot;
    payout.pay_tbl[0][4] = 26841;  // five of symbol 1
    ASSERT_LE(largestSpinTotal(payout.pay_tbl, 1), kMaxSpinTotal) << "a table the loader takes";
    setColumns({kPicFree, kPicFree, kPicFree, 1, 2});
    pressSpin();
    ASSERT_TRUE(waitMode(1, kMachineFree, 3000)) << "free games never started";
    setColumns({1, 1, 1, 1, 1});
    pressSpin();
    ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinSeriesOffer; }, 40000)) << "stuck in state " << m.spin_state;
    const int64_t total = m.free_total;
    ASSERT_GT(total, int64_t{UINT32_MAX});
    EXPECT_EQ(hudText("id_display_win/id_display_message"), "WIN: " + convertNumber(total));
    int whole = 0;
    for (const ObjectItem& o : obj) {
        if (!o.active_flag || (o.script_no != kObjBigWinNumber && o.script_no != kObjCoinCountUp)) continue;
        EXPECT_EQ(o.countAmount(), total) << "object " << o.script_no;
        ++whole;
    }
    EXPECT_EQ(whole, 2) << "the series' number and its count-up";
    const int64_t coins = userdata.coins;
    ASSERT_TRUE(stepUntil([&] {
        declineOffer();
        return m.machine_mode != kMachineFree;
    }, 2000));
    EXPECT_EQ(hudText("id_display_win/id_display_coin"), convertNumber(coins)) << "the count-up ends on the coins";
}

TEST_F(FreeGames, SeriesPaysItsTotalAtTheEndAndTheCoinsStandStillUntilThen) {
    enterFreeGames(2, {1, 1, 1, 2, 3});
    MachineFrame& m = nangokuslot;
    const int64_t coins = userdata.coins;
    pressSpin();
    int64_t paid_total = -1;
    bool wild_game = false, coins_moved = false;
    while (m.machine_mode == kMachineFree) {
        step();
        // Looked at when the reels start: by then the wild cells have been put into the window and
        // the game has worked out its pay.
        if (m.spin_state == kSpinStartReels) {
            // Machine 2 turns its marked cells wild in a game without a special start.
            for (int k = 0; k < kReels; ++k)
                for (int r = 0; r < kVisibleRows; ++r) {
                    // The marks are indexed reel first, the window row first; swapping the two
                    // would read the wrong cell.
                    if (!numeric.free2_row_mark[k][r]) continue;
                    EXPECT_EQ(drawpic.draw_pic_tbl[r][k], kPicWild) << k << "," << r;
                    wild_game = true;
                }
            // ... and pays for the window as it is now.
            PayOut out = payout;
            countWinLines(drawpic.draw_pic_tbl, out, getBetCoin(2, 0, 1), getBetRate(2, 0), true, 0);
            EXPECT_EQ(out.pay_total, payout.pay_total);
        }
        if (m.spin_state == kSpinPaySeries) paid_total = m.free_total;
        // As long as the pay state has not been seen, paid_total is -1, so this catches a coin
        // change in the games before the end.
        if (paid_total < 0 && userdata.coins != coins) coins_moved = true;
        declineOffer();
        // Keeps the loop from running for ever when the series gets stuck, and reports the state
        // it was stuck in.
        ASSERT_LT(modes.size(), 40000u) << "stuck in state " << m.spin_state;
    }
    EXPECT_TRUE(wild_game) << "seed 7 marks cells in some game";
    EXPECT_FALSE(coins_moved) << "the coins wait for the series' end";
    EXPECT_GT(paid_total, 0);
    EXPECT_EQ(userdata.coins, coins + paid_total);
    EXPECT_EQ(m.free_total, 0);
    // The loop ends with the first frame outside free games, so the machine is still on its way
    // into normal play and not yet in it.
    EXPECT_EQ(m.machine_mode, kMachineNormalEnter) << "back to normal play";
}

TEST_F(FreeGames, MachineThreeKeepsEveryWildOfTheSeriesToItsLastGame) {
    enterFreeGames(3, {1, 2, kPicWild, 3, 4});
    MachineFrame& m = sengokuslot;
    pressSpin();
    // Waiting for game 2 makes sure the wilds of game 1 have landed and been marked.
    ASSERT_TRUE(stepUntil([&] { return m.free_game_count == 2; }, 3000));
    setColumns({1, 2, 5, 3, 4});  // no more wilds from the strips
    // After the swap the strip of reel 3 holds symbol 5, so a wild found there in a later game can
    // come from these marks alone.
    for (int r = 0; r < kVisibleRows; ++r) EXPECT_TRUE(numeric.free3_row_mark[2][r]) << r;
    ASSERT_TRUE(stepUntil([&] { return m.free_game_count == m.free_game_num && m.spin_state == kSpinSettle; }, 20000));
    for (int r = 0; r < kVisibleRows; ++r) {
        EXPECT_EQ(drawpic.draw_pic_tbl[r][2], kPicWild) << "row " << r << " in the last game";
        // The stop table has a row above the window, so window row r is its row r + 1. Both must
        // carry the wild, or the reel would land on a different picture from the one that is paid.
        EXPECT_EQ(drawpic.stop_pic_tbl[r + 1][2], kPicWild);
    }
    EXPECT_EQ(m.free_game_num, 8) << "machine 3 gives 8 games for three symbols";
}

// Share of a node's box that lies on the screen.
float shareOnScreen(const eng::Node* n) {
    const eng::Rect b = n->getBoundingBox();
    const float w = std::max(0.0f, std::min(b.x + b.width, display_size_w) - std::max(b.x, 0.0f));
    const float h = std::max(0.0f, std::min(b.y + b.height, display_size_h) - std::max(b.y, 0.0f));
    return b.width * b.height > 0.0f ? w * h / (b.width * b.height) : 0.0f;
}

TEST_F(FreeGames, MachineThreesStickyWildEntranceShowsOnTheScreen) {
    enterFreeGames(3, {1, 2, kPicWild, 3, 4});
    pressSpin();
    // Game 2 opens with the light over the wilds kept from game 1.
    std::map<std::string, float> last_share;  // node name -> its share on screen, last frame seen
    ASSERT_TRUE(stepUntil([&] {
        eng::Node* layer = Slot::getSlotLayer();
        for (eng::Node* n : layer ? layer->getChildren() : std::vector<eng::Node*>{}) {
            auto* sprite = dynamic_cast<eng::Sprite*>(n);
            if (sprite && sprite->getPictureName() == "freez1_2.png") last_share[n->getName()] = shareOnScreen(n);
        }
        return sengokuslot.free_game_count == 3;
    }, 6000));
    ASSERT_EQ(last_share.size(), 2u) << "the beam and its side light";
    for (const auto& [name, share] : last_share) EXPECT_GT(share, 0.9f) << name << " lies off the screen";
}

TEST_F(FreeGames, BonusInsideTheSeriesGoesOnByItselfAndEndsTheSeriesOnItsLastGame) {
    // Three bonus symbols on the middle reels start the bonus game with the very first free game.
    enterFreeGames(1, {1, kPicBonus, kPicBonus, kPicBonus, 2});
    MachineFrame& m = kanzashislot;
    pressSpin();
    ASSERT_TRUE(waitMode(1, kMachineBonusEnter, 3000)) << "game 1 starts the bonus game";
    // The bonus game finds its way back through this mode, which must be the series and not normal
    // play.
    EXPECT_EQ(m.return_mode, static_cast<uint32_t>(kMachineFree));
    EXPECT_EQ(m.free_game_count, 1);
    // Changed while the bonus game is running: with the old strips game 2 would start another one
    // at once.
    setColumns({1, 2, 3, 4, 5});  // the games after it win nothing special
    ASSERT_TRUE(playBonusThrough(1)) << "the bonus game plays to its end";
    ASSERT_TRUE(waitMode(1, kMachineFree, 300));
    // The lock shows that the series does not wait for a press after the bonus game; the following
    // wait sends none.
    EXPECT_TRUE(uilayer.spin_lock_flag);
    // No press: the next game starts from the bonus game's end step.
    ASSERT_TRUE(stepUntil([&] { return m.free_game_count == 2; }, 100)) << "state " << m.spin_state;
    // The bonus won on the last game ends the series after it.
    const bool reached = stepUntil([&] { return m.free_game_count == m.free_game_num - 1 && m.spin_state == kSpinEndGame; },
                          20000);
    ASSERT_TRUE(reached) << "mode " << m.machine_mode << " state " << m.spin_state << " game " << m.free_game_count
                         << " of " << m.free_game_num << " spin lock " << uilayer.spin_lock_flag;
    // Set at the end of the last game but one, so the bonus falls exactly on the last game.
    setColumns({1, kPicBonus, kPicBonus, kPicBonus, 2});
    ASSERT_TRUE(waitMode(1, kMachineBonusEnter, 3000));
    // Kept before the bonus is played, so a number changed by it cannot hide a surplus game.
    const int games = m.free_game_num;
    ASSERT_TRUE(playBonusThrough(1));
    ASSERT_TRUE(stepUntil([&] {
        declineOffer();
        // Also stops when a game too many begins, so that fault shows at once in the check below
        // instead of after 3,000 frames.
        return m.spin_state == kSpinPaySeries || m.free_game_count > games;
    }, 3000));
    EXPECT_EQ(m.free_game_count, games) << "no game that was never awarded";
    EXPECT_EQ(m.spin_state, kSpinPaySeries);
}

TEST_F(SpinCycle, BonusBackIntoTheZoneUnlocksOnlyTheSpinButton) {
    openMachine(1);
    MachineFrame& m = kanzashislot;
    // Three high-chance symbols start the zone from normal play; the bonus is then set for the
    // zone's first game.
    setColumns({kPicHight, kPicHight, kPicHight, 1, 2});
    pressSpin();
    ASSERT_TRUE(waitMode(1, kMachineZone, 3000));
    setColumns({1, kPicBonus, kPicBonus, kPicBonus, 2});
    pressSpin();
    ASSERT_TRUE(waitMode(1, kMachineBonusEnter, 3000));
    ASSERT_TRUE(playBonusThrough(1)) << "the bonus game plays to its end";
    EXPECT_EQ(m.machine_mode, static_cast<uint32_t>(kMachineZone));
    // The spin button has to be free because the player starts the next zone game, while the bet
    // stays locked until the zone is over.
    EXPECT_FALSE(uilayer.spin_lock_flag);
    EXPECT_TRUE(uilayer.bet_lock_flag) << "the zone keeps the bet it began with";
    EXPECT_EQ(sound.current_music, kMachineFrameTbl[1].music_feature);
}

// --- the trigger announcement -------------------------------------------------------------------

struct AnnouncementRow {
    const char* what;
    Columns trigger;
    uint32_t mode;  // the machine mode the trigger hands over to
    const char* lettering;
};

class Announcement : public SpinCycle, public ::testing::WithParamInterface<AnnouncementRow> {};

TEST_P(Announcement, LettersWhatTheTriggerStarted) {
    const AnnouncementRow& row = GetParam();
    openMachine(1);
    setColumns(row.trigger);
    pressSpin();
    const MachineFrame& m = kanzashislot;
    const std::set<std::string> seen = announcedLetterings([&] { return m.machine_mode == row.mode; }, 3000);
    EXPECT_EQ(m.machine_mode, row.mode) << "the trigger never handed over";
    EXPECT_EQ(seen, std::set<std::string>{row.lettering});
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, Announcement,
    ::testing::Values(AnnouncementRow{"FreeGames", {kPicFree, kPicFree, kPicFree, 1, 2}, kMachineFreeEnter, "get1_1.png"},
                      AnnouncementRow{"Zone", {kPicHight, kPicHight, kPicHight, 1, 2}, kMachineZone, "get5_1.png"},
                      AnnouncementRow{"BonusGame", {1, kPicBonus, kPicBonus, kPicBonus, 2}, kMachineBonus,
                                      "get2_2.png"}),
    [](const ::testing::TestParamInfo<AnnouncementRow>& info) { return std::string(info.param.what); });

TEST_F(FreeGames, AZoneWonInFreeGamesIsAnnouncedAsTheZone) {
    enterFreeGames(1, {kPicHight, kPicHight, kPicHight, 1, 2});
    MachineFrame& m = kanzashislot;
    pressSpin();
    const std::set<std::string> seen =
        announcedLetterings([&] { return hight_game_stock > 0 && activeObjects(kObjAnnouncement) == 0; }, 3000);
    EXPECT_GT(hight_game_stock, 0) << "the zone was not stocked; state " << m.spin_state;
    EXPECT_EQ(seen, std::set<std::string>{"get5_1.png"});
}

// The productions' falling paper and thrown items are drawn over the
// machine's background, not hidden under it.
TEST_F(SpinCycle, ProductionPiecesFlyInFrontOfTheBackground) {
    openMachine(3);
    eng::Node* layer = Slot::getSlotLayer();
    const eng::Node* back = layer->getChildByName("id_back_image");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(startCycleObject(kObjFallingPaper, {.time_frames = 120}), nullptr);
    ASSERT_NE(startCycleObject(kObjThrownItems, {.time_frames = 120, .value = 1, .b = 5, .c = 1, .d = 1}), nullptr);
    int seen[2] = {};
    for (int f = 0; f < 60; ++f) {
        step();
        for (const Effect& e : effect) {
            if (!e.active_flag || (e.script_no != kEffFallingPaper && e.script_no != kEffThrownItem)) continue;
            const eng::Node* piece = layer->getChildByName(e.sprite_name);
            ASSERT_NE(piece, nullptr) << "effect " << e.script_no << " has no sprite";
            ++seen[e.script_no == kEffFallingPaper ? 0 : 1];
            ASSERT_GT(piece->getLocalZOrder(), back->getLocalZOrder()) << "effect " << e.script_no << " under the background";
        }
    }
    EXPECT_GT(seen[0], 0) << "no paper fell";
    EXPECT_GT(seen[1], 0) << "nothing was thrown";
}

// --- waiting for the player after auto-play ------------------------------------------------------------

// The stall as it was met: auto-play switched off (A at 1644) in the very
// frame the cycle went idle, with its unlock skipped for auto-play. Space at
// 2400 must start a spin; before the mend both buttons stayed grey for good.
TEST_F(SpinCycle, AutoPlayOffAsTheCycleGoesIdleLeavesSpinAndBetToThePlayer) {
    const std::string dir = makeTempDir("stall");
    const std::string script = dir + "/script.txt";
    std::ofstream(script) << "60 tap 240 160\n200 tap 240 160\n400 tap 240 160\n800 tap 240 160\n"
                             "1000 tap 96 160\n1060 tap 300 221\n1300 key a\n1644 key a\n"
                             "2400 key space\n2401 key b\n";
    std::string out, err;
    ASSERT_EQ(runGameProgram({"--headless", "--quiet", "--seed", "1", "--date", "2026-12-20", "--save-dir", dir,
                              "--script", script, "--frames", "2600", "--state-json"},
                             out, err),
              0)
        << err;
    EXPECT_EQ(jsonInt(out, "spin_counter"), 2) << "Space after auto-play started a spin";
    EXPECT_EQ(jsonBool(out, "auto"), std::optional<bool>(false));
    removeTree(dir);
}

// The same frame in each cycle's wait: auto-play on as the wait begins, off
// before the next frame. SPIN is given back and starts the game.
TEST_F(SpinCycle, EveryWaitForASpinGivesTheButtonBackWhenAutoPlayStopsInItsFirstFrame) {
    struct Row {
        const char* name;
        uint32_t mode;       // the mode whose wait is met
        Columns trigger;     // what leads there from normal play
    };
    const Row rows[] = {
        {"normal play", kMachineNormal, {1, 2, 1, 2, 1}},
        {"free games", kMachineFree, {kPicFree, kPicFree, kPicFree, 1, 2}},
        {"zone", kMachineZone, {kPicHight, kPicHight, kPicHight, 1, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        session.finish();
        resetWorld();
        removeTree(save_dir);
        save_dir = makeTempDir("save");
        openMachine(1);
        MachineFrame& m = kanzashislot;
        setColumns(r.trigger);
        const uint32_t wait = r.mode == kMachineNormal ? kSpinIdle : kSpinLockWait;
        if (r.mode != kMachineNormal) {
            pressSpin();
            ASSERT_TRUE(waitMode(1, r.mode - 1, 3000)) << "the trigger leads to the mode's lead-in";
        }
        setColumns({1, 2, 1, 2, 1});
        ASSERT_TRUE(session.press("id_ui_layer/id_auto_btn"));
        // Normal play comes back to its wait after the first auto spin.
        ASSERT_TRUE(stepUntil([&] {
            return m.machine_mode == r.mode && m.spin_state == wait && (r.mode != kMachineNormal || userdata.spin_counter > 0);
        }, 3000)) << "mode " << m.machine_mode << " state " << m.spin_state;
        ASSERT_TRUE(uilayer.auto_flag);
        ASSERT_TRUE(session.press("id_ui_layer/id_auto_btn_on"));
        step();
        EXPECT_EQ(m.spin_state, wait);
        EXPECT_FALSE(uilayer.spin_lock_flag) << "SPIN stays grey";
        EXPECT_EQ(uilayer.bet_lock_flag, r.mode != kMachineNormal) << "BET comes back in normal play only";
        const int64_t spins = userdata.spin_counter;
        const int32_t games = m.free_game_count + m.hight_game_count;
        session.key(eng::Key::Space);
        steps(2);
        EXPECT_NE(m.spin_state, wait) << "Space starts the game";
        EXPECT_EQ(userdata.spin_counter + m.free_game_count + m.hight_game_count, spins + games + 1);
    }
}

// --- a restart's settlement ----------------------------------------------------------------------------

// What the player sees as the lines light: every reel at rest, each cell on
// its place showing the symbol of the window that was evaluated.
::testing::AssertionResult cellsShowTheWindow() {
    for (int k = 0; k < kReels; ++k) {
        const Reel& r = reel[k];
        if (r.reel_status != kReelLanded)
            return ::testing::AssertionFailure() << "reel " << k + 1 << " still moving (status " << r.reel_status << ")";
        for (int row = 0; row < kVisibleRows; ++row) {
            if (r.cell_pic[row + 1] != drawpic.draw_pic_tbl[row][k]) {
                return ::testing::AssertionFailure() << "reel " << k + 1 << " row " << row << " shows "
                                                     << r.cell_pic[row + 1] << ", evaluated "
                                                     << drawpic.draw_pic_tbl[row][k];
            }
            const Picture& p = pic[k][row + 1];
            eng::Node* cell = findChildPath(Slot::getSlotLayer(), p.clip_node_name + "/" + p.pic_name);
            if (!cell || cell->getPositionY() != p.base_y)
                return ::testing::AssertionFailure() << "reel " << k + 1 << " row " << row << " off its place";
        }
    }
    return ::testing::AssertionSuccess();
}

// A restart spins its reel again from a stand: at quick pace the reel is
// still braking when a wait counted for full speed runs out, and a fake
// restart's jolt outlasts the quick wait. Settlement waits for both, at any
// speed, on every machine.
TEST_F(SpinCycle, ARestartOrAJoltIsSettledOnlyOnceEveryReelHasLanded) {
    struct Row {
        int after;
        std::array<uint8_t, kReels> marks;
    };
    const Row rows[] = {{kAfterRestart, {1, 0, 1, 0, 1}}, {kAfterRestart, {0, 1, 0, 0, 0}}, {kAfterFake, {0, 1, 0, 1, 0}}};
    for (bool quick : {true, false}) {
        for (int mno = 1; mno <= 3; ++mno) {
            SCOPED_TRACE((quick ? "quick, machine " : "normal, machine ") + std::to_string(mno));
            session.finish();
            resetWorld();
            removeTree(save_dir);
            save_dir = makeTempDir("save");
            openMachine(mno, 0, 7, quick);
            MachineFrame& m = machine(mno);
            for (const Row& r : rows) {
                SCOPED_TRACE(r.after == kAfterRestart ? "restart" : "fake restart");
                pressSpin();
                ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinProduction; }, 100));
                // The production shows from the next frame: it becomes this one.
                numeric.production_after = r.after;
                std::copy(r.marks.begin(), r.marks.end(), numeric.reel_after_mark);
                bool moved_on = false, settled = false;
                for (int f = 0; f < 3000 && !settled; ++f) {
                    moved_on = moved_on || m.spin_state == kSpinRestart || m.spin_state == kSpinFakeRestart;
                    settled = m.spin_state == kSpinSettle;
                    step();
                }
                ASSERT_TRUE(settled) << "stuck in state " << m.spin_state;
                EXPECT_TRUE(moved_on) << "the spin went through its after presentation";
                EXPECT_TRUE(cellsShowTheWindow()) << "as the spin is settled";
                ASSERT_TRUE(waitIdle(mno, 3000));
                declineOffer();
            }
        }
    }
}

// --- the slam stop ---------------------------------------------------------------------------------------

// SPIN while the reels run free brings them in at once: here over a long
// spin, the slowest there is, with its gates shut over the middle reels and
// a reach darkening the other reels.
// SPIN greys again after the one stop, BET never opens, Shift+A opens no
// panel in the middle of a spin, and the gates are gone by the settlement.
TEST_F(SpinCycle, SpinWhileTheReelsTurnStopsThemAtTheirEarliestFrames) {
    openMachine(1);
    MachineFrame& m = kanzashislot;
    pressSpin();
    ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinProduction; }, 100));
    numeric.production_spin = numeric.production_reel = 1;
    numeric.production_notice = 6;  // paper and thrown items for the spin's length
    ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinReels && !uilayer.spin_lock_flag; }, 200))
        << "SPIN is offered while the reels turn";
    EXPECT_TRUE(uilayer.bet_lock_flag);
    session.key(eng::Key::A, eng::kModShift);
    steps(80);  // the gates shut
    EXPECT_EQ(AutoPlayPanel::find(), nullptr) << "no auto-play panel mid-spin";
    auto gates = [] {
        int n = 0;
        for (const Effect& e : effect) n += e.active_flag && e.script_no == kEffGateHalves ? 1 : 0;
        return n;
    };
    ASSERT_GT(gates(), 0);
    ASSERT_EQ(activeObjects(kObjFallingPaper), 1);
    // A reach on reel 4 as the reels' control starts one: the other reels go dark.
    reel[3].setReachAction(3, m.reel_frame);
    step();
    ASSERT_EQ(activeObjects(kObjSpotlight), 1);
    const int planned = action.getSpinEnd() - static_cast<int>(m.reel_frame);
    ASSERT_GT(planned, 300);
    session.key(eng::Key::Space);
    step();
    EXPECT_TRUE(uilayer.spin_lock_flag) << "one stop a spin";
    session.key(eng::Key::Space);
    int frames = 1;
    for (; frames < 1000 && m.spin_state != kSpinSettle; ++frames) step();
    EXPECT_LT(frames, 100) << "from the press to the settlement; the spin had " << planned << " frames to go";
    EXPECT_TRUE(cellsShowTheWindow());
    EXPECT_EQ(gates(), 0) << "nothing shuts the settled window";
    EXPECT_EQ(activeObjects(kObjProductionKanzashi), 0);
    EXPECT_EQ(activeObjects(kObjSpotlight), 0) << "no reel is left in the dark";
    EXPECT_EQ(activeObjects(kObjFallingPaper) + activeObjects(kObjThrownItems), 0) << "the spin's shows are over";
    int lights = 0;
    for (const Effect& e : effect) lights += e.active_flag && e.script_no == kEffRunningLight ? 1 : 0;
    EXPECT_EQ(lights, 0) << "the reach's lights are out";
    EXPECT_EQ(userdata.spin_counter, 1) << "the second Space started nothing";

    // Auto-play's own requests are no press: SPIN stays grey while its reels turn.
    ASSERT_TRUE(waitIdle(1, 1000));
    ASSERT_TRUE(session.press("id_ui_layer/id_auto_btn"));
    ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinReels; }, 400));
    int offered = 0;
    for (int f = 0; f < 2000 && m.spin_state == kSpinReels; ++f) {
        offered += uilayer.spin_lock_flag ? 0 : 1;
        step();
    }
    EXPECT_EQ(offered, 0);
    EXPECT_FALSE(m.spin_state == kSpinReels) << "the reels ran their whole time";
}

// --- the zone -----------------------------------------------------------------------------------------

TEST_F(SpinCycle, ZoneStocksAFreeSeriesGrowsOnAZoneStartAndHandsOverAtItsEnd) {
    openMachine(1);
    MachineFrame& m = kanzashislot;
    setColumns({kPicHight, kPicHight, kPicHight, 1, 2});
    pressSpin();
    ASSERT_TRUE(waitMode(1, kMachineZone, 3000));
    EXPECT_EQ(m.hight_game_num, 5);
    EXPECT_TRUE(free_mode_flag && high_mode_flag);
    EXPECT_TRUE(uilayer.bet_lock_flag) << "zone games are valued at the bet they began with";

    // Game 1 starts free games: a stock, its win paid at once.
    const Columns free_start{kPicFree, kPicFree, kPicFree, 1, 2};
    setColumns(free_start);
    const int64_t coins = userdata.coins;
    pressSpin();
    // The counter dropping in names the zone, not free games.
    std::string counter;
    ASSERT_TRUE(stepUntil([&] {
        eng::Node* panel = Slot::getSlotLayer() ? Slot::getSlotLayer()->getChildByName("id_free_panel") : nullptr;
        auto* text = panel ? dynamic_cast<eng::Label*>(panel->getChildByName("id_free_text")) : nullptr;
        if (text) counter = text->getString();
        return text != nullptr;
    }, 300)) << "no game counter in the zone's first game";
    EXPECT_EQ(counter, "HIGH CHANCE 1/5");
    ASSERT_TRUE(stepUntil([&] { return m.hight_game_count == 1 && m.spin_state == kSpinEndGame; }, 3000))
        << "state " << m.spin_state << " game " << m.hight_game_count << " mode " << m.machine_mode;
    EXPECT_EQ(free_game_stock, 1);
    EXPECT_EQ(m.free_game_num, 10);
    EXPECT_EQ(userdata.coins, coins + expectedPay(free_start).pay_total);
    // Game 2 starts the zone again: five more games on machine 1.
    setColumns({kPicHight, kPicHight, kPicHight, 1, 2});
    ASSERT_TRUE(stepUntil([&] { return m.hight_game_count == 2 && m.spin_state == kSpinEndGame; }, 3000));
    EXPECT_EQ(m.hight_game_num, 10);
    EXPECT_EQ(jsonInt(session.stateJson(), "high_num"), 10);
    EXPECT_EQ(jsonInt(session.stateJson(), "free_stock"), 1);
    setColumns({1, 2, 3, 4, 5});
    ASSERT_TRUE(stepUntil([&] { return m.machine_mode != kMachineZone; }, 20000));
    EXPECT_EQ(m.hight_game_count, 10);
    EXPECT_EQ(m.machine_mode, kMachineFreeEnter) << "the stocked series follows the zone";
    EXPECT_EQ(free_game_stock, 0);
    EXPECT_EQ(m.free_game_num, 10);
    EXPECT_FALSE(uilayer.auto_flag);
}

// --- the jackpot --------------------------------------------------------------------------------------

TEST_F(SpinCycle, JackpotShowsThePoolWaitsForItsTouchAndPaysItWhole) {
    openMachine(1);
    MachineFrame& m = kanzashislot;
    setColumns({1, 2, 1, 2, 1});  // no line win
    // The largest 32-bit value is 4,294,967,295, so a pool of 5,000,000,000 would be cut short
    // wherever it passed through 32 bits.
    userdata.jackpot = 5000000000LL;  // past 2^32: shown and paid whole
    pressSpin();
    step();
    // Set after the step that starts the spin, so the spin's start cannot replace it with a draw
    // of its own.
    numeric.jackpot_flag = 1;  // the 1-in-65537 draw
    // Read after the bet was taken and its share added: the pool is 5,000,000,250 by now, and the
    // award must include those 250.
    const int64_t pool = userdata.jackpot, coins = userdata.coins;
    ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinJackpot; }, 3000));
    // The state is entered first and the screen built in the next frame, so one step has to pass
    // before looking for it.
    step();
    eng::Node* screen = Slot::getSlotScene()->getChildByName(kJackpotLayerName);
    ASSERT_NE(screen, nullptr);
    auto* number = static_cast<eng::Label*>(screen->getChildByName("id_jackpot_num"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), convertNumber(pool));
    EXPECT_EQ(sound.current_music, -1) << "the music stops for the award";
    // A touch before the closing button shows does nothing.
    ASSERT_TRUE(stepUntil([] { return jackpot.step_no == 12; }, 2000));
    session.tap(center_pos_x, center_pos_y);
    step();
    EXPECT_FALSE(jackpot.back_flag);
    ASSERT_TRUE(stepUntil([] { return jackpot.step_no == 14; }, 200));
    session.tap(center_pos_x, center_pos_y);
    step();
    EXPECT_EQ(Slot::getSlotScene()->getChildByName(kJackpotLayerName), nullptr);
    EXPECT_EQ(userdata.coins, coins + pool);
    EXPECT_EQ(userdata.jackpot, 0);
    // Coins and pool are compared in the store as well: saving one without the other would pay the
    // award twice or lose it.
    EXPECT_EQ(storedCoins(), coins + pool);
    EXPECT_EQ(storedJackpot(), 0);
    EXPECT_EQ(hudText("id_display_win/id_display_coin"), convertNumber(coins + pool)) << "the HUD is refreshed";
    EXPECT_EQ(sound.current_music, kMachineFrameTbl[1].music_normal) << "and the music is back";
    ASSERT_TRUE(waitIdle(1, 500));
    // The pool grows again only by the shares of paid spins.
    pressSpin();
    step();
    // The award emptied the pool, so after one more paid spin it holds just that spin's 5 %, 250
    // of 5,000.
    EXPECT_EQ(userdata.jackpot, 250);
}

// --- the lobby press during a spin ---------------------------------------------------------------------

TEST_F(SpinCycle, LobbyPressMidSpinClosesOnceTheSpinIsSettledAndCreditsItOnce) {
    openMachine(1);
    MachineFrame& m = kanzashislot;
    const Columns win{1, 1, 1, 1, 3};
    setColumns(win);
    const int64_t w = expectedPay(win).pay_total;
    const int64_t coins = userdata.coins - getBetCoin(1, 0, 50);
    pressSpin();
    ASSERT_TRUE(stepUntil([&] { return m.spin_state == kSpinReels; }, 100));
    ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
    step();
    EXPECT_TRUE(pending_close);
    EXPECT_EQ(mode(), kModeMachine1) << "the machine stays open while the spin runs";
    EXPECT_EQ(jsonBool(session.stateJson(), "pending_close"), std::optional<bool>(true));
    ASSERT_TRUE(stepUntilMode(kModeLobby, 5000)) << "stuck in state " << m.spin_state;
    EXPECT_FALSE(pending_close);
    EXPECT_EQ(userdata.coins, coins + w);
    EXPECT_EQ(storedCoins(), coins + w);
    EXPECT_EQ(activeObjects(kObjCoinCountUp), 0) << "nothing of the machine keeps running";
}

// --- auto-play and long runs -----------------------------------------------------------------------------

// Plays `spins` paid spins under auto-play on machine `mno`, switching
// auto-play on again after each series and answering every offer with NO,
// and checks the ledger frame by frame: the coins move only by a bet at a
// spin start and by the credits the game settles (the win at its count-up
// or at a zone settlement, a series total, the jackpot pool, a bonus award).
struct RunTally {
    // Counts what happened during a run. At its end the coins must equal those at the start minus
    // bets plus credits.
    int spins = 0;
    int free_series = 0;
    int zones = 0;
    int64_t bets = 0;
    int64_t credits = 0;
    int bonus_games = 0;
};

class LongRun : public SpinCycle {
protected:
    RunTally play(int mno, int spins) {
        RunTally t;
        MachineFrame& m = machine(mno);
        const int64_t start = userdata.coins;
        int64_t last = userdata.coins;
        int last_spins = userdata.spin_counter;
        uint32_t last_mode = m.machine_mode;
        long frames = 0;
        while (t.spins < spins) {
            // The bonus modes are tested as a range, which relies on their numbers lying together
            // between enter and exit.
            if (m.machine_mode >= kMachineBonusEnter && m.machine_mode <= kMachineBonusExit) {
                // The player's part: the bonus game waits for presses and taps.
                const int64_t before = userdata.coins;
                if (!playBonusThrough(mno)) {
                    ADD_FAILURE() << "bonus game stuck in mode " << m.machine_mode;
                    break;
                }
                // All branches are cast to the common base class, as a conditional needs one type
                // for its results; the award is then read the same way for each machine.
                const JackpotScreen& game = mno == 1   ? static_cast<const JackpotScreen&>(jackpot1)
                                            : mno == 2 ? static_cast<const JackpotScreen&>(jackpot2)
                                                       : static_cast<const JackpotScreen&>(jackpot3);
                EXPECT_EQ(userdata.coins - before, game.award) << "a bonus game credits its award, once";
                t.credits += userdata.coins - before;
                ++t.bonus_games;
                // Moves the ledger's base past the award, which is already in the credits;
                // otherwise the next frame would count it a second time.
                last = userdata.coins;
                last_mode = m.machine_mode;
                continue;
            }
            // A trigger switches auto-play off, so it is pressed again whenever it is off and the
            // button is free.
            if (!uilayer.auto_flag && !uilayer.spin_lock_flag) session.press("id_ui_layer/id_auto_btn");
            // The first game of a series or zone waits for the player's press, which auto-play
            // does not give.
            if ((m.machine_mode == kMachineFree || m.machine_mode == kMachineZone) && m.spin_state == kSpinLockWait)
                session.press("id_ui_layer/id_spin_btn");
            // Pool, state and series total are read before the step, because the frame that pays
            // them also clears them; afterwards there would be nothing to compare the credit with.
            const int64_t pool = userdata.jackpot;
            const uint32_t state = m.spin_state;
            const int64_t series = m.free_total;
            step();
            declineOffer();
            // Allows 4,000 frames for each spin on average, free games and zones included, before
            // the run counts as stuck.
            if (++frames > 4000L * spins) {
                ADD_FAILURE() << "stuck: mode " << m.machine_mode << " state " << m.spin_state;
                break;
            }
            int64_t delta = userdata.coins - last;
            // A changed spin counter means a bet was taken in this frame. Adding the bet back
            // leaves the credits alone: minus 5,000 plus 5,000 is 0, so a plain start needs no
            // explanation below.
            if (userdata.spin_counter != last_spins) {
                EXPECT_EQ(userdata.spin_counter, last_spins + 1);
                const int64_t bet = getBetCoin(mno, bet_coin_id, 50);
                t.bets += bet;
                delta += bet;
                ++t.spins;
            }
            if (delta != 0) {
                // Every credit is one the game settled in this frame.
                const bool count_up = state == kSpinCountUp && m.spin_state == kSpinAfterCountUp &&
                                      delta == payout.pay_total;
                // Covers wins paid at settlement without a count-up, as in the zone.
                const bool at_settle = state == kSpinSettle && delta == payout.pay_total;
                const bool series_pay = state == kSpinPaySeries && delta == series;
                const bool jackpot_pay = state == kSpinJackpot && delta == pool;
                // In the bonus modes the amount is not matched here; the award check at the top of
                // the loop does that.
                const bool bonus = m.machine_mode >= kMachineBonusEnter;
                EXPECT_TRUE(count_up || at_settle || series_pay || jackpot_pay || bonus)
                    << "coins moved by " << delta << " in state " << state << " -> " << m.spin_state;
                // With bets added back, whatever is left must be a gain; a loss would be coins
                // taken without a spin.
                EXPECT_GT(delta, 0);
                t.credits += delta;
            }
            if (m.machine_mode != last_mode) {
                // Counted when the mode changes, so a series adds 1 on entry however many frames
                // it lasts.
                t.free_series += m.machine_mode == kMachineFree ? 1 : 0;
                t.zones += m.machine_mode == kMachineZone ? 1 : 0;
            }
            last = userdata.coins;
            last_spins = userdata.spin_counter;
            last_mode = m.machine_mode;
        }
        // The closing balance: small errors that cancelled out in single frames would still have
        // to agree here.
        EXPECT_EQ(userdata.coins, start - t.bets + t.credits);
        return t;
    }
};

TEST_F(LongRun, AutoPlaySpinsOneAfterAnotherAndStopsAtATrigger) {
    openMachine(1);
    // Plain columns give neither a win nor a trigger, so auto-play has no reason to stop during
    // the first spins.
    setColumns({1, 2, 3, 4, 5});
    session.press("id_ui_layer/id_auto_btn");
    step();
    EXPECT_TRUE(uilayer.auto_flag);
    // Nobody presses spin here, so a third spin can only come from auto-play going on by itself.
    ASSERT_TRUE(stepUntil([] { return userdata.spin_counter >= 3; }, 3000));
    EXPECT_TRUE(uilayer.spin_lock_flag) << "auto-play keeps the spin button locked";
    // Changed while auto-play runs; a spin already drawn ends as it was, and a later one brings
    // the trigger.
    setColumns({kPicFree, kPicFree, kPicFree, 1, 2});
    ASSERT_TRUE(waitMode(1, kMachineFree, 3000));
    EXPECT_FALSE(uilayer.auto_flag) << "a trigger switches auto-play off";
    EXPECT_EQ(jsonBool(session.stateJson(), "auto"), std::optional<bool>(false));
}

class LongRunPerMachine : public LongRun, public ::testing::WithParamInterface<int> {};

// The sanitizer build runs about twenty times slower: it checks the same
// paths over a shorter run, the optimised build plays the whole 2,000.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLongRunSpins = 150;
#else
constexpr int kLongRunSpins = 2000;
#endif

TEST_P(LongRunPerMachine, TwoThousandSpinsEnterTheFeaturesAndTheLedgerHolds) {
    const int mno = GetParam();
    // Bet step 4, and a seed of its own for each machine: 1001, 1002 and 1003. The strips are left
    // as the game loads them, so wins and features come from the real draws.
    openMachine(mno, 4, 1000 + static_cast<uint32_t>(mno));
    // Set after the machine is open. Running out of coins would open the shop and end auto-play in
    // the middle of the run.
    userdata.coins = 5000000000LL;  // enough for every bet of the run
    const RunTally t = play(mno, kLongRunSpins);
    EXPECT_EQ(t.spins, kLongRunSpins);
    // The short run may end before a feature turns up, so these checks apply to the full length
    // alone.
    if (kLongRunSpins >= 2000) {
        EXPECT_GT(t.free_series, 0) << "free games were entered";
        EXPECT_GT(t.zones, 0) << "the zone was entered";
    }
    EXPECT_GT(t.credits, 0);
    EXPECT_EQ(storedCoins(), userdata.coins);
}

INSTANTIATE_TEST_SUITE_P(Machines, LongRunPerMachine, ::testing::Values(1, 2, 3));

// --- forced stops -------------------------------------------------------------------------------------------

TEST_F(SpinCycle, HundredSpinsWithoutFreeGamesForceTheStopsOnceAndStartFreeGames) {
    // Launches by itself instead of through openMachine, because the record has to be saved and
    // loaded again before the machine is opened.
    LaunchOptions o;
    o.setDate(2026, 12, 22);
    o.setSeed(3);
    launch(o);
    steps(99);
    session.tap(10, 10);
    ASSERT_TRUE(passLoginBonusToLobby());
    // A hundred spins and no free games are the two values that bring on the forced stops.
    userdata.spin_counter = 100;
    userdata.free_game_count = 0;
    userdata.saveUserData();
    // The restart makes the game read both values from the store, so the rule is shown to work on
    // a saved record and not just on values in memory.
    relaunch(o);
    EXPECT_EQ(userdata.spin_counter, 100);
    steps(99);
    session.tap(10, 10);
    ASSERT_TRUE(passLoginBonusToLobby());
    ASSERT_TRUE(openMachineFromLobby(1, 0));
    ASSERT_TRUE(waitIdle(1, 200));
    MachineFrame& m = kanzashislot;
    pressSpin();
    step();
    // Compares the drawn stops one frame after the press, before any reel has come to rest.
    for (int k = 0; k < kReels; ++k) EXPECT_EQ(drawpic.draw_reel[k], kForcedFreeStops[k]) << "reel " << k + 1;
    ASSERT_TRUE(waitMode(1, kMachineFree, 3000)) << "the forced stops start free games";
    // With this count no longer 0 the record stops qualifying, which is why the stops are forced
    // once and not on every later spin.
    EXPECT_EQ(userdata.free_game_count, 1);
    pressSpin();
    ASSERT_TRUE(stepUntil([&] {
        declineOffer();
        // Waits through the whole series, answering the offers on the way, until a paid spin is
        // possible again.
        return m.machine_mode == kMachineNormal && m.spin_state == kSpinIdle;
    }, 60000));
    pressSpin();
    step();
    bool forced = true;
    // All five stops have to match to count as forced; one or two may agree by chance in a random
    // draw.
    for (int k = 0; k < kReels; ++k) forced = forced && drawpic.draw_reel[k] == kForcedFreeStops[k];
    EXPECT_FALSE(forced) << "after the series the stops are random again";
}

}  // namespace
