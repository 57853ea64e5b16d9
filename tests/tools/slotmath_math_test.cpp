// The exact return against the full enumeration on short hand-made strips,
// the feature chain against the game's bonus code, the Monte-Carlo against
// the exact base return, the bonus share's split, and the report reading
// the data folder it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bonus/bonus_sim.h"
#include "support/game_fixture.h"
#include "support/json_peek.h"
#include "tools/slotmath/bonus_cache.h"
#include "tools/slotmath/exact_return.h"
#include "tools/slotmath/fast_random.h"
#include "settle/line_masks.h"
#include "settle/paid_game.h"
#include "settle/production.h"
#include "settle/stops.h"
#include "tools/slotmath/machine_math.h"
#include "tools/slotmath/monte_carlo.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShort = 8;  // 8^5 = 32768 stop combinations

// Pays on every count, so runs of 1 and 2 and all special counts weigh.
struct TestPays {
    PayTable pay{};
    TestPays() {
    for (int s = 0; s < kPaySymbols; ++s)
        for (int n = 0; n < kPayCounts; ++n) pay[s][n] = (s + 1) * 10 + n * (s + 3);
    pay[kPicWild - 1][2] = 999;  // a wild never starts a line: this must not count
    }
};

TEST(ExactReturn, EqualsTheFullCycleOnShortStrips) {
    struct Case {
        const char* what;
        int strips[kReels][kShort];
    };
    const Case cases[] = {
        {"wilds and long symbols after reel 1",
         {{1, 13, 2, 1, 12, 3, 13, 1},
          {12, 1, 13, 12, 2, 1, 4, 12},
          {1, 12, 13, 1, 12, 2, 3, 13},
          {13, 12, 1, 2, 12, 1, 13, 5},
          {1, 2, 12, 13, 1, 12, 6, 1}}},
        {"special symbols close together: free before bonus before zone",
         {{9, 10, 1, 2, 9, 3, 10, 1},
          {11, 9, 10, 1, 12, 2, 11, 3},
          {10, 11, 9, 1, 2, 11, 10, 9},
          {9, 1, 11, 10, 12, 2, 9, 11},
          {10, 9, 1, 2, 10, 3, 4, 9}}},
        {"one filler symbol with a few others",
         {{1, 1, 1, 8, 1, 1, 1, 1},
          {1, 1, 1, 1, 12, 1, 1, 8},
          {8, 1, 1, 1, 1, 11, 1, 1},
          {1, 9, 1, 1, 1, 1, 12, 1},
          {1, 1, 10, 1, 1, 8, 1, 1}}},
    };
    const TestPays pays;
    const PayTable& pay = pays.pay;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExactReturn ex = exactReturn<kShort>(c.strips, pay);
        const EnumeratedReturn en = enumerateReturn<kShort>(c.strips, pay, 3);
        uint64_t free = 0, hight = 0;
        for (int i = 0; i < kReels; ++i) free += ex.free_starts[i], hight += ex.hight_starts[i];
        EXPECT_EQ(ex.combos, en.combos);
        EXPECT_EQ(ex.line_pay, en.line_pay);
        EXPECT_EQ(ex.scatter_pay, en.scatter_pay);
        EXPECT_EQ(free, en.free_starts);
        EXPECT_EQ(hight, en.hight_starts);
        EXPECT_EQ(ex.bonus_starts, en.bonus_starts);
        EXPECT_GT(en.line_pay, 0u);
    }
    // The second case must exercise every feature, or it checks nothing of them.
    const ExactReturn ex = exactReturn<kShort>(cases[1].strips, pay);
    EXPECT_GT(ex.bonus_starts, 0u);
    EXPECT_GT(ex.hight_starts[2], 0u);
    EXPECT_GT(ex.free_starts[3], 0u);
}

TEST(ExactReturn, SplitsLinePaysBySymbolAndCount) {
    // Reel 1 all symbol 2, the rest all wild: every line is a 5-run of 2.
    int strips[kReels][kShort];
    for (int k = 0; k < kReels; ++k)
        for (int p = 0; p < kShort; ++p) strips[k][p] = k == 0 ? 2 : kPicWild;
    const TestPays pays;
    const PayTable& pay = pays.pay;
    const ExactReturn ex = exactReturn<kShort>(strips, pay);
    EXPECT_EQ(ex.line_by_pay[1][4], ex.combos * kLines * static_cast<uint64_t>(pay[1][4]));
    EXPECT_EQ(ex.line_pay, ex.line_by_pay[1][4]);
    EXPECT_EQ(ex.scatter_pay, 0u);
}

