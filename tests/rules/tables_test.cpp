// Level table, bet table, experience bands and number text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rules/game_tables.h"
#include "rules/number_text.h"

namespace {

// Runs lists of cases, mostly the edges of a band, through the game's look-up functions and number
// formatting. The tests share no state and can run in any order. Input outside a table is handled
// in three ways that callers depend on: the level accessors use the nearest row, the bet table
// gives 0 coins, and the level look-up keeps the level it was given when the experience is
// negative.
TEST(LevelTable, RowForExperience) {
    struct Case {
        int64_t exp;
        int current_row;  // the level before the look-up
        int row;
        const char* title;
    };
    // A row's first value belongs to it: 279 is still row 0 and 280 is row 1. The top rows lie
    // above 2^32, so experience needs 64 bits all the way through.
    const Case cases[] = {
        {0, 0, 0, "Rookie Gambler 9"},
        {279, 0, 0, "Rookie Gambler 9"},
        {280, 0, 1, "Rookie Gambler 8"},
        {4113750384, 0, 91, "Platinum Viscount"},
        {4113750385, 0, 92, "Platinum Earl"},
        {6396160140, 0, 99, "God of Masters"},
        {6500000000, 0, 99, "God of Masters"},
        {6795022937, 0, 99, "God of Masters"},
        // Beyond the last maximum is the top level, whatever the level was.
        {6795022938, 99, 99, "God of Masters"},
        {6795022938, 5, 99, "God of Masters"},
        {INT64_MAX, 0, 99, "God of Masters"},
        // Below the table (a damaged record) the level stays.
        {-1, 7, 7, "Rookie Gambler 2"},
    };
    for (const Case& c : cases) {
        const int row = levelRowForExperience(c.exp, c.current_row);
        EXPECT_EQ(row, c.row) << "experience " << c.exp;
        EXPECT_EQ(getLevelRankTitle(row), c.title) << "experience " << c.exp;
    }
}

TEST(LevelTable, AccessorsAndTitlesAsShown) {
    // Rows count from 0 and levels from 1, so row 1 is level 2. It covers 280 to 445, both
    // included.
    EXPECT_EQ(getLevel(1), 2);
    EXPECT_EQ(getLevelExp1(1), 280);
    EXPECT_EQ(getLevelExp2(1), 445);
    EXPECT_EQ(getLevelExp1(99), 6396160140);
    EXPECT_EQ(getLevelExp2(99), 6795022938);
    // Titles exactly as the game shows them, misspellings included.
    EXPECT_EQ(getLevelRankTitle(63), "Bronce Viscount");
    EXPECT_EQ(getLevelRankTitle(68), "Silver Knigh");
    EXPECT_EQ(getLevelRankTitle(18), "A - Gambler 9");
    EXPECT_EQ(getLevelRankTitle(54), "Iron Knight");
    // A row outside the table reads the nearest row instead of past the end.
    EXPECT_EQ(getLevel(-3), 1);
    EXPECT_EQ(getLevel(100), 100);
    EXPECT_EQ(getLevelRankTitle(250), "God of Masters");
}

TEST(BetTable, CoinsPerSpin) {
    struct Case {
        unsigned machine, step, lines, coins;
    };
    // The coins are the rate times the lines. Machine 1 at step 0 costs 100 a line, so 50 lines
    // make 5,000; four steps up the rate has doubled four times to 1,600 and the spin costs
    // 80,000.
    const Case cases[] = {
        {1, 0, 50, 5000},   {1, 4, 50, 80000},  {2, 0, 50, 10000},  {2, 2, 1, 800},
        {3, 4, 50, 320000}, {3, 0, 50, 20000},  {0, 2, 50, 0},      {4, 0, 50, 0},  // no such machine
        {1, 5, 50, 0},                                                              // no such step
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getBetCoin(c.machine, c.step, c.lines), c.coins)
            << "machine " << c.machine << " step " << c.step << " lines " << c.lines;
    }
    // The rate is the price of one line, before the lines are multiplied in.
    EXPECT_EQ(getBetRate(2, 3), 1600u);
    EXPECT_EQ(getBetRate(3, 1), 800u);
}

TEST(ExperienceBands, RatioOfWinToBet) {
    struct Case {
        unsigned bet, win, exp;
    };
    // The bands start at 20, 100, 500, 1,000, 5,000 and 25,000 times the bet. With a bet of 5,000,
    // a win of 99,999 is just under 20 times and gives 10, while 100,000 gives 25. Any smaller win
    // still gives 10 and no win gives 0. A bet of 0 has no ratio and must answer 0.
    const Case cases[] = {
        {5000, 0, 0},          {5000, 1, 10},         {5000, 5000, 10},       {5000, 99999, 10},
        {5000, 100000, 25},    {5000, 499999, 25},    {5000, 500000, 50},     {5000, 2499999, 50},
        {5000, 2500000, 100},  {5000, 4999999, 100},  {5000, 5000000, 250},   {5000, 24999999, 250},
        {5000, 25000000, 500}, {5000, 124999999, 500}, {5000, 125000000, 1000}, {5000, 4294967295u, 1000},
        {0, 5000, 0},  // never happens in play
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getExValue(c.bet, c.win), c.exp) << "bet " << c.bet << " win " << c.win;
    }
}

TEST(NumberText, GroupsOfThree) {
    struct Case {
        uint32_t value;
        const char* text;
        unsigned digits;
    };
    // The digit count leaves out the commas: 1,000 is five characters but four digits. Zero still
    // has one digit.
    const Case cases[] = {
        {0, "0", 1},
        {7, "7", 1},
        {10, "10", 2},
        {999, "999", 3},
        {1000, "1,000", 4},
        {1234, "1,234", 4},
        {100000, "100,000", 6},
        {1000000, "1,000,000", 7},
        {1001001, "1,001,001", 7},
        {999999999, "999,999,999", 9},
        {1000000000, "1,000,000,000", 10},
        {4294967295u, "4,294,967,295", 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertNumber(c.value), c.text);
        EXPECT_EQ(getDigitNumber(c.value), c.digits) << "value " << c.value;
    }
}

TEST(NumberText, SixtyFourBitAmountsKeepEveryDigit) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // The sign stands outside the grouping, so -1234567 has no comma after the minus. INT64_MIN
    // has no positive counterpart in 64 bits, so simply negating it before formatting would
    // overflow.
    const Case cases[] = {
        {2147483647, "2,147,483,647"},
        {2147483648LL, "2,147,483,648"},  // 2^31: a 32-bit signed count turns negative here
        {4294967296LL, "4,294,967,296"},  // 2^32: a 32-bit count shows 0
        {100000000000LL, "100,000,000,000"},
        {1000000000000LL, "1,000,000,000,000"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        {-1, "-1"},  // only a damaged record
        {-1234567, "-1,234,567"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) EXPECT_EQ(convertNumber(c.value), c.text) << "value " << c.value;
}

}  // namespace
