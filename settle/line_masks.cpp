#include "settle/line_masks.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "settle/production.h"
#include "settle/stops.h"

void buildLineMasks(const StripSet& strips, const PayOut& out, LineMasks& masks) {
    masks = LineMasks{};
    for (int k = 0; k < kReels; ++k) {
        for (int p = 0; p < kStripLength; ++p) {
            int draw[kReels] = {};
            draw[k] = p;
            PicWindow window;
            buildDrawWindow(strips, draw, window);
            for (int r = 0; r < kVisibleRows; ++r) {
                const int s = window[r][k];
                if (s >= 0 && s < kSymbolIds) masks.visible[k][p] |= static_cast<uint16_t>(1u << s);
            }
            // Every line crosses reel k in its own column (line_tbl's reel is k).
            for (int l = 0; l < kLines; ++l) {
                const int s = window[out.line_tbl[l][k][0]][k];
                if (s >= 0 && s < kSymbolIds) masks.shows[k][p][s] |= uint64_t{1} << l;
            }
        }
    }
}

void buildMachineMasks(MachineMath& m) {
    const PayOut lines;
    for (int i = 0; i < kStripSets; ++i) {
        auto masks = std::make_shared<LineMasks>();
        buildLineMasks(m.strips[i], lines, *masks);
        m.masks[i] = std::move(masks);
    }
}

namespace {

int32_t storedPay(int64_t coins) { return static_cast<int32_t>(std::min<int64_t>(coins, INT32_MAX)); }

// Reels (in order) whose visible rows show `pic`, and the pic status as
// the count leaves it: 6 at two reels, 5 at three or more.
int countReels(const LineMasks& m, const int draw[kReels], int pic, int& pic_status) {
    int n = 0;
    for (int k = 0; k < kReels; ++k) n += (m.visible[k][draw[k]] >> pic) & 1;
    if (n == 2) pic_status = kPicStatusSpecial2;
    if (n >= 3) pic_status = kPicStatusSpecial3;
    return n;
}

bool shows(const LineMasks& m, const int draw[kReels], int reel, int pic) {
    return (m.visible[reel][draw[reel]] >> pic) & 1;
}

}  // namespace

