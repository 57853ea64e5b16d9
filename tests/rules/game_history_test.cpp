// The game history's rows: what is kept comes back whole, newest first, the
// table never holds more than its hundred games, and the totals add up.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "rules/game_history.h"
#include "rules/game_tables.h"
#include "support/game_fixture.h"

namespace {

// Runs the game history against a real store on disk: records are built, written as rows, read
// back and summed into totals. Each test gets its own temporary directory, opened before it and
// removed after it, while the store object itself is one shared instance. The tests go through
// appendGame and loadGames, and reach below them to raw rows or the encoder where a damaged or
// forged record is needed. Log lines are part of what is checked, so tests that count them clear
// the log just before loading.
class GameHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::clearRecordedLog();
        dir = makeTempDir("history");
        ASSERT_TRUE(store().open(dir));
    }
    // The store is a single instance that outlives the test, so it is closed before its directory
    // goes; left open, it would carry over into the next test.
    void TearDown() override {
        store().close();
        removeTree(dir);
    }
    static eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }

    // A game of machine 1 + id % 3 at bet step `step` (its bet from the bet table).
    static GameRecord game(int64_t id, int step, int64_t credited, int feature = kHistoryNoFeature) {
        // Fields follow from the id, so neighbouring games differ and a mixed-up row shows. Id 42
        // gives machine 1 + 42 % 3 = 1. The remainders keep stops and symbols in range as long as
        // the id is not negative.
        GameRecord g;
        g.id = id;
        g.time = 1700000000 + id;
        g.machine = 1 + static_cast<int>(id % 3);
        g.bet_step = step;
        g.bet = getBetCoin(static_cast<unsigned>(g.machine), static_cast<unsigned>(step), kWinLines);
        for (int k = 0; k < kReels; ++k) g.stops[k] = static_cast<int>((id * 7 + k) % kStripLength);
        for (int r = 0; r < kVisibleRows; ++r) {
            for (int k = 0; k < kReels; ++k) g.window[r][k] = (r * kReels + k + static_cast<int>(id)) % kSymbolIds;
        }
        // A game without a credit has no winning line, and a winning one has a single line paying
        // the whole credit. Tests below rely on both shapes.
        if (credited > 0) g.lines.push_back({13, 4, 3, credited});
        g.feature = feature;
        g.credited = credited;
        g.coins_after = 1000000 - g.bet + credited;
        return g;
    }

    std::string dir;
};

TEST_F(GameHistoryTest, AGameComesBackWhole) {
    // 3000000000 is above the signed 32-bit maximum of 2147483647. The line pays set next add up
    // to only 3250, so reading back does not require them to equal the credit.
    GameRecord g = game(42, 0, 3000000000LL, kHistoryFree);  // a credit past 32 bits
    g.lines = {{1, 3, 5, 2000}, {50, 12, 4, 1000}, {0, kPicFree, 3, 250}};
    g.free_games = 23;
    g.zone_games = 5;
    g.bonus_games = 1;
    g.jackpot = true;
    g.resumed = true;
    store().beginBatch();
    ASSERT_TRUE(appendGame(store(), g));
    ASSERT_TRUE(store().commitBatch());

    // Reopening makes the load work from what was committed to the directory, not from state held
    // by the open store.
    store().close();
    ASSERT_TRUE(store().open(dir));
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0], g);
}

TEST_F(GameHistoryTest, KeepsTheNewestHundredNewestFirst) {
    // Every fourth game wins, so rows with and without a line are mixed. With 30 games too many,
    // ids 1 to 30 must drop out and 31 is the oldest left.
    for (int64_t id = 1; id <= kHistoryKeep + 30; ++id) ASSERT_TRUE(appendGame(store(), game(id, 1, id % 4 ? 0 : 400)));
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(static_cast<int64_t>(games.size()), kHistoryKeep);
    EXPECT_EQ(games.front().id, kHistoryKeep + 30);
    EXPECT_EQ(games.back().id, 31);
    for (size_t i = 1; i < games.size(); ++i) EXPECT_GT(games[i - 1].id, games[i].id) << "at " << i;
}

