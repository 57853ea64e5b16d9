#include "settle/win_eval.h"

#include <algorithm>
#include <cstdint>

#include "settle/production.h"

namespace {

// Reels showing `pic` in a visible row; the pic status follows the count as
// it grows (6 at two reels, 5 at three or more).
int countReels(const PicWindow& window, int pic, int& pic_status) {
    int n = 0;
    for (int k = 0; k < kReels; ++k) {
        bool shows = false;
        for (int r = 0; r < kVisibleRows; ++r) shows = shows || window[r][k] == pic;
        if (!shows) continue;
        ++n;
        if (n == 2) pic_status = kPicStatusSpecial2;
        if (n >= 3) pic_status = kPicStatusSpecial3;
    }
    return n;
}

// Pays are reckoned in 64 bits and stored in the result's 32-bit fields,
// held at their largest value rather than wrapped into a debit. The loader
// refuses data that could reach it (largestSpinTotal).
int32_t storedPay(int64_t coins) { return static_cast<int32_t>(std::min<int64_t>(coins, INT32_MAX)); }

int64_t payOf(const PayOut& out, int pic, int count, uint32_t bet) {
    return int64_t{out.pay_tbl[pic - 1][count - 1]} * bet;
}

bool reelShows(const PicWindow& window, int reel, int pic) {
    for (int r = 0; r < kVisibleRows; ++r)
        if (window[r][reel] == pic) return true;
    return false;
}

}  // namespace

int winClass(uint32_t total, uint32_t bet_rate) {
    if (total == 0) return 0;
    if (total < 500u * bet_rate) return 1;
    if (total < 2000u * bet_rate) return 2;
    if (total < 5000u * bet_rate) return 3;
    return 4;
}

WinCount countWinLines(const PicWindow& window, PayOut& out, uint32_t bet, uint32_t bet_rate, bool record,
                       int pic_status) {
    out.initBetLine();
    WinCount wc{};
    int64_t total = 0;

    // Free games first; the bonus and the zone are looked at only when the
    // features before them did not start.
    wc.free_reels = countReels(window, kPicFree, pic_status);
    int64_t pay = 0;
    if (wc.free_reels >= 3) {
        pay = payOf(out, kPicFree, wc.free_reels, bet);
        if (pay != 0) {
            out.free_flag = true;
            total = pay;
        }
    }
    out.special_pay[kSpecialFree] = {kPicFree, wc.free_reels, storedPay(pay)};

    if (!out.free_flag) {
        wc.bonus_reels = countReels(window, kPicBonus, pic_status);
        pay = 0;
        if (reelShows(window, 1, kPicBonus) && reelShows(window, 2, kPicBonus) && reelShows(window, 3, kPicBonus)) {
            pay = payOf(out, kPicBonus, 3, bet);  // the count-3 pay, whatever the count
            if (pay != 0) {
                out.bonus_flag = true;
                total += pay;
            }
        }
        out.special_pay[kSpecialBonus] = {kPicBonus, wc.bonus_reels, storedPay(pay)};
    }

    if (!out.free_flag && !out.bonus_flag) {
        wc.hight_reels = countReels(window, kPicHight, pic_status);
        pay = 0;
        if (wc.hight_reels >= 3) {
            pay = payOf(out, kPicHight, wc.hight_reels, bet);
            if (pay != 0) {
                out.hight_flag = true;
                total += pay;
            }
        }
        out.special_pay[kSpecialHight] = {kPicHight, wc.hight_reels, storedPay(pay)};
    }

    for (int l = 0; l < kLines; ++l) {
        const auto& cells = out.line_tbl[l];
        auto cell = [&](int k) { return window[cells[k][0]][cells[k][1]]; };
        const int c = cell(0);
        const bool ordinary = c >= 1 && c <= 8;
        if (!ordinary && c != kPicLong) continue;  // 0, the specials and a wild on reel 1 never pay
        int n = 1;
        while (n < kReels) {
            const int s = cell(n);
            if (s != c && s != kPicWild) break;
            ++n;
        }
        const int64_t line = payOf(out, c, n, bet);
        out.line_pay[l] = {c, n, storedPay(line)};
        total += line;
    }

    if (record && total != 0) {
        out.pay_total = storedPay(total);
        out.win_flag = true;
        if (pic_status == 0) pic_status = winClass(static_cast<uint32_t>(out.pay_total), bet_rate);
    }
    wc.pic_status = pic_status;
    return wc;
}

SpinFeatures spinFeatures(const PayOut& result) {
    SpinFeatures f{result.free_flag, result.bonus_flag, result.hight_flag, 0};
    for (const PayRecord& r : result.line_pay) {
        if (r.pic == kPicLong && r.count >= 4 && r.pay != 0) ++f.long_pic_lines;
    }
    return f;
}

int startedHitKind(const PayOut& result) {
    if (result.free_flag) return kHitFree;
    if (result.bonus_flag) return kHitBonus;
    if (result.hight_flag) return kHitHight;
    return kHitNone;
}

int startedReels(const PayOut& result, int kind) {
    if (kind == kHitFree) return result.special_pay[kSpecialFree].count;
    if (kind == kHitHight) return result.special_pay[kSpecialHight].count;
    return 0;
}
