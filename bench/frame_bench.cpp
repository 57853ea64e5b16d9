// Cost of one headless frame: on the screens that idle the most, with the
// heap allocations such a frame makes while nothing on screen is created or
// removed; and in the machines' busiest moments (a big win's count-up with
// its coin bursts, the free games with each machine's wild feature, each
// bonus game, a full effect pool), where the time is the mean frame of the
// moment and `busiest_us` the median over passes of each pass's slowest frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <new>
#include <string>

#include <unistd.h>

#include "app/game_session.h"
#include "app/globals.h"
#include "app/slot.h"
#include "engine/director.h"
#include "engine/keys.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/kanzashi_slot.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "machines/spin_cycle.h"
#include "reels/draw_pic.h"
#include "reels/pay_out.h"
#include "reels/reel_defs.h"
#include "rules/game_clock.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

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

// --- the machines ------------------------------------------------------------------------

MachineFrame& machineOf(int m) {
    if (m == 1) return kanzashislot;
    if (m == 2) return nangokuslot;
    return sengokuslot;
}

// Every position of every reel's current strip shows columns[k].
void setColumns(const int (&columns)[kReels]) {
    for (int k = 0; k < kReels; ++k)
        for (int p = 0; p < kStripLength; ++p) drawpic.pic_list[k][p] = columns[k];
}

// A session in machine `m` at bet step 0, idle, its effects run out.
struct MachineRun : Run {
    int mno;
    MachineFrame& m;
    explicit MachineRun(int machine) : Run(0), mno(machine), m(machineOf(machine)) {
        userdata.experience = getLevelExp1(19);  // every machine open
        userdata.updateExpToLevel();
        userdata.coins = 1000000000000LL;
        for (int i = 0; i < 99; ++i) session.step();
        session.tap(10, 10);
        const int lobby = kModeLobby;
        for (int i = 0; i < 3000 && Slot::instance()->mode_no != lobby; ++i) session.step();
        static constexpr float kMachineX[4] = {0.0f, 0.2f, 0.5f, 0.8f};
        session.tap(kMachineX[mno] * display_size_w, 0.5f * display_size_h);
        session.step();
        session.step();
        session.tap(center_pos_x + 60.0f, center_pos_y + 1.5f * 44.0f - 5.0f);
        const int play = kMachineModeTbl[mno].play;
        for (int i = 0; i < 3000 && !(Slot::instance()->mode_no == play && idle()); ++i) session.step();
        if (!idle()) std::abort();
        drainEffects();
    }
    bool idle() const { return m.machine_mode == kMachineNormal && m.spin_state == kSpinIdle; }
    bool inBonus() const { return m.machine_mode >= kMachineBonusEnter && m.machine_mode <= kMachineBonusExit; }
    bool messageBox() const { return Slot::getSlotScene()->getChildByName(kMessageBoxName) != nullptr; }
    void drainEffects() {
        for (int i = 0; i < 2000 && countActiveEffects() > 0; ++i) session.step();
    }
    // Untimed frames that play on as a player would: NO to an offer, spin
    // where the machine waits for it, the bonus games' taps.
    void playerInput(long f) {
        if (messageBox()) {
            session.press(std::string(kMessageBoxName) + "/id_no_btn");
        } else if (inBonus()) {
            if (f % 4 == 0) session.press("id_ui_layer/id_spin_btn");
            if (f % 4 == 1) session.tap(center_pos_x, center_pos_y + 7.0f);
            if (f % 4 == 2) session.tap(center_pos_x - 2.0f * pic_ajust_w, center_pos_y + 7.0f);
        } else if (m.machine_mode == kMachineFree || m.machine_mode == kMachineZone) {
            if (m.spin_state == kSpinLockWait) session.key(eng::Key::Space);
        } else if (idle() && !uilayer.spin_lock_flag) {
            session.press("id_ui_layer/id_spin_btn");
        }
    }
};

// Times single frames of a moment: `running` tells whether the frame about to
// run belongs to it, `restart` leads (untimed) into it again once it is over.
template <class Running, class Restart>
void measureMoment(benchmark::State& state, MachineRun& run, Running running, Restart restart) {
    long long allocs = 0, frames = 0;
    long f = 0;
    std::vector<double> pass_max;
    double current_max = 0.0;
    bool in_pass = false;
    for (auto _ : state) {
        for (int guard = 0; !running(); ++guard) {
            if (in_pass) {
                pass_max.push_back(current_max);
                current_max = 0.0;
                in_pass = false;
            }
            if (guard % 20000 == 0) restart();
            run.playerInput(f++);
            run.session.step();
            if (guard > 200000) std::abort();
        }
        in_pass = true;
        run.playerInput(f++);
        const long long a0 = g_allocs.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        run.session.step();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        allocs += g_allocs.load(std::memory_order_relaxed) - a0;
        ++frames;
        current_max = std::max(current_max, dt);
        state.SetIterationTime(dt);
    }
    if (in_pass) pass_max.push_back(current_max);
    std::sort(pass_max.begin(), pass_max.end());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["busiest_us"] = pass_max.empty() ? 0.0 : 1e6 * pass_max[pass_max.size() / 2];
    state.counters["passes"] = static_cast<double>(pass_max.size());
}

