// The bet panel: five rows, one per bet step, each showing the cost of a
// spin at that step. Opened by the lobby one frame after a machine press;
// a row press sets bet_coin_id and select_flag (the lobby then closes), a
// press on the dim area around the plate dismisses the panel.
#pragma once

#include <cstdint>

class BetSelect {
public:
    void initBetSelect(unsigned slot);
    void closeBetSelect();
    void pushBtn(int level);  // rows 0..4 (pushBtn1..pushBtn5)
    void pushBtn1() { pushBtn(0); }
    void pushBtn2() { pushBtn(1); }
    void pushBtn3() { pushBtn(2); }
    void pushBtn4() { pushBtn(3); }
    void pushBtn5() { pushBtn(4); }
    void pushClose();

    bool select_flag = false;  // a row was pressed (read by the lobby)
    uint32_t slot_id = 0;      // machine the panel is for, 1..3
    uint32_t bet_rate = 0;     // coins per line of the pressed row
};
