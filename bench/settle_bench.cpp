// One whole settled spin as the simulator runs it: stop draw, both windows,
// the win evaluation and the production draw with its after marks, on the
// shipped strips of each machine, with a fast seeded generator; and the win
// evaluation alone, by the window and by line masks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "settle/bet_table.h"
#include "settle/line_masks.h"
#include "settle/machine_table.h"
#include "settle/pay_out.h"
#include "settle/production.h"
#include "settle/stops.h"
#include "settle/strip_data.h"
#include "settle/win_eval.h"

namespace {

// xorshift64*: a few cycles per word, enough for a simulator's draws.
struct FastRandom {
    // Must not be 0: the shifts and xors map 0 to 0, and every draw would then return min.
    uint64_t s;
    uint32_t range(uint32_t min, uint32_t max) {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        const uint64_t word = (s * 0x2545F4914F6CDD1DULL) >> 32;
        // Scales the 32-bit word onto the range with a multiply and a shift instead of a modulo.
        // For range(0, 255) the word is multiplied by 256, which leaves its top 8 bits. Widening
        // max first keeps the count for the full 32-bit range at 2^32 instead of wrapping to 0.
        return min + static_cast<uint32_t>((word * (uint64_t{max} - min + 1)) >> 32);
    }
};

// A file that cannot be opened gives an empty string and no error, so the caller has only the
// parsers' result to go by.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The machine's normal strips and pay table from the built pack; false (the
// benchmark skipped with the parser's reason) when they cannot be read.
bool loadNormalStrips(benchmark::State& state, int machine, StripSet& strips, PayOut& pay) {
    const MachineDataRow& row = kMachineDataTbl[machine];
    const std::string root = std::string(SLOT_BENCH_ASSET_DIR) + "/";
    std::string error;
    const std::string strip_text = readText(root + row.normal_file);
    const std::string pay_text = readText(root + row.payout_file);
    if (!parseStripXml(strip_text.data(), strip_text.size(), strips, error) ||
        !parsePayoutXml(pay_text.data(), pay_text.size(), pay.pay_tbl, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void BM_SettledSpin(benchmark::State& state) {
    const int machine = static_cast<int>(state.range(0));
    StripSet strips;
    PayOut pay;
    if (!loadNormalStrips(state, machine, strips, pay)) return;
    const uint32_t bet = getBetCoin(static_cast<unsigned>(machine), 0, 1);
    const uint32_t rate = getBetRate(static_cast<unsigned>(machine), 0);
    FastRandom rng{0x9E3779B97F4A7C15ULL};
    int draw[kReels], saved[kReels];
    PicWindow window;
    StopWindow stop;
    uint8_t marks[kReels] = {};
    uint64_t paid = 0;
    for (auto _ : state) {
        drawStops(rng, false, draw, saved);
        buildDrawWindow(strips, draw, window);
        buildStopWindow(strips, draw, stop);
        const WinCount wc = countWinLines(window, pay, bet, rate, true, 0);
        const Production p = drawProduction(rng, 0, wc.pic_status);
        drawAfterMarks(rng, p.after, specialReels(window), marks);
        const bool jackpot = drawJackpot(rng);
        paid += static_cast<uint32_t>(pay.pay_total) + (jackpot ? 1 : 0);
        benchmark::DoNotOptimize(stop);
        benchmark::DoNotOptimize(marks);
    }
    benchmark::DoNotOptimize(paid);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettledSpin)->Arg(1)->Arg(2)->Arg(3);

// The win evaluation alone at drawn stops: 0 the window's (countWinLines on
// a built window), 1 the line masks' with every record, 2 the line masks'
// without the line records (as the math tool's spins run it).
void BM_Evaluation(benchmark::State& state) {
    const int machine = static_cast<int>(state.range(0));
    const int way = static_cast<int>(state.range(1));
    StripSet strips;
    PayOut pay;
    if (!loadNormalStrips(state, machine, strips, pay)) return;
    LineMasks masks;
    buildLineMasks(strips, pay, masks);
    FastRandom rng{0x9E3779B97F4A7C15ULL};
    int draw[kReels];
    PicWindow window;
    uint64_t paid = 0;
    for (auto _ : state) {
        for (int& d : draw) d = static_cast<int>(rng.range(0, kStripLength - 1));
        if (way == 0) {
            buildDrawWindow(strips, draw, window);
            countWinLines(window, pay, 1, 1, true, 0);
        } else {
            countWinLinesAt(masks, draw, pay, 1, 1, true, 0, way == 1);
        }
        paid += static_cast<uint32_t>(pay.pay_total);
    }
    benchmark::DoNotOptimize(paid);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluation)->ArgsProduct({{1, 2, 3}, {0, 1, 2}});

}  // namespace
BENCHMARK_MAIN();
