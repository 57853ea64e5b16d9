// One machine's data as the simulator and the reports use it: the three
// strip sets and the pay table read from a data folder (the one holding
// kanzashi/, nangoku/ and sengoku/), plus the machine row's game counts.
// Read from the files each run, so an edited strip shows in the next report
// without rebuilding anything.
#pragma once

#include <string>

#include "settle/pay_out.h"
#include "settle/spin_defs.h"

constexpr int kStripSets = 3;  // 0 normal, 1 free games, 2 High Chance Zone
constexpr const char* kStripSetNames[kStripSets] = {"normal", "free", "high"};

struct MachineMath {
    int machine = 0;                      // slot_type_id, 1..3
    std::string name;                     // folder name, e.g. "kanzashi"
    StripSet strips[kStripSets] = {};     // [set][reel][position]
    PayTable pay = {};                    // pay per line bet, [symbol - 1][count - 1]
    std::string files[kStripSets + 1];    // the strip files, then the payout file, as read
    int free_games[3] = {};               // free games for 3, 4, 5 free-game symbols
    int hight_games[3] = {};              // zone games for 3, 4, 5 high-chance symbols
};

// Reads machine 1..3 from `data_dir`. False with `error` naming the file
// and what was wrong.
bool loadMachineMath(const std::string& data_dir, int machine, MachineMath& out, std::string& error);
