// Settles seeded paid games of every machine (the spin and every free game,
// zone game and bonus game it leads to) with nothing but the settlement
// library: this program links slot_settle alone, so a piece of settle/ that
// reaches for the engine, a screen or a game global stops it linking. It
// also checks what a library meant to run apart must keep: its data read
// from bytes, no state carried between calls, results that hold together.
//
//   settle_alone DATA_DIR    exit 0 when every check holds, else 1
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "settle/machine_math.h"
#include "settle/machine_table.h"
#include "settle/paid_game.h"
#include "settle/strip_data.h"

namespace {

constexpr int kSpins = 1000;  // paid games a machine

struct SeededRandom {
    std::mt19937 mt;
    explicit SeededRandom(uint32_t seed) : mt(seed) {}
    uint32_t range(uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(mt); }
};

struct MachineFiles {
    int machine;
    const char* folder;
};
constexpr MachineFiles kMachines[] = {{1, "kanzashi"}, {2, "nangoku"}, {3, "sengoku"}};

int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "settle_alone: %s\n", what.c_str());
    ++failures;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Machine {
    MachineMath math;
    PayOut out;
};

void setPayTable(PayOut& out, const PayTable& pay) {
    for (int s = 0; s < kPaySymbols; ++s)
        for (int c = 0; c < kPayCounts; ++c) out.pay_tbl[s][c] = pay[s][c];
}

bool load(const std::string& data_dir, const MachineFiles& f, Machine& m) {
    m.math.machine = f.machine;
    const std::string base = data_dir + "/" + f.folder + "/";
    const std::string n = std::to_string(f.machine);
    const char* sets[kStripSets] = {"pic_nomal_", "pic_free_", "pic_high_"};
    std::string error;
    for (int i = 0; i < kStripSets; ++i) {
        const std::string strips = readBytes(base + sets[i] + n + ".xml");
        if (!parseStripXml(strips.data(), strips.size(), m.math.strips[i], error)) {
            fail("machine " + n + " " + sets[i] + " strips refused: " + error);
            return false;
        }
    }
    const std::string pays = readBytes(base + "payout_" + n + ".xml");
    if (!parsePayoutXml(pays.data(), pays.size(), m.math.pay, error)) {
        fail("machine " + n + " pay table refused: " + error);
        return false;
    }
    setPayTable(m.out, m.math.pay);
    const MachineDataRow* row = machineDataRow(f.machine);
    for (int c = 0; c < 3; ++c) {
        m.math.free_games[c] = row->free_games[c];
        m.math.hight_games[c] = row->hight_games[c];
    }
    // A cut buffer is refused and leaves the table it was given as it was.
    PayTable kept{};
    kept[0][0] = 7;
    if (parsePayoutXml(pays.data(), pays.size() / 2, kept, error) || kept[0][0] != 7)
        fail("machine " + n + ": half a payout file was taken, or the refusal changed the table");
    else if (error.empty())
        fail("machine " + n + ": half a payout file was refused without saying why");
    return true;
}

struct RunFigures {
    std::vector<int64_t> totals;  // what each paid game paid, features included
    int wins = 0, free = 0, zone = 0, bonus = 0, reel_backs = 0, jackpots = 0;
};

