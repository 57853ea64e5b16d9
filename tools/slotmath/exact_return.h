// Exact return of one strip set over every combination of stops, and the
// full-cycle enumeration that checks it through the game's win evaluation.
//
// Line pays: each of the 50 lines reads one cell per reel, and with uniform
// stops every cell of a reel is a uniform draw from that reel's strip,
// independent of the other reels. So every line has the same distribution
// and its expected pay follows from the symbol counts alone: the first reel
// names the symbol, each following reel continues the run with its count of
// that symbol plus the wilds, the first miss ends it.
//
// Scatter pays and feature starts depend on what a reel shows in its four
// visible rows. Each stop of a reel falls into one of 8 classes (shows 9 /
// 10 / 11 or not); the 8^5 class combinations, each weighed by its number
// of stops and evaluated by countWinLines on one stop of each class, give
// the special pays exactly and through the game's own rules.
//
// Both are templates on the strip length so that a test can check them
// against the full enumeration on short hand-made strips; the game's strips
// have kStripLength positions. Sums are counts of stop combinations times
// pays in units of the line bet (bet 1 per line), so they are exact integers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "settle/line_masks.h"
#include "settle/pay_out.h"
#include "settle/spin_defs.h"
#include "settle/win_eval.h"

template <int L>
using StripsOf = int[kReels][L];  // [reel][position], positions mod L

// Sums over all L^5 stop combinations; pays in line-bet units.
struct ExactReturn {
    uint64_t combos = 0;                           // L^5
    uint64_t line_pay = 0;                         // line pays of every combination, all 50 lines
    uint64_t scatter_pay = 0;                      // special-symbol pays of every combination
    uint64_t line_by_pay[kPaySymbols][kPayCounts] = {};  // line pay by [symbol - 1][count - 1]
    uint64_t free_starts[kReels] = {};             // combinations that start free games, by reels showing 9 (index count - 1)
    uint64_t hight_starts[kReels] = {};            // ... the High Chance Zone, by reels showing 10
    uint64_t bonus_starts = 0;                     // ... the bonus game
    uint64_t special_pay[kSpecialSlots] = {};      // scatter pay by special slot (1 free, 2 zone, 3 bonus)

    // Total return in bets: (line_pay + scatter_pay) / (combos * kLines).
    uint64_t numerator() const { return line_pay + scatter_pay; }
    uint64_t denominator() const { return combos * kLines; }
};

// Cells of a reel at a stop, wrapping mod L.
template <int L>
void buildWindowOf(const StripsOf<L>& strips, const int stops[kReels], PicWindow& out) {
    for (int k = 0; k < kReels; ++k)
        for (int r = 0; r < kVisibleRows; ++r) out[r][k] = strips[k][(stops[k] + r) % L];
}

inline void setPayTable(PayOut& out, const PayTable& pay_tbl) {
    for (int s = 0; s < kPaySymbols; ++s)
        for (int n = 0; n < kPayCounts; ++n) out.pay_tbl[s][n] = pay_tbl[s][n];
}

namespace exact_detail {

// Bit 0: the window shows 9, bit 1: 10, bit 2: 11.
constexpr int kClasses = 8;

template <int L>
int stopClass(const StripsOf<L>& strips, int reel, int stop) {
    int c = 0;
    for (int r = 0; r < kVisibleRows; ++r) {
        const int pic = strips[reel][(stop + r) % L];
        if (pic == kPicFree) c |= 1;
        if (pic == kPicHight) c |= 2;
        if (pic == kPicBonus) c |= 4;
    }
    return c;
}

}  // namespace exact_detail

