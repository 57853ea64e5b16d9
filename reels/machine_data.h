// Loading a machine's data files into the game's tables; the rows of files
// and game counts are settle/machine_table.h.
#pragma once

#include <string>

#include "reels/reel_defs.h"
#include "settle/machine_table.h"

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
