// Settlement of a spin: windows, stop draw, swaps, win evaluation, production
// draws and the data-file readers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/globals.h"
#include "engine/files.h"
#include "engine/log.h"
#include "reels/draw_pic.h"
#include "reels/machine_data.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "reels/reel_data.h"
#include "reels/win_line.h"
#include "settle/bet_table.h"
#include "rules/random.h"
#include "rules/user_data.h"
#include "support/game_fixture.h"

namespace {

// Hands out the values it was given, in order, and records what was asked.
struct ScriptedRandom {
    // The script must hold at least one value, since range() takes the index modulo its size.
    explicit ScriptedRandom(std::vector<uint32_t> v) : values(std::move(v)) {}
    std::vector<uint32_t> values;
    // Counts calls instead of wrapping itself, so it keeps growing past the end of the script.
    size_t next = 0;
    // One pair per call, lower bound first. Its size tells a test how many draws the code under
    // test made, and its entries tell which ranges it asked for.
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    uint32_t range(uint32_t min, uint32_t max) {
        asked.emplace_back(min, max);
        // The script starts over when it runs out: with {20000, 0, 0} the fourth call returns
        // 20000 again. The bounds are recorded but not applied, so a scripted value outside them
        // is handed out unchanged.
        return values.at(next++ % values.size());
    }
};

// Real pseudo-random draws for the statistical tests. The fixed seed repeats the same generator
// sequence on each run, and both bounds are inclusive, as in ScriptedRandom, so either one can be
// passed to the draw functions.
struct SeededRandom {
    std::mt19937 gen;
    explicit SeededRandom(uint32_t seed) : gen(seed) {}
    uint32_t range(uint32_t min, uint32_t max) { return std::uniform_int_distribution<uint32_t>(min, max)(gen); }
};

// --- windows ------------------------------------------------------------------------

TEST(Windows, WrapAroundTheStripEnds) {
    // With 100 * k + p in each cell, a wrong value names the reel and position it was read from:
    // 263 is reel index 2, position 63.
    StripSet strips;
    for (int k = 0; k < kReels; ++k)
        for (int p = 0; p < kStripLength; ++p) strips[k][p] = 100 * k + p;  // a cell tells where it came from
    // The stops cover the first position, the last two, the one just after the wrap, and a middle
    // one where no wrap happens.
    const int stops[kReels] = {0, 62, 63, 1, 30};
    PicWindow win;
    StopWindow stop;
    buildDrawWindow(strips, stops, win);
    buildStopWindow(strips, stops, stop);
    // The draw window starts at the stop itself and runs down the strip modulo 64: stop 62 shows
    // 62, 63, 0, 1.
    const int want_win[kReels][kVisibleRows] = {{0, 1, 2, 3}, {62, 63, 0, 1}, {63, 0, 1, 2}, {1, 2, 3, 4}, {30, 31, 32, 33}};
    // The stop window starts one position before the stop and has seven rows, so its rows 1 to 4
    // are the four visible ones. Stop 0 therefore needs a wrap backwards, to 63.
    const int want_stop[kReels][kStopRows] = {{63, 0, 1, 2, 3, 4, 5},
                                              {61, 62, 63, 0, 1, 2, 3},
                                              {62, 63, 0, 1, 2, 3, 4},
                                              {0, 1, 2, 3, 4, 5, 6},
                                              {29, 30, 31, 32, 33, 34, 35}};
    // The expected tables are indexed by reel first, while the windows are indexed by row first.
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kVisibleRows; ++r)
            EXPECT_EQ(win[r][k], 100 * k + want_win[k][r]) << "reel " << k << " row " << r;
        for (int r = 0; r < kStopRows; ++r)
            EXPECT_EQ(stop[r][k], 100 * k + want_stop[k][r]) << "reel " << k << " stop row " << r;
    }
}

TEST(Windows, PicListTakesOnlyTheThreeSets) {
    // A local object, so the strips of the global drawpic are not touched. One marker per set in
    // cell [0][0] is enough to tell which set was copied.
    DrawPic d;
    d.normal_pic_data[0][0] = 1;
    d.free1_pic_data[0][0] = 2;
    d.hight1_pic_data[0][0] = 3;
    for (unsigned set : {0u, 1u, 2u}) {
        d.settingPicDataToList(set);
        EXPECT_EQ(d.pic_list[0][0], static_cast<int>(set) + 1);
    }
    // The loop ended with set 2, so pic_list still holds the marker 3. A fallback to set 0 would
    // show 1 here.
    d.settingPicDataToList(3);
    EXPECT_EQ(d.pic_list[0][0], 3) << "an unknown set changes nothing";
}

// --- stop draw ------------------------------------------------------------------------

TEST(StopDraw, ForcedFreeStopsFollowTheRecord) {
    // The stops are forced once the record has 100 spins or more and not a single free game: 99 is
    // just below the limit, 5000 shows that the condition has no upper end, and one counted free
    // game switches it off.
    struct Case {
        int spin_counter, free_game_count;
        bool forced;
    };
    const Case cases[] = {{99, 0, false}, {100, 0, true}, {5000, 0, true}, {100, 1, false}};
    for (const Case& c : cases) {
        // The scripted values share no element with the forced stops 20, 40, 39, 2, 34, so the
        // result shows plainly which source was used.
        ScriptedRandom rng({7, 8, 9, 10, 11});
        // The saved stops begin at 5, so finding zeros afterwards proves that drawStops clears
        // them. A stop saved by an earlier swap must not survive into a new spin.
        int draw[kReels], saved[kReels] = {5, 5, 5, 5, 5};
        drawStops(rng, forcedFreeStops(c.spin_counter, c.free_game_count), draw, saved);
        const std::vector<int> got(draw, draw + kReels);
        const std::vector<int> want = c.forced ? std::vector<int>{20, 40, 39, 2, 34} : std::vector<int>{7, 8, 9, 10, 11};
        EXPECT_EQ(got, want) << "spins " << c.spin_counter << ", free games " << c.free_game_count;
        EXPECT_EQ(std::vector<int>(saved, saved + kReels), std::vector<int>(kReels, 0));
        // Five values are drawn even when the stops are forced, so forcing does not shift the
        // random sequence for the draws that follow.
        ASSERT_EQ(rng.asked.size(), 5u);
        // The bounds are inclusive: 0 to 63 gives the 64 positions of a strip.
        EXPECT_EQ(rng.asked[0], (std::pair<uint32_t, uint32_t>{0, 63}));
    }
}