// The tool's feature chain pays a bonus start exactly what the game's bonus
// code pays from the same draws: one truth of what a bonus game is worth.
TEST(FeatureChain, ABonusStartPaysTheGamesOwnBonusGame) {
    MachineMath m;
    SettledSpin start;
    start.win = start.bonus_flag = true;
    start.hit_kind = kHitBonus;
    PayOut out;
    for (int machine = 1; machine <= 3; ++machine) {
        m.machine = machine;
        int64_t paid = 0;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            FastRandom chain_rng(mixSeed(seed, machine)), game_rng(mixSeed(seed, machine));
            FeatureTally t;
            playFeatures(m, chain_rng, out, start, t);
            const BonusResult game = simulateBonusGame(machine, game_rng, BonusPlayerModel{}, 1);
            ASSERT_EQ(t.bonus_games, 1u) << "machine " << machine;
            EXPECT_EQ(t.bonus_pay, game.award) << "machine " << machine << " seed " << seed;
            EXPECT_EQ(t.bonus_pay, game.collected * game.multi) << "bet rate 1: the award in line bets";
            EXPECT_EQ(chain_rng.s, game_rng.s) << "the chain draws nothing else";
            EXPECT_EQ(t.free_pay + t.zone_pay, 0);
            paid += t.bonus_pay;
        }
        EXPECT_GT(paid, 0) << "machine " << machine;
    }
}

// A free-game start plays the game's own series on the free strips from
// the same draws, and a zone start the zone's games on the zone strips: the
// chain adds no rule of its own. Seeds whose series chains on or reaches a
// bonus game are left to the whole-run tests.
TEST(FeatureChain, StartsPlayTheGamesOwnSeriesAndZone) {
    for (int machine = 1; machine <= 3; ++machine) {
        MachineMath m;
        std::string error;
        ASSERT_TRUE(loadMachineMath(SLOT_TEST_DATA_DIR, machine, m, error)) << error;
        PayOut out;
        setPayTable(out, m.pay);
        int compared = 0, zones = 0;
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            SettledSpin start;
            start.win = start.free_flag = true;
            start.hit_kind = kHitFree;
            start.hit_reels = 3 + static_cast<int>(seed % 3);
            FastRandom chain_rng(mixSeed(seed, machine)), game_rng(mixSeed(seed, machine));
            FeatureTally t;
            playFeatures(m, chain_rng, out, start, t);
            SeriesCounters c;
            c.free_game_num = freeGamesFor(machine, start.hit_reels);
            const FreeSeriesOutcome s = playFreeSeries(game_rng, machine, m.strips[1], out, 1, 1, c, [] {});
            if (s.next_mode != kSeriesToNormal || s.bonus_starts != 0) continue;
            ++compared;
            EXPECT_EQ(t.free_pay, s.total) << "machine " << machine << " seed " << seed;
            EXPECT_EQ(t.free_games, static_cast<uint32_t>(s.games));
            EXPECT_GE(s.games, freeGamesFor(machine, start.hit_reels));
            EXPECT_EQ(t.free_series, 1u);
            EXPECT_EQ(t.zone_games + t.bonus_games, 0u);
            EXPECT_EQ(chain_rng.s, game_rng.s) << "the chain draws nothing else";

            SettledSpin zone;
            zone.win = zone.hight_flag = true;
            zone.hit_kind = kHitHight;
            zone.hit_reels = start.hit_reels;
            FeatureTally z;
            playFeatures(m, chain_rng, out, zone, z);
            EXPECT_GE(z.zone_games, static_cast<uint32_t>(zoneGamesFor(machine, zone.hit_reels)));
            EXPECT_GE(z.zone_series, 1u);
            zones += z.zone_pay > 0 ? 1 : 0;
        }
        EXPECT_GT(compared, 10) << "machine " << machine;
        EXPECT_GT(zones, 0) << "machine " << machine;
    }
}

class ShippedMachine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(loadMachineMath(SLOT_TEST_DATA_DIR, 2, m_, error)) << error;
    }
    MachineMath m_;
};

// --- the evaluation by line masks against the window's -----------------------

// Strips heavy in wilds and special symbols, so long runs, wild runs and
// every special count come up; pays of up to 2^31 on the line bet, so the
// held 32-bit records and the 64-bit total are met too.
void randomStrips(FastRandom& rng, StripSet& strips) {
    for (int k = 0; k < kReels; ++k)
        for (int p = 0; p < kStripLength; ++p) {
            const uint32_t r = rng.range(0, 19);
            strips[k][p] = r < kSymbolIds ? static_cast<int>(r) : (r < 17 ? kPicWild : kPicLong);
        }
}

void randomPays(FastRandom& rng, PayTable& pay) {
    for (int s = 0; s < kPaySymbols; ++s)
        for (int n = 0; n < kPayCounts; ++n) {
            const uint32_t r = rng.range(0, 9);
            pay[s][n] = r < 3 ? 0 : r < 9 ? static_cast<int32_t>(rng.range(1, 500)) : kMaxPayCoin;
        }
}

std::string recordText(const PayRecord& r) {
    return std::to_string(r.pic) + "x" + std::to_string(r.count) + "=" + std::to_string(r.pay);
}

