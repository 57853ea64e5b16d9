// The random source behind every lottery, and the settable calendar clock.
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <random>
#include <vector>

#include "rules/game_clock.h"
#include "rules/random.h"
#include "support/headless_scene.h"

namespace {

// Checks that seeded draws repeat exactly, that small ranges come out evenly, and that cosmetic
// draws do not shift the outcome draws. It also checks the calendar clock, which can be pinned to
// a date or left to follow the system. Seed and pinned date are process-wide state set through
// free functions, so the fixtures undo them in TearDown and no test inherits another's setting.
// Statistical tests fix a seed first, so their counts are the same on each run. Once a date is
// pinned, game time advances with Director ticks instead of the wall clock.
class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { useSystemRandom(); }
};

TEST_F(RandomTest, SingleValueRange) {
    setRandomSeed(7);
    // A range of one value must give that value whatever word the source supplies, so the check
    // runs on the seeded source and again on the system one.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(getRamdam(5, 5), 5u);
    useSystemRandom();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(getRamdam(5, 5), 5u);
}

TEST_F(RandomTest, SmallRangesAreUniform) {
    setRandomSeed(20240101);
    struct Case {
        uint32_t min, max;
        int draws;
        int tolerance;  // allowed distance of each count from draws / range (> 5 sigma)
    };
    // For 10..19, 20000 draws expect 2000 per value with a sigma of about 42, so 250 is nearly six
    // sigma. Changing draws means working out the tolerance again.
    const Case cases[] = {{0, 1, 20000, 400}, {10, 19, 20000, 250}, {1, 6, 12000, 220}};
    for (const Case& c : cases) {
        std::vector<int> counts(c.max - c.min + 1, 0);
        for (int i = 0; i < c.draws; ++i) {
            const uint32_t v = getRamdam(c.min, c.max);
            // These two must abort the test, not just record a failure: v - c.min is unsigned and
            // indexes counts, so a value outside the range would write out of bounds.
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            ++counts[v - c.min];
        }
        const int expected = c.draws / static_cast<int>(counts.size());
        for (size_t k = 0; k < counts.size(); ++k) {
            EXPECT_NEAR(counts[k], expected, c.tolerance) << "value " << c.min + k << " of " << c.min << ".." << c.max;
        }
    }
}

// The size max - min + 1 wraps to 0 in 32 bits here, so there is no range to scale by.
TEST_F(RandomTest, FullRangeIsTheFirstOutputOfAFreshGenerator) {
    // Range 0 (0 .. 2^32 - 1): the fresh generator's first word, unscaled.
    const uint32_t seed = 99;
    // Runs in step with the seeded source: each draw takes one source word, and that word seeds a
    // second generator whose first output is the result.
    std::mt19937 source_model(seed);
    setRandomSeed(seed);
    bool high = false, low = false;
    for (int i = 0; i < 200; ++i) {
        const uint32_t source_word = static_cast<uint32_t>(source_model());
        const uint32_t expected = static_cast<uint32_t>(std::mt19937(source_word)());
        const uint32_t v = getRamdam(0, 4294967295u);
        ASSERT_EQ(v, expected) << "draw " << i;
        (v >= 0x80000000u ? high : low) = true;
    }
    // Both halves of the 32-bit range must turn up, which a draw losing its top bit would fail.
    EXPECT_TRUE(high && low);
}

TEST_F(RandomTest, SeededSourceIsReproducible) {
    // Interleaves three kinds of draw, so one that ignored the seed or used up a varying number of
    // words would break the comparison.
    auto run = [] {
        std::vector<uint32_t> out;
        for (int i = 0; i < 40; ++i) {
            out.push_back(getRamdam(0, 65536));
            out.push_back(randomByte());
            out.push_back(randomSourceWord());
        }
        return out;
    };
    setRandomSeed(12345);
    EXPECT_TRUE(isRandomSeeded());
    const std::vector<uint32_t> first = run();
    setRandomSeed(12345);
    EXPECT_EQ(run(), first);
    setRandomSeed(12346);
    EXPECT_NE(run(), first);

    // Seeded once, not per word: consecutive words differ.
    setRandomSeed(1);
    const uint32_t a = randomSourceWord();
    EXPECT_NE(randomSourceWord(), a);

    useSystemRandom();
    EXPECT_FALSE(isRandomSeeded());
    std::vector<uint32_t> sys1, sys2;
    for (int i = 0; i < 8; ++i) sys1.push_back(getRamdam(0, 4294967295u));
    for (int i = 0; i < 8; ++i) sys2.push_back(getRamdam(0, 4294967295u));
    // Two runs of eight full 32-bit words match by chance about once in 2^256, so this inequality
    // is steady even without a seed.
    EXPECT_NE(sys1, sys2);
}

// Quick spin runs a presentation for fewer frames, so it draws fewer
// sparkles: those draws must leave the outcome stream where it was.
TEST_F(RandomTest, CosmeticDrawsNeverMoveTheOutcomeStream) {
    auto outcomes = [](int cosmetic_between) {
        std::vector<uint32_t> out;
        std::vector<uint32_t> looks;
        for (int i = 0; i < 50; ++i) {
            out.push_back(getRamdam(0, 63));
            for (int c = 0; c < cosmetic_between; ++c) looks.push_back(getCosmeticRamdam(0, 359));
        }
        return std::make_pair(out, looks);
    };
    setRandomSeed(77);
    const auto none = outcomes(0);
    setRandomSeed(77);
    const auto many = outcomes(7);
    EXPECT_EQ(none.first, many.first);
    setRandomSeed(77);
    EXPECT_EQ(outcomes(7).second, many.second) << "the cosmetic stream follows the seed too";
    setRandomSeed(77);
    std::vector<uint32_t> plain;
    // Same range and seed as the cosmetic draws, so only a separate stream can make the first 50
    // values differ.
    for (int i = 0; i < 50; ++i) plain.push_back(getRamdam(0, 359));
    EXPECT_NE(std::vector<uint32_t>(many.second.begin(), many.second.begin() + 50), plain)
        << "the two streams of one seed are not the same words";
}

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { clearFixedDate(); }
};

