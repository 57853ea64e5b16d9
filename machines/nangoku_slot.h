// Machine 2: the Nangoku slot machine, driven by the master loop through
// its four entry points. Everything it shares with the others is the
// machine frame; its own values are row 2 of kMachineFrameTbl.
#pragma once

#include "machines/machine_frame.h"

class NangokuSlot : public MachineFrame {
public:
    NangokuSlot() : MachineFrame(2) {}
    void initNangokuSlot() { initMachine(); }
    void updateNangokuSlot() { updateMachine(); }
    void closeNangokuSlot() { closeMachine(); }
};

extern NangokuSlot nangokuslot;
