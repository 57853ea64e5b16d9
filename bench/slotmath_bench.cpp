// Paid spins a second of the slotmath Monte-Carlo with every feature on
// (jackpot draw, settled spin with its reel back, free games, zone, and the
// bonus games they reach through the game's bonus code), on one core and on
// all of them, on each machine's shipped data.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "tools/slotmath/machine_math.h"
#include "tools/slotmath/monte_carlo.h"

namespace {

bool load(benchmark::State& state, MachineMath& m) {
    std::string error;
    if (loadMachineMath(SLOT_BENCH_DATA_DIR, static_cast<int>(state.range(0)), m, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void BM_PaidSpinsOneCore(benchmark::State& state) {
    MachineMath m;
    if (!load(state, m)) return;
    uint64_t chunk = 0;
    for (auto _ : state) {
        SimStats st;
        simulateChunk(m, 1, chunk++, kChunkSpins, st);
        benchmark::DoNotOptimize(st.total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChunkSpins));
}
BENCHMARK(BM_PaidSpinsOneCore)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_PaidSpinsAllCores(benchmark::State& state) {
    MachineMath m;
    if (!load(state, m)) return;
    const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    SimOptions o;
    o.spins = uint64_t{jobs} * 8 * kChunkSpins;
    o.jobs = jobs;
    o.progress = false;
    for (auto _ : state) {
        const SimResult r = runMonteCarlo(m, o);
        benchmark::DoNotOptimize(r.stats.total);
        ++o.seed;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * o.spins));
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_PaidSpinsAllCores)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
