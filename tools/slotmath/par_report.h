// slotmath report: the PAR sheet of one machine (Markdown or JSON) and its
// plot (SVG). The exact part comes from the strips; the Monte-Carlo part
// from runMonteCarlo.
#pragma once

#include <ostream>
#include <string>

#include "tools/slotmath/machine_math.h"
#include "tools/slotmath/monte_carlo.h"

struct ReportOptions {
    bool json = false;        // JSON instead of Markdown
    SimOptions sim;           // the Monte-Carlo run; spins 0 leaves it out
    std::string command;      // the command line, printed in the sheet
};

// Writes the sheet; `result` is the run's outcome when sim.spins > 0.
void writeReport(const MachineMath& m, const ReportOptions& options, const SimResult* result, std::ostream& out);
// The win histogram and the return's convergence with its 99 % band.
void writeSvg(const MachineMath& m, const SimResult& result, std::ostream& out);
