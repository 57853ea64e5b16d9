// Machine 1: the Kanzashi slot machine, driven by the master loop through
// its four entry points. Everything it shares with the others is the
// machine frame; its own values are row 1 of kMachineFrameTbl; its own
// behaviour is here: in free games a reel that showed two wilds or more is
// held behind the gate as a full wild reel for that many games less one.
#pragma once

#include "machines/machine_frame.h"

class KanzashiSlot : public MachineFrame {
public:
    KanzashiSlot() : MachineFrame(1) {}
    void initKanzashiSlot() { initMachine(); }
    void updateKanzashiSlot() { updateMachine(); }
    void closeKanzashiSlot() { closeMachine(); }

    // Free games, state 25 every frame: the gates close over the held reels,
    // then their cells turn wild and the hold counters show.
    void startHeldReels();
    // State 45, first frame: the gates open again, the counters end.
    void openHeldReels();
};

extern KanzashiSlot& kanzashislot;
