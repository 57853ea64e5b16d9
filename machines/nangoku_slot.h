// Machine 2: the Nangoku slot machine, driven by the master loop through
// its four entry points. Everything it shares with the others is the
// machine frame; its own values are row 2 of kMachineFrameTbl; its own
// behaviour is here: in free games a school of fish turns random cells
// wild in a game without a special start.
#pragma once

#include "machines/machine_frame.h"

class NangokuSlot : public MachineFrame {
public:
    NangokuSlot() : MachineFrame(2) {}
    void initNangokuSlot() { initMachine(); }
    void updateNangokuSlot() { updateMachine(); }
    void closeNangokuSlot() { closeMachine(); }

    // Free games, state 25, first frame: the cell draw, the fish and the
    // bubbles over the marked cells, which turn wild in the settled window.
    void startWildCells();
    // State 45, first frame: the bubbles burst (the wait they take).
    void endWildCellEffects();
    // State 45, at its end: the marked cells show the wild.
    void showWildCells();

private:
    bool wilds_placed_ = false;  // this game's marked cells were turned wild
};

extern NangokuSlot& nangokuslot;
