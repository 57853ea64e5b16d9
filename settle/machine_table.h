// What the settlement needs to know of each machine, one row per machine,
// indexed by slot_type_id (row 0 = no machine): its data files and the games
// a free-game or zone start is worth, and how its free games turn cells wild.
#pragma once

// How a machine's free games turn cells wild (settle/free_series.h): reels
// held wild for some games, cells drawn wild each game, or wilds that stand
// for the rest of the series.
enum class FreeWild { None, HeldReels, DroppedCells, StandingWilds };

struct MachineDataRow {
    const char* folder;       // data folder under the asset root
    const char* normal_file;  // strips for normal play
    const char* free_file;    // strips for free games
    const char* high_file;    // strips for the High Chance Zone
    const char* payout_file;  // pay table
    int free_games[3];        // free games for 3, 4, 5 free-game symbols
    int hight_games[3];       // zone games for 3, 4, 5 high-chance symbols
    FreeWild free_wild;       // the free games' wild feature
};

constexpr int kMachineRows = 4;
constexpr MachineDataRow kMachineDataTbl[kMachineRows] = {
    {"", "", "", "", "", {0, 0, 0}, {0, 0, 0}, FreeWild::None},  // 0 no machine
    {"data/kanzashi", "data/kanzashi/pic_nomal_1.xml", "data/kanzashi/pic_free_1.xml",
     "data/kanzashi/pic_high_1.xml", "data/kanzashi/payout_1.xml", {10, 15, 20}, {5, 5, 5},
     FreeWild::HeldReels},  // 1 KanzashiSlot
    {"data/nangoku", "data/nangoku/pic_nomal_2.xml", "data/nangoku/pic_free_2.xml",
     "data/nangoku/pic_high_2.xml", "data/nangoku/payout_2.xml", {10, 15, 20}, {5, 5, 5},
     FreeWild::DroppedCells},  // 2 NangokuSlot
    {"data/sengoku", "data/sengoku/pic_nomal_3.xml", "data/sengoku/pic_free_3.xml",
     "data/sengoku/pic_high_3.xml", "data/sengoku/payout_3.xml", {8, 12, 16}, {5, 5, 5},
     FreeWild::StandingWilds},  // 3 SengokuSlot
};

// The row of a machine, or nullptr outside 1..3.
constexpr const MachineDataRow* machineDataRow(int slot_type_id) {
    return slot_type_id >= 1 && slot_type_id < kMachineRows ? &kMachineDataTbl[slot_type_id] : nullptr;
}

// The free games' wild feature of machine 1..3; None outside.
constexpr FreeWild freeWildOf(int slot_type_id) {
    const MachineDataRow* row = machineDataRow(slot_type_id);
    return row ? row->free_wild : FreeWild::None;
}