RunFigures settleRun(Machine& m, uint32_t seed) {
    SeededRandom rng(seed);
    RunFigures r;
    const int number = m.math.machine;
    const int64_t largest = largestSpinTotal(m.out.pay_tbl, number);
    for (int i = 0; i < kSpins; ++i) {
        const PaidGame g = settlePaidGame(m.math, rng, RecordView{}, m.out);
        const SettledSpin& s = g.spin;
        const FeatureTally& f = g.features;
        r.totals.push_back(s.total + f.free_pay + f.zone_pay + f.bonus_pay);
        const std::string where = "machine " + std::to_string(number) + " game " + std::to_string(i + 1) + ": ";
        if (s.win != (s.total != 0)) fail(where + "win flag " + std::to_string(s.win) + " with total " + std::to_string(s.total));
        if (s.total < 0 || s.total > largest)
            fail(where + "total " + std::to_string(s.total) + " outside 0.." + std::to_string(largest));
        if (!s.reel_back && s.total != s.drawn_lines + s.drawn_scatter)
            fail(where + "no reel back, yet total " + std::to_string(s.total) + " is not the drawn " +
                 std::to_string(s.drawn_lines + s.drawn_scatter));
        const int flags = int{s.free_flag} + int{s.bonus_flag} + int{s.hight_flag};
        if (flags > 1) fail(where + "more than one feature started");
        const int wanted_kind = s.free_flag ? kHitFree : s.bonus_flag ? kHitBonus : s.hight_flag ? kHitHight : kHitNone;
        if (s.hit_kind != wanted_kind)
            fail(where + "hit kind " + std::to_string(s.hit_kind) + ", wanted " + std::to_string(wanted_kind));
        if ((s.hit_kind == kHitFree || s.hit_kind == kHitHight) && (s.hit_reels < 3 || s.hit_reels > kReels))
            fail(where + "a start on " + std::to_string(s.hit_reels) + " reels");
        // Each start plays what it started: at least its series, zone or bonus game.
        if (s.free_flag && (f.free_series == 0 || f.free_games == 0)) fail(where + "free games started, none played");
        if (s.hight_flag && (f.zone_series == 0 || f.zone_games == 0)) fail(where + "the zone started, no zone game played");
        if (s.bonus_flag && f.bonus_games == 0) fail(where + "the bonus game started and was not played");
        if (flags == 0 && (f.free_series || f.zone_series || f.bonus_games))
            fail(where + "features played without a start");
        if (f.free_pay < 0 || f.zone_pay < 0 || f.bonus_pay < 0) fail(where + "a feature paid less than nothing");
        r.wins += s.win;
        r.free += s.free_flag;
        r.zone += s.hight_flag;
        r.bonus += s.bonus_flag;
        r.reel_backs += s.reel_back;
        r.jackpots += g.jackpot;
    }
    return r;
}

// A record of 100 spins without a free game is owed the forced stops, and
// they start free games on every machine.
void checkForcedStops(Machine& m) {
    SeededRandom rng(7);
    const PaidGame g = settlePaidGame(m.math, rng, RecordView{.spin_counter = 100, .free_game_count = 0}, m.out);
    if (!g.spin.free_flag || g.features.free_games == 0)
        fail("machine " + std::to_string(m.math.machine) + ": the forced stops did not start free games");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settle_alone DATA_DIR\n");
        return 2;
    }
    std::vector<Machine> machines(std::size(kMachines));
    for (size_t i = 0; i < machines.size(); ++i) {
        if (!load(argv[1], kMachines[i], machines[i])) return 1;
    }
    std::vector<RunFigures> first;
    for (Machine& m : machines) {
        const int number = m.math.machine;
        first.push_back(settleRun(m, 20261220u + static_cast<uint32_t>(number)));
        const RunFigures& r = first.back();
        int64_t paid = 0;
        for (int64_t t : r.totals) paid += t;
        std::printf("machine %d: %d paid games, %lld paid (line-bet units), %d spin wins, %d free-game, %d zone, "
                    "%d bonus starts, %d reel backs, %d jackpots\n",
                    number, kSpins, static_cast<long long>(paid), r.wins, r.free, r.zone, r.bonus, r.reel_backs,
                    r.jackpots);
        if (r.wins == 0) fail("machine " + std::to_string(number) + ": not one spin paid in " + std::to_string(kSpins));
        if (r.free + r.zone == 0)
            fail("machine " + std::to_string(number) + ": no free games or zone in " + std::to_string(kSpins) + " games");
        checkForcedStops(m);
    }
    // The same seeds again after every machine has run: a game depends on its
    // machine and its draws alone, never on what was settled before.
    for (size_t i = 0; i < machines.size(); ++i) {
        const int number = machines[i].math.machine;
        const RunFigures again = settleRun(machines[i], 20261220u + static_cast<uint32_t>(number));
        for (int s = 0; s < kSpins; ++s) {
            if (again.totals[s] != first[i].totals[s]) {
                fail("machine " + std::to_string(number) + " game " + std::to_string(s + 1) + " paid " +
                     std::to_string(first[i].totals[s]) + " first and " + std::to_string(again.totals[s]) + " again");
                break;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