TEST(StopDraw, SetDrawReelReadsThePlayerRecord) {
    resetWorld();
    // setDrawReel takes no generator argument, so the shared random source is seeded to make the
    // draws below repeatable.
    setRandomSeed(3);
    userdata.spin_counter = 100;
    userdata.free_game_count = 0;
    drawpic.setDrawReel();
    EXPECT_EQ(std::vector<int>(drawpic.draw_reel, drawpic.draw_reel + kReels), (std::vector<int>{20, 40, 39, 2, 34}));
    userdata.free_game_count = 1;
    bool moved = false;
    // A single random draw could show 20 and 40 on the first two reels by chance, once in 64 x 64
    // = 4096 draws. Up to twenty tries rule that out, and the loop ends at the first draw that
    // differs.
    for (int i = 0; i < 20 && !moved; ++i) {
        drawpic.setDrawReel();
        moved = drawpic.draw_reel[0] != 20 || drawpic.draw_reel[1] != 40;
    }
    EXPECT_TRUE(moved) << "once a free game is counted the stops are random again";
    // The record and the drawn stops are globals, so they are put back before another test uses
    // them.
    resetWorld();
}

// --- restart and reel-back swaps --------------------------------------------------

TEST(Swaps, RestartSavesTheRealStopAndShowsTheDecoy) {
    // restartSwap picks a table row by running weight: the row whose running total first exceeds
    // the value wins. Row 1 has weight 14 and so covers 0 to 13, and 14 is the first value of row
    // 2.
    struct Case {
        int reel;
        uint32_t value;
        bool changes;
        int decoy;  // draw_reel[reel] after the swap
    };
    // The weights total 256, so 255 is the last value that finds a row. From 256 on, or with a
    // reel index outside 0 to 4, the call returns false.
    const Case cases[] = {
        {0, 0, true, 63},     // row 1
        {0, 13, true, 63},    // still row 1 (weight 14)
        {0, 14, true, 11},    // row 2
        {4, 255, true, 56},   // row 20
        {2, 100, true, 53},   // row 8 (running total 103)
        {1, 256, false, 0},   // beyond the total
        {5, 0, false, 0},     // no sixth reel
        {-1, 0, false, 0},
    };
    for (const Case& c : cases) {
        // The stops differ from reel to reel, so a save taken from the wrong reel would show up as
        // a wrong number.
        int draw[kReels] = {30, 31, 32, 33, 34}, saved[kReels] = {};
        EXPECT_EQ(restartSwap(c.reel, c.value, draw, saved), c.changes) << "reel " << c.reel << " value " << c.value;
        if (c.changes) {
            // The drawn stop moves to the saved array before the decoy overwrites it. Done the
            // other way round, the real result of the spin would be lost.
            EXPECT_EQ(saved[c.reel], 30 + c.reel);
            EXPECT_EQ(draw[c.reel], c.decoy);
        } else {
            // A refused swap leaves both arrays untouched, so the reel simply keeps the stop it
            // was drawn with.
            EXPECT_EQ(std::vector<int>(draw, draw + kReels), (std::vector<int>{30, 31, 32, 33, 34}));
            EXPECT_EQ(std::vector<int>(saved, saved + kReels), std::vector<int>(kReels, 0));
        }
    }
}