template <int L>
ExactReturn exactReturn(const StripsOf<L>& strips, const PayTable& pay_tbl) {
    static_assert(L >= kVisibleRows && L <= 64, "sums are sized for strips of at most 64 positions");
    ExactReturn ex;
    uint64_t all = 1;
    for (int k = 0; k < kReels; ++k) all *= L;
    ex.combos = all;

    // --- lines ---
    uint64_t count[kReels][kSymbolIds] = {};
    for (int k = 0; k < kReels; ++k)
        for (int p = 0; p < L; ++p) ++count[k][strips[k][p]];
    for (int c = 1; c <= kPaySymbols; ++c) {
        if (c > 8 && c != kPicLong) continue;  // only 1..8 and 13 start a paying line
        // ways: combinations of the five cells of one line with a run of exactly n.
        uint64_t run = count[0][c];
        for (int n = 1; n <= kReels && run != 0; ++n) {
            uint64_t ways = run;
            if (n < kReels) {
                ways *= L - (count[n][c] + count[n][kPicWild]);
                for (int k = n + 1; k < kReels; ++k) ways *= L;
            }
            const uint64_t paid = ways * static_cast<uint64_t>(pay_tbl[c - 1][n - 1]) * kLines;
            ex.line_by_pay[c - 1][n - 1] = paid;
            ex.line_pay += paid;
            if (n < kReels) run *= count[n][c] + count[n][kPicWild];
        }
    }

    // --- special symbols, through the evaluation ---
    using exact_detail::kClasses;
    uint64_t class_count[kReels][kClasses] = {};
    int class_stop[kReels][kClasses] = {};
    for (int k = 0; k < kReels; ++k) {
        for (int p = 0; p < L; ++p) {
            const int c = exact_detail::stopClass(strips, k, p);
            if (class_count[k][c]++ == 0) class_stop[k][c] = p;
        }
    }
    PayOut out;
    setPayTable(out, pay_tbl);
    int cls[kReels] = {};
    int combos = 1;
    for (int k = 0; k < kReels; ++k) combos *= kClasses;
    for (int i = 0; i < combos; ++i) {
        uint64_t weight = 1;
        int stops[kReels];
        for (int k = 0, v = i; k < kReels; ++k, v /= kClasses) {
            cls[k] = v % kClasses;
            weight *= class_count[k][cls[k]];
            stops[k] = class_stop[k][cls[k]];
        }
        if (weight == 0) continue;
        PicWindow window;
        buildWindowOf<L>(strips, stops, window);
        const WinCount wc = countWinLines(window, out, 1, 1, true, 0);
        for (int s = 1; s <= 3; ++s) {
            const uint64_t paid = weight * static_cast<uint64_t>(out.special_pay[s].pay);
            ex.special_pay[s] += paid;
            ex.scatter_pay += paid;
        }
        if (out.free_flag) ex.free_starts[wc.free_reels - 1] += weight;
        if (out.hight_flag) ex.hight_starts[wc.hight_reels - 1] += weight;
        if (out.bonus_flag) ex.bonus_starts += weight;
    }
    return ex;
}

// What the full cycle counted; the pay sums compare with ExactReturn's
// field by field.
struct EnumeratedReturn {
    uint64_t combos = 0;
    uint64_t line_pay = 0;
    uint64_t scatter_pay = 0;
    uint64_t hits = 0;           // combinations that pay anything
    uint64_t free_starts = 0;
    uint64_t hight_starts = 0;
    uint64_t bonus_starts = 0;
    uint64_t max_pay = 0;        // largest single-spin total, line-bet units
    uint64_t checked = 0;        // combinations evaluated both ways (line masks and window)
    uint64_t mismatches = 0;     // ... whose results differed
};

// The results of two evaluations are the same, record for record.
inline bool sameResult(const PayOut& a, const PayOut& b) {
    auto same = [](const PayRecord& x, const PayRecord& y) {
        return x.pic == y.pic && x.count == y.count && x.pay == y.pay;
    };
    if (a.pay_total != b.pay_total || a.win_flag != b.win_flag || a.free_flag != b.free_flag ||
        a.bonus_flag != b.bonus_flag || a.hight_flag != b.hight_flag)
        return false;
    for (int s = 0; s < kSpecialSlots; ++s)
        if (!same(a.special_pay[s], b.special_pay[s])) return false;
    for (int l = 0; l < kLines; ++l)
        if (!same(a.line_pay[l], b.line_pay[l])) return false;
    return true;
}

