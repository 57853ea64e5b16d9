// What the settlement needs to know of each machine, one row per machine,
// indexed by slot_type_id (row 0 = no machine).
#pragma once

#include <string>

#include "reels/reel_defs.h"

struct MachineDataRow {
    const char* folder;       // data folder under the asset root
    const char* normal_file;  // strips for normal play
    const char* free_file;    // strips for free games
    const char* high_file;    // strips for the High Chance Zone
    const char* payout_file;  // pay table
    int free_games[3];        // free games for 3, 4, 5 free-game symbols
    int hight_games[3];       // zone games for 3, 4, 5 high-chance symbols
};

constexpr int kMachineRows = 4;
constexpr MachineDataRow kMachineDataTbl[kMachineRows] = {
    {"", "", "", "", "", {0, 0, 0}, {0, 0, 0}},  // 0 no machine
    {"data/kanzashi", "data/kanzashi/pic_nomal_1.xml", "data/kanzashi/pic_free_1.xml",
     "data/kanzashi/pic_high_1.xml", "data/kanzashi/payout_1.xml", {10, 15, 20}, {5, 5, 5}},  // 1 KanzashiSlot
    {"data/nangoku", "data/nangoku/pic_nomal_2.xml", "data/nangoku/pic_free_2.xml",
     "data/nangoku/pic_high_2.xml", "data/nangoku/payout_2.xml", {10, 15, 20}, {5, 5, 5}},  // 2 NangokuSlot
    {"data/sengoku", "data/sengoku/pic_nomal_3.xml", "data/sengoku/pic_free_3.xml",
     "data/sengoku/pic_high_3.xml", "data/sengoku/payout_3.xml", {8, 12, 16}, {5, 5, 5}},  // 3 SengokuSlot
};

// The row of a machine, or nullptr outside 1..3.
constexpr const MachineDataRow* machineDataRow(int slot_type_id) {
    return slot_type_id >= 1 && slot_type_id < kMachineRows ? &kMachineDataTbl[slot_type_id] : nullptr;
}

// How a machine's data loaded.
enum class MachineLoad {
    Loaded,   // every file read
    Kept,     // a broken file was refused and its table kept as it was; the rest loaded
    Refused,  // the data cannot be played (machineDataRefusal): nothing loaded, the machine must not open
    Unknown,  // no such machine
};

// Data the game cannot play: the machine's pay table (its payout file, read
// whole) pays more in one spin than the pay total holds (largestSpinTotal).
// Empty when it fits, or when the file cannot be read at all (the loader
// refuses that file and keeps its table); else the reason, also logged.
std::string machineDataRefusal(int slot_type_id);

// A machine's start: the payout file, then the three strip files, then the
// normal strips into pic_list and a first stop with both windows. Refused
// data loads nothing.
MachineLoad loadMachineData(int slot_type_id);
