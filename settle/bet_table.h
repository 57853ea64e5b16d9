// The bet table: coins per win line for each machine and bet step. What a
// spin costs and what its win class compares against both come from here.
#pragma once

constexpr int kBetMachines = 4;  // row 0 = no machine, 1..3 = the machines
constexpr int kBetSteps = 5;     // bet steps 0..4
constexpr int kWinLines = 50;    // a spin always plays every line

// Coins per line for machine (slot_type_id) and bet step (bet_coin_id);
// 0 outside the table.
unsigned getBetRate(unsigned machine, unsigned bet_step);
// lines x getBetRate(machine, bet_step); a spin's bet is getBetCoin(m, s, 50).
unsigned getBetCoin(unsigned machine, unsigned bet_step, unsigned lines);