TEST(LineMasks, GiveTheWindowsResultOnRandomStripsAndPays) {
    constexpr uint64_t kSeeds[] = {1, 2, 3, 17, 99, 12345, 0xdecafbad, 77777};
    for (uint64_t seed : kSeeds) {
        FastRandom rng(seed);
        StripSet strips;
        randomStrips(rng, strips);
        PayOut window_out, mask_out, lean_out;  // lean: without line records
        randomPays(rng, window_out.pay_tbl);
        std::memcpy(mask_out.pay_tbl, window_out.pay_tbl, sizeof(PayTable));
        std::memcpy(lean_out.pay_tbl, window_out.pay_tbl, sizeof(PayTable));
        LineMasks masks;
        buildLineMasks(strips, window_out, masks);
        int paying = 0, specials = 0;
        for (int i = 0; i < 20000; ++i) {
            int draw[kReels];
            for (int& d : draw) d = static_cast<int>(rng.range(0, kStripLength - 1));
            const uint32_t bet = rng.range(1, 3) == 1 ? 1 : rng.range(2, 40);
            const uint32_t rate = rng.range(1, 4);
            const bool record = rng.range(0, 7) != 0;
            constexpr int kStatusIn[] = {kPicStatusNone, kPicStatusNone, kPicStatusSpecial2, kPicStatusSpecial3};
            const int status = kStatusIn[rng.range(0, 3)];
            PicWindow window;
            buildDrawWindow(strips, draw, window);
            const WinCount a = countWinLines(window, window_out, bet, rate, record, status);
            const WinCount b = countWinLinesAt(masks, draw, mask_out, bet, rate, record, status);
            const WinCount c = countWinLinesAt(masks, draw, lean_out, bet, rate, record, status, false);
            const std::string at = "seed " + std::to_string(seed) + " spin " + std::to_string(i);
            ASSERT_EQ(a.pic_status, c.pic_status) << at << " without line records";
            ASSERT_EQ(window_out.pay_total, lean_out.pay_total) << at << " without line records";
            ASSERT_EQ(startedHitKind(window_out), startedHitKind(lean_out)) << at << " without line records";
            ASSERT_EQ(window_out.win_flag, lean_out.win_flag) << at << " without line records";
            for (int s = 0; s < kSpecialSlots; ++s)
                ASSERT_EQ(recordText(window_out.special_pay[s]), recordText(lean_out.special_pay[s])) << at << " without line records";
            ASSERT_EQ(a.free_reels, b.free_reels) << at;
            ASSERT_EQ(a.bonus_reels, b.bonus_reels) << at;
            ASSERT_EQ(a.hight_reels, b.hight_reels) << at;
            ASSERT_EQ(a.pic_status, b.pic_status) << at;
            ASSERT_EQ(window_out.pay_total, mask_out.pay_total) << at;
            ASSERT_EQ(window_out.win_flag, mask_out.win_flag) << at;
            ASSERT_EQ(window_out.free_flag, mask_out.free_flag) << at;
            ASSERT_EQ(window_out.bonus_flag, mask_out.bonus_flag) << at;
            ASSERT_EQ(window_out.hight_flag, mask_out.hight_flag) << at;
            for (int s = 0; s < kSpecialSlots; ++s)
                ASSERT_EQ(recordText(window_out.special_pay[s]), recordText(mask_out.special_pay[s])) << at << " special " << s;
            for (int l = 0; l < kLines; ++l)
                ASSERT_EQ(recordText(window_out.line_pay[l]), recordText(mask_out.line_pay[l])) << at << " line " << l + 1;
            ASSERT_EQ(spinFeatures(window_out).long_pic_lines, spinFeatures(mask_out).long_pic_lines) << at;
            paying += window_out.win_flag ? 1 : 0;
            specials += a.pic_status >= kPicStatusSpecial3 ? 1 : 0;
        }
        // The draws must have met both kinds of result for the match to mean anything.
        EXPECT_GT(paying, 1000) << "seed " << seed;
        EXPECT_GT(specials, 1000) << "seed " << seed;
    }
}

