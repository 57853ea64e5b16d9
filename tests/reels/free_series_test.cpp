// The plain free-game and zone code: the three wild features on a window,
// the awards inside a series, the stocks at a series' end, and whole series
// played without frames.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "reels/free_series.h"
#include "reels/machine_data.h"
#include "reels/pay_out.h"

namespace {

struct SeededRandom {
    std::mt19937 gen{5};
    uint32_t range(uint32_t min, uint32_t max) { return std::uniform_int_distribution<uint32_t>(min, max)(gen); }
};

void fillWindow(PicWindow& w, StopWindow& s, const int (&columns)[kReels]) {
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kVisibleRows; ++r) w[r][k] = columns[k];
        for (int r = 0; r < kStopRows; ++r) s[r][k] = columns[k];
    }
}

// Strips whose every position on reel k holds columns[k].
void fillStrips(StripSet& strips, const int (&columns)[kReels]) {
    for (int k = 0; k < kReels; ++k)
        for (int p = 0; p < kStripLength; ++p) strips[k][p] = columns[k];
}

// A pay table where three of symbol 1 pay 10 per line and the three
// specials pay 2 for three reels.
PayOut smallTable() {
    PayOut out;
    std::memset(out.pay_tbl, 0, sizeof(out.pay_tbl));
    out.pay_tbl[0][2] = 10;
    for (int s : {kPicFree, kPicHight, kPicBonus}) out.pay_tbl[s - 1][2] = 2;
    return out;
}

TEST(FreeWildFeatures, EachMachineTurnsItsOwnCellsWild) {
    PicWindow w;
    StopWindow s;
    fillWindow(w, s, {1, 2, 3, 4, 5});
    const int32_t holds[kReels] = {0, 2, 0, -1, 0};
    EXPECT_EQ(holdWildReels(holds, w, s), 1) << "a negative count holds nothing";
    for (int r = 0; r < kVisibleRows; ++r) {
        EXPECT_EQ(w[r][1], kPicWild);
        EXPECT_EQ(s[r + 1][1], kPicWild);
        EXPECT_EQ(w[r][3], 4);
    }
    EXPECT_EQ(s[0][1], 2) << "the row above the window stays";

    uint8_t marks[kReels][kVisibleRows] = {};
    marks[2][1] = marks[4][3] = 1;
    fillWindow(w, s, {1, 2, 3, 4, 5});
    EXPECT_EQ(markWildCells(marks, w, s), 2);
    EXPECT_EQ(w[1][2], kPicWild);
    EXPECT_EQ(s[4][4], kPicWild);
    // Machine 2 leaves a game with a special start alone.
    fillWindow(w, s, {kPicHight, kPicHight, kPicHight, 4, 5});
    EXPECT_EQ(markWildCells(marks, w, s), 0);
    EXPECT_EQ(w[1][2], kPicHight);
}

TEST(FreeWildFeatures, MachineThreeCollectsWildsAndNeverForgetsThem) {
    StopWindow s;
    PicWindow w;
    fillWindow(w, s, {1, 2, kPicWild, 4, 5});
    uint8_t marks[kReels][kVisibleRows] = {};
    EXPECT_TRUE(collectWildCells(s, marks));
    fillWindow(w, s, {1, 2, 3, 4, 5});
    EXPECT_TRUE(collectWildCells(s, marks)) << "marks stay when the wilds are gone";
    EXPECT_EQ(stickWildCells(marks, w, s), 4);
    for (int r = 0; r < kVisibleRows; ++r) EXPECT_EQ(w[r][2], kPicWild);
}

