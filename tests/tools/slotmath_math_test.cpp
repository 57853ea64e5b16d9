// The exact return against the full enumeration on short hand-made strips,
// the Monte-Carlo against the exact base return, and the report reading the
// data folder it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/game_fixture.h"
#include "tools/slotmath/exact_return.h"
#include "tools/slotmath/fast_random.h"
#include "tools/slotmath/feature_model.h"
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

TEST(BonusModel, ByteDrawsFollowTheRunningSum) {
    using feature_detail::byteDraw;
    using feature_detail::kPointWeight;
    struct Row {
        int symbol;
        uint32_t r;
        int index;
    } rows[] = {
        {4, 63, 0},    // 63 + the row total 192 stays at 255: no index, so 0
        {4, 64, 5},    // reaches 256 only with the last weight
        {4, 239, 1},   // 239 + 16 = 255, + 32 passes
        {4, 240, 0},
        {0, 127, 1},   // 127 + 128 = 255, + 96 passes
        {7, 0, 18},    // the top coin needs the smallest byte
    };
    for (const Row& row : rows) {
        EXPECT_EQ(byteDraw(kPointWeight[row.symbol], row.r), row.index) << "symbol " << row.symbol << " r " << row.r;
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

}  // namespace