// The cells a wild feature turns: the masks with those rows against the
// window with those cells turned wild. Whole reels (machine 1's holds),
// scattered cells (machines 2 and 3) and cells on the first reel, which
// start no line once wild; over strips rich in specials, so a turned cell
// also hides a special symbol.
TEST(LineMasks, GiveTheChangedWindowsResultWithCellsTurnedWild) {
    constexpr uint64_t kSeeds[] = {4, 5, 6, 0xfeed};
    for (uint64_t seed : kSeeds) {
        FastRandom rng(seed);
        StripSet strips;
        randomStrips(rng, strips);
        PayOut window_out, mask_out, lean_out;
        randomPays(rng, window_out.pay_tbl);
        std::memcpy(mask_out.pay_tbl, window_out.pay_tbl, sizeof(PayTable));
        std::memcpy(lean_out.pay_tbl, window_out.pay_tbl, sizeof(PayTable));
        LineMasks masks;
        buildLineMasks(strips, window_out, masks);
        int hidden = 0, first_reel = 0;
        for (int i = 0; i < 20000; ++i) {
            int draw[kReels];
            for (int& d : draw) d = static_cast<int>(rng.range(0, kStripLength - 1));
            uint32_t wild = 0;
            switch (rng.range(0, 3)) {
                case 0: wild = rng.range(0, (1u << 20) - 1); break;                       // any cells
                case 1: wild = 0xFu << (4 * rng.range(0, kReels - 1)); break;             // one whole reel
                case 2: wild = rng.range(0, (1u << 20) - 1) & rng.range(0, (1u << 20) - 1); break;  // a few
                default: wild = rng.range(0, (1u << 16) - 1) << 4; break;                 // reels 2 to 5 only
            }
            const uint32_t bet = rng.range(1, 40), rate = rng.range(1, 4);
            const int status = rng.range(0, 3) == 0 ? kPicStatusSpecial2 : kPicStatusNone;
            PicWindow window;
            buildDrawWindow(strips, draw, window);
            const SpecialReels before = specialReels(window);
            for (int k = 0; k < kReels; ++k)
                for (int r = 0; r < kVisibleRows; ++r) {
                    if (!((wild >> (4 * k + r)) & 1)) continue;
                    const int pic = window[r][k];
                    hidden += pic == kPicFree || pic == kPicHight || pic == kPicBonus ? 1 : 0;
                    first_reel += k == 0 && pic >= 1 && pic <= 8 ? 1 : 0;
                    window[r][k] = kPicWild;
                }
            const std::string at = "seed " + std::to_string(seed) + " spin " + std::to_string(i) + " wild " +
                                   std::to_string(wild);
            const WinCount a = countWinLines(window, window_out, bet, rate, true, status);
            const WinCount b = countWinLinesAt(masks, draw, wild, mask_out, bet, rate, true, status);
            std::memcpy(lean_out.line_pay, window_out.line_pay, sizeof(window_out.line_pay));
            const WinCount c = countWinLinesAt(masks, draw, wild, lean_out, bet, rate, true, status, false);
            ASSERT_TRUE(sameResult(window_out, mask_out)) << at << ": pays " << window_out.pay_total << " against "
                                                          << mask_out.pay_total;
            ASSERT_TRUE(sameResult(window_out, lean_out)) << at << " without line records: pays "
                                                          << window_out.pay_total << " against " << lean_out.pay_total;
            for (const WinCount& w : {b, c}) {
                ASSERT_EQ(a.free_reels, w.free_reels) << at;
                ASSERT_EQ(a.bonus_reels, w.bonus_reels) << at;
                ASSERT_EQ(a.hight_reels, w.hight_reels) << at;
                ASSERT_EQ(a.pic_status, w.pic_status) << at;
            }
            // The free games pass the changed window's wilds, the strip's own among them.
            ASSERT_EQ(wild & ~wildRowsOf(window), 0u) << at << ": every turned cell shows the wild";
            countWinLinesAt(masks, draw, wildRowsOf(window), mask_out, bet, rate, true, status);
            ASSERT_TRUE(sameResult(window_out, mask_out)) << at << " with the window's wilds: pays "
                                                          << window_out.pay_total << " against " << mask_out.pay_total;
            const SpecialReels at_stops = specialReelsAt(masks, draw);
            for (int k = 0; k < kReels; ++k) {
                ASSERT_EQ(at_stops.free[k], before.free[k]) << at << " reel " << k + 1;
                ASSERT_EQ(at_stops.hight[k], before.hight[k]) << at << " reel " << k + 1;
                ASSERT_EQ(at_stops.bonus[k], before.bonus[k]) << at << " reel " << k + 1;
            }
        }
        EXPECT_GT(hidden, 1000) << "seed " << seed << ": turned cells must hide special symbols";
        EXPECT_GT(first_reel, 1000) << "seed " << seed << ": and line symbols on the first reel";
    }
}

// Every machine: its free games evaluate by masks only where no wild
// feature changed the window, so machines 1 and 3 (holds, sticky wilds)
// and machine 2 (marked cells) each meet both paths.
TEST(LineMasks, SettledGamesAreTheSameWithAndWithoutThem) {
    for (int machine = 1; machine <= 3; ++machine) {
        MachineMath m;
        std::string error;
        ASSERT_TRUE(loadMachineMath(SLOT_TEST_DATA_DIR, machine, m, error)) << error;
        ASSERT_TRUE(m.masks[0] && m.masks[1] && m.masks[2]) << "the loader builds the masks";
        MachineMath plain = m;
        for (auto& masks : plain.masks) masks.reset();
        FastRandom a(5), b(5);
        PayOut out_a, out_b;
        setPayTable(out_a, m.pay);
        setPayTable(out_b, m.pay);
        int features = 0, free_series = 0;
        for (int i = 0; i < 200000; ++i) {
            const PaidGame ga = settlePaidGame(m, a, RecordView{}, out_a);
            const PaidGame gb = settlePaidGame(plain, b, RecordView{}, out_b);
            const std::string at = "machine " + std::to_string(machine) + " game " + std::to_string(i);
            ASSERT_EQ(ga.spin.total, gb.spin.total) << at;
            ASSERT_EQ(ga.spin.drawn_lines, gb.spin.drawn_lines) << at;
            ASSERT_EQ(ga.spin.reel_back, gb.spin.reel_back) << at;
            ASSERT_EQ(ga.spin.hit_kind, gb.spin.hit_kind) << at;
            ASSERT_EQ(ga.features.zone_pay, gb.features.zone_pay) << at;
            ASSERT_EQ(ga.features.free_pay, gb.features.free_pay) << at;
            ASSERT_EQ(ga.features.free_games, gb.features.free_games) << at;
            ASSERT_EQ(ga.features.bonus_pay, gb.features.bonus_pay) << at;
            features += ga.spin.hit_kind != kHitNone ? 1 : 0;
            free_series += static_cast<int>(ga.features.free_series);
        }
        EXPECT_EQ(a.range(0, 1u << 30), b.range(0, 1u << 30)) << "machine " << machine << ": both runs drew the same numbers";
        EXPECT_GT(features, 100) << "machine " << machine;
        EXPECT_GT(free_series, 100) << "machine " << machine;
    }
}

