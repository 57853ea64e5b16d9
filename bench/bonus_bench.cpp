// Whole simulated bonus games per second, as the math tool plays them: every
// draw from a fast seeded generator, the stated player model in place of the
// player, at machine 1..3's lowest bet rate.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "settle/bet_table.h"
#include "settle/bonus_sim.h"

namespace {

// xorshift64*, the simulator's kind of generator.
struct FastRandom {
    uint64_t s;
    uint32_t range(uint32_t min, uint32_t max) {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        const uint64_t word = (s * 0x2545F4914F6CDD1DULL) >> 32;
        return min + static_cast<uint32_t>((word * (uint64_t{max} - min + 1)) >> 32);
    }
};

void BM_BonusGame(benchmark::State& state) {
    const int machine = static_cast<int>(state.range(0));
    const uint32_t rate = getBetRate(static_cast<unsigned>(machine), 0);
    const BonusPlayerModel model;
    FastRandom rng{0x9E3779B97F4A7C15ULL};
    int64_t paid = 0;
    for (auto _ : state) paid += simulateBonusGame(machine, rng, model, rate).award;
    benchmark::DoNotOptimize(paid);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BonusGame)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
BENCHMARK_MAIN();