// The table is trimmed now and then, not with every game: it never holds
// more than the slack past the kept games, and readers see only those.
TEST_F(GameHistoryTest, TheTableStaysWithinItsSlackAndReadersSeeTheNewestHundred) {
    size_t most = 0;
    for (int64_t id = 1; id <= 4 * kHistoryKeep; ++id) {
        ASSERT_TRUE(appendGame(store(), game(id, 1, 0)));
        // Counts the raw rows after each append, because loadGames would hide the surplus. The
        // equality below proves both that the slack is used up and that it is never exceeded.
        most = std::max(most, store().loadRows(kHistoryTable).size());
    }
    EXPECT_EQ(most, static_cast<size_t>(kHistoryKeep + kHistoryTrimSlack));
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(static_cast<int64_t>(games.size()), kHistoryKeep);
    EXPECT_EQ(games.front().id, 4 * kHistoryKeep);
    EXPECT_EQ(games.back().id, 3 * kHistoryKeep + 1);
}

TEST_F(GameHistoryTest, AGameIsKeptOnce) {
    ASSERT_TRUE(appendGame(store(), game(7, 1, 500)));
    // The refused duplicate must also fail the commit of its batch, and the first record with its
    // credit of 500 stays.
    store().beginBatch();
    EXPECT_FALSE(appendGame(store(), game(7, 1, 900)));
    EXPECT_FALSE(store().commitBatch());
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].credited, 500);
}

TEST_F(GameHistoryTest, ADamagedRowIsLoggedAndTheOthersLoad) {
    ASSERT_TRUE(appendGame(store(), game(1, 1, 0)));
    ASSERT_TRUE(appendGame(store(), game(3, 1, 700)));
    // Credit 0 means no lines, so the last number of this text is the line count. That is what the
    // last broken body replaces with 65.
    const std::string good = encodeGameRecord(game(2, 1, 0));
    const std::vector<std::string> broken = {
        "", "g1", "g9 1 2 3", good.substr(0, good.size() / 2), good + " 5", "g1 x" + good.substr(2),
        good.substr(0, good.rfind(' ')) + " 65",  // more lines than a spin can have
    };
    int64_t id = 100;
    for (const std::string& body : broken) {
        GameRecord out;
        EXPECT_FALSE(decodeGameRecord(body, out)) << "'" << body << "'";
        // Written as raw rows, since appendGame takes a record and could not store such text. Ids
        // from 100 up keep clear of the good games 1 and 3.
        ASSERT_TRUE(store().appendRow(kHistoryTable, id++, body));
    }
    // Drops what was logged so far, so the count below covers loadGames alone: one line for each
    // broken body.
    eng::clearRecordedLog();
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].id, 3);
    EXPECT_EQ(games[1].id, 1);
    int logged = 0;
    for (const std::string& line : eng::recordedLog()) logged += line.find("cannot be read") != std::string::npos;
    EXPECT_EQ(logged, static_cast<int>(broken.size()));
}

TEST_F(GameHistoryTest, TotalsAddUpTheKeptGames) {
    std::vector<GameRecord> games = {game(1, 0, 0), game(2, 0, 900, kHistoryFree), game(3, 1, 50),
                                     game(4, 1, 12000, kHistoryBonus), game(5, 4, 0, kHistoryZone)};
    games[1].free_games = 10;
    games[3].bonus_games = 1;
    games[4].zone_games = 5;
    games[4].jackpot = true;
    const HistoryTotals t = historyTotals(games);
    EXPECT_EQ(t.spins, 5);
    // The id picks the machine, so ids 1 to 5 play machines 2, 3, 1, 2 and 3. The sum is 380000.
    EXPECT_EQ(t.bet, 10000 + 20000 + 10000 + 20000 + 320000);  // machines 2, 3, 1, 2, 3 at their steps
    EXPECT_EQ(t.won, 12950);
    EXPECT_EQ(t.largest_win, 12000);
    EXPECT_EQ(t.free_starts, 1);
    EXPECT_EQ(t.zone_starts, 1);
    EXPECT_EQ(t.bonus_starts, 1);
    EXPECT_EQ(t.jackpots, 1);
    EXPECT_EQ(t.free_games, 10);
    EXPECT_EQ(t.zone_games, 5);
    EXPECT_EQ(t.bonus_games, 1);
    EXPECT_EQ(historyTotals({}).largest_win, 0);
}

