// One machine's data as the settlement of a whole paid game reads it: the
// three strip sets and the pay table (parsed from the files' bytes, e.g. by
// slotmath's loadMachineMath), plus the machine row's game counts.
#pragma once

#include <memory>
#include <string>

#include "settle/pay_out.h"
#include "settle/spin_defs.h"

constexpr int kStripSets = 3;  // 0 normal, 1 free games, 2 High Chance Zone
constexpr const char* kStripSetNames[kStripSets] = {"normal", "free", "high"};

struct LineMasks;

struct MachineMath {
    int machine = 0;                      // slot_type_id, 1..3
    std::string name;                     // folder name, e.g. "kanzashi"
    StripSet strips[kStripSets] = {};     // [set][reel][position]
    PayTable pay = {};                    // pay per line bet, [symbol - 1][count - 1]
    std::string files[kStripSets + 1];    // the strip files, then the payout file, as read
    int free_games[3] = {};               // free games for 3, 4, 5 free-game symbols
    int hight_games[3] = {};              // zone games for 3, 4, 5 high-chance symbols
    // Line masks of the strips (buildMachineMasks), for long runs; none: the
    // spins evaluate their windows. Build them again after changing strips.
    std::shared_ptr<const LineMasks> masks[kStripSets];
};
