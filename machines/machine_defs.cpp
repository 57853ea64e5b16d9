/*
 * Holds the table that gives each machine its screen, callbacks and pictures, and the lookups into
 * it. The callbacks are lambdas without captures, which turn into the plain function pointers a
 * row stores; they work on global objects, so a row needs no state of its own. A caller can get a
 * row through machineDef, which gives null for a number without a machine, or through dressingDef,
 * which falls back to machine 1; machineFrame goes one step further to the row's screen. A null
 * callback stands for a step the machine lacks and has to be tested before the call.
 */
#include "machines/machine_defs.h"

#include <iterator>

#include "app/game_world.h"
#include "bonus/jackpot1.h"
#include "bonus/jackpot2.h"
#include "bonus/jackpot3.h"
#include "machines/kanzashi_slot.h"
#include "machines/machine_frame.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "machines/spin_cycle.h"
#include "reels/numeric_data.h"
#include "reels/picture_tables.h"
#include "settle/machine_table.h"

// The screens' addresses are taken from the world's members, not through the
// names: a member of a static object has a constant address, while a name
// bound in another file does not, and the table stays constexpr.
constexpr MachineDef kMachineDefs[kMachineDefRows] = {
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr, nullptr, nullptr, nullptr},
    {
        .number = 1,
        .frame = &game_world.kanzashislot,
        .init = [] { kanzashislot.initKanzashiSlot(); },
        .update = [] { kanzashislot.updateKanzashiSlot(); },
        .close = [] { kanzashislot.closeKanzashiSlot(); },
        // Reels that showed two wilds or more stay held as full wild reels.
        .free_start = [] { kanzashislot.startHeldReels(); },
        .free_stop = [] { kanzashislot.openHeldReels(); },
        .free_show = nullptr,
        .free_end = [](const MachineFrame&) { numeric.saveFree1Production(); },
        .held_reels_extend_series = true,
        .bonus_init = [] { jackpot1.initJackpot1(); },
        .bonus_main = [] { return jackpot1.mainJackpot1(); },
        .bonus_exit = [] { jackpot1.exitJackpot1(); },
        .bonus_abandon = [] { jackpot1.abandon(); },
        .name = "Kanzashi",
        .pic_names = kKanzashiPicNames,
        .pic_actions = kKanzashiPicActions,
        // Paper lattice.
        .bonus_gate = "gate_jp.png",
        .shutter_upper = "roll1.png",
        .shutter_lower = "roll2.png",
        .thrown_items = {"ougi1_1.png", "ougi2_1.png", "ougi3_1.png"},  // fans
        .rules_win_table = "exp_wintable1.png",
        .lobby_picture = "select_slot_kanzashi.png",
        .lobby_node = "id_spin_btn",
        .lobby_x = 0.2f,
        .open_row = 0,
        .open_level = 1,
        .lobby_theme = {"Hairpins, fans", "and cherry blossom"},
    },
    {
        .number = 2,
        .frame = &game_world.nangokuslot,
        .init = [] { nangokuslot.initNangokuSlot(); },
        .update = [] { nangokuslot.updateNangokuSlot(); },
        .close = [] { nangokuslot.closeNangokuSlot(); },
        // Drawn cells turn wild for one game.
        .free_start = [] { nangokuslot.startWildCells(); },
        .free_stop = [] { nangokuslot.endWildCellEffects(); },
        .free_show = [] { nangokuslot.showWildCells(); },
        .free_end = nullptr,
        .bonus_init = [] { jackpot2.initJackpot2(); },
        .bonus_main = [] { return jackpot2.mainJackpot2(); },
        .bonus_exit = [] { jackpot2.exitJackpot2(); },
        .bonus_abandon = [] { jackpot2.abandon(); },
        .long_pic_wild = true,
        .name = "Nangoku",
        .pic_names = kNangokuPicNames,
        .pic_actions = kNangokuPicActions,
        // Woven palm.
        .bonus_gate = "gate_jp2.png",
        .shutter_upper = "roll1_2.png",
        .shutter_lower = "roll2_2.png",
        .thrown_items = {"haibisukasu2_1.png", "haibisukasu2_2.png", "haibisukasu2_3.png"},  // hibiscus
        .rules_win_table = "exp_wintable2.png",
        .lobby_picture = "select_slot_nangoku.png",
        .lobby_node = "id_spin_btn2",
        .lobby_x = 0.5f,
        .open_row = 9,  // shown level 10
        .open_level = 10,
        .lobby_theme = {"Island flowers,", "sea and fireworks"},
    },
    {
        .number = 3,
        .frame = &game_world.sengokuslot,
        .init = [] { sengokuslot.initSengokuSlot(); },
        .update = [] { sengokuslot.updateSengokuSlot(); },
        .close = [] { sengokuslot.closeSengokuSlot(); },
        // Every wild of a game stays wild for the rest of the series.
        .free_start = [] { sengokuslot.startStickyWilds(); },
        .free_stop = [] { sengokuslot.showStickyWilds(); },
        .free_show = nullptr,
        .free_end =
            [](const MachineFrame& m) {
                // The wilds are saved only while another game is to follow: in a series of 10, a
                // count of 9 saves them and a count of 10 does not. Machine 1 saves without this
                // test, because a reel still held can add a game after the counted ones.
                if (m.free_game_count < m.free_game_num) numeric.saveFree3Production();
            },
        .bonus_init = [] { jackpot3.initJackpot3(); },
        .bonus_main = [] { return jackpot3.mainJackpot3(); },
        .bonus_exit = [] { jackpot3.exitJackpot3(); },
        .bonus_abandon = [] { jackpot3.abandon(); },
        .reel_fireworks = true,
        .name = "Sengoku",
        .pic_names = kSengokuPicNames,
        .pic_actions = kSengokuPicActions,
        // Black lacquer.
        .bonus_gate = "gate_jp3.png",
        .shutter_upper = "roll1_3.png",
        .shutter_lower = "roll2_3.png",
        .thrown_items = {"kozuchi1_1.png", "kozuchi2_1.png", "kozuchi3_1.png"},  // mallets
        .rules_win_table = "exp_wintable3.png",
        .lobby_picture = "select_slot_samurai.png",
        .lobby_node = "id_spin_btn3",
        .lobby_x = 0.8f,
        .open_row = 19,  // shown level 20
        .open_level = 20,
        .lobby_theme = {"Armour, gold koban", "and war banners"},
    },
};

