/*
 * Bounds what one spin can pay and holds the setup and reset of the win result. The constructor
 * builds the line shapes once, and initBetLine then clears only what an evaluation writes.
 */
#include "settle/pay_out.h"

#include <algorithm>

#include "settle/bet_table.h"

int64_t largestSpinTotal(const int32_t (&pay)[kPaySymbols][kPayCounts], int machine) {
    int64_t special = 0, line = 0;
    // Free games and the zone start on three or more reels, so pays for counts 1 and 2 stay out.
    for (int n = 3; n <= kPayCounts; ++n) {
        special = std::max<int64_t>(special, pay[kPicFree - 1][n - 1]);
        special = std::max<int64_t>(special, pay[kPicHight - 1][n - 1]);
    }
    special = std::max<int64_t>(special, pay[kPicBonus - 1][2]);  // the count-3 pay, whatever the count
    for (int s = 1; s <= kPaySymbols; ++s) {
        if (s > 8 && s != kPicLong) continue;  // only 1..8 and the long symbol pay on a line
        for (int n = 1; n <= kPayCounts; ++n) line = std::max<int64_t>(line, pay[s - 1][n - 1]);
    }
    int64_t rate = 0;
    for (unsigned step = 0; step < kBetSteps; ++step)
        rate = std::max<int64_t>(rate, getBetRate(static_cast<unsigned>(machine), step));
    // Needs 64 bits: pays of 100000000 on 50 lines plus one special make 5100000000, past
    // INT32_MAX even before the rate.
    return (special + kLines * line) * rate;
}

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

void PayOut::initBetLine() {
    pay_total = 0;
    win_flag = free_flag = bonus_flag = hight_flag = false;
    for (PayRecord& r : special_pay) r = {};
    for (PayRecord& r : line_pay) r = {};
}

