// One row per machine of what differs between them as behaviour: the
// machine's screen and its entry points, its free-game wild feature and its
// bonus game, as plain function pointers (an empty one does nothing). The
// machine frame, the master loop and the state report read the row instead
// of switching on the machine number; a new machine is one row here, one in
// kMachineFrameTbl (machines/machine_frame.h), kSpinCycleTbl
// (machines/spin_cycle.h), kMachineDataTbl (settle/machine_table.h) and
// kMachineModeTbl (app/slot.h), and its own files.
#pragma once

#include <cstdint>

#include "reels/picture_kinds.h"

class MachineFrame;

struct MachineDef {
    int number;                   // slot_type_id, the row's index
    MachineFrame* frame;          // the machine's screen (machine_mode, spin_state, ...)
    void (*init)();               // opening, once
    void (*update)();             // every frame while open
    void (*close)();              // leaving
    void (*free_start)();         // free games: the wild feature shows as a game starts
    void (*free_stop)();          // ... and ends its show as the reels stop
    void (*free_show)();          // ... and shows on the cells before the game settles
    void (*free_end)(const MachineFrame&);  // a free game's end step, after its evaluation
    bool held_reels_extend_series = false;  // a reel still held when the games run out plays one more (free_end keeps the holds)
    void (*bonus_init)();         // the bonus game: once on entering
    uint32_t (*bonus_main)();     // every frame; 10 when it is over
    void (*bonus_exit)();         // once on leaving
    void (*bonus_abandon)();      // the machine closes mid-game
    // What the shared effect scripts (fx/) show in this machine's way.
    bool long_pic_wild = false;   // a long symbol's window plays the wild animation (effect 33)
    bool reel_fireworks = false;  // object 36 sets off fireworks at a reel, not rings
    // Its own pictures where the shared screens and scripts show the machine.
    const char* name = "";                       // the machine's name in the history panel
    const PicNameList* pic_names = nullptr;      // by symbol id: its frame names (reels/picture_tables.h)
    const PicActionRow* pic_actions = nullptr;   // by symbol id: how each picture action shows them
    const char* bonus_gate = "";                 // the bonus game's gate panel (effect 39)
    const char* shutter_upper = "";              // the bonus game's shutter halves (effects 37 and 36)
    const char* shutter_lower = "";
    const char* thrown_items[3] = {"", "", ""};  // effect 53's thrown item, by variant
    const char* rules_win_table = "";            // the rules board's pay table page
    // Its card in the lobby.
    const char* lobby_picture = "";              // the card; the rules board's heading too
    const char* lobby_node = "";                 // the card's node name
    float lobby_x = 0.0f;                        // the card's centre, as a share of the display width
    int open_row = 0;                            // stored level row from which it opens
    int open_level = 0;                          // shown level it opens at (a locked card counts to it)
    const char* lobby_theme[2] = {"", ""};       // two short lines on an open card's lower panel
};

constexpr int kMachineDefRows = 4;  // row 0 = no machine, 1..3
extern const MachineDef kMachineDefs[kMachineDefRows];

// The row of machine 1..3, or nullptr.
const MachineDef* machineDef(int machine);
// The screen of machine 1..3, or nullptr.
MachineFrame* machineFrame(int machine);
// The row whose pictures a shared script shows: the open machine's, and
// machine 1's outside a machine (the lobby).
const MachineDef& dressingDef(int machine);
