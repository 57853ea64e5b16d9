/*
 * Fills the line shapes once, loads the pay table on request, and clears the last result without
 * touching either.
 */
#include "reels/pay_out.h"

#include "reels/reel_data.h"


PayOut::PayOut() : pay_total(0), win_flag(false), free_flag(false), bonus_flag(false), hight_flag(false) {
    for (auto& row : pay_tbl)
        for (int32_t& v : row) v = 0;
    for (PayRecord& r : special_pay) r = {};
    for (PayRecord& r : line_pay) r = {};
    for (int l = 0; l < kLines; ++l) {
        for (int k = 0; k < kReels; ++k) {
            line_tbl[l][k][0] = kLineRows[l][k];
            line_tbl[l][k][1] = k;
        }
    }
}

bool PayOut::settingPayOutData(const std::string& file) { return loadPayoutFile(file, pay_tbl); }

void PayOut::initBetLine() {
    pay_total = 0;
    win_flag = free_flag = bonus_flag = hight_flag = false;
    for (PayRecord& r : special_pay) r = {};
    for (PayRecord& r : line_pay) r = {};
}

