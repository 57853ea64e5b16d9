// Machine 1: the Kanzashi slot machine, driven by the master loop.
#pragma once

#include "machines/machine_screen.h"

class KanzashiSlot : public MachineScreen {
public:
    KanzashiSlot() : MachineScreen(1, "ld/android/kanzashi") {}
    void initLoadSpriteCacher() { registerAtlases(); }
    void initKanzashiSlot() { open(); }
    void updateKanzashiSlot() { step(); }
    void closeKanzashiSlot() { close(); }
};

extern KanzashiSlot kanzashislot;
