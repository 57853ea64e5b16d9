// Machine 2: the Nangoku slot machine, driven by the master loop.
#pragma once

#include "machines/machine_screen.h"

class NangokuSlot : public MachineScreen {
public:
    NangokuSlot() : MachineScreen(2, "ld/android/nangoku") {}
    void initLoadSpriteCacher() { registerAtlases(); }
    void initNangokuSlot() { open(); }
    void updateNangokuSlot() { step(); }
    void closeNangokuSlot() { close(); }
};

extern NangokuSlot nangokuslot;