// A kept bonus run reads back to the bit, and nothing else is taken for one.
TEST(BonusRunKept, ReadsBackWholeAndRefusesAnythingElse) {
    const fs::path dir = fs::path(::testing::TempDir()) / "slotmath_cache_test";
    fs::remove_all(dir);
    ASSERT_EQ(setenv("SLOTMATH_CACHE", dir.c_str(), 1), 0);
    BonusStats run;
    run.games = 4097;
    run.sum = 123456789012LL;
    run.sum_sq = 0.1 + 1e17 / 3;  // no short decimal writes it exactly
    run.max = 987654;
    saveBonusRun(3, 42, run);
    BonusStats back;
    ASSERT_TRUE(loadBonusRun(3, 42, 4097, back)) << bonusCachePath(3, 42, 4097);
    EXPECT_EQ(back.games, run.games);
    EXPECT_EQ(back.sum, run.sum);
    EXPECT_EQ(back.sum_sq, run.sum_sq) << "the square sum must come back to the bit";
    EXPECT_EQ(back.max, run.max);
    EXPECT_FALSE(loadBonusRun(3, 43, 4097, back)) << "another seed";
    EXPECT_FALSE(loadBonusRun(2, 42, 4097, back)) << "another machine";
    EXPECT_FALSE(loadBonusRun(3, 42, 4096, back)) << "another count";

    struct Damaged {
        const char* text;
        const char* what;
    } damaged[] = {
        {"", "an empty file"},
        {"4097 123456789012", "a cut line"},
        {"4096 1 0x1p+0 1\n", "a count that is not the name's"},
        {"4097 1 0x1p+0 1 7\n", "a field too many"},
        {"4097 x 0x1p+0 1\n", "a word for a number"},
    };
    for (const Damaged& d : damaged) {
        std::ofstream(bonusCachePath(3, 42, 4097), std::ios::trunc) << d.text;
        EXPECT_FALSE(loadBonusRun(3, 42, 4097, back)) << d.what;
    }

    ASSERT_EQ(setenv("SLOTMATH_CACHE", "off", 1), 0);
    EXPECT_EQ(bonusCachePath(3, 42, 4097), "");
    saveBonusRun(3, 42, run);
    EXPECT_FALSE(loadBonusRun(3, 42, 4097, back));
    unsetenv("SLOTMATH_CACHE");
    fs::remove_all(dir);
}

// The production draw by running totals takes the row a walk down the
// weights takes, for every value a draw can give.
TEST(ProductionDraw, TakesTheRowOfAWalkDownTheWeights) {
    int32_t table[kProductionSets][kPicStatuses][kProductionCells];
    fillProductionTable(table);
    for (unsigned set = 0; set < kProductionSets; ++set)
        for (int status = 0; status < kPicStatuses; ++status)
            for (uint32_t b = 0; b <= 65536; ++b) {
                int64_t sum = 0;
                int row = -1;
                for (int i = 0; i < kProductionCells && row < 0; ++i)
                    if (static_cast<int64_t>(b) < (sum += table[set][status][i])) row = i;
                const Production p = productionForDraw(set, status, b);
                const int after_alone = afterForDraw(set, status, b);
                if (row < 0) {
                    ASSERT_EQ(p.notice + p.spin + p.reel + p.after, 0) << set << "/" << status << " b " << b;
                    ASSERT_EQ(after_alone, kAfterNone) << set << "/" << status << " b " << b << " beyond the total";
                    continue;
                }
                int after = (row % 27) / 9 == 0 ? kAfterNone : (row % 27) / 9 == 1 ? kAfterFake : kAfterFakeShake;
                if (status == kPicStatusSpecial3 && after != kAfterNone) ++after;
                ASSERT_EQ(p.notice, row % 9) << set << "/" << status << " b " << b;
                ASSERT_EQ(p.spin, row >= 27 ? 1 : 0) << set << "/" << status << " b " << b;
                ASSERT_EQ(p.reel, row >= 54 ? 1 : 0) << set << "/" << status << " b " << b;
                ASSERT_EQ(p.after, after) << set << "/" << status << " b " << b;
                ASSERT_EQ(after_alone, after) << set << "/" << status << " b " << b << " after kind alone";
            }
    // Values past every status's total and an unknown set or status: no production.
    for (uint32_t b : {70000u, 1u << 20, UINT32_MAX}) EXPECT_EQ(afterForDraw(0, kPicStatusSpecial2, b), kAfterNone) << b;
    EXPECT_EQ(afterForDraw(kProductionSets, kPicStatusSpecial3, 0), kAfterNone);
    EXPECT_EQ(afterForDraw(0, kPicStatuses, 0), kAfterNone);
    EXPECT_EQ(afterForDraw(0, -1, 0), kAfterNone);
    // The fake marks: reel set r of the running totals of kFakeTbl.
    SpecialReels none{};
    for (uint32_t r = 0; r <= 256; ++r) {
        int64_t sum = 0;
        int row = -1;
        for (int i = 0; i < kReelSets && row < 0; ++i)
            if (static_cast<int64_t>(r) < (sum += kFakeTbl[i])) row = i;
        uint8_t marks[kReels];
        fakeMarksForDraw(r, none, marks);
        for (int k = 0; k < kReels; ++k)
            ASSERT_EQ(marks[k], row >= 0 ? kReelSetTbl[row][k] : 0) << "r " << r << " reel " << k + 1;
    }
    // The restart and reel-back marks on free-game symbols of reels 1, 3
    // and 5, past the end of their weights too.
    SpecialReels three{};
    three.free[0] = three.free[2] = three.free[4] = true;
    constexpr int kTrigger[3] = {0, 2, 4};
    for (uint32_t r = 0; r <= 300; ++r) {
        auto walk = [r](auto weight_of, int rows) {
            int64_t sum = 0;
            for (int i = 0; i < rows; ++i)
                if (static_cast<int64_t>(r) < (sum += weight_of(i))) return i;
            return -1;
        };
        const int pattern = walk([](int i) { return kRestartPatternTbl[i].weight; }, kRestartPatterns);
        uint8_t marks[kReels];
        restartMarksForDraw(r, three, marks);
        for (int t = 0; t < 3; ++t)
            ASSERT_EQ(marks[kTrigger[t]], kRestartPatternTbl[pattern < 0 ? 0 : pattern].mark[t]) << "restart r " << r;
        ASSERT_EQ(marks[1] + marks[3], 0) << "restart r " << r;
        const int nth = walk([](int i) { return kReelBackNthTbl[i]; }, 3);
        reelBackMarksForDraw(r, three, marks);
        for (int t = 0; t < 3; ++t)
            ASSERT_EQ(marks[kTrigger[t]], t == nth ? kHitFree : 0) << "reel back r " << r << " trigger " << t + 1;
    }
}