// An idle machine waiting for a spin, nothing of the last spin still running.
void BM_IdleMachineFrame(benchmark::State& state) {
    MachineRun run(static_cast<int>(state.range(0)));
    measureFrames(state, run, [] {});
}
BENCHMARK(BM_IdleMachineFrame)->DenseRange(1, 3);

// The biggest line win there is (every cell the symbol with the highest pay
// for five): its settle, announcement, count-up with the big-win plate's coin
// bursts and the after-count-up frames.
void BM_BigWinFrame(benchmark::State& state) {
    MachineRun run(1);
    int best = 1;
    for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 13})
        if (payout.pay_tbl[s - 1][4] > payout.pay_tbl[best - 1][4]) best = s;
    const int columns[kReels] = {best, best, best, best, best};
    measureMoment(
        state, run,
        [&] { return run.m.spin_state >= kSpinSettle && run.m.spin_state <= kSpinAfterCountUp && !run.messageBox(); },
        [&] { setColumns(columns); });
}
BENCHMARK(BM_BigWinFrame)->UseManualTime();

// Free games on each machine's own free strips: the held reels (1), the
// wild cells with their bubbles (2), the sticky wilds (3), as they come.
void BM_FreeGameFrame(benchmark::State& state) {
    MachineRun run(static_cast<int>(state.range(0)));
    const int trigger[kReels] = {kPicFree, kPicFree, kPicFree, 1, 2};
    measureMoment(
        state, run, [&] { return run.m.machine_mode == kMachineFree && !run.messageBox(); },
        [&] {
            if (run.m.machine_mode == kMachineNormal) setColumns(trigger);
        });
}
BENCHMARK(BM_FreeGameFrame)->DenseRange(1, 3)->UseManualTime();

// Each machine's bonus game played through as a player would, from its
// opening to the award's count-up.
void BM_BonusGameFrame(benchmark::State& state) {
    MachineRun run(static_cast<int>(state.range(0)));
    const int trigger[kReels] = {1, kPicBonus, kPicBonus, kPicBonus, 2};
    measureMoment(
        state, run, [&] { return run.inBonus() && !run.messageBox(); },
        [&] {
            if (run.m.machine_mode == kMachineNormal) setColumns(trigger);
        });
}
BENCHMARK(BM_BonusGameFrame)->DenseRange(1, 3)->UseManualTime();

// Plain play on machine 1, spin after spin for some hundreds of games, every
// frame timed: the frames that save (the bet at spin start, the row at a
// game's end) and whatever the store does behind them. `slowest_us` is the
// slowest frame of the whole run, `p999_us` the 99.9th percentile, `over_1ms`
// the frames slower than 1 ms.
void BM_PlayAndSaveFrame(benchmark::State& state) {
    MachineRun run(1);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    long f = 0;
    const int64_t games_before = static_cast<int64_t>(userdata.spin_counter);
    for (auto _ : state) {
        run.playerInput(f++);
        const auto t0 = std::chrono::steady_clock::now();
        run.session.step();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        times.push_back(dt);
        state.SetIterationTime(dt);
    }
    std::sort(times.begin(), times.end());
    state.counters["slowest_us"] = times.empty() ? 0.0 : 1e6 * times.back();
    state.counters["p999_us"] = times.empty() ? 0.0 : 1e6 * times[times.size() * 999 / 1000];
    state.counters["over_1ms"] = static_cast<double>(times.end() - std::upper_bound(times.begin(), times.end(), 1e-3));
    state.counters["games"] = static_cast<double>(static_cast<int64_t>(userdata.spin_counter) - games_before);
}
BENCHMARK(BM_PlayAndSaveFrame)->UseManualTime()->Iterations(200000);

// Every one of the 768 effect entries running a coin burst on the idle machine.
void BM_FullEffectPoolFrame(benchmark::State& state) {
    MachineRun run(1);
    eng::Node* layer = Slot::getSlotLayer();
    auto fill = [&] {
        while (countActiveEffects() < kEffectPoolSize)
            startEffect(kEffCoinBurst, layer, {.x = center_pos_x, .y = center_pos_y, .time_frames = 1000000, .z = 10});
    };
    measureMoment(
        state, run, [&] { return countActiveEffects() == kEffectPoolSize; }, fill);
}
BENCHMARK(BM_FullEffectPoolFrame)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
