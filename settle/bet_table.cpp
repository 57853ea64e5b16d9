#include "settle/bet_table.h"

namespace {

// Coins per line, by machine (row) and bet step (column).
constexpr unsigned kBetRateTbl[kBetMachines][kBetSteps] = {
    {0, 0, 0, 0, 0},             // no machine
    {100, 200, 400, 800, 1600},  // 1 KanzashiSlot
    {200, 400, 800, 1600, 3200}, // 2 NangokuSlot
    {400, 800, 1600, 3200, 6400},// 3 SengokuSlot
};

}  // namespace

unsigned getBetRate(unsigned machine, unsigned bet_step) {
    if (machine >= kBetMachines || bet_step >= kBetSteps) return 0;
    return kBetRateTbl[machine][bet_step];
}

unsigned getBetCoin(unsigned machine, unsigned bet_step, unsigned lines) {
    return lines * getBetRate(machine, bet_step);
}
