// Machine 1: the Kanzashi slot machine, driven by the master loop through
// its four entry points. Everything it shares with the others is the
// machine frame; its own values are row 1 of kMachineFrameTbl.
#pragma once

#include "machines/machine_frame.h"

class KanzashiSlot : public MachineFrame {
public:
    KanzashiSlot() : MachineFrame(1) {}
    void initKanzashiSlot() { initMachine(); }
    void updateKanzashiSlot() { updateMachine(); }
    void closeKanzashiSlot() { closeMachine(); }
};

extern KanzashiSlot kanzashislot;