TEST(Swaps, ReelBackTakesTheRowOfItsKind) {
    // Unlike a restart, a reel back does not keep the drawn stop: both positions come from the
    // table row. The reel first shows one position and then settles on the saved one, which in
    // these cases is the next position on the strip.
    struct Case {
        int reel;
        uint32_t value;
        int hit;
        bool changes;
        int first, final;
    };
    // The kind selects the table and the value selects the row in it. For the bonus kind on reel
    // index 2, 127 still belongs to row 5 and 128 opens row 6. Value 256, kind 4, kHitNone and
    // reel index 5 match nothing.
    const Case cases[] = {
        {0, 200, kHitBonus, true, 0, 1},     // bonus row 6, reel 1
        {2, 127, kHitBonus, true, 11, 12},   // bonus row 5
        {2, 128, kHitBonus, true, 62, 63},   // bonus row 6: saved 63, no wrap needed
        {3, 0, kHitFree, true, 62, 63},
        {4, 128, kHitHight, true, 29, 30},   // zone row 4
        {0, 255, kHitFree, true, 43, 44},
        {0, 256, kHitFree, false, 0, 0},
        {0, 0, kHitNone, false, 0, 0},
        {0, 0, 4, false, 0, 0},
        {5, 0, kHitFree, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The stop of 9 appears in no expected pair, so a successful swap is seen to replace it,
        // and a refused one to leave it.
        int draw[kReels] = {9, 9, 9, 9, 9}, saved[kReels] = {};
        EXPECT_EQ(reelBackSwap(c.reel, c.value, c.hit, draw, saved), c.changes)
            << "reel " << c.reel << " value " << c.value << " kind " << c.hit;
        if (c.changes) {
            EXPECT_EQ(draw[c.reel], c.first);
            EXPECT_EQ(saved[c.reel], c.final);
        } else {
            EXPECT_EQ(std::vector<int>(draw, draw + kReels), std::vector<int>(kReels, 9));
        }
    }
}

TEST(Swaps, EachReelBackReelGetsTheKindItWasMarkedFor) {
    // Bonus symbols on reels 2, 3, 4 and free-game symbols on reels 1, 3, 5.
    SpecialReels s{};
    // The indices count from 0, so reel 3 (index 2) carries both kinds. That overlap is what the n
    // = 2 case needs.
    for (int k : {1, 2, 3}) s.bonus[k] = true;
    for (int k : {0, 2, 4}) s.free[k] = true;
    struct Case {
        uint32_t r;
        std::vector<int> marks;
    };
    // The value r chooses n, and the nth bonus reel and the nth free-game reel are then marked
    // with their own kind. The borders lie between 85 and 86 and at 171 at the latest; a value of
    // 256 marks nothing.
    const Case cases[] = {
        {0, {kHitFree, kHitBonus, 0, 0, 0}},    // n = 1
        {85, {kHitFree, kHitBonus, 0, 0, 0}},
        {86, {0, 0, kHitFree, 0, 0}},           // n = 2: reel 3 is the second of both, free wins
        {171, {0, 0, 0, kHitBonus, kHitFree}},  // n = 3
        {256, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starting from 9 proves that the marks of all five reels are written, including the
        // zeros.
        uint8_t marks[kReels] = {9, 9, 9, 9, 9};
        reelBackMarksForDraw(c.r, s, marks);
        EXPECT_EQ(std::vector<int>(marks, marks + kReels), c.marks) << "r = " << c.r;
    }
    // The bonus reel's swap lands on a bonus row: reel 2 (index 1) at 47, saved 48.
    uint8_t marks[kReels];
    // With r = 0 the marks are free on index 0 and bonus on index 1. Each mark is then passed on
    // as the kind of the swap, which is how one spin can reel back two reels from two different
    // tables.
    reelBackMarksForDraw(0, s, marks);
    int draw[kReels] = {}, saved[kReels] = {};
    for (int k = 0; k < kReels; ++k)
        if (marks[k]) reelBackSwap(k, 0, marks[k], draw, saved);
    EXPECT_EQ(draw[1], 47);
    EXPECT_EQ(saved[1], 48);
    EXPECT_EQ(draw[0], 17);  // free row 1 on reel 1
}

// --- win evaluation ----------------------------------------------------------------------

// Pays that tell lines and counts apart: symbol s pays 10 s, 100 s, 1000 s for
// 3, 4, 5; the specials and the long symbol their own values.
PayOut testPayOut() {
    // The pay table is indexed by symbol - 1 and count - 1, so count 3 is column 2. Columns 0 and
    // 1 stay at zero here: runs of one or two pay nothing.
    PayOut p;
    for (int s = 1; s <= 8; ++s) {
        p.pay_tbl[s - 1][2] = 10 * s;
        p.pay_tbl[s - 1][3] = 100 * s;
        p.pay_tbl[s - 1][4] = 1000 * s;
    }
    // These are symbols 9 to 13 in order: free game, high chance, bonus, wild and long. The bonus
    // entries 77 and 88 are there to be missed, because the bonus pays its count-3 entry of 3 even
    // on four reels. The wild pays nothing of its own.
    const int32_t special[][5] = {{0, 0, 7, 8, 9}, {0, 0, 4, 5, 6}, {0, 0, 3, 77, 88}, {0, 0, 0, 0, 0}, {0, 0, 30, 300, 3000}};
    for (int i = 0; i < 5; ++i)
        for (int n = 0; n < 5; ++n) p.pay_tbl[8 + i][n] = special[i][n];
    return p;
}

struct Cell {
    // Row and reel count from 0 here, while the line numbers in LinePay count from 1.
    int row, reel, pic;
};
struct LinePay {
    int line, pic, count;  // line 1..50
};

TEST(WinEvaluation, WindowsPayWhatTheLinesAndScattersShow) {
    // The bet multiplies the pays. The rate only decides the win class of a total, so it does not
    // enter the expected pays below.
    constexpr uint32_t kBet = 2, kRate = 10;
    struct Case {
        const char* name;
        std::vector<Cell> cells;  // on an empty window (symbol 0 never pays)
        std::vector<LinePay> paying;
        // These count reels that show the symbol, not the symbols themselves: two on one reel add
        // 1.
        int free_reels, bonus_reels, hight_reels;
        bool free_flag, bonus_flag, hight_flag;
        uint32_t special_pay;  // before the bet
        // Without special symbols this is the win class of the total, 0 to 4. Three or more reels
        // of a special symbol give 5 and exactly two give 6, and the kind looked at last decides.
        // Status 5 does not mean that a feature started: bonus symbols on reels 1 to 3 reach it
        // with no flag set.
        int pic_status;
    };
    const Case cases[] = {
        {"7 7 wild 7 3 counts four sevens",
         {{0, 0, 7}, {0, 1, 7}, {0, 2, 12}, {0, 3, 7}, {0, 4, 3}},
         {{1, 7, 4}, {6, 7, 3}}, 0, 0, 0, false, false, false, 0, 1},
        {"a wild on reel 1 never pays",
         {{0, 0, 12}, {0, 1, 7}, {0, 2, 7}, {0, 3, 7}, {0, 4, 7}},
         {}, 0, 0, 0, false, false, false, 0, 0},
        {"13 wild 13 5 13 counts three long symbols",
         {{0, 0, 13}, {0, 1, 12}, {0, 2, 13}, {0, 3, 5}, {0, 4, 13}},
         {{1, 13, 3}, {6, 13, 3}}, 0, 0, 0, false, false, false, 0, 1},
        {"line 50 lands in its own record",
         {{3, 0, 5}, {2, 1, 5}, {1, 2, 5}, {3, 3, 5}, {3, 4, 5}},
         {{42, 5, 3}, {50, 5, 5}}, 0, 0, 0, false, false, false, 0, 2},
        {"free games first: bonus symbols on reels 2-4 are not looked at",
         {{0, 0, 9}, {1, 1, 9}, {2, 2, 9}, {3, 1, 11}, {3, 2, 11}, {3, 3, 11}},
         {}, 3, 0, 0, true, false, false, 7, 5},
        {"two free-game symbols on one reel count once",
         {{0, 0, 9}, {1, 0, 9}, {0, 1, 9}},
         {}, 2, 0, 0, false, false, false, 0, 6},
        {"bonus symbols on reels 1-3 start nothing",
         {{0, 0, 11}, {1, 1, 11}, {2, 2, 11}},
         {}, 0, 3, 0, false, false, false, 0, 5},
        {"bonus on reels 2-5 pays the count-3 entry",
         {{0, 1, 11}, {1, 2, 11}, {2, 3, 11}, {3, 4, 11}},
         {}, 0, 4, 0, false, true, false, 3, 5},
        {"high chance on three reels, after two free-game symbols",
         {{0, 0, 9}, {1, 1, 9}, {2, 0, 10}, {0, 2, 10}, {3, 4, 10}},
         {}, 2, 0, 3, false, false, true, 4, 5},
        {"two high-chance reels after three bonus reels leave status 6",
         {{0, 0, 11}, {0, 1, 11}, {0, 2, 11}, {3, 3, 10}, {3, 4, 10}},
         {}, 0, 3, 2, false, false, false, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicWindow w = {};
        for (const Cell& cell : c.cells) w[cell.row][cell.reel] = cell.pic;
        PayOut p = testPayOut();
        p.pay_total = 123;  // stale result: the evaluation clears it first
        p.bonus_flag = true;
        // The last two arguments switch on the recording of the total and pass in the picture
        // status to start from.
        const WinCount wc = countWinLines(w, p, kBet, kRate, true, 0);
        EXPECT_EQ(wc.free_reels, c.free_reels);
        EXPECT_EQ(wc.bonus_reels, c.bonus_reels);
        EXPECT_EQ(wc.hight_reels, c.hight_reels);
        EXPECT_EQ(p.free_flag, c.free_flag);
        EXPECT_EQ(p.bonus_flag, c.bonus_flag);
        EXPECT_EQ(p.hight_flag, c.hight_flag);
        EXPECT_EQ(wc.pic_status, c.pic_status);

        // The pay of a started feature belongs to the spin total as well and is multiplied by the
        // same bet.
        uint32_t want_total = c.special_pay * kBet;
        std::vector<int> paid_lines;
        // Collecting each line with a pay, instead of checking just the expected ones, also
        // catches a line that pays when it should not.
        for (int l = 0; l < kLines; ++l)
            if (p.line_pay[l].pay != 0) paid_lines.push_back(l + 1);
        std::vector<int> want_lines;
        for (const LinePay& lp : c.paying) {
            want_lines.push_back(lp.line);
            const PayRecord& r = p.line_pay[lp.line - 1];
            EXPECT_EQ(r.pic, lp.pic) << "line " << lp.line;
            EXPECT_EQ(r.count, lp.count) << "line " << lp.line;
            const uint32_t pay = static_cast<uint32_t>(testPayOut().pay_tbl[lp.pic - 1][lp.count - 1]) * kBet;
            EXPECT_EQ(r.pay, static_cast<int32_t>(pay)) << "line " << lp.line;
            want_total += pay;
        }
        EXPECT_EQ(paid_lines, want_lines);
        EXPECT_EQ(static_cast<uint32_t>(p.pay_total), want_total);
        EXPECT_EQ(p.win_flag, want_total != 0);
    }
}

TEST(WinEvaluation, SpecialRecordsCarryCountsAndPays) {
    PicWindow w = {};
    // This puts one bonus symbol on each of reels 2 to 5, on rows 1, 2, 3 and 0, so reel 1 stays
    // without one as the bonus requires.
    for (int k : {1, 2, 3, 4}) w[k % 4][k] = kPicBonus;
    PayOut p = testPayOut();
    countWinLines(w, p, 5, 1, true, 0);
    EXPECT_EQ(p.special_pay[kSpecialBonus].pic, kPicBonus);
    EXPECT_EQ(p.special_pay[kSpecialBonus].count, 4);
    EXPECT_EQ(p.special_pay[kSpecialBonus].pay, 15);  // count-3 pay 3 x bet 5
    EXPECT_EQ(p.special_pay[kSpecialFree].pic, kPicFree);
    EXPECT_EQ(p.special_pay[kSpecialFree].count, 0);
    EXPECT_EQ(p.special_pay[kSpecialHight].count, 0) << "the zone is not looked at once the bonus started";
    // The records at both ends of the array belong to none of the three features and must stay
    // empty.
    EXPECT_EQ(p.special_pay[0].pic, 0);
    EXPECT_EQ(p.special_pay[4].pic, 0);
}

TEST(WinEvaluation, ZeroPaysStartNothingAndRecordOffLeavesTheTotal) {
    // Row 0 holds five free-game symbols and row 1 five of symbol 4, so one window has both a
    // feature and a paying straight line.
    PicWindow w = {};
    for (int k = 0; k < kReels; ++k) {
        w[0][k] = kPicFree;
        w[1][k] = 4;
    }
    // With a pay table of zeros the count of 5 is still recorded, but neither the flag nor a win
    // is set: a feature starts only if its entry pays something.
    PayOut zero;
    countWinLines(w, zero, 10, 10, true, 0);
    EXPECT_FALSE(zero.free_flag);
    EXPECT_FALSE(zero.win_flag);
    EXPECT_EQ(zero.special_pay[kSpecialFree].count, 5);

    PayOut p = testPayOut();
    // With recording off, the lines, the feature flag and the picture status are still worked out,
    // while the total and the win flag stay cleared. The line pay of 40000 is entry [3][4] = 4000
    // times bet 10.
    const WinCount wc = countWinLines(w, p, 10, 10, false, 0);
    EXPECT_TRUE(p.free_flag);
    EXPECT_EQ(p.pay_total, 0);
    EXPECT_FALSE(p.win_flag);
    EXPECT_EQ(wc.pic_status, kPicStatusSpecial3);
    EXPECT_EQ(p.line_pay[12].pay, 40000) << "line 13 (row 1) still evaluated: five 4s";
}

TEST(WinEvaluation, WinClassBoundaries) {
    struct Case {
        uint32_t total, rate;
        int win_class;
    };
    // The classes begin at 500, 2000 and 5000 times the rate, each limit belonging to the higher
    // class; any smaller win is class 1. The last total lies above the signed 32-bit range, so it
    // has to be compared as an unsigned number.
    const Case cases[] = {{0, 100, 0},       {1, 100, 1},       {49999, 100, 1},   {50000, 100, 2},
                          {199999, 100, 2},  {200000, 100, 3},  {499999, 100, 3},  {500000, 100, 4},
                          {4000000000u, 6400, 4}};
    for (const Case& c : cases) EXPECT_EQ(winClass(c.total, c.rate), c.win_class) << c.total << " at rate " << c.rate;
}

TEST(WinEvaluation, FeaturesAreCountedOncePerSpinNotPerEvaluation) {
    resetWorld();
    PicWindow w = {};
    // The free-game symbols on row 0 start the feature, while the long symbols on row 3 give one
    // line of four. Other lines see three long symbols at most, and those pay without being
    // counted.
    for (int k = 0; k < 3; ++k) w[0][k] = kPicFree;
    for (int k = 0; k < 4; ++k) w[3][k] = kPicLong;  // line 39: four long symbols
    PayOut p = testPayOut();
    countWinLines(w, p, 1, 1, true, 0);
    countWinLines(w, p, 1, 1, true, 0);  // a restart evaluates the same spin again
    EXPECT_EQ(userdata.free_game_count, 0) << "the evaluation itself counts nothing";
    // spinFeatures only reads the flags and line records of the finished evaluation.
    // countSpinFeatures, called once per spin, is the step that adds them to the player record.
    const SpinFeatures f = spinFeatures(p);
    EXPECT_TRUE(f.free_game);
    EXPECT_EQ(f.long_pic_lines, 1);
    EXPECT_FALSE(f.bonus_game);
    countSpinFeatures(p, userdata);
    EXPECT_EQ(userdata.free_game_count, 1);
    EXPECT_EQ(userdata.long_pic_count, 1);
    EXPECT_EQ(userdata.bonus_game_count, 0);
    EXPECT_EQ(userdata.high_game_count, 0);
    resetWorld();
}

TEST(WinEvaluation, LongPicCountsEveryPayingLongLineOfFourOrMore) {
    struct Case {
        const char* name;
        std::vector<Cell> cells;  // on an empty window
        bool four_pays;           // the long symbol's count-4 pay is kept (else 0)
        int lines;                // LongPic after the spin
    };
    const Case cases[] = {
        {"line 39 of four", {{3, 0, 13}, {3, 1, 13}, {3, 2, 13}, {3, 3, 13}}, true, 1},
        {"lines of three pay but do not count", {{3, 0, 13}, {3, 1, 13}, {3, 2, 13}}, true, 0},
        {"lines 39 and 44 of five", {{3, 0, 13}, {3, 1, 13}, {3, 2, 13}, {3, 3, 13}, {3, 4, 13}, {2, 3, 13}}, true, 2},
        {"wilds carry the run", {{3, 0, 13}, {3, 1, 12}, {3, 2, 12}, {3, 3, 13}}, true, 1},
        {"four long symbols that pay nothing", {{3, 0, 13}, {3, 1, 13}, {3, 2, 13}, {3, 3, 13}}, false, 0},
        {"a line of five on row 0 and one on row 3",
         {{0, 0, 13}, {0, 1, 13}, {0, 2, 13}, {0, 3, 13}, {0, 4, 13},
          {3, 0, 13}, {3, 1, 13}, {3, 2, 13}, {3, 3, 13}, {3, 4, 13}}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        PicWindow w = {};
        for (const Cell& cell : c.cells) w[cell.row][cell.reel] = cell.pic;
        PayOut p = testPayOut();
        // Only the count-4 entry is removed, to show that a long line counts by what it pays and
        // not by its length alone.
        if (!c.four_pays) p.pay_tbl[kPicLong - 1][3] = 0;
        countWinLines(w, p, 1, 1, true, 0);
        countWinLines(w, p, 1, 1, true, 0);  // the same spin evaluated again (a restart, a reel back)
        countSpinFeatures(p, userdata);
        EXPECT_EQ(userdata.long_pic_count, c.lines);
        EXPECT_TRUE(p.win_flag) << "every case pays something";
    }
    resetWorld();
}

// A record at the top of its counters (a long life, a hand edit) keeps them
// there: the next feature never wraps one negative.
TEST(WinEvaluation, FeatureCountersStayAtTheirLimit) {
    resetWorld();
    PayOut p = testPayOut();
    // The result is filled in by hand, without an evaluation, so that one call to
    // countSpinFeatures tries to raise all four counters at once.
    p.free_flag = p.bonus_flag = p.hight_flag = true;
    p.line_pay[38] = {kPicLong, 4, 100};
    userdata.free_game_count = userdata.bonus_game_count = userdata.high_game_count = userdata.long_pic_count =
        INT_MAX;
    countSpinFeatures(p, userdata);
    EXPECT_EQ(userdata.free_game_count, INT_MAX);
    EXPECT_EQ(userdata.bonus_game_count, INT_MAX);
    EXPECT_EQ(userdata.high_game_count, INT_MAX);
    EXPECT_EQ(userdata.long_pic_count, INT_MAX);
    resetWorld();
}

TEST(WinEvaluation, InitBetLineKeepsTheTables) {
    PayOut p = testPayOut();
    PicWindow w = {};
    for (int k = 0; k < kReels; ++k) w[0][k] = 8;
    countWinLines(w, p, 1, 1, true, 0);
    ASSERT_TRUE(p.win_flag);
    // Only the result of the last evaluation is cleared. The pay and line tables have to survive,
    // since they are needed for the next spin and are not loaded again by this call.
    p.initBetLine();
    EXPECT_EQ(p.pay_total, 0);
    EXPECT_FALSE(p.win_flag);
    EXPECT_EQ(p.line_pay[0].count, 0);
    EXPECT_EQ(p.pay_tbl[7][4], 8000);
    // The line table is indexed by line - 1 and reel and holds the row counted from 0, so row 3 of
    // the line description is stored as 2.
    EXPECT_EQ(p.line_tbl[49][1][0], 2);  // line 50 rows 3 2 1 3 3
    EXPECT_EQ(p.line_tbl[49][2][0], 1);
    EXPECT_EQ(p.line_tbl[38][4][0], 3);  // line 39: row 3 throughout
}

// --- production and jackpot draws --------------------------------------------------

TEST(ProductionDraw, DrawnValuesPickTheirCell) {
    // productionForDraw walks the weights of one table in a fixed order and returns the cell in
    // which the value b falls. The set and the picture status choose the table.
    struct Case {
        unsigned set;
        int pic_status;
        uint32_t b;
        Production want;
    };
    // A cell begins at the sum of the weights before it. Notice 0 has weight 30199, so 30199 is
    // the first value of notice 1. The fake group begins at 50122 with a cell of 1153, so 51275 is
    // the first value of fake-shake. A value past the total and an unknown table both give four
    // zeros.
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0, 0}},
        {0, 0, 30199, {1, 0, 0, 0}},
        {0, 0, 50122, {0, 0, 0, kAfterFake}},        // first cell of after group 1
        {0, 0, 50122 + 1153, {0, 0, 0, kAfterFakeShake}},
        {0, 5, 1385, {0, 0, 0, kAfterRestart}},      // pic status 5: fake becomes restart
        {0, 5, 2331, {0, 0, 0, kAfterReelBack}},     // and fake-shake becomes reel back
        {0, 1, 65534, {8, 1, 1, kAfterFakeShake}},   // the very last weight of the table
        {0, 1, 65535, {0, 0, 0, 0}},                 // the table totals 65535
        {0, 1, 65536, {0, 0, 0, 0}},
        {1, 2, 13107, {0, 1, 0, 0}},                 // set 1: spin level 1
        {1, 2, 13107 + 19661, {0, 1, 1, 0}},
        {2, 0, 0, {0, 0, 0, 0}},                     // unknown set
        {0, 7, 0, {0, 0, 0, 0}},                     // unknown pic status
    };
    for (const Case& c : cases) {
        const Production p = productionForDraw(c.set, c.pic_status, c.b);
        // Comparing the four fields as vectors makes a failure print the whole result at once.
        EXPECT_EQ((std::vector<int>{p.notice, p.spin, p.reel, p.after}),
                  (std::vector<int>{c.want.notice, c.want.spin, c.want.reel, c.want.after}))
            << "set " << c.set << " status " << c.pic_status << " b " << c.b;
    }
}

TEST(ProductionDraw, SeededDrawsFollowTheWeights) {
    // The seed fixes the sequence, so the tolerances below cannot fail now and then by chance;
    // they matter when the weights or the order of draws change.
    SeededRandom rng(77);
    constexpr int kDraws = 200000;
    int notice[9] = {}, after[5] = {}, spin = 0;
    for (int i = 0; i < kDraws; ++i) {
        const Production p = drawProduction(rng, 0, kPicStatusNone);
        ++notice[p.notice];
        ++after[p.after];
        spin += p.spin;
        EXPECT_EQ(p.reel, 0) << "pic status 0 has no spin level 2";
    }
    for (int n : {2, 4, 8}) EXPECT_EQ(notice[n], 0) << "notice " << n << " has weight 0";
    EXPECT_EQ(after[kAfterRestart] + after[kAfterReelBack], 0) << "only pic status 5 restarts";
    // Notice 0 carries 30199 + 655 + 655 + 7550 + 164 + 164 of 65537.
    const double want = kDraws * 39387.0 / 65537.0;
    // About 120,198 draws are expected, with a tolerance of five times the square root of that,
    // about 1,733. This is wider than five standard deviations, because the variance of such a
    // count is smaller than its mean.
    EXPECT_NEAR(notice[0], want, 5 * std::sqrt(want));
    // Spin level 1: 12531 + 289 + 289 of 65537.
    const double want_spin = kDraws * 13109.0 / 65537.0;
    // About 40,005 draws are expected, with a tolerance of about 1,000.
    EXPECT_NEAR(spin, want_spin, 5 * std::sqrt(want_spin));

    int special_after[5] = {};
    // With three special reels shown, restart and reel back take the place of fake and fake-shake,
    // so both must turn up and fake-shake must not.
    for (int i = 0; i < 20000; ++i) ++special_after[drawProduction(rng, 0, kPicStatusSpecial3).after];
    EXPECT_EQ(special_after[kAfterFakeShake], 0);
    EXPECT_GT(special_after[kAfterRestart], 0);
    EXPECT_GT(special_after[kAfterReelBack], 0);
}

TEST(ProductionDraw, FakeAndRestartMarks) {
    SpecialReels s{};
    // Free-game symbols on indices 1, 2 and 4 and a bonus symbol on index 3 leave index 0 as the
    // only reel without a special symbol.
    s.free[1] = s.free[2] = s.free[4] = true;
    s.bonus[3] = true;
    uint8_t marks[kReels];
    // Fake: row {1,2} (r 145..154) marks reel 1 only, reel 2 shows a special.
    fakeMarksForDraw(150, s, marks);
    EXPECT_EQ(std::vector<int>(marks, marks + kReels), (std::vector<int>{1, 0, 0, 0, 0}));
    fakeMarksForDraw(256, s, marks);
    EXPECT_EQ(std::vector<int>(marks, marks + kReels), std::vector<int>(kReels, 0));
    // Restart pattern 011 (r 224..239): second and third free-game reels.
    restartMarksForDraw(230, s, marks);
    // Digit n of the pattern stands for the nth free-game reel, not for reel n. Here 011 skips
    // index 1 and marks indices 2 and 4.
    EXPECT_EQ(std::vector<int>(marks, marks + kReels), (std::vector<int>{0, 0, 1, 0, 1}));
    // The two functions differ past the end of their weights: the fake draw marks nothing, while
    // the restart falls back to its first pattern and marks the first free-game reel, index 1.
    restartMarksForDraw(256, s, marks);  // beyond the total: the first pattern
    EXPECT_EQ(std::vector<int>(marks, marks + kReels), (std::vector<int>{0, 1, 0, 0, 0}));
    const SpecialReels none{};
    // With no special reel there is nothing for a pattern to mark, so the result is empty even for
    // a valid draw.
    restartMarksForDraw(0, none, marks);
    EXPECT_EQ(std::vector<int>(marks, marks + kReels), std::vector<int>(kReels, 0));
    EXPECT_EQ(hitPicKind(s), kHitFree);
    EXPECT_EQ(hitPicKind(none), kHitNone);
}

TEST(ProductionDraw, JackpotIsOneValueIn65537) {
    // The bounds are inclusive, so 0 to 65536 holds 65537 values. The draw wins on 0, and 1 is the
    // nearest value that must lose.
    ScriptedRandom hit({0}), miss({1});
    EXPECT_TRUE(drawJackpot(hit));
    EXPECT_FALSE(drawJackpot(miss));
    EXPECT_EQ(hit.asked.at(0), (std::pair<uint32_t, uint32_t>{0, 65536}));
}

TEST(ProductionDraw, FreeGameCountsByMachine) {
    resetWorld();
    struct Case {
        int machine;
        unsigned kind, count;
        int games;
    };
    // The fields are machine, kind, count and expected games. Counts of 2 and 6, kinds 0 and 3,
    // and machines 0 and 4 lie just outside the tables and must give 0 instead of reading past
    // them.
    const Case cases[] = {{1, 1, 3, 10}, {2, 1, 4, 15}, {1, 1, 5, 20}, {3, 1, 3, 8}, {3, 1, 5, 16}, {2, 2, 5, 5},
                          {1, 1, 2, 0},  {1, 0, 3, 0},  {1, 3, 3, 0},  {1, 1, 6, 0}, {0, 1, 3, 0}, {4, 1, 3, 0}};
    for (const Case& c : cases) {
        // The machine is not an argument: getFreeGameNum reads it from this global, which has to
        // be set before the call.
        slot_type_id = c.machine;
        EXPECT_EQ(numeric.getFreeGameNum(c.kind, c.count), c.games)
            << "machine " << c.machine << " kind " << c.kind << " count " << c.count;
    }
    resetWorld();
}

TEST(FreeGameFeatures, HeldReelsCountDown) {
    StopWindow stop = {};
    // The stop window has an extra row above the visible ones, so its rows 1 to 4 are what the
    // player sees. Both wilds are in view.
    stop[1][2] = stop[3][2] = kPicWild;  // two wilds on reel 3
    int32_t hold[kReels] = {};
    EXPECT_TRUE(updateFree1Holds(stop, hold));
    // The hold is one less than the number of visible wilds on the reel: two wilds give 1.
    EXPECT_EQ(hold[2], 1);
    StopWindow plain = {};
    // Without new wilds a running hold drops by one, here from 1 to 0, and the call reports that
    // no reel is held any longer.
    EXPECT_FALSE(updateFree1Holds(plain, hold));
    EXPECT_EQ(hold[2], 0);
    stop[0][2] = stop[5][2] = kPicWild;  // rows 0 and 5 lie outside the window
    stop[2][2] = kPicWild;
    updateFree1Holds(stop, hold);
    // Rows 1, 2 and 3 hold three visible wilds, giving 2. Counting rows 0 and 5 as well would give
    // 4.
    EXPECT_EQ(hold[2], 2);
}

TEST(FreeGameFeatures, RandomWildCellsNeverMarkReelOne) {
    SeededRandom rng(5);
    int flagged = 0;
    for (int i = 0; i < 5000; ++i) {
        // These marks are indexed by reel first and row second, the reverse of the windows.
        uint8_t marks[kReels][kVisibleRows];
        flagged += drawFree2Marks(rng, marks) ? 1 : 0;
        // A line cannot pay when it starts with a wild, so a wild on the first reel would spoil
        // wins instead of making them.
        for (int j = 0; j < kVisibleRows; ++j) ASSERT_EQ(marks[0][j], 0);
    }
    // 12124 of 65537 draw no reel set.
    EXPECT_NEAR(flagged, 5000 * (1.0 - 12124.0 / 65537.0), 150);
    // The script repeats after three values. Even with such one-sided draws the function has to
    // come to an end and leave exactly one marked row on reel 2.
    ScriptedRandom stuck({20000, 0, 0});  // reel set {2,3}, one row each, rows always 0
    uint8_t marks[kReels][kVisibleRows];
    EXPECT_TRUE(drawFree2Marks(stuck, marks));
    EXPECT_EQ(marks[1][0] + marks[1][1] + marks[1][2] + marks[1][3], 1);
}

// --- data files ------------------------------------------------------------------------

std::string stripXml(int ranks_on_reel3, const std::string& pic_of_first = "1") {
    std::string x = "<?xml version=\"1.0\"?>\n<strips>\n";
    for (int k = 0; k < kReels; ++k) {
        x += "<reel>\n";
        // Only the third reel gets the given number of ranks. The others are complete, so an error
        // message has to name reel 3.
        const int ranks = k == 2 ? ranks_on_reel3 : kStripLength;
        for (int p = 0; p < ranks; ++p) {
            // The symbols cycle through 1 to 13, shifted by one per reel, so the expected value of
            // any cell can be worked out: reel index 4, position 63 gives 1 + 67 % 13 = 3. The
            // default first symbol is the one the formula would give.
            const std::string pic = k == 0 && p == 0 ? pic_of_first : std::to_string(1 + (p + k) % 13);
            x += "<rank><name>s</name><pic>" + pic + "</pic></rank>\n";
        }
        x += "</reel>\n";
    }
    return x + "</strips>\n";
}

std::string payoutXml(const std::string& first_coin = "0") {
    std::string x = "<payout>";
    for (int s = 1; s <= kPaySymbols; ++s) {
        x += "<pic>";
        for (int n = 1; n <= kPayCounts; ++n) {
            // The coin shows its own place: 135 is symbol 13, count 5. Only the first entry can be
            // replaced, and its default of 0 is a valid coin.
            const std::string coin = s == 1 && n == 1 ? first_coin : std::to_string(s * 10 + n);
            x += "<kindof><name>p</name><coin>" + coin + "</coin></kindof>";
        }
        x += "<kindof><name>extra</name><coin>-5</coin></kindof></pic>";  // after the five: ignored
    }
    return x + "</payout>";
}

// Each test gets its own temporary directory as the asset root, so file names are resolved there
// and not in the shipped data.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        resetWorld();
        // The tests provoke errors on purpose. The echo is turned off to keep them out of the test
        // output, while the messages are still recorded for checking.
        eng::setLogEcho(false);
        dir_ = makeTempDir("reels_data");
        eng::FileUtils::instance().setAssetRoot(dir_);
        // This comes last, so that messages from the setup itself are not counted by the tests.
        eng::clearRecordedLog();
    }
    void TearDown() override {
        eng::setLogEcho(true);
        removeTree(dir_);
        resetWorld();
    }
    void write(const std::string& name, const std::string& text) {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // a loader opens the file. Binary mode keeps the line ends as written.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string dir_;
};

