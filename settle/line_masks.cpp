#include "settle/line_masks.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "settle/stops.h"

namespace {

// One bit in each symbol's four: a row set spread over every symbol.
constexpr uint64_t kEverySymbol = [] {
    uint64_t v = 0;
    for (int s = 0; s < kSymbolIds; ++s) v |= uint64_t{1} << (4 * s);
    return v;
}();
static_assert(4 * kSymbolIds <= 64, "four row bits a symbol must fit one word");

constexpr bool isLinePic(int s) { return (s >= 1 && s <= 8) || s == kPicLong; }

// The line symbols in the order of their slots in LineMasks::carries.
constexpr int kLinePics[LineMasks::kLinePicSlots] = {1, 2, 3, 4, 5, 6, 7, 8, kPicLong};
constexpr int slotOf(int pic) { return pic == kPicLong ? 8 : pic - 1; }

constexpr uint32_t rowsOf(uint64_t rows, int pic) { return static_cast<uint32_t>(rows >> (4 * pic)) & 0xF; }

}  // namespace

void buildLineMasks(const StripSet& strips, const PayOut& out, LineMasks& masks) {
    masks = LineMasks{};
    // Every line crosses reel k in its own column (line_tbl's reel is k).
    uint64_t at_row[kReels][kVisibleRows] = {};
    for (int l = 0; l < kLines; ++l)
        for (int k = 0; k < kReels; ++k) {
            const int r = out.line_tbl[l][k][0];
            if (r >= 0 && r < kVisibleRows) at_row[k][r] |= uint64_t{1} << l;
        }
    for (int k = 0; k < kReels; ++k)
        for (uint32_t set = 0; set < (1u << kVisibleRows); ++set)
            for (int r = 0; r < kVisibleRows; ++r)
                if ((set >> r) & 1) masks.lines[k][set] |= at_row[k][r];

    for (int k = 0; k < kReels; ++k) {
        for (int p = 0; p < kStripLength; ++p) {
            int draw[kReels] = {};
            draw[k] = p;
            PicWindow window;
            buildDrawWindow(strips, draw, window);
            uint64_t rows = 0;
            for (int r = 0; r < kVisibleRows; ++r) {
                const int s = window[r][k];
                if (s >= 0 && s < kSymbolIds) rows |= uint64_t{1} << (4 * s + r);
            }
            masks.rows[k][p] = rows;
            masks.rows_or_wild[k][p] = rows | rowsOf(rows, kPicWild) * kEverySymbol;
            if (k != 0)
                for (int i = 0; i < LineMasks::kLinePicSlots; ++i)
                    masks.carries[k - 1][p][i] = masks.lines[k][rowsOf(masks.rows_or_wild[k][p], kLinePics[i])];
            const bool bonus = rowsOf(rows, kPicBonus) != 0;
            masks.specials[k][p] = (rowsOf(rows, kPicFree) != 0 ? 1u : 0u) |
                                   (rowsOf(rows, kPicHight) != 0 ? 1u << 8 : 0u) | (bonus ? 1u << 16 : 0u) |
                                   (bonus && k >= 1 && k <= 3 ? 1u << 24 : 0u);
            if (k != 0) continue;
            LineMasks::Starts& st = masks.starts[p];
            int used = 0;
            for (int r = 0; r < kVisibleRows; ++r) {
                const int s = window[r][0];
                if (!isLinePic(s)) continue;  // 0, the specials and the wild start no line
                int i = 0;
                while (i < used && st.pic[i] != s) ++i;
                if (i == used) {
                    st.pic[used] = s;
                    st.slot[used++] = slotOf(s);
                }
                st.lines[i] |= at_row[0][r];
            }
            for (int i = used; i < LineMasks::kStarts; ++i) {  // no lines: pays nothing
                st.pic[i] = 1;
                st.slot[i] = slotOf(1);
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

uint32_t wildRowsOf(const PicWindow& window) {
    uint32_t wild = 0;
    for (int k = 0; k < kReels; ++k)
        for (int r = 0; r < kVisibleRows; ++r)
            if (window[r][k] == kPicWild) wild |= 1u << (4 * k + r);
    return wild;
}

uint32_t wildRowsAt(const LineMasks& m, const int draw[kReels]) {
    uint32_t wild = 0;
    for (int k = 0; k < kReels; ++k) wild |= rowsOf(m.rows[k][stripIndex(draw[k])], kPicWild) << (4 * k);
    return wild;
}

SpecialReels specialReelsAt(const LineMasks& m, const int draw[kReels]) {
    SpecialReels s{};
    for (int k = 0; k < kReels; ++k) {
        const uint64_t rows = m.rows[k][stripIndex(draw[k])];
        s.free[k] = rowsOf(rows, kPicFree) != 0;
        s.hight[k] = rowsOf(rows, kPicHight) != 0;
        s.bonus[k] = rowsOf(rows, kPicBonus) != 0;
    }
    return s;
}

namespace {

int32_t storedPay(int64_t coins) { return static_cast<int32_t>(std::min<int64_t>(coins, INT32_MAX)); }

// The pic status as a count of special reels leaves it: 6 at two reels, 5
// at three or more. Selects, not branches: two special reels are common.
int statusAfter(int reels, int pic_status) {
    pic_status = reels == 2 ? kPicStatusSpecial2 : pic_status;
    return reels >= 3 ? kPicStatusSpecial3 : pic_status;
}

// winClass, by selects: whether a random spin pays is a coin toss for the
// branch predictor.
int winClassOf(uint32_t total, uint32_t bet_rate) {
    int c = 4;
    c = total < 5000u * bet_rate ? 3 : c;
    c = total < 2000u * bet_rate ? 2 : c;
    c = total < 500u * bet_rate ? 1 : c;
    return total == 0 ? 0 : c;
}

// The evaluation for both entry points. With kWild the cells of wild_rows
// show the wild; with kRecords every line record is written.
template <bool kWild, bool kRecords>
[[gnu::always_inline]] inline WinCount evaluate(const LineMasks& m, const int draw_in[kReels], uint32_t wild_rows,
                                                PayOut& out, uint32_t bet, uint32_t bet_rate, bool record,
                                                int pic_status) {
    static_assert(kReels == 5, "the reels below are written out for five");
    // stripIndex of each stop: on a strip of a power of two, its low bits.
    static_assert((kStripLength & (kStripLength - 1)) == 0, "the stops are reduced by a mask");
    constexpr int kMask = kStripLength - 1;
    const int draw[kReels] = {draw_in[0] & kMask, draw_in[1] & kMask, draw_in[2] & kMask, draw_in[3] & kMask,
                              draw_in[4] & kMask};
    uint32_t wild[kReels] = {};  // rows turned wild, per reel
    if constexpr (kWild)
        for (int k = 0; k < kReels; ++k) wild[k] = (wild_rows >> (4 * k)) & 0xF;

    // initBetLine, but the line records are written below, each once.
    out.pay_total = 0;
    out.win_flag = out.free_flag = out.bonus_flag = out.hight_flag = false;
    out.special_pay[0] = out.special_pay[kSpecialSlots - 1] = {};  // the others are written below
    WinCount wc{};
    int64_t total = 0;
    auto payOf = [&](int pic, int count) { return int64_t{out.pay_tbl[pic - 1][count - 1]} * bet; };

    // The reels showing each special symbol, counted at once.
    uint32_t specials = 0;
    if constexpr (kWild) {
        for (int k = 0; k < kReels; ++k) {
            const uint64_t rows = m.rows[k][draw[k]];
            const bool bonus = (rowsOf(rows, kPicBonus) & ~wild[k]) != 0;
            specials += ((rowsOf(rows, kPicFree) & ~wild[k]) != 0 ? 1u : 0u) |
                        ((rowsOf(rows, kPicHight) & ~wild[k]) != 0 ? 1u << 8 : 0u) | (bonus ? 1u << 16 : 0u) |
                        (bonus && k >= 1 && k <= 3 ? 1u << 24 : 0u);
        }
    } else {
        specials = m.specials[0][draw[0]] + m.specials[1][draw[1]] + m.specials[2][draw[2]] +
                   m.specials[3][draw[3]] + m.specials[4][draw[4]];
    }

    // Free games first; the bonus and the zone are looked at only when the
    // features before them did not start.
    wc.free_reels = static_cast<int>(specials & 0xFF);
    pic_status = statusAfter(wc.free_reels, pic_status);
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
        wc.bonus_reels = static_cast<int>((specials >> 16) & 0xFF);
        pic_status = statusAfter(wc.bonus_reels, pic_status);
        pay = 0;
        if ((specials >> 24) == 3) {  // reels 2, 3 and 4
            pay = payOf(kPicBonus, 3);
            if (pay != 0) {
                out.bonus_flag = true;
                total += pay;
            }
        }
        out.special_pay[kSpecialBonus] = {kPicBonus, wc.bonus_reels, storedPay(pay)};
    } else {
        out.special_pay[kSpecialBonus] = {};
    }

    if (!out.free_flag && !out.bonus_flag) {
        wc.hight_reels = static_cast<int>((specials >> 8) & 0xFF);
        pic_status = statusAfter(wc.hight_reels, pic_status);
        pay = 0;
        if (wc.hight_reels >= 3) {
            pay = payOf(kPicHight, wc.hight_reels);
            if (pay != 0) {
                out.hight_flag = true;
                total += pay;
            }
        }
        out.special_pay[kSpecialHight] = {kPicHight, wc.hight_reels, storedPay(pay)};
    } else {
        out.special_pay[kSpecialHight] = {};
    }

    // What carries a line on past the first reel: per reel, the rows of each
    // symbol or the wild, the turned cells among them.
    const uint64_t carry[kReels] = {0, m.rows_or_wild[1][draw[1]] | wild[1] * kEverySymbol,
                                    m.rows_or_wild[2][draw[2]] | wild[2] * kEverySymbol,
                                    m.rows_or_wild[3][draw[3]] | wild[3] * kEverySymbol,
                                    m.rows_or_wild[4][draw[4]] | wild[4] * kEverySymbol};
    auto next = [&](int reel, int pic, uint64_t run) {
        return run & m.lines[reel][(carry[reel] >> (4 * pic)) & 0xF];
    };

    int64_t coins = 0;  // per line bet, without the records
    uint64_t unpaid = (uint64_t{1} << kLines) - 1;  // lines no symbol starts: cleared records
    // The lines of runs of at least 1..5 reels counted; each run holds the
    // next, so a line of exactly n pays pay[n - 1] as the sum of the rises
    // pay[i] - pay[i - 1] of the runs it belongs to.
    auto count = [&](int pic, uint64_t r1, uint64_t r2, uint64_t r3, uint64_t r4, uint64_t r5) {
        const int32_t* p = out.pay_tbl[pic - 1];
        const int64_t p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3], p4 = p[4];
        // Pay tables mostly pay nothing for one or two of a kind: a branch
        // on the table, the same way every spin of a machine.
        if ((p0 | p1) != 0) coins += p0 * std::popcount(r1) + (p1 - p0) * std::popcount(r2);
        coins += (p2 - p1) * std::popcount(r3) + (p3 - p2) * std::popcount(r4) + (p4 - p3) * std::popcount(r5);
    };
    // The lines `start` on the first reel, each showing `pic`.
    auto run = [&](int pic, uint64_t start) {
        if constexpr (!kRecords) {
            // Every run narrowed to the last reel and the lines ending at each
            // reel counted, with no branch on what the reels show (those
            // branches mispredict on random stops).
            static_assert(kReels == 5, "the runs below are written out for five reels");
            const uint64_t r2 = next(1, pic, start), r3 = next(2, pic, r2), r4 = next(3, pic, r3),
                           r5 = next(4, pic, r4);
            count(pic, start, r2, r3, r4, r5);
        } else {
            if (start == 0) return;
            unpaid &= ~start;
            uint64_t lines = start;
            for (int n = 1; n <= kReels; ++n) {
                const uint64_t on = n < kReels ? next(n, pic, lines) : 0;
                uint64_t ends = lines & ~on;  // lines of exactly n
                if (ends != 0) {
                    const int64_t line = payOf(pic, n);
                    const int32_t stored = storedPay(line);
                    for (; ends != 0; ends &= ends - 1) {
                        out.line_pay[std::countr_zero(ends)] = {pic, n, stored};
                        total += line;
                    }
                }
                lines = on;
                if (lines == 0) break;
            }
        }
    };
    if (kWild && wild[0] != 0) {
        // The first reel changed: its line symbols from its rows, less the
        // turned cells (a wild on the first reel starts no line).
        const uint64_t rows = m.rows[0][draw[0]];
        for (int pic : kLinePics) run(pic, m.lines[0][rowsOf(rows, pic) & ~wild[0]]);
    } else if (kWild || kRecords) {
        const LineMasks::Starts& st = m.starts[draw[0]];
        for (int i = 0; i < LineMasks::kStarts; ++i) run(st.pic[i], st.lines[i]);
    } else {
        // No cell changed: each reel's carries at its stop.
        const LineMasks::Starts& st = m.starts[draw[0]];
        const uint64_t* c2 = m.carries[0][draw[1]];
        const uint64_t* c3 = m.carries[1][draw[2]];
        const uint64_t* c4 = m.carries[2][draw[3]];
        const uint64_t* c5 = m.carries[3][draw[4]];
        static_assert(LineMasks::kStarts == 4, "the starts below are written out for four");
        // One start after the other: four at once spill their runs.
#pragma GCC unroll 1
        for (int i = 0; i < LineMasks::kStarts; ++i) {
            const int slot = st.slot[i];
            const uint64_t r2 = st.lines[i] & c2[slot], r3 = r2 & c3[slot], r4 = r3 & c4[slot], r5 = r4 & c5[slot];
            count(st.pic[i], st.lines[i], r2, r3, r4, r5);
        }
    }
    if constexpr (kRecords) {
        for (; unpaid != 0; unpaid &= unpaid - 1) out.line_pay[std::countr_zero(unpaid)] = {};
    } else {
        total += coins * bet;
    }

    // Masks, not branches: whether a spin pays is a coin toss.
    const bool won = record & (total != 0);
    const uint32_t stored = static_cast<uint32_t>(storedPay(total));
    out.pay_total = static_cast<int32_t>(stored & (0u - static_cast<uint32_t>(won)));
    out.win_flag = won;
    const int cls = winClassOf(stored, bet_rate);
    wc.pic_status = won & (pic_status == 0) ? cls : pic_status;
    return wc;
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
WinCount countWinLinesAt(const LineMasks& m, const int draw[kReels], PayOut& out, uint32_t bet, uint32_t bet_rate,
                         bool record, int pic_status, bool line_records) {
    if (line_records) return evaluate<false, true>(m, draw, 0, out, bet, bet_rate, record, pic_status);
    return evaluate<false, false>(m, draw, 0, out, bet, bet_rate, record, pic_status);
}

SLOT_POPCOUNT_CLONES
WinCount countWinLinesAt(const LineMasks& m, const int draw[kReels], uint32_t wild_rows, PayOut& out, uint32_t bet,
                         uint32_t bet_rate, bool record, int pic_status, bool line_records) {
    if (wild_rows == 0) {
        if (line_records) return evaluate<false, true>(m, draw, 0, out, bet, bet_rate, record, pic_status);
        return evaluate<false, false>(m, draw, 0, out, bet, bet_rate, record, pic_status);
    }
    if (line_records) return evaluate<true, true>(m, draw, wild_rows, out, bet, bet_rate, record, pic_status);
    return evaluate<true, false>(m, draw, wild_rows, out, bet, bet_rate, record, pic_status);
}