// A settlement that skips the marks of a kind draws what drawing them
// draws: the next numbers stay the game's.
TEST(ProductionDraw, SkippedMarksTakeTheMarksDraws) {
    struct Counting {
        FastRandom rng{77};
        int draws = 0;
        uint32_t range(uint32_t lo, uint32_t hi) {
            ++draws;
            return rng.range(lo, hi);
        }
    };
    SpecialReels three{};
    three.hight[1] = three.hight[2] = three.hight[4] = true;
    for (int after : {kAfterNone, kAfterFake, kAfterRestart, kAfterFakeShake, kAfterReelBack}) {
        Counting drawn, skipped;
        uint8_t marks[kReels] = {};
        drawAfterMarks(drawn, after, three, marks);
        skipAfterMarks(skipped, after);
        EXPECT_EQ(skipped.draws, drawn.draws) << "after kind " << after;
        EXPECT_EQ(skipped.range(0, UINT32_MAX), drawn.range(0, UINT32_MAX)) << "after kind " << after;
    }
}

// Machine 2's marked cells: the reel set and each reel's row count are the
// rows a walk down their weights takes, for every set draw and a spread of
// row-count draws (the row draws after them give rows 0, 1, 2, 3).
TEST(Free2Marks, TakeTheSetAndRowCountsOfAWalkDownTheWeights) {
    struct Scripted {
        uint32_t first = 0, count = 0;  // the set draw, the row-count draws
        int calls = 0, row = 0;
        uint32_t range(uint32_t, uint32_t max) {
            if (calls++ == 0) return first;
            if (max == 256) return count;
            return static_cast<uint32_t>(row++ % kVisibleRows);
        }
    };
    auto walk = [](const int32_t* weights, int rows, uint32_t v) {
        int64_t sum = 0;
        for (int i = 0; i < rows; ++i)
            if (static_cast<int64_t>(v) < (sum += weights[i])) return i;
        return -1;
    };
    int marked_games = 0;
    for (uint32_t b = 0; b <= 65536; ++b) {
        const uint32_t count = (b * 7919u) % 258;  // 0..257: past the weights too
        Scripted rng{b, count};
        uint8_t marks[kReels][kVisibleRows];
        const bool any = drawFree2Marks(rng, marks);
        const int set = walk(kFree2RowTbl, kReelSets, b);
        ASSERT_EQ(any, set > 0) << "b " << b;
        marked_games += any ? 1 : 0;
        for (int k = 0; k < kReels; ++k) {
            int cells = 0;
            for (int r = 0; r < kVisibleRows; ++r) cells += marks[k][r];
            const int rows = set > 0 && kReelSetTbl[set][k] ? walk(kFree2CountTbl[k], 4, count) + 1 : 0;
            ASSERT_EQ(cells, rows) << "b " << b << " count draw " << count << " reel " << k + 1;
        }
    }
    EXPECT_GT(marked_games, 40000);
}

