// The game's pay table and last evaluation: the PayOut of settle/pay_out.h
// that the machines, the win lamps and the HUD share, with the reader that
// finds its payout file through the engine.
#pragma once

#include <string>

#include "settle/pay_out.h"

class GamePayOut : public PayOut {
public:
    // Payout file reader: pay_tbl changes only when the whole file is valid;
    // otherwise one log line names the file and what was wrong. True on success.
    bool settingPayOutData(const std::string& file);
};

extern GamePayOut& payout;