TEST_F(ClockTest, ParsesOnlyRealIsoDates) {
    struct Case {
        const char* text;
        bool ok;
        int y = 0, m = 0, d = 0;
    };
    // 2000 is a leap year because 400 divides it, while 1900 is not. "2024-+4-01" has the right
    // length but a sign where a digit belongs, which a lenient integer parser would accept.
    const Case cases[] = {
        {"2024-02-29", true, 2024, 2, 29}, {"2000-02-29", true, 2000, 2, 29}, {"0001-01-01", true, 1, 1, 1},
        {"9999-12-31", true, 9999, 12, 31}, {"2023-02-29", false}, {"1900-02-29", false},
        {"2024-04-31", false},            {"2024-13-01", false},            {"2024-00-10", false},
        {"2024-01-00", false},            {"0000-01-01", false},            {"2024-4-01", false},
        {"2024-04-011", false},           {"2024/04/01", false},            {"20x4-04-01", false},
        {" 2024-04-01", false},           {"", false},                      {"2024-+4-01", false},
    };
    for (const Case& c : cases) {
        // No real date holds -7, so a parser that writes some fields before rejecting the text is
        // caught below.
        int y = -7, m = -7, d = -7;
        EXPECT_EQ(parseIsoDate(c.text, y, m, d), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(m, c.m);
            EXPECT_EQ(d, c.d);
        } else {
            EXPECT_EQ(y, -7) << "untouched on failure: " << c.text;
            EXPECT_EQ(m, -7);
            EXPECT_EQ(d, -7);
        }
    }
}

TEST_F(ClockTest, FixedDateGivesItsDayOfYear) {
    struct Case {
        int y, m, d, day;
    };
    // Days count from 0: March 1 is 31 + 29 = 60 in 2024 and 31 + 28 = 59 in 2023.
    const Case cases[] = {{2024, 1, 1, 0},     {2024, 2, 29, 59}, {2024, 3, 1, 60},
                          {2023, 3, 1, 59},    {2024, 12, 31, 365}, {2023, 12, 31, 364}};
    for (const Case& c : cases) {
        ASSERT_TRUE(setFixedDate(c.y, c.m, c.d));
        EXPECT_EQ(todayDayOfYear(), c.day) << c.y << '-' << c.m << '-' << c.d;
    }
    // A date that does not exist leaves the clock where it was.
    EXPECT_FALSE(setFixedDate(2023, 2, 29));
    // 364 is left over from the last case, 2023-12-31, so the order of the cases matters here.
    EXPECT_EQ(todayDayOfYear(), 364);
    EXPECT_TRUE(hasFixedDate());
}

TEST_F(ClockTest, UnpinnedClockFollowsTheLocalCalendar) {
    // Pinning first gives clearFixedDate something to undo.
    ASSERT_TRUE(setFixedDate(2024, 7, 4));
    clearFixedDate();
    EXPECT_FALSE(hasFixedDate());
    // Read on both sides of the call, so a run across midnight still agrees.
    auto localDay = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_yday;
    };
    const int before = localDay();
    const int got = todayDayOfYear();
    const int after = localDay();
    EXPECT_TRUE(got == before || got == after) << "expected day " << before << " (or " << after << "), got " << got;
}

// A pinned date makes the history's times follow the frames, not the wall:
// two runs of one script store the same times.
class GameTimeTest : public HeadlessSceneTest {
protected:
    // Replaces the base TearDown, so it has to call it explicitly.
    void TearDown() override {
        clearFixedDate();
        HeadlessSceneTest::TearDown();
    }
};

TEST_F(GameTimeTest, PinnedDateCountsFromNoonAtSixtyFramesASecond) {
    ASSERT_TRUE(setFixedDate(2026, 12, 20));
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 20;
    noon.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    noon.tm_isdst = -1;
    const int64_t start = static_cast<int64_t>(std::mktime(&noon));
    EXPECT_EQ(gameUnixTime(), start);
    for (int f = 0; f < 59; ++f) eng::Director::instance().tick();
    EXPECT_EQ(gameUnixTime(), start) << "59 frames are not yet a second";
    // 59 + 5401 = 5460 frames, exactly 91 seconds at 60 a second, so the local time read back
    // below is 12:01:31.
    for (int f = 0; f < 60 * 90 + 1; ++f) eng::Director::instance().tick();
    EXPECT_EQ(gameUnixTime(), start + 91);
    const std::time_t shown = static_cast<std::time_t>(gameUnixTime());
    std::tm local{};
    ASSERT_NE(localtime_r(&shown, &local), nullptr);
    EXPECT_EQ(local.tm_mday, 20);
    EXPECT_EQ(local.tm_hour, 12);
    EXPECT_EQ(local.tm_min, 1);
}

TEST_F(GameTimeTest, UnpinnedClockIsTheWallClock) {
    // Counted as frames these would add ten seconds, pushing the result past the upper bound
    // below.
    for (int f = 0; f < 600; ++f) eng::Director::instance().tick();
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t t = gameUnixTime();
    EXPECT_GE(t, before);
    EXPECT_LE(t, static_cast<int64_t>(std::time(nullptr)));
}

}  // namespace
