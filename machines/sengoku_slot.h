// Machine 3: the Sengoku slot machine, driven by the master loop through
// its four entry points. Its own values are row 3 of kMachineFrameTbl; its
// own behaviour is here: its long pictures are the runs of wilds, and in
// free games every cell that showed a wild stays wild for the series.
#pragma once

#include "machines/machine_frame.h"

class SengokuSlot : public MachineFrame {
public:
    SengokuSlot() : MachineFrame(3) {}
    void initSengokuSlot() { initMachine(); }
    void updateSengokuSlot() { updateMachine(); }
    void closeSengokuSlot() { closeMachine(); }

    // Every vertical run of two wilds or more in the visible rows gets a long
    // picture; long_pic_flag tells whether there was one.
    void startWildRunPictures();

    // Free games, state 25, first frame: the light beams and the marks
    // landing on the cells that are wild from earlier games of the series.
    void startStickyWilds();
    // State 45, first frame: those cells show the wild and stop as one.
    void showStickyWilds();
};

extern SengokuSlot& sengokuslot;
