// The machines' math tool.
//
//   slotmath check [data folder]        checks the strip and payout files
//   slotmath report --machine N [...]   the machine's PAR sheet
//   slotmath enumerate --machine N [...] the full cycle against the exact return
//
// The data folder defaults to the data folder of the source tree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "tools/slotmath/bonus_cache.h"
#include "tools/slotmath/data_check.h"
#include "tools/slotmath/exact_return.h"
#include "tools/slotmath/machine_math.h"
#include "tools/slotmath/monte_carlo.h"
#include "tools/slotmath/par_report.h"

namespace {

// Bonus games played on their own by default: one for every 16 paid spins.
// With some 1 in 1900 paid spins reaching a bonus game, that is over a
// hundred times the games the spins meet, enough that the award's own
// spread adds a small part to the return's variance on every machine.
constexpr uint64_t kDefaultBonusShare = 16;

// Returns 2, the exit code for a wrong command line, so callers can return the call itself. A run
// that starts and then fails, or finds a difference, ends in 1.
int usage() {
    std::fprintf(stderr,
                 "usage: slotmath check [data folder]\n"
                 "       slotmath report --machine N [--json] [--spins N] [--bonus-games M] [--seed S] [--jobs J] "
                 "[--svg FILE] [--data DIR]\n"
                 "       slotmath enumerate --machine N [--set normal|free|high] [--check-all] [--jobs J] [--data DIR]\n");
    return 2;
}

// The defaults stand for options not given. Machine 0 is outside the accepted range, which makes
// --machine mandatory. Jobs 0 means no choice was made: enumerate then takes the hardware's thread
// count, and report hands the 0 on to the simulation. `set` indexes MachineMath::strips.
struct Args {
    int machine = 0;
    bool json = false;
    uint64_t spins = 10'000'000;
    uint64_t bonus_games = 0;
    bool bonus_given = false;  // else a share of the spins (kDefaultBonusShare)
    uint64_t seed = 1;
    unsigned jobs = 0;
    std::string svg;
    std::string data = SLOT_DATA_DIR;
    int set = 0;
    bool check_all = false;  // enumerate: every combination through both evaluations
    std::string command;
};

// Takes decimal text that strtoull consumes to its end, so "12x" and an empty string are refused.
// errno is cleared first because strtoull sets it on overflow but does not reset it on success.
// The test for a leading '-' is needed since strtoull would turn "-1" into 2^64-1 without an
// error. `out` changes only on success.
bool parseNumber(const char* text, uint64_t& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-') return false;
    out = v;
    return true;
}

// Options after the command word; false (with a message) on anything unknown.
bool parseArgs(int argc, char** argv, bool report, Args& a) {
    // The command line is rebuilt here, before any option is interpreted, for the report to carry.
    a.command = "slotmath";
    for (int i = 1; i < argc; ++i) a.command += std::string(" ") + argv[i];
    for (int i = 2; i < argc; ++i) {
        const std::string opt = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        uint64_t n = 0;
        // Reads the word after the option and steps `i` past it, so the loop does not take the
        // number for an option. When the option is the last word, `value` is null and parseNumber
        // refuses it.
        auto number = [&](uint64_t& out) {
            if (!parseNumber(value, n)) {
                std::fprintf(stderr, "slotmath: %s needs a whole number\n", opt.c_str());
                return false;
            }
            out = n;
            ++i;
            return true;
        };
        uint64_t v = 0;
        if (opt == "--machine") {
            if (!number(v)) return false;
            // Clamped before the narrowing cast: 4294967297 would otherwise become 1 and pass the
            // range check below, while 1000 fails it.
            a.machine = static_cast<int>(std::min<uint64_t>(v, 1000));
        } else if (opt == "--jobs") {
            if (!number(v)) return false;
            a.jobs = static_cast<unsigned>(std::min<uint64_t>(v, 1024));
        } else if (opt == "--data" && value) {
            // An option that takes text tests `value` in its condition, so a trailing --data with
            // nothing after it ends at the unknown-option message.
            a.data = value;
            ++i;
        } else if (report && opt == "--json") {
            a.json = true;
        } else if (report && opt == "--spins") {
            if (!number(a.spins)) return false;
        } else if (report && opt == "--bonus-games") {
            if (!number(a.bonus_games)) return false;
            a.bonus_given = true;
        } else if (report && opt == "--seed") {
            if (!number(a.seed)) return false;
        } else if (report && opt == "--svg" && value) {
            a.svg = value;
            ++i;
        } else if (!report && opt == "--check-all") {
            a.check_all = true;
        } else if (!report && opt == "--set" && value) {
            const std::string s = value;
            // The numbers follow the order in which loadMachineMath fills the strip sets; -1 marks
            // an unknown word.
            a.set = s == "normal" ? 0 : s == "free" ? 1 : s == "high" ? 2 : -1;
            if (a.set < 0) {
                std::fprintf(stderr, "slotmath: --set is normal, free or high, not %s\n", value);
                return false;
            }
            ++i;
        } else {
            std::fprintf(stderr, "slotmath: unknown option %s\n", opt.c_str());
            return false;
        }
    }
    // Also catches a missing --machine, which leaves the default 0.
    if (a.machine < 1 || a.machine > 3) {
        std::fprintf(stderr, "slotmath: --machine 1, 2 or 3 is needed\n");
        return false;
    }
    return true;
}

// Prints the lines checkDataFolder returns, and an empty list is the passing result. This command
// has no options, just an optional folder, so it reads argv itself instead of going through
// parseArgs.
int check(int argc, char** argv) {
    if (argc > 3) return usage();
    const std::string dir = argc == 3 ? argv[2] : SLOT_DATA_DIR;
    const std::vector<std::string> lines = checkDataFolder(dir);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    if (lines.empty()) std::printf("%s: all constraints hold\n", dir.c_str());
    return lines.empty() ? 0 : 1;
}

// Loads the machine, simulates unless --spins is 0, gathers the other machines' bonus runs for
// comparison, then writes the sheet and, if asked, the picture. Errors go to stderr, which keeps
// standard output for the sheet.
int report(const Args& a) {
    MachineMath m;
    std::string error;
    if (!loadMachineMath(a.data, a.machine, m, error)) {
        std::fprintf(stderr, "slotmath: %s\n", error.c_str());
        return 1;
    }
    ReportOptions o;
    o.json = a.json;
    o.sim.spins = a.spins;
    // The default 10,000,000 spins give 625,000 bonus games. bonus_given lets an explicit
    // --bonus-games 0 switch the separate run off instead of falling back to the share.
    o.sim.bonus_games = a.bonus_given ? a.bonus_games : a.spins / kDefaultBonusShare;
    o.sim.seed = a.seed;
    o.sim.jobs = a.jobs;
    o.command = a.command;
    SimResult result;
    if (a.spins > 0) {
        // The bonus run kept from an earlier report of the seed, else played
        // and kept for the next one (this machine's or another's).
        BonusStats kept;
        // A kept run is looked up by machine, seed and number of games. On a hit the simulation is
        // asked for spins alone, and the kept figures are then put into its result.
        if (o.sim.bonus_games > 0 && loadBonusRun(a.machine, a.seed, o.sim.bonus_games, kept)) {
            SimOptions spins_only = o.sim;
            spins_only.bonus_games = 0;
            result = runMonteCarlo(m, spins_only);
            result.bonus = kept;
        } else {
            result = runMonteCarlo(m, o.sim);
            saveBonusRun(a.machine, a.seed, result.bonus);
        }
        if (o.sim.bonus_games > 0) {
            // The other two machines are loaded from the same data folder, so an unreadable file
            // of theirs also ends this report with 1.
            for (int other = 1; other <= 3; ++other) {
                if (other == a.machine) continue;
                VolatilityPeer peer;
                if (!loadMachineMath(a.data, other, peer.math, error)) {
                    std::fprintf(stderr, "slotmath: %s\n", error.c_str());
                    return 1;
                }
                // Same seed and jobs as the main run, but no spins: a peer supplies just its bonus
                // figures, from at most kPeerBonusGames games.
                SimOptions po = o.sim;
                po.spins = 0;
                po.bonus_games = std::min(o.sim.bonus_games, kPeerBonusGames);
                if (!loadBonusRun(other, po.seed, po.bonus_games, peer.bonus)) {
                    peer.bonus = runMonteCarlo(peer.math, po).bonus;
                    saveBonusRun(other, po.seed, peer.bonus);
                }
                o.peers.push_back(std::move(peer));
            }
        }
    }
    // Without spins there is no simulation result, and the null pointer tells writeReport so.
    writeReport(m, o, a.spins > 0 ? &result : nullptr, std::cout);
    // A sheet that never reached its reader (a full disk, a closed output) is a failed run.
    if (!std::cout.flush()) {
        std::fprintf(stderr, "slotmath: the report cannot be written to standard output (%s)\n", std::strerror(errno));
        return 1;
    }
    if (!a.svg.empty()) {
        // The picture is drawn from `result`, which nothing has filled when no spins were run.
        if (a.spins == 0) {
            std::fprintf(stderr, "slotmath: --svg needs a Monte-Carlo run (--spins above 0)\n");
            return 1;
        }
        std::ofstream svg(a.svg, std::ios::binary);
        writeSvg(m, result, svg);
        // Closed before the test because buffered bytes may reach the disk only now. The stream's
        // state then covers a failed open, write or close in one check.
        svg.close();
        if (!svg) {
            std::fprintf(stderr, "slotmath: %s cannot be written\n", a.svg.c_str());
            return 1;
        }
    }
    return 0;
}

// Computes the return of one strip set in two ways, by exactReturn and by going through the stop
// combinations, and compares the totals. It exits with 0 only if they agree and the line masks
// match the window's evaluation.
int enumerate(const Args& a) {
    MachineMath m;
    std::string error;
    if (!loadMachineMath(a.data, a.machine, m, error)) {
        std::fprintf(stderr, "slotmath: %s\n", error.c_str());
        return 1;
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    const unsigned jobs = a.jobs ? a.jobs : std::max(1u, std::thread::hardware_concurrency());
    const StripSet& strips = m.strips[a.set];
    const ExactReturn ex = exactReturn<kStripLength>(strips, m.pay);
    // Started after exactReturn, so the printed time covers the enumeration alone.
    const auto start = std::chrono::steady_clock::now();
    const EnumeratedReturn en = enumerateReturn<kStripLength>(
        strips, m.pay, jobs, a.check_all ? EnumerateCheck::kAll : EnumerateCheck::kSample);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint64_t free = 0, hight = 0;
    // The exact side keeps starts in kReels separate counts, the enumeration in one total, so
    // these are summed to be comparable.
    for (int i = 0; i < kReels; ++i) free += ex.free_starts[i], hight += ex.hight_starts[i];
    struct Row {
        const char* what;
        uint64_t exact, counted;
    } rows[] = {
        {"combinations", ex.combos, en.combos},          {"line pays", ex.line_pay, en.line_pay},
        {"special-symbol pays", ex.scatter_pay, en.scatter_pay}, {"free-game starts", free, en.free_starts},
        {"zone starts", hight, en.hight_starts},          {"bonus starts", ex.bonus_starts, en.bonus_starts},
    };
    // The totals are integers and must match exactly, with no tolerance; one differing row makes
    // the whole run fail.
    bool agree = true;
    std::printf("machine %d, %s strips: %llu stop combinations on %u jobs in %.1f s\n", a.machine,
                kStripSetNames[a.set], static_cast<unsigned long long>(en.combos), jobs, seconds);
    for (const Row& r : rows) {
        std::printf("  %-20s exact %20llu  enumerated %20llu  %s\n", r.what, static_cast<unsigned long long>(r.exact),
                    static_cast<unsigned long long>(r.counted), r.exact == r.counted ? "equal" : "DIFFERENT");
        agree = agree && r.exact == r.counted;
    }
    std::printf("  return %.6f %% (%llu / %llu), hit frequency %.4f %%, largest spin %llu line bets\n",
                100.0 * static_cast<double>(en.line_pay + en.scatter_pay) / static_cast<double>(ex.denominator()),
                static_cast<unsigned long long>(en.line_pay + en.scatter_pay),
                static_cast<unsigned long long>(ex.denominator()), 100.0 * en.hits / double(en.combos),
                static_cast<unsigned long long>(en.max_pay));
    std::printf("%s\n", agree ? "the enumeration agrees with the exact return"
                              : "the enumeration DISAGREES with the exact return");
    // Requiring checked > 0 keeps a run that compared no combination from passing as a match.
    const bool same = en.mismatches == 0 && en.checked > 0;
    std::printf("line masks against the window's evaluation: %llu of %llu combinations differ%s\n",
                static_cast<unsigned long long>(en.mismatches), static_cast<unsigned long long>(en.checked),
                a.check_all ? "" : " (one in 64; --check-all for every one)");
    return agree && same ? 0 : 1;
}

}  // namespace

// The command word is settled before any option is parsed, because it decides which options
// parseArgs accepts: --spins belongs to report, --set to enumerate, while --machine, --jobs and
// --data serve both.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if (cmd == "check") return check(argc, argv);
    if (cmd != "report" && cmd != "enumerate") return usage();
    Args a;
    if (!parseArgs(argc, argv, cmd == "report", a)) return 2;
    return cmd == "report" ? report(a) : enumerate(a);
}
