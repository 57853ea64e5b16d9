// Cost of one headless frame on the screens that idle the most, and the heap
// allocations such a frame makes while nothing on screen is created or removed.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include <unistd.h>

#include "app/game_session.h"
#include "app/slot.h"
#include "engine/director.h"
#include "rules/game_clock.h"
#include "rules/user_data.h"

namespace {
std::atomic<long long> g_allocs{0};
}

[[gnu::noinline]] void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Run {
    GameSession session;
    std::string dir;
    explicit Run(int frames_before) {
        resetWorld();
        dir = (std::filesystem::temp_directory_path() / ("slot-bench-" + std::to_string(::getpid()))).string();
        LaunchOptions o;
        o.headless = true;
        o.quiet = true;
        o.asset_dir = SLOT_BENCH_ASSET_DIR;
        o.save_dir = dir;
        o.setSeed(1);
        o.setDate(2026, 1, 1);
        std::string error;
        if (!session.start(o, error)) std::abort();
        // Today's bonus was had: the gate goes to the lobby.
        userdata.login_day = todayDayOfYear();
        userdata.login_year = todayYear();
        for (int i = 0; i < frames_before; ++i) session.step();
    }
    ~Run() {
        session.finish();
        resetWorld();
        std::filesystem::remove_all(dir);
    }
};

// Steps one frame per iteration (`before` runs untimed first) and reports
// the heap allocations of the frame itself.
template <class Before>
void measureFrames(benchmark::State& state, Run& run, Before before) {
    long long allocs = 0;
    long long frames = 0;
    for (auto _ : state) {
        before();
        const long long start = g_allocs.load(std::memory_order_relaxed);
        run.session.step();
        allocs += g_allocs.load(std::memory_order_relaxed) - start;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}

// The title after every archive has loaded: the background sways, the start
// picture blinks, the pools run empty.
void BM_TitleFrame(benchmark::State& state) {
    Run run(100);
    measureFrames(state, run, [] {});
}
BENCHMARK(BM_TitleFrame);

// The lobby gate: common atlases registered already, same day as the record,
// so the frame decides for the lobby.
void BM_LobbyGateFrame(benchmark::State& state) {
    Run run(20);
    Slot* s = Slot::instance();
    s->mode_no = kModeLobbyGate;
    run.session.step();  // first pass registers the common atlases
    measureFrames(state, run, [s] { s->mode_no = kModeLobbyGate; });
}
BENCHMARK(BM_LobbyGateFrame);

// The lobby waiting for a choice: nothing is created or removed.
void BM_LobbyIdleFrame(benchmark::State& state) {
    Run run(20);
    run.session.tap(10, 10);
    while (Slot::instance()->mode_no != kModeLobby) run.session.step();
    for (int i = 0; i < 100; ++i) run.session.step();  // let the fades run out
    measureFrames(state, run, [] {});
}
BENCHMARK(BM_LobbyIdleFrame);

}  // namespace

BENCHMARK_MAIN();
