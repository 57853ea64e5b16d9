// slotmath report: the PAR sheet of one machine (Markdown or JSON) and its
// plot (SVG). The exact part comes from the strips; the Monte-Carlo part
// from runMonteCarlo.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/slotmath/machine_math.h"
#include "tools/slotmath/monte_carlo.h"

// What the volatility target needs of every machine: its bonus games on
// their own (the award's mean square is fixed by the bonus rules) and its
// normal strips (how often its bonus starts now).
struct VolatilityPeer {
    MachineMath math;
    BonusStats bonus;
};

struct ReportOptions {
    bool json = false;        // JSON instead of Markdown
    SimOptions sim;           // the Monte-Carlo run; spins 0 leaves it out
    std::string command;      // the command line, printed in the sheet
    std::vector<VolatilityPeer> peers;  // the other machines, for the volatility target; none leaves it out
};

// Bonus games played for each other machine's peer figures: enough for the
// award's mean square to a few per cent, and machine 3's frame-by-frame
// catch phase keeps it short.
constexpr uint64_t kPeerBonusGames = 8'000'000;

// Writes the sheet; `result` is the run's outcome when sim.spins > 0.
void writeReport(const MachineMath& m, const ReportOptions& options, const SimResult* result, std::ostream& out);
// The win histogram and the return's convergence with its 99 % band.
void writeSvg(const MachineMath& m, const SimResult& result, std::ostream& out);
