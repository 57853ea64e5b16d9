// Machine 3: the Sengoku slot machine, driven by the master loop.
#pragma once

#include "machines/machine_screen.h"

class SengokuSlot : public MachineScreen {
public:
    SengokuSlot() : MachineScreen(3, "ld/android/sengoku") {}
    void initLoadSpriteCacher() { registerAtlases(); }
    void initSengokuSlot() { open(); }
    void updateSengokuSlot() { step(); }
    void closeSengokuSlot() { close(); }
};

extern SengokuSlot sengokuslot;