TEST_F(DataFiles, ValidFilesFillTheTables) {
    // The leading blanks and the letter are deliberate: a symbol text that does not begin with a
    // number is accepted as 0, not refused.
    write("strip.xml", stripXml(kStripLength, "  x7"));
    write("pay.xml", payoutXml());
    ASSERT_TRUE(drawpic.loadPicDataToFree1("strip.xml"));
    EXPECT_EQ(drawpic.free1_pic_data[0][0], 0) << "text without leading digits reads as 0";
    EXPECT_EQ(drawpic.free1_pic_data[4][63], 1 + (63 + 4) % 13);
    EXPECT_EQ(drawpic.normal_pic_data[4][63], 0) << "only the named set changes";
    ASSERT_TRUE(payout.settingPayOutData("pay.xml"));
    EXPECT_EQ(payout.pay_tbl[12][4], 135);
    EXPECT_EQ(payout.pay_tbl[0][1], 12);
    EXPECT_TRUE(eng::recordedLog().empty());
}

TEST_F(DataFiles, BrokenFilesKeepThePreviousTableAndLogOneLine) {
    // These two files give the tables known contents. Against empty tables, a loader that cleared
    // its table before failing would go unnoticed.
    write("good_strip.xml", stripXml(kStripLength));
    write("good_pay.xml", payoutXml());
    ASSERT_TRUE(drawpic.loadPicDataToNormal("good_strip.xml"));
    ASSERT_TRUE(payout.settingPayOutData("good_pay.xml"));
    const std::string valid = stripXml(kStripLength);
    struct Case {
        const char* name;
        std::string text;  // empty: the file is not written
        bool payout;
        const char* message;
    };
    // The cases cover broken XML, values just outside the limits, a number too long to convert,
    // missing elements, a file without a root and one that does not exist. The limits themselves
    // are 0 to 13 for a symbol and 0 to 100000000 for a coin.
    const Case cases[] = {
        {"truncated.xml", valid.substr(0, valid.size() / 2), false, "xml:fail:"},
        {"pic14.xml", stripXml(kStripLength, "14"), false, "reel 1 position 0: pic 14 outside 0..13"},
        {"minus.xml", stripXml(kStripLength, "-1"), false, "pic -1 outside 0..13"},
        {"huge.xml", stripXml(kStripLength, "99999999999"), false, "does not fit a number"},
        {"ranks63.xml", stripXml(63), false, "reel 3: only 63 \"rank\" elements, 64 needed"},
        {"noreels.xml", "<strips><reel/></strips>", false, "reel 1: only 0 \"rank\""},
        {"nopic.xml", "<s><reel><rank><name>a</name></rank></reel></s>", false, "no \"pic\" element"},
        {"comment.xml", "<!-- nothing -->", false, "xml:rootElement Error"},
        {"missing.xml", "", false, "(file not found)"},
        {"coin.xml", payoutXml("-1"), true, "pic 1 kindof 1: coin -1 outside 0..100000000"},
        {"bigcoin.xml", payoutXml("100000001"), true, "coin 100000001 outside"},
        {"pay12.xml", "<payout><pic/></payout>", true, "pic 1: only 0 \"kindof\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty()) write(c.name, c.text);
        // The log is emptied before each load, so the count of one below belongs to this file
        // alone.
        eng::clearRecordedLog();
        const bool ok = c.payout ? payout.settingPayOutData(c.name) : drawpic.loadPicDataToNormal(c.name);
        EXPECT_FALSE(ok);
        ASSERT_EQ(eng::recordedLog().size(), 1u);
        const std::string& line = eng::recordedLog()[0];
        EXPECT_NE(line.find(c.name), std::string::npos) << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        // The first and last cells read are checked because a loader that wrote straight into the
        // table would already have changed the first one when it met an error further on.
        EXPECT_EQ(drawpic.normal_pic_data[0][0], 1);
        EXPECT_EQ(drawpic.normal_pic_data[2][63], 1 + (63 + 2) % 13);
        EXPECT_EQ(payout.pay_tbl[0][0], 0);
        EXPECT_EQ(payout.pay_tbl[12][4], 135);
    }
    // Elements after the first 64 ranks and 5 reels are ignored.
    std::string longer = stripXml(kStripLength);
    // The added sixth reel holds symbol 99, which would be refused if it were read, so a
    // successful load proves that it was skipped.
    longer.insert(longer.rfind("</strips>"), "<reel><rank><pic>99</pic></rank></reel>");
    write("longer.xml", longer);
    EXPECT_TRUE(drawpic.loadPicDataToHight1("longer.xml"));
}

// Pays are reckoned without wrapping: five of symbol 1 at 30,000,000 a coin
// of line bet and machine 1's lowest bet of 100 pass 2^31 on one line. The
// result holds its largest value, never a debit; the loader refuses such data.
TEST(WinEvaluation, PaysPastThePayTotalAreHeldNotWrapped) {
    PayOut p = testPayOut();
    // 30,000,000 times the bet of 100 is 3,000,000,000, above the largest signed 32-bit value of
    // 2,147,483,647.
    p.pay_tbl[0][4] = 30000000;
    PicWindow w = {};
    for (int k = 0; k < kReels; ++k) w[0][k] = 1;  // line 1: five of symbol 1
    const WinCount wc = countWinLines(w, p, 100, 100, true, 0);
    EXPECT_EQ(p.line_pay[0].pay, INT32_MAX);
    // Other lines with three of symbol 1 on row 0 pay too. They are added to a total that is
    // already full, so the sum needs its own limit besides the one on the line pay.
    EXPECT_EQ(p.pay_total, INT32_MAX);
    EXPECT_TRUE(p.win_flag);
    EXPECT_EQ(wc.pic_status, 4);
}

TEST_F(DataFiles, AMachineWhoseLargestTotalDoesNotFitLoadsNothing) {
    std::filesystem::create_directories(dir_ + "/data/kanzashi");
    // The strips are valid, so the pay table alone decides the result. Their first symbol of 5
    // differs from the 0 left by a reset and shows whether they were taken.
    for (const char* f : {"pic_nomal_1.xml", "pic_free_1.xml", "pic_high_1.xml"})
        write(std::string("data/kanzashi/") + f, stripXml(kStripLength, "5"));
    struct Case {
        const char* five_of_symbol_1;
        MachineLoad load;
        int logged;
    };
    // Largest total at the highest bet, 1,600 a line: (the best special pay,
    // 113 + 50 lines x the best line pay) x 1,600.
    const Case cases[] = {
        {"30000000", MachineLoad::Refused, 1},  // passes 2^31 even at the lowest bet
        {"26842", MachineLoad::Refused, 1},     // (113 + 50 x 26,842) x 1,600 = 2,147,540,800
        {"26841", MachineLoad::Loaded, 0},      // (113 + 50 x 26,841) x 1,600 = 2,147,460,800
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.five_of_symbol_1);
        resetWorld();
        // Set again after the reset, so that the load below reads the temporary directory whatever
        // root the reset leaves.
        eng::FileUtils::instance().setAssetRoot(dir_);
        std::string pay = payoutXml();
        // Only symbol 1 with count 5 has the coin 15, so the search finds the right entry. The 113
        // in the totals above is the bonus entry for count 3, which beats 95 for five free-game
        // symbols and 105 for five high-chance symbols.
        const std::string five = "<coin>15</coin>";  // symbol 1 count 5
        pay.replace(pay.find(five), five.size(), std::string("<coin>") + c.five_of_symbol_1 + "</coin>");
        write("data/kanzashi/payout_1.xml", pay);
        eng::clearRecordedLog();
        EXPECT_EQ(loadMachineData(1), c.load);
        ASSERT_EQ(static_cast<int>(eng::recordedLog().size()), c.logged);
        if (c.logged) {
            EXPECT_NE(eng::recordedLog()[0].find("data/kanzashi/payout_1.xml: largest spin total"), std::string::npos)
                << eng::recordedLog()[0];
            // The total depends on the pay table, yet a refusal holds back the strips as well. A
            // machine loads as a whole or not at all, so strips and pays of different machines
            // cannot be mixed.
            EXPECT_EQ(payout.pay_tbl[0][4], 0) << "the pay table is not taken";
            EXPECT_EQ(drawpic.normal_pic_data[0][0], 0) << "nor the strips";
        } else {
            EXPECT_EQ(payout.pay_tbl[0][4], 26841);
            EXPECT_EQ(drawpic.normal_pic_data[0][0], 5);
        }
    }
    resetWorld();
}

