// The game history's rows: what is kept comes back whole, newest first, the
// table never holds more than its hundred games, and the totals add up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "rules/game_history.h"
#include "support/game_fixture.h"

namespace {

// Writes game records through appendGame and reads them back with loadGames, using the one shared
// store opened in a fresh temporary directory. The store is closed before the directory is
// removed, so the tests do not see each other's rows. Records come from game(), which derives its
// contents from the id, and tests then change the fields they care about. The encoder and decoder
// are also called directly to make and try damaged rows, and the totals are computed from plain
// vectors without the store.
class GameHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::clearRecordedLog();
        dir = makeTempDir("history");
        ASSERT_TRUE(store().open(dir));
    }
    void TearDown() override {
        store().close();
        removeTree(dir);
    }
    static eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }

    // The same id gives the same record, and the remainders keep the derived values in range: id 8
    // gives machine 3 and bet step 1. The balance starts from 1,000,000, so a bet of 100 and a
    // credit of 500 leave 1,000,400.
    static GameRecord game(int64_t id, int64_t bet, int64_t credited, int feature = kHistoryNoFeature) {
        GameRecord g;
        g.id = id;
        g.time = 1700000000 + id;
        g.machine = 1 + static_cast<int>(id % 3);
        g.bet_step = static_cast<int>(id % 7);
        g.bet = bet;
        for (int k = 0; k < kReels; ++k) g.stops[k] = static_cast<int>((id * 7 + k) % kStripLength);
        for (int r = 0; r < kVisibleRows; ++r) {
            for (int k = 0; k < kReels; ++k) g.window[r][k] = (r * kReels + k + static_cast<int>(id)) % kSymbolIds;
        }
        // A losing game has no lines; a winning one has a single line that carries the whole
        // credit.
        if (credited > 0) g.lines.push_back({13, 4, 3, credited});
        g.feature = feature;
        g.credited = credited;
        g.coins_after = 1000000 - bet + credited;
        return g;
    }

    std::string dir;
};

TEST_F(GameHistoryTest, AGameComesBackWhole) {
    GameRecord g = game(42, 5000, 3000000000LL, kHistoryFree);  // a credit past 32 bits
    // These lines replace the one from game() and do not add up to the credit. That is fine here,
    // as the round trip keeps fields and checks no sums.
    g.lines = {{1, 3, 5, 2000}, {50, 12, 4, 1000}, {0, kPicFree, 3, 250}};
    g.free_games = 23;
    g.zone_games = 5;
    g.bonus_games = 1;
    g.jackpot = true;
    g.resumed = true;
    store().beginBatch();
    ASSERT_TRUE(appendGame(store(), g));
    ASSERT_TRUE(store().commitBatch());

    // Closing and opening again makes the rows come from the saved data and not from the open
    // store.
    store().close();
    ASSERT_TRUE(store().open(dir));
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0], g);
}

TEST_F(GameHistoryTest, KeepsTheNewestHundredNewestFirst) {
    for (int64_t id = 1; id <= kHistoryKeep + 30; ++id) ASSERT_TRUE(appendGame(store(), game(id, 100, id % 4 ? 0 : 400)));
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(static_cast<int64_t>(games.size()), kHistoryKeep);
    EXPECT_EQ(games.front().id, kHistoryKeep + 30);
    // With 30 games too many, ids 1 to 30 are dropped and 31 is the oldest left, whatever
    // kHistoryKeep is.
    EXPECT_EQ(games.back().id, 31);
    // Strictly falling ids also rule out a game listed twice.
    for (size_t i = 1; i < games.size(); ++i) EXPECT_GT(games[i - 1].id, games[i].id) << "at " << i;
}

TEST_F(GameHistoryTest, AGameIsKeptOnce) {
    ASSERT_TRUE(appendGame(store(), game(7, 100, 500)));
    // The refused second row makes the whole batch fail, so the commit reports false too and the
    // first record keeps its 500.
    store().beginBatch();
    EXPECT_FALSE(appendGame(store(), game(7, 100, 900)));
    EXPECT_FALSE(store().commitBatch());
    const std::vector<GameRecord> games = loadGames(store());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].credited, 500);
}

TEST_F(GameHistoryTest, ADamagedRowIsLoggedAndTheOthersLoad) {
    ASSERT_TRUE(appendGame(store(), game(1, 100, 0)));
    ASSERT_TRUE(appendGame(store(), game(3, 100, 700)));
    const std::string good = encodeGameRecord(game(2, 100, 0));
    // Each entry breaks one rule: empty text, a tag alone, another tag, a text cut in half, a
    // number too many, a letter where a number belongs. Game 2 wins nothing, so its text ends with
    // the line count, which the last entry turns into 65.
    const std::vector<std::string> broken = {
        "", "g1", "g9 1 2 3", good.substr(0, good.size() / 2), good + " 5", "g1 x" + good.substr(2),
        good.substr(0, good.rfind(' ')) + " 65",  // more lines than a spin can have
    };
    int64_t id = 100;
    for (const std::string& body : broken) {
        GameRecord out;
        EXPECT_FALSE(decodeGameRecord(body, out)) << "'" << body << "'";
        // appendRow takes the raw text, so damaged rows get in without the encoder. Their ids
        // start at 100, which makes them newer than the good rows, and loading has to get past
        // them.
        ASSERT_TRUE(store().appendRow(kHistoryTable, id++, body));
    }
    // Cleared so that only messages from loadGames are counted, not those of the steps above.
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
    std::vector<GameRecord> games = {game(1, 100, 0), game(2, 100, 900, kHistoryFree), game(3, 200, 50),
                                     game(4, 200, 12000, kHistoryBonus), game(5, 500, 0, kHistoryZone)};
    // The index is one less than the id: games[1] is game 2. The starts are counted from the
    // feature, the games played are summed from these fields.
    games[1].free_games = 10;
    games[3].bonus_games = 1;
    games[4].zone_games = 5;
    games[4].jackpot = true;
    const HistoryTotals t = historyTotals(games);
    EXPECT_EQ(t.spins, 5);
    EXPECT_EQ(t.bet, 1100);
    EXPECT_EQ(t.won, 12950);
    EXPECT_EQ(t.largest_win, 12000);
    EXPECT_EQ(t.free_starts, 1);
    EXPECT_EQ(t.zone_starts, 1);
    EXPECT_EQ(t.bonus_starts, 1);
    EXPECT_EQ(t.jackpots, 1);
    EXPECT_EQ(t.free_games, 10);
    EXPECT_EQ(t.zone_games, 5);
    EXPECT_EQ(t.bonus_games, 1);
    // With no games there is no largest win to pick, and the answer must be 0.
    EXPECT_EQ(historyTotals({}).largest_win, 0);
}

}  // namespace
