// The coin ledger across games and launches: the history holds every settled
// game with what it credited, a game cut off by the end of the process is
// credited once at the next launch (with a word to the player), and
// `slot --history` agrees with the coins a seeded run ends on.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/globals.h"
#include "app/history_report.h"
#include "app/resume_game.h"
#include "app/slot.h"
#include "fx/effect.h"
#include "bonus/jackpot1.h"
#include "bonus/jackpot2.h"
#include "bonus/jackpot3.h"
#include "bonus/bonus_random.h"
#include "bonus/bonus_sim.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/store.h"
#include "machines/kanzashi_slot.h"
#include "machines/machine_frame.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "machines/spin_cycle.h"
#include "reels/draw_pic.h"
#include "settle/production.h"
#include "settle/win_eval.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "rules/amounts.h"
#include "rules/game_history.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/random.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "support/game_fixture.h"
#include "support/json_peek.h"
#include "ui/charge_menu.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

namespace {

// Any number other than 1 and 2 gives the third machine.
MachineFrame& machine(int m) {
    if (m == 1) return kanzashislot;
    if (m == 2) return nangokuslot;
    return sengokuslot;
}

bool inBonus(const MachineFrame& m) {
    // A range test: it relies on the bonus modes having consecutive values from enter to exit.
    return m.machine_mode >= kMachineBonusEnter && m.machine_mode <= kMachineBonusExit;
}

int logCount(const std::string& part) {
    int n = 0;
    // Each comparison adds 0 or 1, so a line that holds the text twice still counts once.
    for (const std::string& line : eng::recordedLog()) n += line.find(part) != std::string::npos;
    return n;
}

class GameLedger : public GameFixture {
protected:
    int machine_no = 1;  // the machine openMachine opens and playUntil plays

    void openMachine(uint32_t seed, int spins_played = 0) {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(seed);
        launch(o);
        userdata.spin_counter = spins_played;
        if (machine_no > 1) {
            userdata.experience = getLevelExp1(19);  // every machine open
            userdata.updateExpToLevel();
        }
        steps(99);
        session.tap(10, 10);
        ASSERT_TRUE(passLoginBonusToLobby());
        start_coins = userdata.coins;  // the login prize is in
        ASSERT_TRUE(openMachineFromLobby(machine_no, 0));
    }

    // Plays on as a player under auto-play would (the bonus game by hand,
    // every post offer declined) until `done` holds; false at the limit.
    bool playUntil(const std::function<bool()>& done, int spins_limit) {
        MachineFrame& m = machine(machine_no);
        const int first = userdata.spin_counter;
        for (long f = 0; f < 4000L * spins_limit; ++f) {
            if (done()) return true;
            if (userdata.spin_counter - first > spins_limit) return false;
            if (inBonus(m) && m.machine_mode == kMachineBonus && f % 4 == 0) {
                // The player's part, a frame at a time so a test can stop inside it.
                session.press("id_ui_layer/id_spin_btn");
            } else if (inBonus(m) && f % 4 == 1) {
                session.tap(center_pos_x, center_pos_y + 7.0f);
            } else if (inBonus(m) && f % 4 == 2) {
                session.tap(center_pos_x - 2.0f * pic_ajust_w, center_pos_y + 7.0f);
            } else if (!inBonus(m)) {
                if (!uilayer.auto_flag && !uilayer.spin_lock_flag) session.press("id_ui_layer/id_auto_btn");
                if ((m.machine_mode == kMachineFree || m.machine_mode == kMachineZone) &&
                    m.spin_state == kSpinLockWait)
                    session.press("id_ui_layer/id_spin_btn");
            }
            step();
            eng::Node* master = Slot::getSlotScene();
            if (master && master->getChildByName(kMessageBoxName)) {
                session.press(std::string(kMessageBoxName) + "/id_no_btn");
                step();
            }
        }
        return false;
    }

    // The process ends without a word: nothing after the last save reaches
    // the file (the store is closed first, so the master layer's own save on
    // the way out is dropped), then the game starts again on the same folder.
    void crashAndRelaunch() {
        eng::KeyValueStore::instance().close();
        // What the log holds afterwards comes from the new launch alone.
        eng::clearRecordedLog();
        relaunch(launchOptions());
    }
    LaunchOptions launchOptions() const {
        LaunchOptions o;
        // The same date as in openMachine(), so no day passes between the launches. No seed is
        // set.
        o.setDate(2026, 12, 22);
        return o;
    }

    // Read from the store at each call, not from memory, so it shows what a new launch would find.
    std::vector<GameRecord> kept() { return loadGames(eng::KeyValueStore::instance()); }
    // The interrupted-game box over the title, or null.
    std::string boxText() {
        // A missing scene, box or label gives an empty string, which the tests read as no box on
        // the screen.
        eng::Node* master = Slot::getSlotScene();
        eng::Node* box = master ? master->getChildByName(kMessageBoxName) : nullptr;
        auto* label = box ? static_cast<eng::Label*>(box->getChildByName("id_message_text")) : nullptr;
        return label ? label->getString() : "";
    }