// Which combinations an enumeration of full-length strips also runs through
// the window's evaluation to hold the line masks against it.
enum class EnumerateCheck {
    kSample,  // one in 64: those whose reel-5 stop equals reel 3's
    kAll,
};

// Every stop combination, on `jobs` threads (each takes the next stop of
// reels 1 and 2 and runs the other three). Full-length strips go by line
// masks, checked against the window's evaluation as `check` says; shorter
// ones (the tests') by the window alone.
template <int L>
EnumeratedReturn enumerateReturn(const StripsOf<L>& strips, const PayTable& pay_tbl, unsigned jobs,
                                 EnumerateCheck check = EnumerateCheck::kSample) {
    if (jobs == 0) jobs = 1;
    std::atomic<int> next{0};
    std::vector<EnumeratedReturn> part(jobs);
    std::unique_ptr<LineMasks> masks;
    if constexpr (L == kStripLength) {
        masks = std::make_unique<LineMasks>();
        buildLineMasks(strips, PayOut{}, *masks);
    }
    auto work = [&](unsigned j) {
        PayOut out, window_out;
        setPayTable(out, pay_tbl);
        setPayTable(window_out, pay_tbl);
        EnumeratedReturn& e = part[j];
        PicWindow window;
        for (int task = next++; task < L * L; task = next++) {
            int stops[kReels] = {task / L, task % L, 0, 0, 0};
            for (stops[2] = 0; stops[2] < L; ++stops[2]) {
                for (stops[3] = 0; stops[3] < L; ++stops[3]) {
                    for (stops[4] = 0; stops[4] < L; ++stops[4]) {
                        if (masks) {
                            const bool checked = check == EnumerateCheck::kAll || stops[4] == stops[2];
                            countWinLinesAt(*masks, stops, out, 1, 1, true, 0, checked);
                            if (checked) {
                                buildWindowOf<L>(strips, stops, window);
                                countWinLines(window, window_out, 1, 1, true, 0);
                                ++e.checked;
                                e.mismatches += sameResult(out, window_out) ? 0 : 1;
                            }
                        } else {
                            buildWindowOf<L>(strips, stops, window);
                            countWinLines(window, out, 1, 1, true, 0);
                        }
                        uint64_t special = 0;
                        for (int s = 1; s <= 3; ++s) special += static_cast<uint64_t>(out.special_pay[s].pay);
                        const uint64_t total = static_cast<uint32_t>(out.pay_total);
                        ++e.combos;
                        e.scatter_pay += special;
                        e.line_pay += total - special;
                        e.hits += total != 0 ? 1 : 0;
                        e.free_starts += out.free_flag ? 1 : 0;
                        e.hight_starts += out.hight_flag ? 1 : 0;
                        e.bonus_starts += out.bonus_flag ? 1 : 0;
                        if (total > e.max_pay) e.max_pay = total;
                    }
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 1; j < jobs; ++j) threads.emplace_back(work, j);
    work(0);
    for (std::thread& t : threads) t.join();
    EnumeratedReturn sum;
    for (const EnumeratedReturn& e : part) {
        sum.combos += e.combos;
        sum.line_pay += e.line_pay;
        sum.scatter_pay += e.scatter_pay;
        sum.hits += e.hits;
        sum.free_starts += e.free_starts;
        sum.hight_starts += e.hight_starts;
        sum.bonus_starts += e.bonus_starts;
        if (e.max_pay > sum.max_pay) sum.max_pay = e.max_pay;
        sum.checked += e.checked;
        sum.mismatches += e.mismatches;
    }
    return sum;
}
