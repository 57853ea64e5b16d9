// The exact return against the full enumeration on short hand-made strips,
// the feature chain against the game's bonus code, the Monte-Carlo against
// the exact base return, the bonus share's split, and the report reading
// the data folder it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bonus/bonus_sim.h"
#include "support/game_fixture.h"
#include "tools/slotmath/exact_return.h"
#include "tools/slotmath/fast_random.h"
#include "settle/paid_game.h"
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