    // The balance with the login prize in and before the first bet: the base that the history's
    // sums start from.
    int64_t start_coins = 0;
};

// --- the history of a seeded run -----------------------------------------------------------------

TEST_F(GameLedger, HistoryHoldsEveryGameWithWhatItCredited) {
    // A record of 80 spins that never won free games: the seed brings a bonus
    // game at its 18th spin and the forced stops free games at the 20th.
    constexpr int kPlayed = 80;
    openMachine(9, kPlayed);
    eng::clearRecordedLog();
    auto has = [&](auto pred) {
        for (const GameRecord& g : kept()) {
            if (pred(g)) return true;
        }
        return false;
    };
    const bool all = playUntil([&] {
        return machine(machine_no).machine_mode == kMachineNormal && !userdata.game.open &&
               has([](const GameRecord& g) { return g.feature == kHistoryFree; }) &&
               has([](const GameRecord& g) { return g.feature == kHistoryBonus; }) &&
               has([](const GameRecord& g) { return g.feature == kHistoryNoFeature && g.credited > 0; });
    }, 40);
    std::string seen;
    for (const GameRecord& g : kept()) seen += " " + std::to_string(g.id) + ":" + historyFeatureName(g.feature);
    ASSERT_TRUE(all) << "no win, series and bonus game in 40 spins:" << seen;

    const std::vector<GameRecord> games = kept();  // newest first
    ASSERT_FALSE(games.empty());
    ASSERT_EQ(games.size(), static_cast<size_t>(userdata.spin_counter - kPlayed)) << "one row a paid spin";
    int64_t bets = 0, credits = 0;
    int64_t coins = start_coins;
    for (auto it = games.rbegin(); it != games.rend(); ++it) {
        const GameRecord& g = *it;
        EXPECT_EQ(g.bet, getBetCoin(machine_no, 0, 50)) << "game " << g.id;
        EXPECT_EQ(g.machine, machine_no);
        // Offers are declined and the login prize came before: each game moves
        // the coins by exactly its credits less its bet.
        coins += g.credited - g.bet;
        EXPECT_EQ(g.coins_after, coins) << "game " << g.id;
        int64_t line_pays = 0;
        for (const HistoryLine& l : g.lines) line_pays += l.pay;
        if (g.feature == kHistoryNoFeature && !g.jackpot) {
            EXPECT_EQ(g.credited, line_pays) << "a plain game credits its lines, game " << g.id;
        }
        if (g.feature == kHistoryFree) {
            EXPECT_GT(g.free_games, 0) << "game " << g.id;
        }
        if (g.feature == kHistoryBonus) {
            EXPECT_EQ(g.bonus_games, 1) << "game " << g.id;
            EXPECT_GT(g.credited, 0) << "game " << g.id;
        }
        EXPECT_FALSE(g.resumed);
        bets += g.bet;
        credits += g.credited;
    }
    EXPECT_EQ(start_coins - bets + credits, userdata.coins) << "the history's credits add up to the coins";
    const HistoryTotals t = historyTotals(games);
    EXPECT_EQ(t.won, credits);
    EXPECT_EQ(t.bet, bets);
    EXPECT_EQ(logCount("game:"), 0) << "the cycles settled exactly what they credited";
}

// --- a store locked across a game's end ---------------------------------------------------------

// Another program holds the store's write lock from a winning spin's start
// until after its game is over and the next games ran: the game's row and
// its coins wait in memory and reach the file with the first save that gets
// through, so the history's ledger and the stored coins agree.
TEST_F(GameLedger, AGameEndingWhileTheStoreIsLockedGetsItsRowOnceASaveGetsThrough) {
    openMachine(9);
    const int64_t coins_at_open = userdata.coins;
    ASSERT_TRUE(playUntil([] {
        const MachineFrame& m = machine(1);
        return m.machine_mode == kMachineNormal && m.spin_state == kSpinReels && userdata.game.due > 0;
    }, 90)) << "no winning spin";
    const int64_t locked_id = userdata.game.record.id;

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((save_dir + "/store.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Its count-up, its end and two more games, all refused.
    const int64_t ended_at = locked_id + 2;
    ASSERT_TRUE(playUntil([&] { return userdata.last_game_id >= ended_at && !userdata.game.open; }, 10));
    EXPECT_TRUE(eng::KeyValueStore::instance().readOnly()) << "the saves were refused";
    ASSERT_FALSE(userdata.unsaved_games.empty());
    EXPECT_EQ(userdata.unsaved_games.front().id, locked_id) << "its row waits for a save";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The next game's saves get through.
    ASSERT_TRUE(playUntil([&] { return userdata.last_game_id > ended_at && !userdata.game.open; }, 10));
    EXPECT_FALSE(eng::KeyValueStore::instance().readOnly());
    session.finish();

    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    ASSERT_TRUE(store.open(save_dir));
    const std::vector<GameRecord> games = loadGames(store);  // newest first
    const int64_t stored_coins = store.getInt("Coin1") * 1000000000LL + store.getInt("Coin2");
    EXPECT_EQ(store.getString("PlayingGame"), "");
    store.close();
    ASSERT_FALSE(games.empty());
    int64_t coins = coins_at_open;
    int64_t last = 0;
    bool locked_game_kept = false;
    for (auto it = games.rbegin(); it != games.rend(); ++it) {
        EXPECT_EQ(it->id, last == 0 ? it->id : last + 1) << "no game is missing before " << it->id;
        last = it->id;
        coins += it->credited - it->bet;
        EXPECT_EQ(it->coins_after, coins) << "game " << it->id;
        if (it->id == locked_id) locked_game_kept = it->credited > 0;
    }
    EXPECT_TRUE(locked_game_kept) << "the game that ended under the lock has its row and its win";
    EXPECT_EQ(games.front().coins_after, stored_coins) << "the history's ledger and the stored coins agree";
    EXPECT_EQ(stored_coins, userdata.coins);
}

// --- amounts at their limits ---------------------------------------------------------------------

// A record at the top of its amounts and counters (a long life of play, a
// hand edit): the login roulette, a shop pack, the social reward and a run
// of spins leave each at its limit, never wrapped. In the debug build UBSan
// ends the run at the first overflow.
TEST_F(GameLedger, AmountsAndCountersStayAtTheirLimits) {
    {
        eng::KeyValueStore& store = eng::KeyValueStore::instance();
        ASSERT_TRUE(store.open(save_dir));
        userdata.coins = INT64_MAX;
        userdata.experience = INT64_MAX;
        userdata.spin_counter = INT_MAX;
        userdata.charge_money = INT_MAX;
        userdata.shop_coins = userdata.login_coins = userdata.social_coins = INT64_MAX;
        userdata.saveUserData();
        store.close();
    }
    LaunchOptions o;
    o.setDate(2026, 12, 22);
    o.setSeed(9);
    launch(o);
    steps(99);
    session.tap(10, 10);
    ASSERT_TRUE(passLoginBonusToLobby());
    EXPECT_EQ(userdata.coins, INT64_MAX) << "the login prize on top";
    EXPECT_EQ(userdata.login_coins, INT64_MAX);

    chargemenu.onSuccess({chargeProductName(0, false), "limit-1", "$1"});
    EXPECT_EQ(userdata.coins, INT64_MAX) << "a shop pack on top";
    EXPECT_EQ(userdata.shop_coins, INT64_MAX);
    EXPECT_EQ(userdata.charge_money, INT_MAX);
    ASSERT_NE(Slot::instance(), nullptr);
    Slot::instance()->postFacebook();
    EXPECT_EQ(userdata.coins, INT64_MAX) << "the social reward on top";
    EXPECT_EQ(userdata.social_coins, INT64_MAX);

    ASSERT_TRUE(openMachineFromLobby(machine_no, 0));
    // Twenty games with wins among them: the spin counter and experience
    // stay at the top, the ids rise on past the counter, and every credit
    // stops the coins at the top.
    ASSERT_TRUE(playUntil([] { return userdata.last_game_id >= int64_t{INT_MAX} + 19 && !userdata.game.open; }, 40));
    EXPECT_EQ(userdata.spin_counter, INT_MAX);
    EXPECT_EQ(userdata.experience, INT64_MAX);
    const std::vector<GameRecord> games = kept();  // newest first
    ASSERT_EQ(games.size(), 20u);
    EXPECT_EQ(games.back().id, INT_MAX) << "the first game takes the counter's id";
    int64_t coins = INT64_MAX;
    bool topped = false;
    for (auto it = games.rbegin(); it != games.rend(); ++it) {
        coins = satAdd(coins - it->bet, it->credited);
        topped = topped || coins == INT64_MAX;
        EXPECT_EQ(it->coins_after, coins) << "game " << it->id;
    }
    EXPECT_TRUE(topped) << "some game credited more than its bet at the top";
    EXPECT_EQ(userdata.coins, coins);

    // All of it as saved.
    session.finish();
    bool found = false;
    EXPECT_EQ(readStoreInt(save_dir + "/store.db", "SpinCounter", found), INT_MAX);
    EXPECT_EQ(readStoreInt(save_dir + "/store.db", "ChargeMoney", found), INT_MAX);
    EXPECT_EQ(readStoreInt(save_dir + "/store.db", "ShopCoins1", found), INT64_MAX / 1000000000);
}

// --- a game cut off -------------------------------------------------------------------------------

struct CutCase {
    const char* name;
    uint32_t seed;
    std::function<bool()> at;  // the moment the process ends
    bool credits;              // the next launch has something to credit
    bool continues = false;    // its series plays on after the launch, which credits nothing by itself
};

// The parameter is an index into cutCases(), not the case itself.
class GameCutOff : public GameLedger, public ::testing::WithParamInterface<int> {};

const std::vector<CutCase>& cutCases() {
    static const std::vector<CutCase> cases = {
        {"a winning spin under way", 9,
         [] {
             const MachineFrame& m = machine(1);
             return m.machine_mode == kMachineNormal && m.spin_state == kSpinReels && userdata.game.due > 0;
         },
         true},
        {"free games under way", 2,
         [] {
             const MachineFrame& m = machine(1);
             return m.machine_mode == kMachineFree && userdata.game.record.free_games >= 3 &&
                    m.spin_state == kSpinEndGame && m.free_total > 0;
         },
         false, true},
        {"free games won, the series not yet begun", 2,
         [] {
             const MachineFrame& m = machine(1);
             return m.machine_mode == kMachineNormal && m.spin_state == kSpinAnnounce && userdata.game.open &&
                    userdata.game.record.feature == kHistoryFree;
         },
         false, true},
        {"the zone under way", 6,
         [] { return machine(1).machine_mode == kMachineZone && userdata.game.record.zone_games >= 2; }, false, true},
        {"a bonus game under way", 9,
         [] { return machine(1).machine_mode == kMachineBonus && machine(1).machine_count == 0 && jackpot1.award == 0; },
         true},
        {"the count-up of a credited win", 9,
         [] {
             const MachineFrame& m = machine(1);
             return m.machine_mode == kMachineNormal && m.spin_state == kSpinAfterCountUp && payout.pay_total > 0;
         },
         false},
    };
    return cases;
}

TEST_P(GameCutOff, TheNextLaunchCreditsWhatWasSettledOnce) {
    const CutCase& c = cutCases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    openMachine(c.seed);
    eng::clearRecordedLog();
    ASSERT_TRUE(playUntil(c.at, 90)) << "never reached: " << c.name;

    EXPECT_EQ(logCount("game: "), 0) << "the cycles credited exactly what they settled";
    // What the file holds at that moment.
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    GameInPlay saved;
    ASSERT_TRUE(saved.decode(store.getString("PlayingGame")));
    const int64_t saved_coins = store.getInt("Coin1") * 1000000000LL + store.getInt("Coin2");
    const size_t rows_before = kept().size();

    crashAndRelaunch();
    if (c.continues) {
        // The series goes on in the machine; its end writes the row.
        ASSERT_TRUE(userdata.game.open && userdata.game.record.id == saved.record.id);
        EXPECT_EQ(kept().size(), rows_before);
        ASSERT_TRUE(stepUntil([&] { return boxText() != ""; }, 600, "the message"));
        EXPECT_NE(boxText().find("continues"), std::string::npos) << boxText();
        session.press(std::string(kMessageBoxName) + "/id_yes_btn");
        const int64_t id = saved.record.id;
        ASSERT_TRUE(playUntil([id] { return !userdata.game.open || userdata.game.record.id != id; }, 3));
        const std::vector<GameRecord> rows = kept();
        ASSERT_FALSE(rows.empty());
        const GameRecord& row = rows.front();
        EXPECT_EQ(row.id, id);
        EXPECT_TRUE(row.resumed);
        EXPECT_GE(row.credited, saved.record.credited + saved.due) << "at least what it had settled";
        EXPECT_GE(row.free_games + row.zone_games, saved.record.free_games + saved.record.zone_games);
        if (!saved.series.active()) EXPECT_GT(row.free_games, 0) << "the series the spin won was played";
        return;
    }
    const std::vector<GameRecord> after = kept();
    if (!saved.open) {
        EXPECT_EQ(after.size(), rows_before);
        EXPECT_EQ(userdata.coins, saved_coins);
    } else {
        ASSERT_EQ(after.size(), rows_before + 1) << "the interrupted game's row";
        const GameRecord& row = after.front();
        EXPECT_EQ(row.id, saved.record.id);
        EXPECT_TRUE(row.resumed);
        const int64_t now = row.credited - saved.record.credited;
        EXPECT_EQ(userdata.coins, saved_coins + now);
        EXPECT_EQ(row.coins_after, userdata.coins);
        if (saved.bonus_due == 0 && !saved.jackpot_due) {
            EXPECT_EQ(now, saved.due) << "what was due, no more";
        }
        if (saved.bonus_due > 0) {
            EXPECT_EQ(row.bonus_games, saved.record.bonus_games + saved.bonus_due);
        }
        EXPECT_EQ(now > 0, c.credits) << "credited now: " << now;
    }
    EXPECT_FALSE(userdata.game.open);
    EXPECT_EQ(store.getString("PlayingGame"), "");
    steps(3);
    const std::string text = boxText();
    if (c.credits) {
        const int64_t now = after.front().credited - saved.record.credited;
        EXPECT_NE(text.find("interrupted"), std::string::npos) << text;
        EXPECT_NE(text.find(convertNumber(now) + " coins"), std::string::npos) << text;
        session.press(std::string(kMessageBoxName) + "/id_yes_btn");
        step();
        EXPECT_EQ(boxText(), "") << "OK closes it";
    } else {
        EXPECT_EQ(text, "") << "nothing to credit, nothing to say";
    }

    // Once credited, never again.
    const int64_t coins = userdata.coins;
    const size_t rows = kept().size();
    relaunch(launchOptions());
    steps(3);
    EXPECT_EQ(userdata.coins, coins);
    EXPECT_EQ(kept().size(), rows);
    EXPECT_EQ(boxText(), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, GameCutOff, ::testing::Range(0, static_cast<int>(cutCases().size())));

// --- finishing a game from the record alone ---------------------------------------------------------

TEST(FinishInterrupted, CreditsDuePlaysTheBonusOutAndPaysTheJackpot) {
    struct Row {
        const char* name;
        int64_t due;
        int bonus_due;
        bool jackpot_due;
    };
    const Row rows[] = {
        {"a win due", 1200, 0, false},
        {"a bonus game under way", 0, 1, false},
        {"the jackpot award", 300, 0, true},
        {"nothing left but the row", 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from a fresh world and the same seed, so no result depends on the rows
        // before it.
        resetWorld();
        eng::clearRecordedLog();
        setRandomSeed(4);
        UserData record;
        record.coins = 10000;
        record.jackpot = 777777;
        GameRecord spin;
        spin.id = 12;
        spin.machine = 1;
        spin.bet = 5000;
        spin.jackpot = r.jackpot_due;
        // Builds the open game by hand, without a machine or a scene; only a row that owes a bonus
        // game marks a feature as running.
        record.game.start(spin, r.due, r.bonus_due, r.bonus_due > 0, getBetRate(1, 0));
        const InterruptedGame done = finishInterrupted(record);
        EXPECT_TRUE(done.finished);
        EXPECT_FALSE(record.game.open);
        EXPECT_EQ(done.bonus_played, r.bonus_due);
        EXPECT_EQ(done.jackpot_paid, r.jackpot_due);
        // The jackpot row expects 300 + 777,777 = 778,077, which brings the coins to 788,077.
        int64_t expected = r.due + (r.jackpot_due ? 777777 : 0);
        if (r.bonus_due) {
            EXPECT_GT(done.credited, 0) << "a played-out bonus game pays at least its coins";
            // What a bonus game pays is known only once it is played, so the reported credit
            // becomes the expected value. The checks below then show that the coins and the text
            // agree with it.
            expected = done.credited;
        }
        EXPECT_EQ(done.credited, expected);
        EXPECT_EQ(record.coins, 10000 + expected);
        EXPECT_EQ(record.jackpot, r.jackpot_due ? 0 : 777777);
        const std::string text = interruptedGameText(done);
        if (expected == 0) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(convertNumber(expected) + " coins were credited"), std::string::npos) << text;
        }
        // Compares two truth values, so the word must appear when the jackpot was paid and be
        // absent when it was not.
        EXPECT_EQ(text.find("JACKPOT") != std::string::npos, r.jackpot_due) << text;
        EXPECT_EQ(text.find("bonus game") != std::string::npos, r.bonus_due > 0) << text;
    }
    // Leaves nothing of the last row behind for the tests that follow.
    resetWorld();
}

TEST(GameInPlayValue, RoundTripsAndRefusesWhatIsNotOne) {
    GameInPlay g;
    GameRecord spin;
    spin.id = 5;
    spin.machine = 1;
    spin.bet = 5000;
    spin.lines = {{3, 2, 3, 200}};
    spin.feature = kHistoryBonus;
    spin.jackpot = true;
    g.start(spin, 200, 1, true, getBetRate(1, 0));
    g.playedFreeGame();
    g.credit(50);
    GameInPlay back;
    ASSERT_TRUE(back.decode(g.encode()));
    EXPECT_EQ(back.encode(), g.encode());
    EXPECT_EQ(back.due, 150);
    EXPECT_EQ(back.record.credited, 50);
    EXPECT_TRUE(back.open && back.jackpot_due && back.feature_running);
    EXPECT_TRUE(back.decode("")) << "no game";
    EXPECT_FALSE(back.open);
    const std::string good = g.encode();
    for (const std::string& bad : {std::string("p1"), std::string("p9") + good.substr(2), good.substr(0, 20),
                                   std::string("p1 5 -3 0 0 0 100 ") + encodeGameRecord(spin)}) {
        EXPECT_FALSE(back.decode(bad)) << bad;
        EXPECT_FALSE(back.open);
    }
}

// --- a bonus game interrupted -------------------------------------------------------------------------

// Each machine's bonus game, played by hand until its pick's multiplier is
// on screen (not yet credited), then the process ends; relaunched on another
// seed it credits the award the pick showed.
struct PickQuitCase {
    int machine;
    uint32_t seed;  // reaches the machine's bonus game within 90 spins
    uint32_t relaunch_seed;
};

class BonusPickQuit : public GameLedger, public ::testing::WithParamInterface<PickQuitCase> {};

JackpotScreen& bonusScreen(int m) {
    if (m == 1) return jackpot1;
    if (m == 2) return jackpot2;
    return jackpot3;
}

int64_t bonusCoins(int m) {
    if (m == 1) return jackpot1.round.get_coin;
    if (m == 2) return jackpot2.round.get_coin;
    return jackpot3.round.get_coin;
}

TEST_P(BonusPickQuit, TheRelaunchCreditsTheAwardThePickShowed) {
    const PickQuitCase c = GetParam();
    machine_no = c.machine;
    openMachine(c.seed);
    const int m = c.machine;
    ASSERT_TRUE(playUntil([m] { return inBonus(machine(m)) && bonusScreen(m).bonus_step == kJpOtherGate; }, 90))
        << "no bonus pick on machine " << m << " with seed " << c.seed;
    const int64_t shown = bonusAward(bonusCoins(m), bonusScreen(m).get_multi, getBetRate(static_cast<unsigned>(m), 0));
    ASSERT_GT(shown, 0);
    EXPECT_EQ(bonusScreen(m).award, 0) << "not yet credited";
    GameInPlay saved;
    ASSERT_TRUE(saved.decode(eng::KeyValueStore::instance().getString("PlayingGame")));
    const int64_t saved_coins = userdata.coins;

    eng::KeyValueStore::instance().close();
    eng::clearRecordedLog();
    LaunchOptions o = launchOptions();
    o.setSeed(c.relaunch_seed);
    relaunch(o);
    if (saved.series.active()) {
        // Won inside a series: the award is in at once, and the series plays on.
        ASSERT_TRUE(userdata.game.open);
        EXPECT_EQ(userdata.game.record.credited - saved.record.credited, shown)
            << "expected the " << shown << " the pick showed";
        EXPECT_TRUE(saved.series.draws_saved);
        EXPECT_EQ(userdata.coins, saved_coins + shown);
        ASSERT_TRUE(stepUntil([&] { return boxText() != ""; }, 600, "the message"));
        EXPECT_NE(boxText().find("bonus game was played out"), std::string::npos) << boxText();
        session.press(std::string(kMessageBoxName) + "/id_yes_btn");
        // The series draws on from where the pick left the source (its gates
        // were drawn as the bonus game began; nothing after the pick draws).
        const RandomPosition from = saved.series.from;
        ASSERT_TRUE(stepUntil([&] { return randomPosition().seed == from.seed; }, 600, "the series' source"));
        EXPECT_EQ(randomPosition(), from);
        const int64_t id = saved.record.id;
        ASSERT_TRUE(playUntil([id] { return !userdata.game.open || userdata.game.record.id != id; }, 3));
    }
    const std::vector<GameRecord> after = kept();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().id, saved.record.id);
    if (saved.series.active()) {
        EXPECT_GE(after.front().credited - saved.record.credited, saved.due + shown);
    } else {
        EXPECT_EQ(after.front().credited - saved.record.credited, saved.due + shown)
            << "expected the " << shown << " the pick showed";
        EXPECT_EQ(userdata.coins, saved_coins + saved.due + shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, BonusPickQuit,
                         ::testing::Values(PickQuitCase{1, 9, 1}, PickQuitCase{1, 9, 4000}, PickQuitCase{2, 4, 77},
                                           PickQuitCase{3, 5, 77}));

// Each machine's bonus game played by hand for a while before its pick, as
// a player would, then the process ends. What the player decided is in the
// record as it was decided; relaunched on two seeds, both credit the same
// award: the player model playing on from those decisions on the game's
// draws. Kanzashi's player taps as the model does (every 10 frames from the
// opening tap) and Nangoku's has only the dice to throw, so there the award
// is the model's whole game on those draws, as if nothing had stopped it.
struct DecidedQuitCase {
    int machine;
    uint32_t seed;  // reaches the machine's bonus game within 90 spins
};

class BonusDecidedQuit : public GameLedger, public ::testing::WithParamInterface<DecidedQuitCase> {
protected:
    void touch(eng::PlatformEvent::Kind t, float x) {
        eng::Director::instance().postEvent(eng::PlatformEvent{t, {x, 100.0f}});
    }
    // Twelve taps in the model's rhythm, the last on frame 110 of the tap phase.
    void tapLikeTheModel() {
        ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJp1WaitSpin; }, 300));
        ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn"));
        ASSERT_TRUE(stepUntil([] { return jackpot1.bonus_step == kJp1FirstTap; }, 400));
        session.tap(center_pos_x, center_pos_y + 7.0f);
        step();
        ASSERT_EQ(jackpot1.bonus_step, kJp1Tapping);
        while (jackpot1.round.taps < 12) {
            // A step-50 frame that starts at count c is the phase's frame c + 1.
            if ((jackpot1.bonus_count + 1) % 10 == 0) session.tap(center_pos_x, center_pos_y + 7.0f);
            step();
            ASSERT_LT(jackpot1.bonus_count, 200) << "taps not taken";
        }
    }
    void throwTheDice() {
        ASSERT_TRUE(stepUntil([] { return jackpot2.bonus_step == kJp2WaitSpin; }, 300));
        ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn"));
        ASSERT_TRUE(stepUntil([] { return jackpot2.bonus_step == kJp2Admire; }, 400));
    }
    // A finger after the lowest coin until ten coins have ended, one caught at least.
    void catchSome() {
        ASSERT_TRUE(stepUntil([] { return jackpot3.bonus_step == kJp3WaitTouch; }, 300));
        touch(eng::PlatformEvent::TouchBegan, center_pos_x);
        step();
        for (int f = 0; f < 2000 && (jackpot3.play.coins.size() < 10 || jackpot3.round.catches == 0); ++f) {
            float lowest = 1e9f, x = center_pos_x;
            for (int e : jackpot3.coin_effect_list) {
                const Effect& c = effect[e];
                const float y = c.pos_y + c.speed_y;
                if (c.step_no != 0 && y > jackpot3.geometry().boxY() - 10.0f && y < lowest) lowest = y, x = c.pos_x;
            }
            touch(eng::PlatformEvent::TouchMoved, x);
            step();
        }
        ASSERT_EQ(jackpot3.bonus_step, kJp3Catch) << "still catching";
    }
};

TEST_P(BonusDecidedQuit, TheRelaunchPlaysOnFromWhatThePlayerDecided) {
    const DecidedQuitCase c = GetParam();
    machine_no = c.machine;
    const int m = c.machine;
    openMachine(c.seed);
    ASSERT_TRUE(playUntil([m] { return machine(m).machine_mode == kMachineBonus; }, 90))
        << "no bonus game on machine " << m << " with seed " << c.seed;
    if (m == 1) tapLikeTheModel();
    if (m == 2) throwTheDice();
    if (m == 3) catchSome();
    if (HasFatalFailure()) return;

    GameInPlay saved;
    ASSERT_TRUE(saved.decode(eng::KeyValueStore::instance().getString("PlayingGame")));
    ASSERT_EQ(saved.bonus_stage, GameInPlay::BonusStage::Playing);
    const uint32_t rate = getBetRate(static_cast<unsigned>(m), 0);
    int64_t expected = 0;
    if (m == 1) {
        EXPECT_EQ(saved.bonus_play, (BonusPlay{.taps = 12, .tap_frame = 110, .coins = {}})) << "every tap, as it came";
        RandomReplay model_game(saved.bonus_from);
        expected = simulateBonusGame(1, model_game, BonusPlayerModel{}, rate).award;
    } else if (m == 2) {
        EXPECT_TRUE(saved.bonus_play.empty()) << "the dice leave nothing to decide";
        RandomReplay model_game(saved.bonus_from);
        const BonusResult r = simulateBonusGame(2, model_game, BonusPlayerModel{}, rate);
        EXPECT_EQ(r.collected, jackpot2.round.get_coin) << "the draws the screen took";
        expected = r.award;
    } else {
        const std::vector<int>& coins = saved.bonus_play.coins;
        EXPECT_EQ(coins, jackpot3.play.coins) << "every coin that ended, in order";
        EXPECT_EQ(std::count_if(coins.begin(), coins.end(), [](int v) { return v > 0; }), jackpot3.round.catches);
        // Those catches in their order, every other coin landed: what the screen collected.
        BonusPlay only_these = saved.bonus_play;
        for (int k = 1; k <= kCoinDrops; ++k)
            if (std::find(coins.begin(), coins.end(), k) == coins.end() &&
                std::find(coins.begin(), coins.end(), -k) == coins.end())
                only_these.coins.push_back(-k);
        RandomReplay replay(saved.bonus_from);
        EXPECT_EQ(simulateBonusGame(3, replay, BonusPlayerModel{}, rate, only_these).collected, jackpot3.round.get_coin);
        RandomReplay model_game(saved.bonus_from);
        expected = simulateBonusGame(3, model_game, BonusPlayerModel{}, rate, saved.bonus_play).award;
    }

    // The process ends; the record is relaunched twice, on two seeds.
    eng::KeyValueStore::instance().close();
    const std::string copy = makeTempDir("decided_copy");
    std::filesystem::copy(save_dir, copy, std::filesystem::copy_options::recursive |
                                              std::filesystem::copy_options::overwrite_existing);
    std::vector<int64_t> credited;
    for (const uint32_t seed : {3u, 4321u}) {
        SCOPED_TRACE("relaunch seed " + std::to_string(seed));
        eng::clearRecordedLog();
        LaunchOptions o = launchOptions();
        o.setSeed(seed);
        if (seed != 3u) o.save_dir = copy;
        relaunch(o);
        if (saved.series.active()) {
            // Won inside a series: the award is in at once, and the series plays on.
            ASSERT_TRUE(userdata.game.open);
            EXPECT_EQ(userdata.game.record.id, saved.record.id);
            credited.push_back(userdata.game.record.credited - saved.record.credited);
        } else {
            const std::vector<GameRecord> after = kept();
            ASSERT_FALSE(after.empty());
            EXPECT_EQ(after.front().id, saved.record.id);
            credited.push_back(after.front().credited - saved.record.credited - saved.due);
        }
    }
    EXPECT_EQ(credited[0], expected) << "the model playing on from the player's decisions";
    EXPECT_EQ(credited[1], expected) << "whatever the relaunch's seed";
    session.finish();
    removeTree(copy);
}

INSTANTIATE_TEST_SUITE_P(Machines, BonusDecidedQuit,
                         ::testing::Values(DecidedQuitCase{1, 9}, DecidedQuitCase{2, 4}, DecidedQuitCase{3, 5}));

// A game whose pick was saved, on each machine: the relaunch's seed plays no part.
TEST(FinishInterrupted, APickedBonusCreditsItsAwardWhateverTheSeed) {
    struct Row {
        int machine;
        int64_t award;  // in bet rates
    } const rows[] = {{1, 35 * 3}, {2, 120 * 10}, {3, 64 * 1000}};
    for (const Row& r : rows) {
        for (const uint32_t seed : {3u, 900u}) {
            SCOPED_TRACE(std::to_string(r.machine) + " seed " + std::to_string(seed));
            resetWorld();
            setRandomSeed(seed);
            UserData record;
            record.coins = 500;
            GameRecord spin;
            spin.id = 7;
            spin.machine = r.machine;
            spin.bet = getBetCoin(static_cast<unsigned>(r.machine), 0, kWinLines);
            spin.feature = kHistoryBonus;
            const uint32_t rate = getBetRate(static_cast<unsigned>(r.machine), 0);
            record.game.start(spin, 0, 1, true, rate);
            record.game.bonusBegan({seed + 1, 40});
            record.game.bonusPicked(r.award * rate);
            GameInPlay back;
            ASSERT_TRUE(back.decode(record.game.encode()));
            record.game = back;
            const InterruptedGame done = finishInterrupted(record);
            EXPECT_EQ(done.credited, r.award * rate);
            EXPECT_EQ(record.coins, 500 + r.award * rate);
            EXPECT_EQ(done.bonus_played, 1);
        }
    }
    resetWorld();
}

// Begun but not picked: the model plays it from where its draws began, and
// draws what the game's source drew from there, whatever the relaunch's seed.
TEST(FinishInterrupted, ABonusUnderWayIsPlayedFromItsSavedDraws) {
    const RandomPosition from{31, 2345};
    for (int machine = 1; machine <= 3; ++machine) {
        SCOPED_TRACE(machine);
        const uint32_t rate = getBetRate(static_cast<unsigned>(machine), 0);
        // The source itself at that position.
        setRandomSeed(from.seed);
        for (uint64_t i = 0; i < from.words; ++i) randomSourceWord();
        GameBonusRandom door;
        const int64_t expected = simulateBonusGame(machine, door, BonusPlayerModel{}, rate).award;
        std::vector<int64_t> credited;
        for (const uint32_t seed : {5u, 6000u}) {
            resetWorld();
            setRandomSeed(seed);
            UserData record;
            GameRecord spin;
            spin.id = 8;
            spin.machine = machine;
            spin.bet = getBetCoin(static_cast<unsigned>(machine), 0, kWinLines);
            spin.feature = kHistoryBonus;
            record.game.start(spin, 0, 1, true, rate);
            record.game.bonusBegan(from);
            GameInPlay back;
            ASSERT_TRUE(back.decode(record.game.encode()));
            record.game = back;
            credited.push_back(finishInterrupted(record).credited);
        }
        EXPECT_EQ(credited[0], expected) << "the draws of the source from the saved position";
        EXPECT_EQ(credited[1], expected) << "the same on another seed";
    }
    resetWorld();
}

// A value of the earlier format (no bonus stage) reads and finishes as it did:
// its bonus game due is played out on the game's source.
TEST(FinishInterrupted, AValueOfTheEarlierFormatFinishesAsBefore) {
    GameRecord spin;
    spin.id = 9;
    spin.machine = 2;
    spin.bet = getBetCoin(2, 0, kWinLines);
    spin.feature = kHistoryBonus;
    const uint32_t rate = getBetRate(2, 0);
    const std::string old = "p1 9 300 1 0 1 " + std::to_string(rate) + " " + encodeGameRecord(spin);
    setRandomSeed(12);
    GameBonusRandom door;
    const int64_t bonus = simulateBonusGame(2, door, BonusPlayerModel{}, rate).award;

    resetWorld();
    setRandomSeed(12);
    UserData record;
    ASSERT_TRUE(record.game.decode(old));
    EXPECT_EQ(record.game.due, 300);
    EXPECT_EQ(record.game.bonus_due, 1);
    EXPECT_EQ(record.game.bonus_stage, GameInPlay::BonusStage::None);
    const InterruptedGame done = finishInterrupted(record);
    EXPECT_EQ(done.credited, 300 + bonus);
    EXPECT_FALSE(record.game.open);
    resetWorld();
}

// Rows of the formats before the series was kept finish at launch as they
// did: what the series had collected is credited and its games still to
// play are dropped, the game closed.
TEST(FinishInterrupted, RowsOfTheEarlierFormatsInASeriesFinishAsBefore) {
    GameRecord spin;
    spin.id = 21;
    spin.machine = 1;
    spin.bet = getBetCoin(1, 0, kWinLines);
    spin.lines = {{0, kPicFree, 3, 1800}};
    spin.feature = kHistoryFree;
    spin.free_games = 3;
    const std::string rate = std::to_string(getBetRate(1, 0));
    for (const std::string& head : {"p1 21 5400 0 0 1 " + rate, "p2 21 5400 0 0 1 " + rate + " 0 0 0 0"}) {
        SCOPED_TRACE(head);
        resetWorld();
        UserData record;
        record.coins = 1000;
        ASSERT_TRUE(record.game.decode(head + " " + encodeGameRecord(spin)));
        const InterruptedGame done = finishInterrupted(record);
        EXPECT_FALSE(done.continues);
        EXPECT_FALSE(record.game.open);
        EXPECT_EQ(done.credited, 5400);
        EXPECT_EQ(record.coins, 6400);
        EXPECT_EQ(interruptedGameText(done).find("continues"), std::string::npos);
    }
    resetWorld();
}

// A bonus game begun inside a series is played out from its saved draws, and
// the series then draws on from where that play-out stopped.
TEST(FinishInterrupted, ABonusUnderWayInASeriesIsPlayedOutAndTheSeriesGoesOn) {
    resetWorld();
    GameRecord spin;
    spin.id = 30;
    spin.machine = 1;
    spin.bet = getBetCoin(1, 0, kWinLines);
    spin.lines = {{0, kPicFree, 3, 1800}};
    spin.feature = kHistoryFree;
    const uint32_t rate = getBetRate(1, 0);
    UserData record;
    record.coins = 1000;
    record.game.start(spin, 1800, 0, true, rate);
    for (int i = 0; i < 4; ++i) record.game.playedFreeGame();
    record.game.settle(900);
    record.game.bonusStarted();
    const RandomPosition from{5, 120};
    record.game.bonusBegan(from);
    SeriesPoint& p = record.game.series;
    p.mode = SeriesPoint::Mode::Free;
    p.after_bonus = true;
    p.draws_saved = false;
    p.free_count = 4;
    p.free_num = 10;
    p.free_total = 2700;
    p.credited = 0;
    p.due = 2700;
    p.free_games = 4;
    ASSERT_EQ(checkGameInPlay(record.game), "");
    GameInPlay back;
    ASSERT_TRUE(back.decode(record.game.encode()));
    EXPECT_EQ(back.series, record.game.series);

    RandomReplay replay(from);
    const int64_t award = simulateBonusGame(1, replay, BonusPlayerModel{}, rate).award;
    setRandomSeed(999);
    const InterruptedGame done = finishInterrupted(record);
    EXPECT_TRUE(done.continues);
    EXPECT_EQ(done.bonus_played, 1);
    EXPECT_EQ(done.credited, award);
    EXPECT_EQ(record.coins, 1000 + award);
    ASSERT_TRUE(record.game.open) << "the series is still to play";
    EXPECT_EQ(record.game.due, 2700) << "paid with the series' total";
    EXPECT_EQ(record.game.record.free_games, 4);
    EXPECT_TRUE(record.game.series.draws_saved);
    EXPECT_EQ(record.game.series.from.words, replay.position().words);
    const std::string text = interruptedGameText(done);
    EXPECT_EQ(text.rfind("Your last game was interrupted. It continues now.", 0), 0u) << text;
    EXPECT_NE(text.find("bonus game was played out"), std::string::npos) << text;
    resetWorld();
}

// A zone game cut off after its win was credited goes back to its start:
// the coins it credited are taken back (it credits them again as it plays),
// and the launch itself credits nothing.
TEST(FinishInterrupted, AGameCutOffHalfWayIsTakenBackToItsSeriesPoint) {
    resetWorld();
    GameRecord spin;
    spin.id = 31;
    spin.machine = 1;
    spin.bet = getBetCoin(1, 0, kWinLines);
    spin.lines = {{0, kPicHight, 3, 500}};
    spin.feature = kHistoryZone;
    UserData record;
    record.coins = 50000;
    record.experience = 900;
    record.game.start(spin, 500, 0, true, getBetRate(1, 0));
    record.game.credit(500);
    record.game.playedZoneGame();
    SeriesPoint& p = record.game.series;
    p.mode = SeriesPoint::Mode::Zone;
    p.zone_count = 1;
    p.zone_num = 5;
    p.from = {8, 300};
    p.credited = 500;
    p.zone_games = 1;
    p.experience = 880;
    // The second game: counted, settled and credited before the cut.
    record.game.playedZoneGame();
    record.game.settle(1200);
    record.game.credit(1200);
    ASSERT_EQ(checkGameInPlay(record.game), "");
    const InterruptedGame done = finishInterrupted(record);
    EXPECT_TRUE(done.continues);
    EXPECT_EQ(done.credited, 0);
    EXPECT_EQ(record.coins, 50000 - 1200);
    EXPECT_EQ(record.game.record.credited, 500);
    EXPECT_EQ(record.game.record.zone_games, 1);
    EXPECT_EQ(record.game.due, 0);
    EXPECT_EQ(record.experience, 880);
    EXPECT_EQ(interruptedGameText(done), "Your last game was interrupted. It continues now.");
    resetWorld();
}

TEST(GameInPlayValue, ABonusStageIsRefusedWhereItCannotBe) {
    GameRecord spin;
    spin.id = 5;
    spin.machine = 1;
    spin.bet = 5000;
    spin.feature = kHistoryBonus;
    const uint32_t rate = getBetRate(1, 0);
    GameInPlay g;
    g.start(spin, 0, 1, true, rate);
    g.bonusBegan({1, 2});
    g.bonusPicked(10 * rate);
    const std::string good = g.encode();
    GameInPlay back;
    ASSERT_TRUE(back.decode(good));
    EXPECT_EQ(back.bonus_award, 10 * rate);
    EXPECT_EQ(back.bonus_from.words, 2u);
    const std::string head = "p2 5 0 1 0 1 " + std::to_string(rate) + " ";
    const std::string body = " " + encodeGameRecord(spin);
    for (const std::string& bad : {head + "3 1 2 0" + body, head + "2 1 2 " + std::to_string(10 * rate + 1) + body,
                                   head + "2 1 2 -" + std::to_string(rate) + body,
                                   "p2 5 0 0 0 1 " + std::to_string(rate) + " 1 1 2 0" + body}) {
        std::string why;
        EXPECT_FALSE(back.decode(bad, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

// The player's decisions ride in the value while the game is played; a
// value without them (every p1 value, and a p2 one saved before anything
// was decided) reads as nothing decided, and a field that cannot be one is
// refused with its reason.
TEST(GameInPlayValue, BonusDecisionsRoundTripAndAnAbsentFieldIsNone) {
    GameRecord spin;
    spin.id = 6;
    spin.machine = 3;
    spin.bet = getBetCoin(3, 0, kWinLines);
    spin.feature = kHistoryBonus;
    const uint32_t rate = getBetRate(3, 0);
    GameInPlay g;
    g.start(spin, 0, 1, true, rate);
    g.bonusBegan({4, 90});
    const std::string none = g.encode();
    g.bonusDecided({.taps = 0, .tap_frame = 0, .coins = {3, -1, 7}});
    const std::string decided = g.encode();
    GameInPlay back;
    ASSERT_TRUE(back.decode(decided));
    EXPECT_EQ(back.bonus_play.coins, (std::vector<int>{3, -1, 7}));
    EXPECT_EQ(back.encode(), decided);
    ASSERT_TRUE(back.decode(none));
    EXPECT_TRUE(back.bonus_play.empty());
    const std::string old = "p1 6 0 1 0 1 " + std::to_string(rate) + " " + encodeGameRecord(spin);
    ASSERT_TRUE(back.decode(old));
    EXPECT_TRUE(back.bonus_play.empty());
    g.bonusPicked(5 * rate);
    ASSERT_TRUE(back.decode(g.encode()));
    EXPECT_TRUE(back.bonus_play.empty()) << "the pick's award stands for the decisions";

    const std::string head = "p2 6 0 1 0 1 " + std::to_string(rate) + " 1 4 90 0 ";
    const std::string body = encodeGameRecord(spin);
    ASSERT_TRUE(back.decode(head + "0 0 2 5 -6 " + body));
    struct Bad { std::string field; const char* why; };
    const Bad bad[] = {
        {"0 0 2147483647 1 ", "2147483647 coins decided"},
        {"0 0 31 ", "31 coins decided"},
        {"0 0 -1 ", "-1 coins decided"},
        {"0 0 3 1 2 ", "a coin is missing"},  // the count says more than there is
        {"0 0 2 1 x ", "a coin is missing"},
        {"0 ", "a number is missing"},
        {"0 0 2 4 4 ", "decided twice"},
        {"0 0 1 99 ", "not one"},
        {"2 5 0 ", "taps decided in the coin game"},
    };
    for (const Bad& b : bad) {
        std::string why;
        EXPECT_FALSE(back.decode(head + b.field + body, &why)) << b.field;
        EXPECT_NE(why.find(b.why), std::string::npos) << b.field << ": " << why;
        EXPECT_FALSE(back.open);
    }
}

// --- a forged game in the record ---------------------------------------------------------------------

// A "PlayingGame" value the machines could have left: machine 3 at bet step
// 2 (rate 1,600, bet 80,000), a bonus game under way after two free games.
GameInPlay fairGame() {
    GameRecord spin;
    spin.id = 40;
    spin.time = 1798100000;
    spin.machine = 3;
    spin.bet_step = 2;
    spin.bet = getBetCoin(3, 2, kWinLines);
    spin.lines = {{0, kPicFree, 3, 16000}};
    spin.feature = kHistoryFree;
    GameInPlay g;
    g.start(spin, 16000, 0, true, getBetRate(3, 2));
    g.playedFreeGame();
    g.playedFreeGame();
    g.settle(48000);
    g.bonusStarted();
    // Its series as the second game began: one played, wilds standing on reel 2.
    g.series.mode = SeriesPoint::Mode::Free;
    g.series.free_count = 1;
    g.series.free_num = 10;
    g.series.free_total = 16000;
    g.series.sticky = 0b0110 << kVisibleRows;
    g.series.from = {77, 4000};
    g.series.due = 16000;
    g.series.free_games = 1;
    return g;
}

struct ForgedCase {
    const char* name;
    std::function<void(GameInPlay&)> forge;
    const char* why;  // a word of the reason logged
};

const std::vector<ForgedCase>& forgedCases() {
    static const std::vector<ForgedCase> cases = {
        {"2^31 - 1 bonus games due", [](GameInPlay& g) { g.bonus_due = INT32_MAX; }, "bonus games due"},
        {"two bonus games due at once", [](GameInPlay& g) { g.bonus_due = 2; }, "bonus games due"},
        {"a bonus due from a spin that started nothing",
         [](GameInPlay& g) { g.record.feature = kHistoryNoFeature; }, "started none"},
        {"INT64_MAX coins due", [](GameInPlay& g) { g.due = INT64_MAX; }, "coins due"},
        {"more due than three spins pay", [](GameInPlay& g) { g.due = 3 * maxSpinPay(3, 2) + 1; }, "coins due"},
        {"a bet rate of 2^32 - 1", [](GameInPlay& g) { g.bet_rate = UINT32_MAX; }, "bet rate"},
        {"the rate of another bet step", [](GameInPlay& g) { g.bet_rate = getBetRate(3, 4); }, "bet rate"},
        {"a bet the bet table does not have", [](GameInPlay& g) { g.record.bet = 123; }, "bet 123"},
        {"no such machine", [](GameInPlay& g) { g.record.machine = 9; }, "machine 9"},
        {"no such bet step", [](GameInPlay& g) { g.record.bet_step = 5; }, "bet step 5"},
        {"a jackpot due that the spin never won", [](GameInPlay& g) { g.jackpot_due = true; }, "jackpot"},
        {"2^31 - 1 free games played", [](GameInPlay& g) { g.record.free_games = INT32_MAX; }, "free and zone"},
        {"a negative credit so far", [](GameInPlay& g) { g.record.credited = -5; }, "negative"},
        {"a line pay past any spin", [](GameInPlay& g) { g.record.lines[0].pay = INT64_MAX; }, "more than a spin"},
        {"a stop off the strip", [](GameInPlay& g) { g.record.stops[2] = 64; }, "stop 64"},
        {"an id that would exhaust the serial", [](GameInPlay& g) { g.record.id = INT64_MAX; }, "game id"},
        {"coins decided in a bonus game not begun", [](GameInPlay& g) { g.bonus_play.coins = {1}; },
         "no bonus game being played"},
        {"a coin caught twice",
         [](GameInPlay& g) {
             g.bonusBegan({1, 2});
             g.bonusDecided({.taps = 0, .tap_frame = 0, .coins = {4, 4}});
         },
         "decided twice"},
        {"31 coins of a game of 30",
         [](GameInPlay& g) {
             g.bonusBegan({1, 2});
             g.bonus_play.coins.assign(31, 1);
         },
         "31 coins decided"},
        {"a coin past the thirty",
         [](GameInPlay& g) {
             g.bonusBegan({1, 2});
             g.bonus_play.coins = {-31};
         },
         "not one"},
        {"taps in the coin game",
         [](GameInPlay& g) {
             g.bonusBegan({1, 2});
             g.bonus_play.taps = 2;
             g.bonus_play.tap_frame = 40;
         },
         "taps decided"},
        {"decisions beside a picked award",
         [](GameInPlay& g) {
             g.bonusBegan({1, 2});
             g.bonusPicked(1600);
             g.bonus_play.coins = {1};
         },
         "no bonus game being played"},
        {"a series of no kind", [](GameInPlay& g) { g.series.mode = static_cast<SeriesPoint::Mode>(7); },
         "series is not one"},
        {"a series in a game with nothing left to play", [](GameInPlay& g) { g.feature_running = false; },
         "without one"},
        {"a series after a spin that started the bonus game", [](GameInPlay& g) { g.record.feature = kHistoryBonus; },
         "without one"},
        {"a zone that pays as a series", [](GameInPlay& g) {
             g.series.mode = SeriesPoint::Mode::Zone;
             g.series.next = SeriesPoint::Next::Pay;
         }, "cannot pay"},
        {"a series of 2^31 - 1 games", [](GameInPlay& g) { g.series.free_num = INT32_MAX; }, "series counter"},
        {"more free games played than the series has", [](GameInPlay& g) { g.series.free_count = 11; },
         "more free games played"},
        {"a held reel on a machine that holds none", [](GameInPlay& g) { g.series.hold[1] = 2; }, "held reel"},
        {"standing wilds outside the window", [](GameInPlay& g) { g.series.sticky = 1u << 20; }, "standing wilds"},
        {"a random position a replay could not reach", [](GameInPlay& g) { g.series.from.words = UINT64_MAX; },
         "random position"},
        {"a settlement position a replay could not reach", [](GameInPlay& g) { g.settled_at.words = UINT64_MAX; },
         "random position"},
        {"a series total past what its games pay", [](GameInPlay& g) { g.series.free_total = INT64_MAX; },
         "series total"},
        {"a series point past what the game has counted", [](GameInPlay& g) { g.series.free_games = 3; },
         "series point past"},
        {"more credited at the series point than since", [](GameInPlay& g) { g.series.credited = 1; },
         "series point past"},
    };
    return cases;
}

TEST(ForgedGame, TheReaderRefusesWhatItsMachineAndBetCannotHaveSettled) {
    const GameInPlay fair = fairGame();
    GameInPlay back;
    ASSERT_TRUE(back.decode(fair.encode())) << "the fair game is one: " << fair.encode();
    for (const ForgedCase& c : forgedCases()) {
        SCOPED_TRACE(c.name);
        GameInPlay forged = fair;
        c.forge(forged);
        std::string why;
        EXPECT_FALSE(back.decode(forged.encode(), &why)) << forged.encode();
        EXPECT_FALSE(back.open);
        EXPECT_NE(why.find(c.why), std::string::npos) << "reason given: " << why;
    }
}

// At launch a forged game is logged, kept aside under a key of its own and
// credits nothing; the record plays on from its coins.
TEST(ForgedGame, ALaunchKeepsItAsideAndCreditsNothing) {
    const std::string dir = makeTempDir("forged");
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    for (const ForgedCase& c : forgedCases()) {
        SCOPED_TRACE(c.name);
        resetWorld();
        eng::setLogEcho(false);
        eng::clearRecordedLog();
        removeTree(dir);
        ASSERT_TRUE(store.open(dir));
        userdata.coins = 250000;
        userdata.jackpot = 1000000;
        userdata.saveUserData();
        GameInPlay forged = fairGame();
        c.forge(forged);
        const std::string value = forged.encode();
        store.setString("PlayingGame", value);

        resetGame();  // the next launch, on the same store
        eng::clearRecordedLog();
        userdata.loadUserData();
        const InterruptedGame done = finishInterrupted(userdata);
        EXPECT_FALSE(done.finished);
        EXPECT_EQ(userdata.coins, 250000);
        EXPECT_EQ(userdata.jackpot, 1000000);
        EXPECT_EQ(logCount("\"PlayingGame\" holds a game that cannot be read"), 1);
        EXPECT_GE(logCount(c.why), 1) << "the log says why";

        userdata.saveUserData();
        EXPECT_EQ(store.getString("PlayingGame"), "");
        EXPECT_TRUE(loadGames(store).empty()) << "no row for a game never played";
        std::string kept_aside;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir + "/store.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key LIKE 'PlayingGameRefused-%'", -1, &st, nullptr);
        int found = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++found;
            kept_aside = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(kept_aside, value) << "kept aside as it was";
        store.close();
    }
    resetWorld();
    removeTree(dir);
}

// A stop signal during the resume ends it between bonus games: what was
// credited is saved and the rest stays open for the next launch.
TEST(ForgedGame, AStopDuringTheResumeSavesWhatWasCredited) {
    const std::string dir = makeTempDir("resume_stop");
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    resetWorld();
    eng::setLogEcho(false);
    ASSERT_TRUE(store.open(dir));
    userdata.coins = 1000;
    userdata.game = fairGame();
    userdata.game.series = {};  // no series kept: the game is finished at launch
    const int64_t due = userdata.game.due;
    const InterruptedGame done = finishInterrupted(userdata, [] { return true; });
    EXPECT_TRUE(done.stopped);
    EXPECT_EQ(done.bonus_played, 0);
    EXPECT_EQ(userdata.coins, 1000 + due);
    GameInPlay saved;
    ASSERT_TRUE(saved.decode(store.getString("PlayingGame")));
    EXPECT_TRUE(saved.open);
    EXPECT_EQ(saved.due, 0);
    EXPECT_EQ(saved.bonus_due, 1) << "the bonus game is left for the next launch";
    bool found = false;
    EXPECT_EQ(readStoreInt(dir + "/store.db", "Coin2", found), 1000 + due);

    resetGame();
    userdata.loadUserData();
    const InterruptedGame next = finishInterrupted(userdata);
    EXPECT_EQ(next.bonus_played, 1);
    EXPECT_FALSE(userdata.game.open);
    EXPECT_EQ(loadGames(store).size(), 1u);
    store.close();
    resetWorld();
    removeTree(dir);
}

// --- a series interrupted -----------------------------------------------------------------------------

// The first paid spin of a seeded run starts free games or the zone (a seed
// searched with the game's own stop draw and evaluation, or machine 1's
// forced stops of a record past 100 spins without free games). One run
// plays the game through; another, from the same start, is cut off inside
// the series and relaunched on another seed: the rest of the series is
// played on the same draws and the game ends on the same row, coins and
// record. A seed is taken when its series reaches the moment and wins no
// bonus game (the player's taps in one would differ between the runs).
struct SeriesCutCase {
    const char* name;
    int machine;
    bool zone;
    std::function<bool()> at;  // the moment the process ends
};

bool playingSeries(int m, bool zone) {
    return machine(m).machine_mode == (zone ? kMachineZone : kMachineFree);
}

const std::vector<SeriesCutCase>& seriesCutCases() {
    static const std::vector<SeriesCutCase> cases = {
        {"free games, the first waiting for SPIN", 1, false,
         [] { return playingSeries(1, false) && machine(1).spin_state == kSpinLockWait; }},
        {"free games, the third one's reels turning", 1, false,
         [] {
             return playingSeries(1, false) && userdata.game.record.free_games >= 3 &&
                    machine(1).spin_state == kSpinReels;
         }},
        {"free games paid, their total counting up", 1, false,
         [] { return playingSeries(1, false) && machine(1).spin_state == kSpinSeriesOffer; }},
        {"free games with wilds standing", 3, false,
         [] { return playingSeries(3, false) && numeric.free3_flag && machine(3).spin_state == kSpinReels; }},
        {"free games with their cells drawn wild", 2, false,
         [] { return playingSeries(2, false) && numeric.free2_flag && machine(2).spin_state == kSpinAfter; }},
        {"free games won, the spin's reels still turning", 1, false,
         [] {
             return machine(1).machine_mode == kMachineNormal && userdata.game.open &&
                    userdata.game.record.feature == kHistoryFree && machine(1).spin_state == kSpinReels;
         }},
        {"the zone won, the spin's reels still turning", 3, true,
         [] {
             return machine(3).machine_mode == kMachineNormal && userdata.game.open &&
                    userdata.game.record.feature == kHistoryZone && machine(3).spin_state == kSpinReels;
         }},
        {"the zone, its second game settled", 1, true,
         [] {
             const MachineFrame& m = machine(1);
             return playingSeries(1, true) && userdata.game.record.zone_games >= 2 && m.spin_state > kSpinSettle &&
                    m.spin_state <= kSpinEndGame;
         }},
    };
    return cases;
}

class SeriesCutOff : public GameLedger, public ::testing::WithParamInterface<int> {
protected:
    struct Outcome {
        GameRecord row;
        int64_t coins = 0, experience = 0;
        int won_free = 0, won_bonus = 0, won_zone = 0, won_long = 0;
        RandomPosition draws;  // where the source stands as the game ends
        std::map<int, std::string> windows;  // each series game's evaluated window, by its number
    };

    // Keeps the window of a series game as it settles: its stops, the cells
    // the machine's wild feature turned, the wild state it plays with, and its pay.
    void watch() {
        const MachineFrame& m = machine(machine_no);
        if (m.spin_state != kSpinSettle) return;
        int n = 0;
        if (m.machine_mode == kMachineFree) n = 1000 * m.free_game_num + m.free_game_count;
        else if (m.machine_mode == kMachineZone) n = -(1000 * m.hight_game_num + m.hight_game_count);
        else return;
        // The stop window the reels show (wilds included) and what it paid.
        std::string w;
        for (int r = 1; r <= kVisibleRows; ++r)
            for (int cell : drawpic.stop_pic_tbl[r]) w += std::to_string(cell) + ' ';
        // The wild state the game carries: held reels, standing and drawn cells.
        w += "holds";
        for (int32_t h : numeric.free1_hold_count) w += ' ' + std::to_string(h);
        w += " cells";
        for (int k = 0; k < kReels; ++k)
            for (int r = 0; r < kVisibleRows; ++r)
                w += std::to_string(numeric.free3_row_mark[k][r]) + std::to_string(numeric.free2_row_mark[k][r]);
        windows_[n] = w + " pays " + std::to_string(payout.pay_total);
    }
    bool playWatching(const std::function<bool()>& done, int spins) {
        return playUntil([&] {
            watch();
            return done();
        }, spins);
    }
    std::map<int, std::string> windows_;

    // A new record in `dir` with machine `m` open (machine 1's free games:
    // a record past 100 spins), the next spin's draws from `spin_seed`.
    void begin(const std::string& dir, const SeriesCutCase& c, uint32_t spin_seed) {
        std::filesystem::create_directories(dir);
        LaunchOptions o = launchOptions();
        o.save_dir = dir;
        o.setSeed(1000);
        launch(o);
        if (c.machine == 1 && !c.zone) userdata.spin_counter = 100;
        ASSERT_TRUE(reachLobbyWithEveryMachine());
        machine_no = c.machine;
        ASSERT_TRUE(openMachineFromLobby(c.machine, 0));
        setRandomSeed(spin_seed);
    }

    // A seed from `from` on whose next paid spin, drawn now, shows three
    // free or chance symbols or more (before its production, which may move
    // a reel: the run checks what the spin started).
    uint32_t featureSeed(uint32_t from, bool zone) {
        for (uint32_t s = from;; ++s) {
            setRandomSeed(s);
            GameRandom rng;
            if (rng.range(0, 65536) == 0) continue;  // the jackpot draw comes first
            int draw[kReels], saved[kReels];
            drawStops(rng, false, draw, saved);
            PicWindow w;
            buildDrawWindow(drawpic.pic_list, draw, w);
            PayOut out = payout;
            countWinLines(w, out, 1, 1, true, kPicStatusNone);
            if (zone ? out.hight_flag : out.free_flag && !out.bonus_flag) return s;
        }
    }

    // Plays until the first game with the wanted feature has begun; its id.
    int64_t playToFeature(bool zone) {
        const int wanted = zone ? kHistoryZone : kHistoryFree;
        if (!playWatching([&] { return userdata.game.open && userdata.game.record.feature == wanted; }, 1)) return 0;
        return userdata.game.record.id;
    }

    Outcome playToEnd(int64_t id) {
        Outcome o;
        EXPECT_TRUE(playWatching([&] { return !userdata.game.open || userdata.game.record.id != id; }, 3))
            << "the game never ended: " << whereNow();
        o.windows = windows_;
        for (const GameRecord& r : kept())
            if (r.id == id) o.row = r;
        o.coins = userdata.coins;
        o.experience = userdata.experience;
        o.won_free = userdata.free_game_count;
        o.won_bonus = userdata.bonus_game_count;
        o.won_zone = userdata.high_game_count;
        o.won_long = userdata.long_pic_count;
        o.draws = randomPosition();
        return o;
    }
};

TEST_P(SeriesCutOff, TheRelaunchPlaysTheRestOnTheSameDraws) {
    const SeriesCutCase& c = seriesCutCases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    const bool forced = c.machine == 1 && !c.zone;
    Outcome whole;
    uint32_t seed = 0;
    int64_t id = 0;
    for (uint32_t tries = 0, from = 1; tries < 60 && id == 0; ++tries) {
        session.finish();
        resetWorld();
        begin(save_dir + "/whole" + std::to_string(tries), c, 0);
        if (HasFatalFailure()) return;
        windows_.clear();
        seed = forced ? from : featureSeed(from, c.zone);
        from = seed + 1;
        setRandomSeed(seed);
        id = playToFeature(c.zone);
        // The production may move the start away, the series may never come to the moment.
        if (id == 0 || !playWatching([&] { return c.at() || !userdata.game.open; }, 3) || !c.at()) {
            id = 0;
            continue;
        }
        whole = playToEnd(id);
        if (whole.row.id != id || whole.row.bonus_games != 0) id = 0;
    }
    ASSERT_NE(id, 0) << "no seed reached the moment in a series without a bonus game";

    session.finish();
    resetWorld();
    const std::string dir = save_dir + "/cut";
    begin(dir, c, 0);
    windows_.clear();
    setRandomSeed(seed);
    ASSERT_EQ(playToFeature(c.zone), id);
    ASSERT_TRUE(playWatching(c.at, 3)) << "never reached: " << c.name;

    eng::KeyValueStore::instance().close();
    eng::clearRecordedLog();
    LaunchOptions o = launchOptions();
    o.save_dir = dir;
    o.setSeed(seed + 7919);
    relaunch(o);
    // Straight into the machine's series, the message over it.
    ASSERT_TRUE(stepUntil([&] { return boxText() != ""; }, 600, "the message"));
    std::string text = boxText();
    std::replace(text.begin(), text.end(), '\n', ' ');  // the box wraps its lines
    // A zone not yet begun pays its start at once, and the message says so after.
    EXPECT_EQ(text.rfind("Your last game was interrupted. It continues now.", 0), 0u) << text;
    EXPECT_FALSE(sawMode(kModeTitle)) << "no title before the series";
    EXPECT_EQ(mode(), kMachineModeTbl[c.machine].play);
    session.press(std::string(kMessageBoxName) + "/id_yes_btn");
    ASSERT_TRUE(stepUntilMachineMode(c.machine, c.zone ? kMachineZone : kMachineFree, 300));
    const Outcome cut = playToEnd(id);

    GameRecord expected = whole.row;
    expected.resumed = true;  // the one mark of the interruption
    EXPECT_EQ(cut.row, expected) << "row " << encodeGameRecord(cut.row) << "\nwanted " << encodeGameRecord(expected);
    EXPECT_EQ(cut.coins, whole.coins);
    EXPECT_EQ(cut.experience, whole.experience);
    EXPECT_EQ(std::tie(cut.won_free, cut.won_bonus, cut.won_zone, cut.won_long),
              std::tie(whole.won_free, whole.won_bonus, whole.won_zone, whole.won_long));
    EXPECT_EQ(cut.windows, whole.windows) << "each game plays the same window and wild state and pays the same";
    EXPECT_GT(whole.windows.size(), 2u);
    EXPECT_EQ(cut.draws.seed, whole.draws.seed) << "the series drew on the first run's source";
    EXPECT_EQ(cut.draws.words, whole.draws.words) << "and as many words";
}

INSTANTIATE_TEST_SUITE_P(Moments, SeriesCutOff,
                         ::testing::Range(0, static_cast<int>(seriesCutCases().size())));

// --- the program ----------------------------------------------------------------------------------

TEST(HistoryProgram, KeptGamesAddUpToTheCoinsOfASeededAutoPlayRun) {
    const std::string dir = makeTempDir("history_program");
    const std::string script = dir + "/auto.txt";
    {
        // Title, login roulette, machine 1 at the lowest bet, auto-play, and
        // the presses a bonus game and the zone wait for.
        std::string s = "100 tap 10 10\n200 press id_login_bonus/id_tap_area\n420 press id_login_bonus/id_tap_area\n"
                        "500 press id_login_bonus/id_tap_area\n700 tap 96 160\n702 tap 300 221\n900 key a\n";
        // The script cannot see the game's state, so it repeats the presses blindly every ten
        // frames, whether or not something waits for them.
        for (int f = 1000; f < 40000; f += 10) {
            s += std::to_string(f) + " press id_message_box/id_no_btn\n";
            s += std::to_string(f + 2) + " press id_ui_layer/id_spin_btn\n";
            s += std::to_string(f + 3) + " tap 240 167\n";
            // First at frame 1205, as 1200 is the first multiple of 600 that the loop meets.
            if (f % 600 == 0) s += std::to_string(f + 5) + " key a\n";
        }
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(s.c_str(), f);
        std::fclose(f);
    }
    std::string out, err;
    ASSERT_EQ(runGameProgram({"--headless", "--quiet", "--save-dir", dir, "--seed", "2", "--date", "2026-12-20",
                              "--script", script, "--frames", "40000", "--state-json", "--assets",
                              SLOT_TEST_ASSET_DIR},
                             out, err),
              0)
        << err;
    const auto end_coins = jsonNumber(out, "coins");
    ASSERT_TRUE(end_coins.has_value()) << out;
    bool found = false;
    // The login prize is not part of any game's row, so it is read from the store and added to the
    // starting coins below.
    const long long login = readStoreInt(dir + "/store.db", "LoginCoins2", found);
    ASSERT_TRUE(found);
    const std::string playing_dir = dir;

    std::string lines;
    ASSERT_EQ(runGameProgram({"--history", "--quiet", "--save-dir", dir}, lines, err), 0) << err;
    int64_t bets = 0, credits = 0, last_id = 0, count = 0;
    size_t pos = 0;
    bool features = false;
    // Takes one line a game. A last line without its line break fails, so output that was cut
    // short does not pass.
    while (pos < lines.size()) {
        const size_t nl = lines.find('\n', pos);
        ASSERT_NE(nl, std::string::npos) << "every game ends its line";
        const std::string line = lines.substr(pos, nl - pos);
        pos = nl + 1;
        // A line without an id counts as -1, which fails the order check because last_id starts at
        // 0.
        const int64_t id = static_cast<int64_t>(jsonNumber(line, "id").value_or(-1));
        EXPECT_GT(id, last_id) << "oldest first";
        last_id = id;
        bets += static_cast<int64_t>(jsonNumber(line, "bet").value_or(0));
        credits += static_cast<int64_t>(jsonNumber(line, "credited").value_or(0));
        features = features || jsonString(line, "feature").value_or("none") != "none";
        ++count;
    }
    EXPECT_GT(count, 20);
    // The sum below needs each game's row; a run longer than the history keeps would lose the bets
    // and credits of its oldest games.
    EXPECT_LE(count, kHistoryKeep) << "a run that stays within the kept games";
    EXPECT_TRUE(features) << "the run reaches a feature";
    // A game still open at the end took its bet and is not in the history yet.
    GameInPlay open;
    {
        eng::KeyValueStore& store = eng::KeyValueStore::instance();
        ASSERT_TRUE(store.open(playing_dir));
        ASSERT_TRUE(open.decode(store.getString("PlayingGame")));
        // Closed again before the program runs once more.
        store.close();
    }
    // Corrects the sum for a game the frame limit cut off: with a bet of 5,000 and 1,200 credited
    // so far, it adds -3,800. With no open game it adds nothing.
    const int64_t pending = open.open ? open.record.credited - open.record.bet : 0;
    EXPECT_EQ(kNewCoins + login - bets + credits + pending, static_cast<int64_t>(*end_coins))
        << "start coins - bets + credits = end coins";

    // A folder never played in has no games, and looking makes no store there.
    std::string none;
    // Asking for the history of a missing folder succeeds with empty output and must not create
    // the folder.
    EXPECT_EQ(runGameProgram({"--history", "--quiet", "--save-dir", dir + "/never"}, none, err), 0) << err;
    EXPECT_EQ(none, "");
    EXPECT_FALSE(std::filesystem::exists(dir + "/never"));
    removeTree(dir);
}

}  // namespace