// On x86 built twice and chosen when the program loads: with the CPU's
// popcount instruction where it has one, else with the library's bit count.
// A build for the popcount CPUs alone would not start on the others. Other
// targets (the browser's WebAssembly) have no clones and count as they can.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#define SLOT_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define SLOT_POPCOUNT_CLONES
#endif
SLOT_POPCOUNT_CLONES
WinCount countWinLinesAt(const LineMasks& m, const int draw_in[kReels], PayOut& out, uint32_t bet,
                         uint32_t bet_rate, bool record, int pic_status, bool line_records) {
    int draw[kReels];
    for (int k = 0; k < kReels; ++k) draw[k] = stripIndex(draw_in[k]);
    // initBetLine, but the line records are written below, each once.
    out.pay_total = 0;
    out.win_flag = out.free_flag = out.bonus_flag = out.hight_flag = false;
    for (PayRecord& r : out.special_pay) r = {};
    WinCount wc{};
    int64_t total = 0;
    auto payOf = [&](int pic, int count) { return int64_t{out.pay_tbl[pic - 1][count - 1]} * bet; };

    wc.free_reels = countReels(m, draw, kPicFree, pic_status);
    int64_t pay = 0;
    if (wc.free_reels >= 3) {
        pay = payOf(kPicFree, wc.free_reels);
        if (pay != 0) {
            out.free_flag = true;
            total = pay;
        }
    }
    out.special_pay[kSpecialFree] = {kPicFree, wc.free_reels, storedPay(pay)};

    if (!out.free_flag) {
        wc.bonus_reels = countReels(m, draw, kPicBonus, pic_status);
        pay = 0;
        if (shows(m, draw, 1, kPicBonus) && shows(m, draw, 2, kPicBonus) && shows(m, draw, 3, kPicBonus)) {
            pay = payOf(kPicBonus, 3);
            if (pay != 0) {
                out.bonus_flag = true;
                total += pay;
            }
        }
        out.special_pay[kSpecialBonus] = {kPicBonus, wc.bonus_reels, storedPay(pay)};
    }

    if (!out.free_flag && !out.bonus_flag) {
        wc.hight_reels = countReels(m, draw, kPicHight, pic_status);
        pay = 0;
        if (wc.hight_reels >= 3) {
            pay = payOf(kPicHight, wc.hight_reels);
            if (pay != 0) {
                out.hight_flag = true;
                total += pay;
            }
        }
        out.special_pay[kSpecialHight] = {kPicHight, wc.hight_reels, storedPay(pay)};
    }

    // Lines whose first cell shows an ordinary or the long symbol; the wild
    // stands in for it on reels 2 to 5.
    static constexpr int kLinePics[] = {1, 2, 3, 4, 5, 6, 7, 8, kPicLong};
    const uint64_t wild[kReels] = {m.shows[0][draw[0]][kPicWild], m.shows[1][draw[1]][kPicWild],
                                     m.shows[2][draw[2]][kPicWild], m.shows[3][draw[3]][kPicWild],
                                     m.shows[4][draw[4]][kPicWild]};
    if (!line_records) {
        // Only the total: every symbol's runs narrowed to the last reel, the
        // lines ending at each reel counted, with no branch on what the
        // reels show (those branches mispredict on random stops).
        static_assert(kReels == 5, "the runs below are written out for five reels");
        const uint64_t* row[kReels] = {m.shows[0][draw[0]], m.shows[1][draw[1]], m.shows[2][draw[2]],
                                       m.shows[3][draw[3]], m.shows[4][draw[4]]};
        int64_t coins = 0;  // per line bet
        for (int c : kLinePics) {
            const uint64_t r1 = row[0][c];
            const uint64_t r2 = r1 & (row[1][c] | wild[1]);
            const uint64_t r3 = r2 & (row[2][c] | wild[2]);
            const uint64_t r4 = r3 & (row[3][c] | wild[3]);
            const uint64_t r5 = r4 & (row[4][c] | wild[4]);
            // Each run holds the next, so the lines of exactly n are a difference of counts.
            const int n1 = __builtin_popcountll(r1), n2 = __builtin_popcountll(r2), n3 = __builtin_popcountll(r3),
                      n4 = __builtin_popcountll(r4), n5 = __builtin_popcountll(r5);
            const int32_t* pay = out.pay_tbl[c - 1];
            coins += int64_t{pay[0]} * (n1 - n2) + int64_t{pay[1]} * (n2 - n3) + int64_t{pay[2]} * (n3 - n4) +
                     int64_t{pay[3]} * (n4 - n5) + int64_t{pay[4]} * n5;
        }
        total += coins * bet;
    } else {
        uint64_t unpaid = (uint64_t{1} << kLines) - 1;  // lines no symbol starts: cleared records
        for (int c : kLinePics) {
            uint64_t run = m.shows[0][draw[0]][c];
            if (run == 0) continue;
            unpaid &= ~run;
            for (int n = 1; n <= kReels; ++n) {
                const uint64_t next = n < kReels ? run & (m.shows[n][draw[n]][c] | wild[n]) : 0;
                uint64_t ends = run & ~next;  // lines of exactly n
                if (ends != 0) {
                    const int64_t line = payOf(c, n);
                    const int32_t stored = storedPay(line);
                    for (; ends != 0; ends &= ends - 1) {
                        out.line_pay[std::countr_zero(ends)] = {c, n, stored};
                        total += line;
                    }
                }
                run = next;
                if (run == 0) break;
            }
        }
        for (; unpaid != 0; unpaid &= unpaid - 1) out.line_pay[std::countr_zero(unpaid)] = {};
    }

    if (record && total != 0) {
        out.pay_total = storedPay(total);
        out.win_flag = true;
        if (pic_status == 0) pic_status = winClass(static_cast<uint32_t>(out.pay_total), bet_rate);
    }
    wc.pic_status = pic_status;
    return wc;
}