TEST(SeriesCounters, AwardsAndStocksFollowTheMachine) {
    struct Case {
        int machine;
        const char* what;
        SeriesCounters before;
        int kind;
        int games_or_reels;
        bool in_zone;
        SeriesCounters after;
    };
    const Case cases[] = {
        {1, "retrigger in free games adds the three-symbol count", {15, 0, 0, 0}, kHitFree, 0, false, {25, 0, 0, 0}},
        {3, "machine 3 adds 8", {8, 0, 0, 0}, kHitFree, 0, false, {16, 0, 0, 0}},
        {1, "first zone start in free games brings its games", {10, 0, 0, 0}, kHitHight, 5, false, {10, 5, 0, 1}},
        {1, "a second one only stocks", {10, 5, 0, 1}, kHitHight, 5, false, {10, 5, 0, 2}},
        {1, "free start in the zone: first stock sets the games", {0, 5, 0, 0}, kHitFree, 4, true, {15, 5, 1, 0}},
        {1, "a second free start only stocks", {15, 5, 1, 0}, kHitFree, 5, true, {15, 5, 2, 0}},
        {1, "zone start in the zone adds five", {0, 5, 0, 0}, kHitHight, 3, true, {0, 10, 0, 0}},
        {3, "so does machine 3", {0, 10, 0, 0}, kHitHight, 3, true, {0, 15, 0, 0}},
        {2, "machine 2 starts the zone again at five", {0, 10, 0, 0}, kHitHight, 3, true, {0, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeriesCounters s = c.before;
        if (c.in_zone) {
            awardInZone(c.machine, c.kind, c.games_or_reels, s);
        } else {
            awardInFreeGames(c.machine, c.kind, c.games_or_reels, s);
        }
        EXPECT_EQ(s.free_game_num, c.after.free_game_num);
        EXPECT_EQ(s.hight_game_num, c.after.hight_game_num);
        EXPECT_EQ(s.free_stock, c.after.free_stock);
        EXPECT_EQ(s.hight_stock, c.after.hight_stock);
    }
}

TEST(SeriesCounters, SeriesEndsChainIntoTheStockedSeries) {
    // Two zone starts in one free series: a zone of ten, no stock left.
    SeriesCounters c{10, 5, 0, 2};
    EXPECT_EQ(endFreeSeries(1, c), kSeriesToZone);
    EXPECT_EQ(c.hight_game_num, 10);
    EXPECT_EQ(c.hight_stock, 0);
    EXPECT_EQ(c.free_game_num, 0);
    // Two free starts in a zone (the first of four symbols): 15 + 10 games.
    c = {15, 5, 2, 0};
    EXPECT_EQ(endZone(1, c), kSeriesToFree);
    EXPECT_EQ(c.free_game_num, 25);
    EXPECT_EQ(c.free_stock, 0);
    EXPECT_EQ(c.hight_game_num, 0);
    c = {0, 5, 0, 0};
    EXPECT_EQ(endZone(2, c), kSeriesToNormal);
}

TEST(SeriesCounters, StartedKindFollowsTheEvaluationFlags) {
    PayOut out;
    out.initBetLine();
    EXPECT_EQ(startedHitKind(out), kHitNone);
    out.bonus_flag = true;
    EXPECT_EQ(startedHitKind(out), kHitBonus);
    out.free_flag = true;
    out.special_pay[kSpecialFree] = {kPicFree, 4, 20};
    EXPECT_EQ(startedHitKind(out), kHitFree);
    EXPECT_EQ(startedReels(out, kHitFree), 4);
}

TEST(FreeSeriesWithoutFrames, MachineOneHoldsItsWildReelAndPlaysOnWhileItHolds) {
    // Reel 2 shows four wilds in every game: held three games, free one,
    // held again; still holding after game 10, so games 11 and 12 are added.
    StripSet strips;
    fillStrips(strips, {1, kPicWild, 1, 2, 3});
    PayOut out = smallTable();
    SeededRandom rng;
    SeriesCounters c{10, 0, 0, 0};
    int bonus = 0;
    const FreeSeriesOutcome s = playFreeSeries(rng, 1, strips, out, 3, 1, c, [&] { ++bonus; });
    EXPECT_EQ(s.games, 12);
    EXPECT_EQ(s.total, 12 * 50 * 10 * 3) << "every line pays three of symbol 1 at 3 coins a line";
    EXPECT_EQ(s.next_mode, kSeriesToNormal);
    EXPECT_EQ(bonus, 0);
}

TEST(FreeSeriesWithoutFrames, ZoneStartsInsideTheSeriesLeadToOneZoneAtItsEnd) {
    StripSet strips;
    fillStrips(strips, {kPicHight, kPicHight, kPicHight, 2, 3});
    PayOut out = smallTable();
    SeededRandom rng;
    SeriesCounters c{3, 0, 0, 0};
    const FreeSeriesOutcome s = playFreeSeries(rng, 2, strips, out, 1, 1, c, [] {});
    EXPECT_EQ(s.games, 3);
    EXPECT_EQ(s.total, 3 * 2);
    EXPECT_EQ(s.next_mode, kSeriesToZone);
    EXPECT_EQ(c.hight_game_num, 15) << "five from the first start, five for each further stock";
    EXPECT_EQ(c.hight_stock, 0);
}

TEST(FreeSeriesWithoutFrames, MachineTwoWildCellsArePaidAsTheyFall) {
    // Three of symbol 1 on reels 1 and 2 and a marked cell on reel 3 pay a
    // line through that cell; the series total is what the games paid.
    StripSet strips;
    fillStrips(strips, {1, 1, 4, 2, 3});
    PayOut out = smallTable();
    SeededRandom rng;
    FreeWilds wilds;
    StopWindow stop;
    int64_t paid = 0;
    bool some_wild = false;
    for (int g = 0; g < 40; ++g) {
        const FreeGameOutcome o = settleFreeGame(rng, 2, strips, out, 1, 1, wilds, stop);
        some_wild = some_wild || o.wild_cells > 0;
        paid += o.pay;
        EXPECT_EQ(o.pay != 0, o.wild_cells > 0 && [&] {
            for (int r = 1; r <= kVisibleRows; ++r)
                if (stop[r][2] == kPicWild) return true;
            return false;
        }()) << "a game pays exactly when reel 3 got a wild cell";
    }
    EXPECT_TRUE(some_wild);
    EXPECT_GT(paid, 0);
}

}  // namespace
