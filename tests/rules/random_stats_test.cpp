// Statistics of the game's draws: chi-square tests of the reel stops and of
// the 1-in-65,537 draw, with a fixed seed so they cannot flake, and the fast
// fresh-generator words against std::mt19937.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "rules/fresh_mt.h"
#include "rules/random.h"

namespace {

// Ten million draws in the optimised build; the -O0 sanitizer build checks
// the same code paths with a tenth of them so the suite stays in seconds.
#ifdef __OPTIMIZE__
constexpr size_t kDraws = 10'000'000;
#else
constexpr size_t kDraws = 1'000'000;
#endif
constexpr uint32_t kSeed = 20240607;

// Upper 99 % point of chi-square with `df` degrees of freedom
// (Wilson-Hilferty; within 0.1 % of the tables from df = 10 up).
double chiSquare99(double df) {
    const double z = 2.3263478740;
    const double a = 2.0 / (9.0 * df);
    return df * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

// Counts per value of kDraws seeded draws of min..max. The source words come
// out in order from the seeded source; mapping them into draws is pure, so
// it runs on every core. The first draws are checked against getRamdam.
std::vector<uint64_t> countDraws(uint32_t min, uint32_t max) {
    setRandomSeed(kSeed);
    std::vector<uint32_t> words(kDraws);
    for (uint32_t& w : words) w = randomSourceWord();
    setRandomSeed(kSeed);
    for (size_t i = 0; i < 10'000; ++i) {
        EXPECT_EQ(getRamdam(min, max), ramdamFromWord(words[i], min, max)) << "draw " << i;
    }

    const size_t bins = static_cast<size_t>(max - min) + 1;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::vector<std::vector<uint64_t>> part(threads, std::vector<uint64_t>(bins, 0));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (size_t i = t; i < kDraws; i += threads) {
                const uint32_t v = ramdamFromWord(words[i], min, max);
                if (v >= min && v <= max) ++part[t][v - min];
            }
        });
    }
    for (std::thread& th : pool) th.join();
    std::vector<uint64_t> counts(bins, 0);
    for (const auto& p : part)
        for (size_t b = 0; b < bins; ++b) counts[b] += p[b];
    return counts;
}

double chiSquare(const std::vector<uint64_t>& counts) {
    const double expected = static_cast<double>(kDraws) / static_cast<double>(counts.size());
    double chi = 0;
    for (uint64_t c : counts) chi += (static_cast<double>(c) - expected) * (static_cast<double>(c) - expected) / expected;
    return chi;
}

class RandomStatsTest : public ::testing::Test {
protected:
    void TearDown() override { useSystemRandom(); }
};

TEST_F(RandomStatsTest, ReelStopsAreUniformOverTheStrip) {
    const std::vector<uint64_t> counts = countDraws(0, 63);
    uint64_t total = 0;
    for (uint64_t c : counts) total += c;
    ASSERT_EQ(total, kDraws) << "a draw fell outside 0..63";
    EXPECT_LT(chiSquare(counts), chiSquare99(63));
}

TEST_F(RandomStatsTest, TheOneIn65537DrawIsUniformAndHitsAtItsRate) {
    const std::vector<uint64_t> counts = countDraws(0, 65536);
    uint64_t total = 0;
    for (uint64_t c : counts) total += c;
    ASSERT_EQ(total, kDraws) << "a draw fell outside 0..65536";
    EXPECT_LT(chiSquare(counts), chiSquare99(65536));
    // The jackpot asks for 0 alone: hit against miss, one degree of freedom.
    const double p = 1.0 / 65537.0;
    const double hit = static_cast<double>(counts[0]);
    const double n = static_cast<double>(kDraws);
    const double chi = (hit - n * p) * (hit - n * p) / (n * p) +
                       ((n - hit) - n * (1 - p)) * ((n - hit) - n * (1 - p)) / (n * (1 - p));
    EXPECT_LT(chi, 6.635) << counts[0] << " hits in " << kDraws;
}

TEST(FreshMt19937, GivesTheWordsOfAFreshStdMt19937) {
    // Past word 227 it hands over to a real generator: 700 words cross that.
    for (uint32_t seed : {0u, 1u, 5489u, 0x80000000u, 0xFFFFFFFFu, 0x9e3779b9u}) {
        std::mt19937 real(seed);
        FreshMt19937 fresh(seed);
        for (int k = 0; k < 700; ++k) ASSERT_EQ(fresh(), static_cast<uint32_t>(real())) << "seed " << seed << " word " << k;
    }
}

TEST(FreshMt19937, DrawsMatchTheFreshStdMt19937DrawWithItsRejections) {
    // The draw as documented, on a whole std::mt19937; a range just past 2^31
    // rejects about half the words, so later words of the generator count.
    auto reference = [](uint32_t word, uint32_t min, uint32_t max) {
        std::mt19937 gen(word);
        const uint32_t range = max - min + 1u;
        const uint32_t scale = 0xFFFFFFFFu / range;
        uint32_t draw;
        do draw = static_cast<uint32_t>(gen());
        while (draw >= range * scale);
        return min + draw / scale;
    };
    const struct {
        uint32_t min, max;
    } ranges[] = {{0, 63}, {0, 65536}, {1, 6}, {0, 0x80000000u}, {7, 0xC0000000u}};
    std::mt19937 words(3);
    for (const auto& r : ranges) {
        for (int i = 0; i < 2000; ++i) {
            const uint32_t w = static_cast<uint32_t>(words());
            ASSERT_EQ(ramdamFromWord(w, r.min, r.max), reference(w, r.min, r.max)) << r.min << ".." << r.max;
        }
    }
}

}  // namespace
