// The bonus games' rules: gate draws and picks, the award, each game's draws
// and arithmetic against hand-checked cases, and the simulator's player model.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "bonus/bonus_gate.h"
#include "bonus/bonus_sim.h"
#include "bonus/jackpot1_rules.h"
#include "bonus/jackpot2_rules.h"
#include "bonus/jackpot3_rules.h"
#include "bonus/jackpot_award.h"
#include "settle/bonus_play.h"

namespace {

// Hands out the bytes and the range values it was given, in order, and
// records the ranges asked for. Running past a list fails the test.
struct ScriptedBonusRandom {
    // Both lists must hold exactly as many values as the code under test draws, or more. Their
    // order is part of the test, because each value goes to whichever draw comes next.
    ScriptedBonusRandom(std::vector<uint8_t> b, std::vector<uint32_t> r) : bytes(std::move(b)), ranges(std::move(r)) {}
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> ranges;
    size_t next_byte = 0, next_range = 0;
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    // at() throws past the end of the list, and the test framework reports the exception as a
    // failure. A draw too many therefore shows up at once.
    uint8_t byte() { return bytes.at(next_byte++); }
    uint32_t range(uint32_t min, uint32_t max) {
        // The range is noted but the scripted value is not checked against it, so the script
        // itself has to stay within the limits. Tests that care about the limits compare `asked`.
        asked.emplace_back(min, max);
        return ranges.at(next_range++);
    }
};

// Offers both kinds of draw from one seed. The numbers of mt19937 are fixed by the standard, but
// those of uniform_int_distribution may differ between libraries. Tests built on it therefore
// check bounds, averages or equal seeds, and no exact range values.
struct SeededBonusRandom {
    std::mt19937 gen;
    explicit SeededBonusRandom(uint32_t seed) : gen(seed) {}
    uint8_t byte() { return static_cast<uint8_t>(gen() & 0xFFu); }
    uint32_t range(uint32_t min, uint32_t max) { return std::uniform_int_distribution<uint32_t>(min, max)(gen); }
};

// A range-only generator, as the math tool holds one.
struct SeededSpinRandom {
    // There is no byte() here. simulateBonusGame accepts this type as well as the one above, and
    // the first simulator test runs on it.
    std::mt19937 gen;
    explicit SeededSpinRandom(uint32_t seed) : gen(seed) {}
    uint32_t range(uint32_t min, uint32_t max) { return std::uniform_int_distribution<uint32_t>(min, max)(gen); }
};

// The catch phase walked the plain way, every coin every frame in
// mainGame's order until every coin has ended: the simulator passes over
// coins and frames that cannot change anything, and must end where this
// ends, to the coin and to the box.
struct WalkedCatchPhase {
    int64_t collected = 0;
    int catches = 0;
    std::vector<int> ends;
    BoxState box;
};

template <class R>
WalkedCatchPhase walkCatchPhase(R& rng, const Jackpot3Geometry& g, const BonusPlay& play) {
    Jackpot3Round round;
    round.revealGates(rng);
    FallingCoin coins[kCoinDrops];
    for (FallingCoin& c : coins) {
        const int param_d = round.drop(rng);
        c = drawCoinLook(rng, param_d, g);
    }
    WalkedCatchPhase w;
    bool ended[kCoinDrops] = {};
    for (int v : play.coins) {
        const int k = std::abs(v) - 1;
        ended[k] = true;
        if (v > 0) round.catchCoin(coins[k].kind);
        w.ends.push_back(v);
    }
    bool live[kCoinDrops] = {}, fresh[kCoinDrops] = {};
    const float floor_offset = g.boxY() - g.box_half_h - g.coinBaseY();
    bool touching = false, stopped = false;
    int touch_x = static_cast<int>(g.cx), dropped = 0;
    round.box = {g.cx, 0.0f};
    for (int frame = 0; dropped < kCoinDrops || std::count(live, live + kCoinDrops, true) > 0; ++frame) {
        if (!stopped) round.steer(touching, touch_x, g);
        if (dropDue(frame, dropped)) {
            live[dropped] = !ended[dropped];
            fresh[dropped] = true;
            ++dropped;
        }
        touching = false;
        float best = 0.0f;
        for (int i = 0; i < dropped; ++i) {
            if (!live[i]) continue;
            FallingCoin& c = coins[i];
            if (fresh[i]) {
                fresh[i] = false;
            } else if (!stopped && boxHits(round.box.x, c.x, g.coinBaseY() + c.offset, g)) {
                round.catchCoin(c.kind);
                live[i] = false;
                w.ends.push_back(i + 1);
                continue;
            } else {
                c.offset -= c.speed;
                if (c.offset < -g.cy) {
                    live[i] = false;
                    if (!stopped) w.ends.push_back(-(i + 1));
                    continue;
                }
            }
            if (c.offset < floor_offset) continue;
            const float dx = c.x - round.box.x, dy = g.coinBaseY() + c.offset - g.boxY();
            if (!touching || dx * dx + dy * dy < best) {
                touching = true;
                best = dx * dx + dy * dy;
                touch_x = static_cast<int>(c.x);
            }
        }
        // Once nothing can be caught the rest only land: the game waits for
        // them, the model has nothing left to decide.
        if (!stopped && dropped >= kCoinDrops && !touching) {
            stopped = true;
            w.collected = round.get_coin;
            w.catches = round.catches;
            w.box = round.box;
            for (int i = 0; i < kCoinDrops; ++i)
                if (live[i]) w.ends.push_back(-(i + 1));
        }
    }
    return w;
}

// --- gates and award ------------------------------------------------------------------

TEST(GateDraw, RankBoundariesOfTheByteDraw) {
    // The draw starts from the byte and adds the rank weights in order; the first sum above 255
    // decides the rank. The cases sit on both sides of such a step: 210 passes with the first
    // weight of 46, while 209 only reaches 255 and needs the next.
    struct Case { uint8_t r; int rank; };
    const Case cases[] = {
        {255, 0}, {210, 0},  // 210 + 46 = 256
        {209, 1}, {170, 1},  // 209 + 46 = 255 stays, + 40 passes
        {169, 2}, {2, 10},   // 2 + 254 = 256 at rank 10
        {1, 11}, {0, 11},    // only the last weight carries them past 255
    };
    for (const Case& c : cases) EXPECT_EQ(multiRankForByte(c.r), c.rank) << "byte " << int(c.r);
}

TEST(GateDraw, EveryByteGivesEachRankAsOftenAsItsWeight) {
    int hits[kMultiRanks] = {};
    // Tries all 256 bytes, so the result is exact and not statistical. The counter is an int
    // because a uint8_t would wrap before reaching 256 and the loop would not end.
    for (int r = 0; r < 256; ++r) ++hits[multiRankForByte(static_cast<uint8_t>(r))];
    for (int k = 0; k < kMultiRanks; ++k) EXPECT_EQ(hits[k], kMultiRankWeight[k]) << "rank " << k;
}

TEST(GateDraw, SeededSampleMatchesTheRankWeights) {
    constexpr int kDraws = 1'000'000;
    SeededBonusRandom rng(20240611);
    int hits[kMultiRanks] = {};
    int first_on_left = 0;
    for (int i = 0; i < kDraws; ++i) {
        const GateDraw g = drawGates(rng);
        ++hits[g.rank];
        // Counts how often the first multiplier of a pair lies on the left. This works only as
        // long as the two multipliers of a rank differ.
        first_on_left += g.left_multi == multiNum(g.rank, 0);
    }
    for (int k = 0; k < kMultiRanks; ++k) {
        const double p = kMultiRankWeight[k] / 256.0;
        // Standard deviation of a measured share. For the weight 46, p is 0.18 and sigma about
        // 0.00038, so the share may be off by about 0.0019. Five sigma leaves room for chance and
        // still catches a weight that is wrong by one.
        const double sigma = std::sqrt(p * (1 - p) / kDraws);
        EXPECT_NEAR(hits[k] / double(kDraws), p, 5 * sigma) << "rank " << k;
    }
    EXPECT_NEAR(first_on_left / double(kDraws), 0.5, 5 * std::sqrt(0.25 / kDraws));
}

// An even placement byte puts the first element of the pair on the left, an odd one the second.
// The pictures must move together with the multipliers, or a gate would show one value and pay
// another.
TEST(GateDraw, PlacementByteSwapsTheGates) {
    const GateDraw even = gatesFor(11, 4), odd = gatesFor(11, 7);
    EXPECT_EQ(even.left_multi, 100u);
    EXPECT_EQ(even.right_multi, 1000u);
    EXPECT_EQ(even.left_pic, 5u);
    EXPECT_EQ(even.right_pic, 6u);
    EXPECT_EQ(odd.left_multi, 1000u);
    EXPECT_EQ(odd.right_multi, 100u);
    EXPECT_EQ(odd.left_pic, 6u);
    EXPECT_EQ(odd.right_pic, 5u);
    // Rank and placement come from two bytes, in that order.
    ScriptedBonusRandom rng{{209, 3}, {}};
    // Byte 209 gives rank 1, whose pair is 1 and 3. The odd 3 then swaps them, so the left gate
    // holds x3.
    const GateDraw g = drawGates(rng);
    EXPECT_EQ(g.rank, 1);
    EXPECT_EQ(g.left_multi, 3u);
    EXPECT_EQ(g.right_multi, 1u);
}

TEST(GateDraw, PairElementsOutsideTheTableAreZero) {
    // Valid ranks are 0 to 11 and valid elements 0 and 1; the cases step just outside each end.
    // Zero means no picture and a multiplier that pays nothing.
    for (auto [rank, k] : {std::pair{-1, 0}, {12, 0}, {0, 2}, {0, -1}}) {
        EXPECT_EQ(multiNum(rank, k), 0u) << rank << "/" << k;
        EXPECT_EQ(multiPictureId(rank, k), 0u) << rank << "/" << k;
    }
}

TEST(GatePick, LeftWinsWhenBothArePressedInOneFrame) {
    EXPECT_EQ(pickGate(false, false), Gate::None);
    EXPECT_EQ(pickGate(true, false), Gate::Left);
    EXPECT_EQ(pickGate(false, true), Gate::Right);
    EXPECT_EQ(pickGate(true, true), Gate::Left);

    // The same in every game's round, and a later press changes nothing.
    Jackpot1Round r1;
    Jackpot2Round r2;
    Jackpot3Round r3;
    r1.gates = r2.gates = r3.gates = gatesFor(9, 1);  // left x100, right x10
    // pressGates tells whether a gate was picked. A frame without a press leaves the round open,
    // so the next call can still decide it.
    EXPECT_FALSE(r1.pressGates(false, false));
    EXPECT_TRUE(r1.pressGates(true, true));
    EXPECT_TRUE(r2.pressGates(true, true));
    EXPECT_TRUE(r3.pressGates(true, true));
    for (uint32_t m : {r1.multi(), r2.multi(), r3.multi()}) EXPECT_EQ(m, 100u);
    // The first pick is final. The right gate pressed afterwards leaves Left in place, and with it
    // the multiplier of 100.
    r1.pressGates(false, true);
    EXPECT_EQ(r1.pick, Gate::Left);
    // Before a pick the multiplier is 0, so an award worked out too early comes to nothing.
    EXPECT_EQ(pickedMulti(r1.gates, Gate::None), 0u);
}

TEST(Award, CollectedTimesMultiplierTimesBetRateIn64Bits) {
    // The award is the plain product, 50 * 10 * 100 = 50,000 in the first case. A negative
    // collection is treated as nothing, and a product beyond the 64-bit range is held at INT64_MAX
    // instead of wrapping to a negative number.
    struct Case { int64_t collected; uint32_t multi; uint32_t rate; int64_t award; };
    const Case cases[] = {
        {50, 10, 100, 50'000},                          // machine 1's example
        {1'200, 5, 10, 60'000},                         // machine 2's example
        {6'000, 1000, 6'400, 38'400'000'000},           // all thirty gold coins at the top bet
        {301'000, 1000, 6'400, 1'926'400'000'000},      // every tap of 1000 coins
        {0, 1000, 6'400, 0},
        {-50, 2, 100, 0},                               // never takes coins
        {INT64_MAX / 2, 1000, 6'400, INT64_MAX},        // stops at the top
    };
    for (const Case& c : cases)
        EXPECT_EQ(bonusAward(c.collected, c.multi, c.rate), c.award)
            << c.collected << " x " << c.multi << " x " << c.rate;
    // 38.4 billion is about nine times what 32 bits can hold, so a product cut to 32 bits anywhere
    // on the way would show here.
    EXPECT_GT(bonusAward(6'000, 1000, 6'400), int64_t{UINT32_MAX});
}

TEST(JackpotAward, PaysTheWholePoolAndStartsItFromZero) {
    // The pool ends at zero in all cases, the negative one included. When the balance reaches
    // INT64_MAX, `paid` still names the full pool: of 10 coins only 1 fits, and 10 is reported.
    struct Case { int64_t coins, pool, coins_after, paid; };
    const Case cases[] = {
        {2'500'000, 5'088'825, 7'588'825, 5'088'825},
        {0, 9'000'000'000, 9'000'000'000, 9'000'000'000},  // a pool past 2^32
        {1'000, 0, 1'000, 0},
        {1'000, -5, 1'000, 0},                             // damaged record: nothing taken
        {INT64_MAX - 1, 10, INT64_MAX, 10},
    };
    for (const Case& c : cases) {
        const JackpotPayout p = payJackpot(c.coins, c.pool);
        EXPECT_EQ(p.coins, c.coins_after) << "pool " << c.pool;
        EXPECT_EQ(p.paid, c.paid) << "pool " << c.pool;
        EXPECT_EQ(p.pool, 0) << "pool " << c.pool;
    }
}

// --- bonus game 1 -----------------------------------------------------------------------

TEST(Jackpot1Rules, PointIndexForByte) {
    // The same walk as for the ranks, but through the row of the landed symbol, and the rows do
    // not all add up to 256. For symbol 7, byte 3 reaches 3 + 252 = 255 at index 13 and goes on to
    // 18, while byte 4 reaches 256 and stops at 13.
    struct Case { int symbol; uint8_t r; int index; };
    const Case cases[] = {
        {0, 255, 0}, {0, 128, 0}, {0, 127, 1}, {0, 0, 2},
        {2, 0, 3},                 // row 2 totals 288: index 4 is never reached
        {4, 0, 0}, {4, 63, 0},     // row 4 totals 192: r + 192 <= 255 falls back to 0
        {4, 64, 5}, {4, 255, 0},
        {7, 0, 18}, {7, 3, 18},    // 252 up to index 13, the last 4 at index 18
        {7, 4, 13}, {7, 255, 9},
        {10, 0, 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointIndexForByte(c.symbol, c.r), c.index) << "symbol " << c.symbol << " byte " << int(c.r);
}

TEST(Jackpot1Rules, SymbolsAndIndexesOutsideTheTablesAreChecked) {
    for (int bad : {-1, 11, 13, 1000}) {
        EXPECT_EQ(checkedBonusSymbol(bad), kPicEmpty) << bad;
        for (int r : {0, 127, 128, 255})  // read with the empty symbol's row
            EXPECT_EQ(pointIndexForByte(bad, uint8_t(r)), pointIndexForByte(0, uint8_t(r))) << bad;
    }
    EXPECT_EQ(checkedBonusSymbol(10), 10);
    // Indexes outside the table are worth nothing, and kPointCoins is the first of them.
    EXPECT_EQ(pointCoin(-1), 0);
    EXPECT_EQ(pointCoin(kPointCoins), 0);
    EXPECT_EQ(pointCoin(18), 1000);

    Jackpot1Round round;
    // landReel applies the same check, so a bad symbol does not reach the table lookup in tap. The
    // round stays playable with the empty symbol, and index 2 adds 30 coins.
    round.landReel(42);
    EXPECT_EQ(round.bonus_symbol, kPicEmpty);
    ScriptedBonusRandom rng{{0}, {}};
    EXPECT_EQ(round.tap(rng), 2);  // row 0: byte 0 reaches index 2
    EXPECT_EQ(round.get_coin, 30);
}

TEST(Jackpot1Rules, SmallReelPositionIsTheLowSixBitsAndWraps) {
    // 0xC5 is 197, and its low six bits give 197 - 192 = 5. The strip has 64 places, so -1 reads
    // the last one and 64 the first again.
    ScriptedBonusRandom rng{{0xC5}, {}};
    Jackpot1Round round;
    round.startReel(rng);
    EXPECT_EQ(round.reel_pos, 5);
    EXPECT_EQ(smallReelSymbol(-1), kSmallReelStrip[63]);
    EXPECT_EQ(smallReelSymbol(64), kSmallReelStrip[0]);
}

TEST(Jackpot1Rules, NumberPictureOfACoinValue) {
    // The pictures follow the point table: tens up to 100 use 0 to 9, hundreds from 200 to 1000
    // use 10 to 18. The loss of 50 has a picture of its own. Values with no picture, such as 0 or
    // 55, give kNoNumberPic and not the nearest one.
    struct Case { int64_t value; int pic; };
    const Case cases[] = {{10, 0}, {50, 4}, {200, 10}, {1000, 18}, {-50, kNumberPicMinus50}, {0, kNoNumberPic}, {55, kNoNumberPic}};
    for (const Case& c : cases) EXPECT_EQ(numberPicForValue(c.value), c.pic) << c.value;
}

TEST(Jackpot1Rules, AWholeGameInTheGamesDrawOrder) {
    // reel byte 0xC5 -> p 5 (symbol 7); rank byte 0 -> rank 11, placement 1 ->
    // x1000 left; taps: 4 -> 500, 0 -> 1000, 255 -> 100.
    ScriptedBonusRandom rng{{0xC5, 0, 1, 4, 0, 255}, {}};
    Jackpot1Round round;
    round.startReel(rng);
    round.revealGates(rng);
    // The gates are drawn before the reel lands, which fixes the order of the bytes. Landing has
    // to come before the first tap, since the tap looks up the row of bonus_symbol.
    round.landReel(smallReelSymbol(round.reel_pos));
    ASSERT_EQ(round.bonus_symbol, 7);
    EXPECT_EQ(round.gates.left_multi, 1000u);
    EXPECT_EQ(round.tap(rng), 13);
    EXPECT_EQ(round.tap(rng), 18);
    EXPECT_EQ(round.tap(rng), 9);
    EXPECT_EQ(round.get_coin, 1'600);
    EXPECT_EQ(round.taps, 3);
    // With both pressed the left gate's x1000 applies: 1,600 * 1,000 * 100 = 160,000,000.
    round.pressGates(true, true);
    EXPECT_EQ(round.award(100), 160'000'000);
    EXPECT_EQ(round.award(6'400), 10'240'000'000);  // past 2^32
}

TEST(Jackpot1Rules, TapsOfTheModelPlayer) {
    // The opening tap counts as one, and later taps count while their frame is below 300. At 60
    // frames a second, 7 taps a second are one per 8.57 frames: the 34th falls at 291.4 and
    // counts, the 35th at 300 does not, which gives 35 in all. Negative rates behave like zero.
    struct Case { double taps_per_second; int taps; };
    const Case cases[] = {
        {0.0, 1},      // only the opening tap
        {-3.0, 1},
        {6.0, 30},     // frames 10, 20, ..., 290 after the opening tap
        {7.0, 35},     // the 35th interval ends on frame 300, when the gates are shut
        {60.0, 300},   // one a frame: frames 1..299
        {500.0, 300},  // touch_flag holds one tap a frame
    };
    for (const Case& c : cases) EXPECT_EQ(modelTapCount(c.taps_per_second), c.taps) << c.taps_per_second;
}

// --- bonus game 2 -----------------------------------------------------------------------

TEST(Jackpot2Rules, CardCoins) {
    // Each die pays 100 times its face for every card that shows it. For 2 and 5 in the third
    // case, one card each gives 200 + 500 = 700. Doubles pay the same cards twice: seven sixes
    // give 2 * 7 * 600 = 8,400.
    struct Case { int cards[kCards]; int die1, die2; int64_t coins; };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 2, 2, 3, 3, 4, 4}, 1, 1, 200},    // one card of 1, counted twice
        {{1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6}, 6, 6, 8'400},  // seven sixes, doubles
        {{1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6}, 2, 5, 700},
        {{1, 2, 3, 4, 5, 6, 3, 3, 5, 5, 5, 1}, 3, 5, 2'900},  // 3 x 3 + 5 x 4 = 29
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardCoins(c.cards, c.die1, c.die2), c.coins) << c.die1 << "+" << c.die2;
}

TEST(Jackpot2Rules, DealPutsEachFaceOnAnEmptyDrawnCardThenFillsTheRest) {
    // Card draws 3, 3 (taken: again), 0, 11, 5, 7, 2; then six fills.
    ScriptedBonusRandom rng{{}, {3, 3, 0, 11, 5, 7, 2, 6, 5, 4, 3, 2, 1}};
    int cards[kCards];
    dealCards(rng, cards);
    // Faces 1 to 6 go to the drawn cards 3, 0, 11, 5, 7 and 2. The six cards left, 1, 4, 6, 8, 9
    // and 10, are then filled from low to high with 6, 5, 4, 3, 2 and 1.
    const int want[kCards] = {2, 6, 6, 1, 5, 4, 4, 5, 3, 2, 1, 3};
    for (int i = 0; i < kCards; ++i) EXPECT_EQ(cards[i], want[i]) << "card " << i;
    // Seven card draws, one of them repeated, and six fills. Checking the limits as well as the
    // count pins down the order of draws, on which the scripted whole game further down depends.
    ASSERT_EQ(rng.asked.size(), 13u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(rng.asked[i], (std::pair<uint32_t, uint32_t>{0, 11})) << i;
    for (size_t i = 7; i < 13; ++i) EXPECT_EQ(rng.asked[i], (std::pair<uint32_t, uint32_t>{1, 6})) << i;
}

TEST(Jackpot2Rules, EverySeededDealHoldsEveryFace) {
    for (uint32_t seed = 1; seed <= 2'000; ++seed) {
        SeededBonusRandom rng(seed);
        int cards[kCards];
        dealCards(rng, cards);
        // Dealing places each face once before it fills the rest, so any throw finds at least one
        // card to pay for.
        for (int face = 1; face <= kDiceFaces; ++face) {
            int n = 0;
            for (int v : cards) n += v == face;
            ASSERT_GE(n, 1) << "seed " << seed << " face " << face;
        }
        for (int v : cards) ASSERT_TRUE(v >= 1 && v <= 6) << "seed " << seed;
    }
}

TEST(Jackpot2Rules, ASourceStuckOnOneCardStillDeals) {
    // This source returns the lower limit for each range, so after face 1 the card draw keeps
    // hitting the occupied card 0. Drawing again without a limit would not end. The deal has to
    // give up and take the next empty card, which puts faces 2 to 6 on cards 1 to 5.
    struct Stuck {
        uint8_t byte() { return 0; }
        uint32_t range(uint32_t min, uint32_t) { return min; }
    } rng;
    int cards[kCards];
    dealCards(rng, cards);
    const int want[kCards] = {1, 2, 3, 4, 5, 6, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < kCards; ++i) EXPECT_EQ(cards[i], want[i]) << "card " << i;
}

TEST(Jackpot2Rules, AWholeGameInTheGamesDrawOrder) {
    // Deal as above; rank byte 250 -> rank 0, placement 0 -> x1 left, x2 right;
    // dice 4 and 4: the two 4s count twice -> 200 x 4 x 2 = 1600.
    ScriptedBonusRandom rng{{250, 0}, {3, 3, 0, 11, 5, 7, 2, 6, 5, 4, 3, 2, 1, 4, 4}};
    // The order is cards, gates, dice. Swapping the deal and the throw would hand the scripted
    // range values to the wrong draws.
    Jackpot2Round round;
    round.dealCards(rng);
    round.revealGates(rng);
    round.throwDice(rng);
    EXPECT_EQ(round.get_coin, 1'600);
    EXPECT_TRUE(round.doubles());
    int lit = 0;
    for (int i = 0; i < kCards; ++i) lit += round.cardLit(i);
    // Doubles pay twice, but a card is lit once: the two cards showing 4 count as two.
    EXPECT_EQ(lit, 2);
    // Card numbers outside 0 to kCards - 1 are answered with false instead of being looked up.
    EXPECT_FALSE(round.cardLit(-1));
    EXPECT_FALSE(round.cardLit(kCards));
    round.pressGates(false, true);
    EXPECT_EQ(round.multi(), 2u);
    EXPECT_EQ(round.award(800), 2'560'000);
}

// --- bonus game 3 -----------------------------------------------------------------------

TEST(Jackpot3Rules, CoinCatchCreditsItsValueAndShowsItsPicture) {
    struct Case { int kind; int64_t get_coin; int64_t value; int pic; };
    const Case cases[] = {
        {1, 0, 50, 4}, {2, 0, 70, 6}, {3, 0, 90, 8}, {4, 0, 100, 9}, {5, 0, 200, 10},
        {0, 0, 0, kNumberPicMinus50}, {0, 49, 0, kNumberPicMinus50},  // under 50 it takes nothing, shows its mark
        {0, 50, -50, kNumberPicMinus50}, {0, 1'000, -50, kNumberPicMinus50},
        {6, 100, 0, kNoNumberPic}, {-1, 100, 0, kNoNumberPic}, {20, 100, 0, kNoNumberPic},
    };
    for (const Case& c : cases) {
        const CoinCatch got = coinCatch(c.kind, c.get_coin);
        EXPECT_EQ(got.value, c.value) << "kind " << c.kind << " at " << c.get_coin;
        EXPECT_EQ(got.number_pic, c.pic) << "kind " << c.kind << " at " << c.get_coin;
    }
}

TEST(Jackpot3Rules, CollectedCoinsNeverFallBelowZero) {
    Jackpot3Round round;
    for (int kind : {0, 1, 0, 0, 2, 0, 1}) round.catchCoin(kind);
    // 0, 50, 0, 0, 70, 20, 70
    EXPECT_EQ(round.get_coin, 70);
    Jackpot3Round full;
    // Thirty coins of the best kind, 200 each, make 6,000. This is the upper bound used by the
    // catch simulation and by the award cases.
    for (int i = 0; i < kCoinDrops; ++i) full.catchCoin(5);
    EXPECT_EQ(full.get_coin, 6'000);
}

TEST(Jackpot3Rules, BoxSteering) {
    const Jackpot3Geometry& g = kDesignGeometry;
    // Finger far right: +0.5 a frame up to 10, then held at the right stop.
    BoxState box{g.cx, 0.0f};
    // The speed is raised before the box is moved, so the first frame already moves it by 0.5.
    // After ten frames the speed is 5 and the distance 0.5 + 1 + ... + 5 = 27.5.
    for (int f = 0; f < 10; ++f) steerBox(box, true, 470, g);
    EXPECT_FLOAT_EQ(box.speed, 5.0f);
    EXPECT_FLOAT_EQ(box.x, g.cx + 27.5f);  // 0.5 + 1 + ... + 5
    for (int f = 0; f < 30; ++f) steerBox(box, true, 470, g);
    // The speed stays at its limit of 10 even while the box is held at the stop; only the position
    // is cut off.
    EXPECT_FLOAT_EQ(box.speed, 10.0f);
    EXPECT_FLOAT_EQ(box.x, g.boxMaxX());
    EXPECT_FLOAT_EQ(g.boxMaxX(), g.cx + g.cell_w + 15.0f);
    // Lifted: slows by 0.5 a frame and stops.
    BoxState drift{g.cx, 4.0f};
    // With the finger up, the target of 470 is ignored. The speed drops from 4 to 3.5 first and
    // the box then moves by the new speed.
    steerBox(drift, false, 470, g);
    EXPECT_FLOAT_EQ(drift.speed, 3.5f);
    EXPECT_FLOAT_EQ(drift.x, g.cx + 3.5f);
    // The box comes to rest after seven more frames at most. The spare frames show that the speed
    // stays at zero and does not turn negative.
    for (int f = 0; f < 10; ++f) steerBox(drift, false, 470, g);
    EXPECT_FLOAT_EQ(drift.speed, 0.0f);
    EXPECT_FLOAT_EQ(drift.x, g.cx + 3.5f + 3.0f + 2.5f + 2.0f + 1.5f + 1.0f + 0.5f);
    // Nearer than the speed: onto the finger, stopped.
    BoxState snap{240.0f, 5.0f};
    // The finger is 3 points away and the speed is 5, so a normal move would overshoot and the box
    // would swing around the finger.
    steerBox(snap, true, 243, g);
    EXPECT_FLOAT_EQ(snap.x, 243.0f);
    EXPECT_FLOAT_EQ(snap.speed, 0.0f);
}

TEST(Jackpot3Rules, HitsIncludeTheEdgesOfTheBox) {
    const Jackpot3Geometry& g = kDesignGeometry;
    const float bx = g.cx, by = g.boxY();
    // The tests touch two opposite corners exactly, so both axes are checked with the limit
    // included. Half a point further out on either axis is a miss.
    EXPECT_TRUE(boxHits(bx, bx + g.box_half_w, by - g.box_half_h, g));
    EXPECT_TRUE(boxHits(bx, bx - g.box_half_w, by + g.box_half_h, g));
    EXPECT_FALSE(boxHits(bx, bx + g.box_half_w + 0.5f, by, g));
    EXPECT_FALSE(boxHits(bx, bx, by + g.box_half_h + 0.5f, g));
    // A coin that has just dropped sits at the drop point, well above the box.
    EXPECT_FALSE(boxHits(g.cx, g.cx, g.coinBaseY(), g));
}

TEST(Jackpot3Rules, DropsAndCoinLooks) {
    // Drop number n is due at frame n * 30, up to n = 29. At frame 900 the time would fit, but all
    // thirty coins have fallen.
    EXPECT_TRUE(dropDue(0, 0));
    EXPECT_TRUE(dropDue(870, 29));
    EXPECT_FALSE(dropDue(15, 3));
    EXPECT_FALSE(dropDue(900, 30));

    // The script gives the drop's 4, then a kind draw and a position for each coin. A kind draw of
    // 0 makes the plaque whatever param_d says; the second coin's 3 leaves its param_d of 2 as the
    // kind.
    ScriptedBonusRandom rng{{}, {4, 0, 200, 3, 170}};
    Jackpot3Round round;
    const int param_d = round.drop(rng);
    EXPECT_EQ(round.drops, 1);
    const FallingCoin plaque = drawCoinLook(rng, param_d, kDesignGeometry);
    EXPECT_EQ(plaque.kind, kPlaqueKind);
    EXPECT_FLOAT_EQ(plaque.speed, 5.0f);  // the fall speed keeps the drawn param_d
    EXPECT_FLOAT_EQ(plaque.x, 200.0f);
    const FallingCoin gold = drawCoinLook(rng, 2, kDesignGeometry);
    EXPECT_EQ(gold.kind, 2);
    EXPECT_FLOAT_EQ(gold.offset, kDesignGeometry.cy);
    const std::pair<uint32_t, uint32_t> want_x{170, 309};  // cx -+ one cell, whole points
    EXPECT_EQ(rng.asked.at(0), (std::pair<uint32_t, uint32_t>{1, 5}));
    EXPECT_EQ(rng.asked.at(1), (std::pair<uint32_t, uint32_t>{0, 5}));
    EXPECT_EQ(rng.asked.at(2), want_x);
}

TEST(Jackpot3Rules, TheSteeringModelCatchesMostCoins) {
    constexpr int kGames = 300;
    int caught = 0;
    // Every game has a seed of its own, so a change in one game's number of draws does not shift
    // the games after it.
    for (int i = 0; i < kGames; ++i) {
        SeededBonusRandom rng(1000 + i);
        Jackpot3Round round;
        const int64_t got = simulateCatchPhase(rng, round, kDesignGeometry);
        ASSERT_EQ(round.drops, kCoinDrops);
        ASSERT_TRUE(got >= 0 && got <= 6'000) << got;
        caught += round.catches;
    }
    // A box left in the middle catches about half (70 of the 140 points
    // the coins fall over); following the nearest coin catches far more.
    EXPECT_GT(caught, kGames * kCoinDrops * 8 / 10);
}

// Every coin's end, the coins collected and where the box stops, as the
// plain walk has them: on the design screen and on screens whose sizes are
// not whole points (where the coins' falls are worked out step by step),
// with nothing decided, and with the player's ends of part of the game.
TEST(Jackpot3Rules, TheCatchPhaseEndsAsThePlainWalkOfItsFrames) {
    const Jackpot3Geometry screens[] = {
        kDesignGeometry,
        {213.5f, 120.25f, 61.3f, 47.1f, kDesignGeometry.box_half_w, kDesignGeometry.box_half_h},  // 16:9, short
        {240.0f, 253.0f, 332.0f / 4.8f, 256.0f / 4.8f, kDesignGeometry.box_half_w, 9.5f},          // tall, thin box
    };
    int compared = 0, caught = 0;  // games compared, coins they caught
    for (const Jackpot3Geometry& g : screens) {
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            SCOPED_TRACE("screen cx " + std::to_string(g.cx) + ", seed " + std::to_string(seed));
            // Decided: nothing, the walk's own first ends, or every third coin landed.
            SeededBonusRandom first_rng(seed);
            const WalkedCatchPhase whole = walkCatchPhase(first_rng, g, {});
            std::vector<BonusPlay> plays(3);
            plays[1].coins.assign(whole.ends.begin(), whole.ends.begin() + seed % kCoinDrops);
            for (int k = 1; k <= kCoinDrops; k += 3) plays[2].coins.push_back(-k);
            for (const BonusPlay& play : plays) {
                SeededBonusRandom walk_rng(seed), sim_rng(seed);
                const WalkedCatchPhase want = walkCatchPhase(walk_rng, g, play);
                Jackpot3Round round;
                round.revealGates(sim_rng);
                std::vector<int> ends;
                const int64_t got = simulateCatchPhase(sim_rng, round, g, play, &ends);
                ASSERT_EQ(ends, want.ends) << play.coins.size() << " coins decided";
                ASSERT_EQ(got, want.collected);
                ASSERT_EQ(round.catches, want.catches);
                ASSERT_EQ(round.drops, kCoinDrops);
                ASSERT_EQ(round.box.x, want.box.x);
                ASSERT_EQ(round.box.speed, want.box.speed);
                ++compared;
                caught += want.catches;
            }
        }
    }
    EXPECT_GT(caught, compared * 10) << "the games compared catch coins";
}

// --- the simulator ----------------------------------------------------------------------

TEST(BonusSim, SameSeedSameGamesEveryMachine) {
    const BonusPlayerModel model;
    for (int machine = 1; machine <= 3; ++machine) {
        const int games = machine == 3 ? 500 : 5'000;
        int64_t sum_a = 0, sum_b = 0, sum_c = 0;
        // a and b share a seed and must agree to the last coin; c has another seed. Each generator
        // serves one sum only, so the interleaved calls do not disturb each other.
        SeededSpinRandom a(77), b(77), c(78);
        for (int i = 0; i < games; ++i) {
            sum_a += simulateBonusGame(machine, a, model, 100).award;
            sum_b += simulateBonusGame(machine, b, model, 100).award;
            sum_c += simulateBonusGame(machine, c, model, 100).award;
        }
        EXPECT_EQ(sum_a, sum_b) << "machine " << machine;
        EXPECT_NE(sum_a, sum_c) << "machine " << machine;
        EXPECT_GT(sum_a, 0) << "machine " << machine;
    }
    SeededSpinRandom rng(1);
    // Machine numbers run from 1 to 3. Any other number here has to yield an empty result, with no
    // award and no multiplier.
    const BonusResult none = simulateBonusGame(4, rng, model, 100);
    EXPECT_EQ(none.award, 0);
    EXPECT_EQ(none.multi, 0u);
}

TEST(BonusSim, AwardIsCollectedTimesPickedMultiplierTimesRate) {
    SeededBonusRandom rng(5);
    for (int i = 0; i < 200; ++i) {
        // Switches between machines 1 and 2 while one generator runs on through all 200 games, so
        // the formula is tested on varied collections and gates.
        const BonusResult r = simulateBonusGame(1 + i % 2, rng, BonusPlayerModel{}, 3'200);
        ASSERT_EQ(r.award, r.collected * int64_t{r.multi} * 3'200) << "game " << i;
    }
}

TEST(BonusSim, RandomGatePickAveragesTheTablesMultiplier) {
    // Mean of (first + second) / 2 over the rank weights: 5023 / 256.
    double mean = 0, square = 0;
    for (int k = 0; k < kMultiRanks; ++k) {
        const double p = kMultiRankWeight[k] / 256.0;
        for (int e = 0; e < 2; ++e) {
            // A rank comes up with probability p and a random pick takes either gate half the
            // time, so each multiplier enters the mean with weight p / 2. The squares are gathered
            // along with it for the variance.
            const double m = kMultiPairTbl[k].multi[e];
            mean += p * m / 2;
            square += p * m * m / 2;
        }
    }
    ASSERT_NEAR(mean, 5023.0 / 256.0, 1e-9);
    constexpr int kGames = 200'000;
    SeededBonusRandom rng(99);
    double sum = 0;
    // Only the multiplier is summed, so the bet rate of 1 has no influence on the result.
    for (int i = 0; i < kGames; ++i) sum += simulateBonusGame(2, rng, BonusPlayerModel{}, 1).multi;
    // The variance is the mean square less the squared mean. Dividing by the number of games gives
    // the spread of the average, and the test allows five times that.
    const double sigma = std::sqrt((square - mean * mean) / kGames);
    EXPECT_NEAR(sum / kGames, mean, 5 * sigma);
}

TEST(BonusSim, FasterTappingCollectsMore) {
    double slow = 0, fast = 0;
    SeededBonusRandom a(3), b(3);
    for (int i = 0; i < 2'000; ++i) {
        // Two taps a second make 10 taps a game, the opening one and those at frames 30 to 270.
        // Eight a second make 40, one every 7.5 frames. About four times the coins are expected,
        // so the factor of 3 below leaves room for chance.
        slow += simulateBonusGame(1, a, BonusPlayerModel{.taps_per_second = 2.0}, 1).collected;
        fast += simulateBonusGame(1, b, BonusPlayerModel{.taps_per_second = 8.0}, 1).collected;
    }
    EXPECT_GT(fast, 3.0 * slow);
}

// --- playing on from a player's decisions ------------------------------------------------

// The tap game: the player's taps stand and the model taps on at its rate
// (every 10 frames at 6 a second) after the frame they reached.
TEST(BonusPlayOn, TheModelTapsOnAfterThePlayersTaps) {
    struct Case { int taps, tap_frame, total; };
    const Case cases[] = {
        {0, 0, 30},                   // nothing decided: the model's whole game
        {1, 0, 30},                   // the opening tap alone: the same
        {2, 10, 30},                  // the model's own first two
        {1, 9, 30},                   // its next tap at 10 is still to come
        {5, 150, 5 + 14},             // 160 .. 290
        {3, 295, 3},                  // no grid frame left before 300
        {200, kTapPhaseEndFrame, 200},  // a fast player's whole phase
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.taps) + " taps by frame " + std::to_string(c.tap_frame));
        SeededBonusRandom a(8), b(8);
        const BonusPlay play{.taps = c.taps, .tap_frame = c.tap_frame, .coins = {}};
        const BonusResult r = simulateBonusGame(1, a, BonusPlayerModel{}, 100, play);
        EXPECT_EQ(r.play.taps, c.total);
        // The same draws in the same order: the taps' bytes follow the reel's and the gates'.
        Jackpot1Round round;
        round.startReel(b);
        round.revealGates(b);
        round.landReel(smallReelSymbol(round.reel_pos));
        for (int i = 0; i < c.total; ++i) round.tap(b);
        EXPECT_EQ(r.collected, round.get_coin);
    }
}

// Fed the model's own decisions, the model plays the game it played: every
// prefix of its taps, and every coin's end of its catch phase.
TEST(BonusPlayOn, TheModelsOwnDecisionsGiveTheModelsGame) {
    const BonusPlayerModel model;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeededBonusRandom a1(seed), a3(seed);
        const BonusResult tap_game = simulateBonusGame(1, a1, model, 100);
        for (int k = 1; k <= tap_game.play.taps; k += 7) {
            SeededBonusRandom again(seed);
            const BonusPlay play{.taps = k, .tap_frame = (k - 1) * 10, .coins = {}};
            EXPECT_EQ(simulateBonusGame(1, again, model, 100, play).award, tap_game.award) << k << " taps";
        }
        const BonusResult coin_game = simulateBonusGame(3, a3, model, 100);
        ASSERT_EQ(coin_game.play.coins.size(), static_cast<size_t>(kCoinDrops)) << "every coin ends";
        ASSERT_TRUE(checkBonusPlay(3, coin_game.play).empty()) << checkBonusPlay(3, coin_game.play);
        SeededBonusRandom again(seed);
        const BonusResult replayed = simulateBonusGame(3, again, model, 100, coin_game.play);
        EXPECT_EQ(replayed.collected, coin_game.collected);
        EXPECT_EQ(replayed.award, coin_game.award);
        EXPECT_EQ(replayed.play, coin_game.play);
    }
}

// The coin game: coins the player saw end stay as they ended (a landed coin
// is never caught, a caught one counts in its turn) and the model plays the
// rest after them.
TEST(BonusPlayOn, ThePlayersCoinsStandAndTheModelPlaysTheOthers) {
    const BonusPlayerModel model;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeededBonusRandom plain_rng(seed);
        const BonusResult plain = simulateBonusGame(3, plain_rng, model, 1);
        const std::vector<int>& ends = plain.play.coins;

        BonusPlay all_landed;
        for (int k = 1; k <= kCoinDrops; ++k) all_landed.coins.push_back(-k);
        SeededBonusRandom none_rng(seed);
        EXPECT_EQ(simulateBonusGame(3, none_rng, model, 1, all_landed).collected, 0) << "nothing caught";

        // The model's first catch, kept, and every other coin landed: that catch alone.
        const auto caught = std::find_if(ends.begin(), ends.end(), [](int v) { return v > 0; });
        ASSERT_NE(caught, ends.end());
        BonusPlay one = all_landed;
        one.coins[static_cast<size_t>(*caught - 1)] = *caught;
        SeededBonusRandom one_rng(seed), look_rng(seed);
        Jackpot3Round looks;
        looks.revealGates(look_rng);
        FallingCoin coin;
        for (int k = 0; k < *caught; ++k) coin = drawCoinLook(look_rng, looks.drop(look_rng), kDesignGeometry);
        EXPECT_EQ(simulateBonusGame(3, one_rng, model, 1, one).collected, coinCatch(coin.kind, 0).value);

        // Half the model's ends decided: they come first and stay; every coin ends once.
        const BonusPlay half{.coins = std::vector<int>(ends.begin(), ends.begin() + kCoinDrops / 2)};
        SeededBonusRandom half_rng(seed);
        const BonusResult r = simulateBonusGame(3, half_rng, model, 1, half);
        ASSERT_EQ(r.play.coins.size(), static_cast<size_t>(kCoinDrops));
        EXPECT_TRUE(std::equal(half.coins.begin(), half.coins.end(), r.play.coins.begin()));
        EXPECT_TRUE(checkBonusPlay(3, r.play).empty()) << checkBonusPlay(3, r.play);
    }
}

// What each game lets a player decide, and nothing past it.
TEST(BonusPlayOn, DecisionsOutsideTheirGameAreRefused) {
    std::vector<int> thirty;
    for (int k = 1; k <= kCoinDrops; ++k) thirty.push_back(k % 2 ? k : -k);
    struct Case {
        int machine;
        BonusPlay play;
        const char* why;  // empty: one the game can leave
    };
    const Case cases[] = {
        {1, {.taps = 1, .tap_frame = 0, .coins = {}}, ""},
        {1, {.taps = kTapPhaseEndFrame + 1, .tap_frame = kTapPhaseEndFrame, .coins = {}}, ""},
        {1, {.taps = 3, .tap_frame = 1, .coins = {}}, "taps by frame"},
        {1, {.taps = 0, .tap_frame = 40, .coins = {}}, "taps by frame"},
        {1, {.taps = 2, .tap_frame = kTapPhaseEndFrame + 1, .coins = {}}, "tap frame"},
        {1, {.taps = 2, .tap_frame = -1, .coins = {}}, "tap frame"},
        {1, {.taps = 1, .tap_frame = 0, .coins = {1}}, "coins decided in the tap game"},
        {2, {.taps = 1, .tap_frame = 0, .coins = {}}, "has none"},
        {3, {.coins = thirty}, ""},
        {3, {.coins = {5, -5}}, "twice"},
        {3, {.coins = {31}}, "not one"},
        {3, {.coins = {INT32_MIN}}, "not one"},
        {3, {.coins = {0}}, "not one"},
        {3, {.taps = 1, .coins = {1}}, "taps decided"},
        {9, {.coins = {1}}, "has none"},
    };
    for (const Case& c : cases) {
        const std::string why = checkBonusPlay(c.machine, c.play);
        SCOPED_TRACE("machine " + std::to_string(c.machine) + ": " + why);
        if (*c.why == 0) {
            EXPECT_TRUE(why.empty());
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos);
        }
    }
    std::vector<int> too_many = thirty;
    too_many.push_back(1);
    EXPECT_NE(checkBonusPlay(3, {.coins = too_many}).find("at most 30"), std::string::npos);
}

}  // namespace
