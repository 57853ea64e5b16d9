// The lobby: the player picks one of the three machines (the second opens at
// level 10, the third at level 20), then a bet on the bet panel; a
// more-games button toggles the web view of the configured page.
//
// Driven by the master loop: initSlotSelect on entering the lobby,
// updateSlotSelect every frame, closeSlotSelect at the end of the
// transition into the machine, which starts when close_flag rises.
#pragma once

#include "ui/bet_select.h"

enum SelectStatus : int {
    kSelectWaiting = 0,  // waiting for a machine press
    kSelectPressed = 1,  // a machine was pressed this frame
    kSelectBetOpen = 5,  // the bet panel is open (or was dismissed)
};

class SlotSelect {
public:
    void initSlotSelect();
    void updateSlotSelect();
    void closeSlotSelect();
    void pushKanzashiBtn();
    void pushNangokuBtn();
    void pushSengokuBtn();
    void pushMoreBtn();

    bool close_flag = false;  // machine and bet chosen (read by the master loop)
    int select_status = kSelectWaiting;
    bool web_flag = false;    // the more-games web view is shown
    BetSelect betselect;

private:
    void pushMachine(int machine);
    void entryLockedMachine(int machine, float x, float y);
};

extern SlotSelect& slotselect;
