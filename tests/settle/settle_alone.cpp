// Settles seeded spins of every machine with nothing but the settlement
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

#include "settle/pay_out.h"
#include "settle/settle_spin.h"
#include "settle/strip_data.h"

namespace {

constexpr int kSpins = 1000;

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
    int number = 0;
    StripSet normal{};
    PayOut out;
};

bool load(const std::string& data_dir, const MachineFiles& f, Machine& m) {
    m.number = f.machine;
    const std::string base = data_dir + "/" + f.folder + "/";
    const std::string n = std::to_string(f.machine);
    std::string error;
    const std::string strips = readBytes(base + "pic_nomal_" + n + ".xml");
    if (!parseStripXml(strips.data(), strips.size(), m.normal, error)) {
        fail("machine " + n + " strips refused: " + error);
        return false;
    }
    const std::string pays = readBytes(base + "payout_" + n + ".xml");
    if (!parsePayoutXml(pays.data(), pays.size(), m.out.pay_tbl, error)) {
        fail("machine " + n + " pay table refused: " + error);
        return false;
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
    std::vector<int64_t> totals;
    int wins = 0, free = 0, zone = 0, bonus = 0, reel_backs = 0;
};

RunFigures settleRun(Machine& m, uint32_t seed) {
    SeededRandom rng(seed);
    RunFigures r;
    const int64_t largest = largestSpinTotal(m.out.pay_tbl, m.number);
    for (int i = 0; i < kSpins; ++i) {
        const SettledSpin s = settleSpin(m.normal, m.out, rng);
        r.totals.push_back(s.total);
        const std::string where = "machine " + std::to_string(m.number) + " spin " + std::to_string(i + 1) + ": ";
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
        r.wins += s.win;
        r.free += s.free_flag;
        r.zone += s.hight_flag;
        r.bonus += s.bonus_flag;
        r.reel_backs += s.reel_back;
    }
    return r;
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
        first.push_back(settleRun(m, 20261220u + static_cast<uint32_t>(m.number)));
        const RunFigures& r = first.back();
        int64_t paid = 0;
        for (int64_t t : r.totals) paid += t;
        std::printf("machine %d: %d spins, %d wins, %lld paid (line-bet units), %d free-game, %d zone, %d bonus starts, %d reel backs\n",
                    m.number, kSpins, r.wins, static_cast<long long>(paid), r.free, r.zone, r.bonus, r.reel_backs);
        if (r.wins == 0) fail("machine " + std::to_string(m.number) + ": not one spin paid in " + std::to_string(kSpins));
    }
    // The same seeds again after every machine has run: a spin depends on its
    // machine and its draws alone, never on what was settled before.
    for (size_t i = 0; i < machines.size(); ++i) {
        const RunFigures again = settleRun(machines[i], 20261220u + static_cast<uint32_t>(machines[i].number));
        for (int s = 0; s < kSpins; ++s) {
            if (again.totals[s] != first[i].totals[s]) {
                fail("machine " + std::to_string(machines[i].number) + " spin " + std::to_string(s + 1) + " paid " +
                     std::to_string(first[i].totals[s]) + " first and " + std::to_string(again.totals[s]) + " again");
                break;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