// A machine has a row in every row table: one missing leaves the others
// pointing past the end.
static_assert(std::size(kMachineFrameTbl) == kMachineDefRows, "kMachineFrameTbl: one row per machine");
// This table is indexed with the machine number itself, so it needs four rows: the unused row 0
// and machines 1 to 3.
static_assert(std::size(kSpinCycleTbl) == kMachineDefRows, "kSpinCycleTbl: one row per machine");
// The row count is compared as a constant here, so kMachineRows has to follow when a machine is
// added.
static_assert(kMachineRows == kMachineDefRows, "kMachineDataTbl: one row per machine");

// Row 0 exists so that a machine's number is its index, and it is not handed out: 0, negative
// numbers and 4 give null, 1 to 3 give their row. The pointer is into a constant table, so it may
// be kept and must not be freed.
const MachineDef* machineDef(int machine) {
    return machine >= 1 && machine < kMachineDefRows ? &kMachineDefs[machine] : nullptr;
}

// Returns a reference, so scripts can read picture names without a null test: 2 gives machine 2's
// row, while 0 or 4 gives machine 1's.
const MachineDef& dressingDef(int machine) {
    const MachineDef* d = machineDef(machine);
    return d ? *d : kMachineDefs[1];
}

// The screen belongs to game_world, so the caller does not own it. Null comes back for the same
// numbers as in machineDef.
MachineFrame* machineFrame(int machine) {
    const MachineDef* d = machineDef(machine);
    return d ? d->frame : nullptr;
}