TEST_F(ShippedMachine, MonteCarloBaseLiesInItsIntervalAroundTheExactReturn) {
    SimOptions o;
    o.spins = 5 * kChunkSpins;
    o.seed = 7;
    o.jobs = 3;
    o.progress = false;
    const SimResult r = runMonteCarlo(m_, o);
    const ExactReturn ex = exactReturn<kStripLength>(m_.strips[0], m_.pay);
    const double n = static_cast<double>(r.stats.spins);
    const double mean = r.stats.sum[kSourceBase] / n;
    const double sd = std::sqrt(r.stats.sum_sq[kSourceBase] / n - mean * mean);
    const double exact = static_cast<double>(ex.numerator()) / static_cast<double>(ex.combos);
    EXPECT_NEAR(mean, exact, 2.576 * sd / std::sqrt(n)) << "line-bet units per spin";
    EXPECT_EQ(r.stats.spins, o.spins);
    // The same seed gives the same run on another number of jobs.
    o.jobs = 1;
    const SimResult again = runMonteCarlo(m_, o);
    EXPECT_EQ(again.stats.total, r.stats.total);
    EXPECT_EQ(again.stats.hits, r.stats.hits);
    EXPECT_EQ(again.chunk_total, r.chunk_total);
}

TEST_F(ShippedMachine, SplitBonusShareAgreesWithTheSpinsAndNarrowsTheInterval) {
    SimOptions o;
    o.spins = 8 * kChunkSpins;  // some 270 bonus games met in the spins
    o.bonus_games = 200'000;
    o.seed = 11;
    o.jobs = 3;
    o.progress = false;
    const SimResult r = runMonteCarlo(m_, o);
    ASSERT_EQ(r.bonus.games, o.bonus_games);
    const SplitReturn sp = splitReturn(r.stats, r.bonus);
    ASSERT_TRUE(sp.valid);
    // The awards met in the spins, their plain mean and 99 % half-width, in bets per bet.
    const double n = static_cast<double>(r.stats.spins);
    const double mean = r.stats.sum[kSourceBonus] / 50.0 / n;
    const double half = 2.576 * std::sqrt((r.stats.sum_sq[kSourceBonus] / 2500.0 / n - mean * mean) / n);
    ASSERT_GT(r.stats.bonus_games, 100u);
    EXPECT_NEAR(sp.bonus, mean, half + sp.bonus_half);
    EXPECT_NEAR(sp.games_per_spin, r.stats.bonus_games / n, 1e-12);
    EXPECT_NEAR(sp.bonus, sp.games_per_spin * sp.award, 1e-12);
    EXPECT_LT(sp.bonus_half, half / 2) << "the split takes out the awards' own noise";
    // Everything else is the spins' own mean, plus the jackpot share.
    const double rest = (r.stats.total - r.stats.sum[kSourceBonus]) / 50.0 / n;
    EXPECT_NEAR(sp.total, rest + sp.bonus + kJackpotShare, 1e-12);
    EXPECT_GT(sp.total_half, sp.bonus_half * 0.9);
    // The average award lies near the one the bonus code gives from its own stream.
    FastRandom rng(12345);
    double sum = 0;
    constexpr int kGames = 200'000;
    for (int i = 0; i < kGames; ++i) sum += simulateBonusGame(2, rng, BonusPlayerModel{}, 1).award / 50.0;
    EXPECT_NEAR(sp.award, sum / kGames, 2.576 * std::sqrt(2.0) * sp.award_sd / std::sqrt(double(kGames)));
    // Same figures on one job.
    o.jobs = 1;
    const SimResult again = runMonteCarlo(m_, o);
    EXPECT_EQ(again.bonus.sum, r.bonus.sum);
    EXPECT_EQ(again.bonus.sum_sq, r.bonus.sum_sq);
    EXPECT_EQ(again.stats.no_bonus_x_games, r.stats.no_bonus_x_games);
}

TEST_F(ShippedMachine, ReportReadsTheDataFolderItIsGiven) {
    const std::string dir = makeTempDir("slotmath_report");
    fs::copy(SLOT_TEST_DATA_DIR, dir, fs::copy_options::recursive);
    // A designer turns reel 1 position 0 of machine 2's normal strip into an 8.
    const std::string file = dir + "/nangoku/pic_nomal_2.xml";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = text.find("<pic>") + 5;
    text.replace(at, text.find('<', at) - at, "8");
    std::ofstream(file, std::ios::binary) << text;
    MachineMath edited;
    std::string error;
    ASSERT_TRUE(loadMachineMath(dir, 2, edited, error)) << error;
    ASSERT_EQ(edited.strips[0][0][0], 8);
    const ExactReturn ex = exactReturn<kStripLength>(edited.strips[0], edited.pay);
    const uint64_t g = std::gcd(ex.numerator(), ex.denominator());
    const std::string fraction = std::to_string(ex.numerator() / g) + "/" + std::to_string(ex.denominator() / g);

    const std::string out = dir + "/report.json";
    const std::string cmd = std::string(SLOT_TEST_BINARY_DIR) + "/slotmath report --machine 2 --json --spins 0 --data " +
                            dir + " > " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"fraction\": \"" + fraction + "\""), std::string::npos) << json.substr(0, 400);
    const ExactReturn shipped = exactReturn<kStripLength>(m_.strips[0], m_.pay);
    EXPECT_NE(shipped.numerator(), ex.numerator()) << "the edit must change the return";
    removeTree(dir);
}

