/*
 * Has loadPayoutFile read the payout file into the shared pay_tbl.
 */
#include "reels/pay_out.h"

#include "reels/reel_data.h"

bool GamePayOut::settingPayOutData(const std::string& file) { return loadPayoutFile(file, pay_tbl); }