// --- the shipped data -----------------------------------------------------------------

TEST(ShippedData, EveryMachineLoadsAndItsForcedStopsStartFreeGames) {
    resetWorld();
    // From here the real asset directory is read, so this test checks the data together with the
    // code.
    eng::FileUtils::instance().setAssetRoot(SLOT_TEST_ASSET_DIR);
    eng::clearRecordedLog();
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE("machine " + std::to_string(m));
        ASSERT_EQ(loadMachineData(m), MachineLoad::Loaded);
        slot_type_id = m;
        bet_coin_id = 0;
        // Forced stops start free games only if the strips show enough free-game symbols there.
        // Changing a strip or kForcedFreeStops without the other breaks that, so both the normal
        // and the high-chance set are checked for each machine.
        for (const StripSet* set : {&drawpic.normal_pic_data, &drawpic.hight1_pic_data}) {
            // The strips and the stops have to be in place first, because settingDrawPicTbl builds
            // the visible window from these two members.
            std::memcpy(drawpic.pic_list, *set, sizeof(StripSet));
            std::copy(kForcedFreeStops, kForcedFreeStops + kReels, drawpic.draw_reel);
            drawpic.settingDrawPicTbl();
            const WinCount wc = countWinLines(drawpic.draw_pic_tbl, payout, getBetCoin(m, 0, 1), getBetRate(m, 0), true,
                                              kPicStatusNone);
            // Three reels are the least that start free games; more are allowed, since the strips
            // of the machines may differ.
            EXPECT_GE(wc.free_reels, 3);
            EXPECT_TRUE(payout.free_flag);
            EXPECT_EQ(wc.pic_status, kPicStatusSpecial3);
        }
    }
    // A machine number outside 1 to 3 is reported by the return value alone. The empty log below
    // covers this call as well as the three loads.
    EXPECT_EQ(loadMachineData(0), MachineLoad::Unknown);
    EXPECT_TRUE(eng::recordedLog().empty());
    resetWorld();
}

}  // namespace