// What a small win is: more than nothing but less than the bet. With every
// line pay at 1 coin a spin needs all 50 lines to reach the bet, so nearly
// every paying spin is small and the base game returns little; at 100
// coins a line every line win is two bets, and a spin can be small only
// through a special pay whose feature then paid nothing.
TEST(BaseGameTargets, SmallWinsAreTheWinsBelowTheBet) {
    struct Case {
        int pay;
        bool small_met, base_met;
    };
    const std::string dir = makeTempDir("slotmath_small");
    for (const Case c : {Case{1, false, false}, Case{100, true, true}}) {
        fs::remove_all(dir);
        fs::copy(SLOT_TEST_DATA_DIR, dir, fs::copy_options::recursive);
        const std::string file = dir + "/kanzashi/payout_1.xml";
        std::string text = readWholeFile(file);
        // Symbols 1..8 and 13, counts 3..5: the line pays.
        size_t at = 0;
        for (int s = 1; s <= kPaySymbols; ++s) {
            at = text.find("<pic>", at) + 5;
            size_t cell = at;
            for (int n = 1; n <= kPayCounts; ++n) {
                cell = text.find("<coin>", cell) + 6;
                if (n >= 3 && (s <= 8 || s == kPicLong)) text.replace(cell, text.find('<', cell) - cell, std::to_string(c.pay));
            }
        }
        std::ofstream(file, std::ios::binary) << text;
        const std::string out = dir + "/report.json";
        const std::string cmd = std::string(SLOT_TEST_BINARY_DIR) + "/slotmath report --machine 1 --json --spins 200000 " +
                                "--bonus-games 0 --jobs 2 --data " + dir + " > " + out;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string json = readWholeFile(out);
        const double small = jsonNumber(json, "small_win_share").value_or(-1);
        const double hit = jsonNumber(json, "hit_frequency").value_or(-1);
        auto met = [&](const std::string& target) {
            const size_t t = json.find("\"target\": \"" + target);
            EXPECT_NE(t, std::string::npos) << target;
            const std::string yes = "\"met\": true";
            return t != std::string::npos && json.compare(json.find("\"met\": ", t), yes.size(), yes) == 0;
        };
        if (c.pay == 1) {
            // Only spins that start a feature, some 1.6 % of them, can bring a bet or more.
            EXPECT_GT(small, hit - 0.025) << "pay " << c.pay << ": hit frequency " << hit;
            EXPECT_LE(small, hit);
        } else {
            EXPECT_LT(small, 0.001) << "pay " << c.pay;
        }
        EXPECT_EQ(met("paid spins winning more than 0 but less than the bet"), c.small_met) << "pay " << c.pay;
        EXPECT_EQ(met("base game returns at least 30 %"), c.base_met) << "pay " << c.pay;
        const size_t why = json.find("\"why\": ", json.find("\"target\": \"base game returns"));
        const std::string conflict = "\"why\": \"conflicts with the return";
        EXPECT_EQ(json.compare(why, conflict.size(), conflict) == 0, !c.base_met)
            << json.substr(why, 200);
    }
    removeTree(dir);
}

// The volatility target weighs all three machines from the folder given: a
// designer who adds bonus symbols to machine 3's normal strips sees machine
// 3's spread rise in machine 1's sheet, and the reach of each machine stays
// what its bonus rules and the strip check allow.
TEST(VolatilityTarget, WeighsEveryMachineFromTheDataFolder) {
    const std::string dir = makeTempDir("slotmath_spread");
    fs::copy(SLOT_TEST_DATA_DIR, dir, fs::copy_options::recursive);
    auto volatility = [&](const std::string& data) {
        const std::string out = dir + "/report.json";
        const std::string cmd = std::string(SLOT_TEST_BINARY_DIR) +
                                "/slotmath report --machine 1 --json --spins 65536 --bonus-games 20000 --jobs 2 --data " +
                                data + " > " + out + " 2> /dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(out);
        const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = json.find("\"target\": \"volatility");
        EXPECT_NE(at, std::string::npos) << json.substr(0, 300);
        double sd[3] = {};
        const size_t value = json.find("\"value\": \"", at);
        EXPECT_EQ(std::sscanf(json.c_str() + value + 10, "%lf / %lf / %lf", &sd[0], &sd[1], &sd[2]), 3);
        EXPECT_NE(json.find("1 in 2048.0 or more often", at), std::string::npos) << "the reel-back rows' floor";
        return std::vector<double>(sd, sd + 3);
    };
    const std::vector<double> shipped = volatility(dir);
    // Reel 3 of machine 3's normal strips: positions 30..33 become bonus symbols.
    const std::string file = dir + "/sengoku/pic_nomal_3.xml";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t at = 0;
    for (int r = 0; r < 3; ++r) at = text.find("<reel>", at) + 6;
    for (int p = 0; p < 34; ++p) {
        at = text.find("<pic>", at) + 5;
        if (p >= 30) text.replace(at, text.find('<', at) - at, "11");
    }
    std::ofstream(file, std::ios::binary) << text;
    const std::vector<double> edited = volatility(dir);
    EXPECT_EQ(edited[0], shipped[0]) << "machine 1's own run is unchanged";
    EXPECT_EQ(edited[1], shipped[1]);
    EXPECT_GT(edited[2], shipped[2]) << "more bonus starts on machine 3 spread it wider";
    removeTree(dir);
}

}  // namespace