// Totals over games at the top of their amounts stay at the top.
TEST_F(GameHistoryTest, TotalsStayAtTheirLimits) {
    // Two amounts of INT64_MAX cannot be added in 64 bits, so the sums must be capped instead of
    // wrapping to a negative total. The game counts need no cap: twice INT32_MAX is 4294967294.
    std::vector<GameRecord> games = {game(1, 0, 0, kHistoryFree), game(2, 0, 0, kHistoryFree)};
    for (GameRecord& g : games) {
        g.bet = INT64_MAX;
        g.credited = INT64_MAX;
        g.free_games = g.zone_games = g.bonus_games = INT32_MAX;
    }
    const HistoryTotals t = historyTotals(games);
    EXPECT_EQ(t.bet, INT64_MAX);
    EXPECT_EQ(t.won, INT64_MAX);
    EXPECT_EQ(t.largest_win, INT64_MAX);
    EXPECT_EQ(t.free_games, 2 * int64_t{INT32_MAX}) << "64-bit totals of 32-bit counts add up exactly";
}

// A row is read only within what its machine and bet can have played.
TEST_F(GameHistoryTest, ARowOutsideItsMachineAndBetIsRefusedWithAReason) {
    GameRecord fair = game(5, 2, 900, kHistoryFree);
    fair.free_games = 12;
    fair.bonus_games = 1;
    GameRecord back;
    // The unforged record must decode first; otherwise the refusals below could come from
    // something other than the forged field.
    ASSERT_TRUE(decodeGameRecord(encodeGameRecord(fair), back));
    // The forge is a plain function pointer, so the lambdas cannot capture. The last member is a
    // fragment looked for in the reason, not its full text.
    struct Case {
        const char* name;
        void (*forge)(GameRecord&);
        const char* why;
    };
    const Case cases[] = {
        {"machine 0", [](GameRecord& g) { g.machine = 0; }, "machine 0"},
        {"bet step 7", [](GameRecord& g) { g.bet_step = 7; }, "bet step 7"},
        {"a bet not in the table", [](GameRecord& g) { g.bet = 4294967295; }, "bet 4294967295"},
        {"a stop off the strip", [](GameRecord& g) { g.stops[0] = -1; }, "stop -1"},
        {"a symbol that is none", [](GameRecord& g) { g.window[3][4] = 14; }, "symbol 14"},
        {"feature 4", [](GameRecord& g) { g.feature = 4; }, "feature 4"},
        {"free games past any chain", [](GameRecord& g) { g.free_games = kMaxGamesInGame + 1; }, "free and zone"},
        {"more bonus games than spins", [](GameRecord& g) { g.bonus_games = 14; }, "bonus games"},
        {"a negative count", [](GameRecord& g) { g.zone_games = -1; }, "negative"},
        {"a negative credit", [](GameRecord& g) { g.credited = -1; }, "negative"},
        {"line 51", [](GameRecord& g) { g.lines[0].line = 51; }, "line 51"},
        {"a pay past a spin at this bet", [](GameRecord& g) { g.lines[0].pay = maxSpinPay(g.machine, g.bet_step) + 1; },
         "more than a spin"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the forgeries from piling up, so the reason can only
        // concern one field.
        GameRecord forged = fair;
        c.forge(forged);
        std::string why;
        EXPECT_FALSE(decodeGameRecord(encodeGameRecord(forged), back, &why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": reason given: " << why;
    }
    // Loaded from the store, a forged row is logged with its reason and left out.
    GameRecord forged = fair;
    forged.id = 6;
    forged.bet = 1;
    // Appending succeeds even for the forged bet: the check happens on reading. The third row has
    // a sound body, so only its row id of INT64_MAX can get it refused.
    ASSERT_TRUE(appendGame(store(), fair));
    ASSERT_TRUE(appendGame(store(), forged));
    ASSERT_TRUE(store().appendRow(kHistoryTable, INT64_MAX, encodeGameRecord(fair)));
    eng::clearRecordedLog();
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].id, 5);
    int logged = 0;
    for (const std::string& line : eng::recordedLog()) {
        // The space after the 1 keeps a bet such as 10000 from matching. Game and bet must stand
        // in the same log line to count.
        logged += line.find("game 6") != std::string::npos && line.find("bet 1 ") != std::string::npos;
        logged += line.find("id is out of range") != std::string::npos;
    }
    EXPECT_EQ(logged, 2);
}

}  // namespace
