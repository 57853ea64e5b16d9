#include "settle/production.h"

#include <algorithm>
#include <cstring>

// clang-format off
constexpr ProductionRow kProductionTbl0[kProductionRows0] = {
    //  status level after   N0     N1    N2    N3    N4    N5    N6    N7    N8
    {0, 0, 0, {30199, 5243,    0,  262,    0, 6554, 5243, 2621,    0}},  // no win, short
    {0, 0, 1, {  655,  328,    0,  131,    0,    0,   26,   13,    0}},
    {0, 0, 2, {  655,  328,    0,  131,    0,    0,   26,   13,    0}},
    {0, 1, 0, { 7550, 1311,    0,   66,    0, 1638, 1311,  655,    0}},  // no win, long spin
    {0, 1, 1, {  164,   82,    0,   33,    0,    0,    7,    3,    0}},
    {0, 1, 2, {  164,   82,    0,   33,    0,    0,    7,    3,    0}},
    {1, 0, 0, {18534, 5734, 2810, 1147,    0, 3441, 4588, 4014,  688}},  // win below 500 x
    {1, 0, 1, { 1147,  573,  287,  143,    0,  229,   46,   23,   11}},
    {1, 0, 2, { 1147,  573,  287,  143,    0,  229,   46,   23,   11}},
    {1, 1, 0, { 6619, 2048, 1004,  410,    0, 1229, 1638, 1434,  246}},
    {1, 1, 1, {  410,  205,  102,   51,    0,   82,   16,    8,    4}},
    {1, 1, 2, {  410,  205,  102,   51,    0,   82,   16,    8,    4}},
    {1, 2, 0, { 1324,  410,  201,   82,    0,  246,  328,  287,   49}},
    {1, 2, 1, {   82,   41,   20,   10,    0,   16,    3,    2,    1}},
    {1, 2, 2, {   82,   41,   20,   10,    0,   16,    3,    2,    1}},
    {2, 0, 0, { 5749, 2048, 1004,  502,    0,  819, 2048, 2048,  410}},  // win below 2000 x
    {2, 0, 1, {  410,  205,  102,   51,    0,   82,   16,    8,    4}},
    {2, 0, 2, {  410,  205,  102,   51,    0,   82,   16,    8,    4}},
    {2, 1, 0, {14947, 5325, 2609, 1305,    0, 2130, 5325, 5325, 1065}},
    {2, 1, 1, { 1065,  532,  266,  133,    0,  213,   43,   21,   11}},
    {2, 1, 2, { 1065,  532,  266,  133,    0,  213,   43,   21,   11}},
    {2, 2, 0, { 2299,  819,  401,  201,    0,  328,  819,  819,  164}},
    {2, 2, 1, {  164,   82,   41,   20,    0,   33,    7,    3,    2}},
    {2, 2, 2, {  164,   82,   41,   20,    0,   33,    7,    3,    2}},
    {3, 0, 0, { 3985, 1311,  655,  328,    0,  328, 2294, 1966,  655}},  // win below 5000 x
    {3, 0, 1, {  360,  197,   98,   49,    0,   66,   13,    7,    3}},
    {3, 0, 2, {  360,  197,   98,   49,    0,   66,   13,    7,    3}},
    {3, 1, 0, {12950, 4260, 2130, 1065,    0, 1065, 7455, 6390, 2130}},
    {3, 1, 1, { 1171,  639,  319,  160,    0,  213,   43,   21,   11}},
    {3, 1, 2, { 1171,  639,  319,  160,    0,  213,   43,   21,   11}},
    {3, 2, 0, { 2988,  983,  492,  246,    0,  246, 1720, 1475,  492}},
    {3, 2, 1, {  270,  147,   74,   37,    0,   49,   10,    5,    2}},
    {3, 2, 2, {  270,  147,   74,   37,    0,   49,   10,    5,    2}},
    {4, 0, 0, { 2499,  983,  492,  246,    0,  197, 1475, 1720,  909}},  // win of 5000 x or more
    {4, 0, 1, {  295,  172,   81,   41,    0,   49,   10,    5,    2}},
    {4, 0, 2, {  295,  172,   81,   41,    0,   49,   10,    5,    2}},
    {4, 1, 0, {10831, 4260, 2130, 1065,    0,  852, 6390, 7455, 3940}},
    {4, 1, 1, { 1278,  745,  351,  176,    0,  213,   43,   21,   11}},
    {4, 1, 2, { 1278,  745,  351,  176,    0,  213,   43,   21,   11}},
    {4, 2, 0, { 3333, 1311,  655,  328,    0,  262, 1966, 2294, 1212}},
    {4, 2, 1, {  393,  229,  108,   54,    0,   66,   13,    7,    3}},
    {4, 2, 2, {  393,  229,  108,   54,    0,   66,   13,    7,    3}},
    {5, 0, 0, {  131,   25,   49,   98,  410,   16,   41,  205,  410}},  // three special reels
    {5, 0, 1, {   33,   16,   16,   33,  410,   20,   49,  123,  246}},
    {5, 0, 2, {   33,   16,   16,   33,  410,   20,   49,  123,  246}},
    {5, 1, 0, {  524,   98,  197,  393, 1638,   66,  164,  819, 1638}},
    {5, 1, 1, {  131,   66,   66,  131, 1638,   82,  197,  492,  983}},
    {5, 1, 2, {  131,   66,   66,  131, 1638,   82,  197,  492,  983}},
    {5, 2, 0, { 1966,  369,  737, 1475, 6144,  246,  614, 3072, 6144}},
    {5, 2, 1, {  492,  246,  246,  492, 6144,  307,  737, 1843, 3686}},
    {5, 2, 2, {  492,  246,  246,  492, 6144,  307,  737, 1843, 3686}},
    {6, 0, 0, { 5898, 2212,  737,  614,    0, 2458, 1229,  614,    0}},  // two special reels
    {6, 0, 1, { 4915,  983,  983,  492,    0, 5898, 2949, 1475,    0}},
    {6, 0, 2, { 4915,  983,  983,  492,    0, 5898, 2949, 1475,    0}},
    {6, 1, 0, { 1573,  590,  197,  164,    0,  655,  328,  164,    0}},
    {6, 1, 1, { 1311,  262,  262,  131,    0, 1573,  786,  393,    0}},
    {6, 1, 2, { 1311,  262,  262,  131,    0, 1573,  786,  393,    0}},
    {6, 2, 0, {  393,  147,   49,   41,    0,  164,   82,   41,    0}},
    {6, 2, 1, {  328,   66,   66,   33,    0,  393,  197,   98,    0}},
    {6, 2, 2, {  328,   66,   66,   33,    0,  393,  197,   98,    0}},
};

constexpr int32_t kProductionTbl1[3][kPicStatuses] = {
    //  0      1      2      3      4      5      6   pic status
    {52429, 45875, 13107,  9830,  6554, 13107, 55706},  // spin level 0
    { 9830, 13107, 19661, 19661, 19661, 19661,  6554},  // spin level 1
    { 3277,  6554, 32768, 36045, 39322, 32768,  3277},  // spin level 2
};

constexpr uint8_t kReelSetTbl[kReelSets][kReels] = {
    {0, 0, 0, 0, 0},  // none
    {1, 0, 0, 0, 0},  // {1}
    {0, 1, 0, 0, 0},  // {2}
    {0, 0, 1, 0, 0},  // {3}
    {0, 0, 0, 1, 0},  // {4}
    {0, 0, 0, 0, 1},  // {5}
    {1, 1, 0, 0, 0},  // {1,2}
    {1, 0, 1, 0, 0},  // {1,3}
    {1, 0, 0, 1, 0},  // {1,4}
    {1, 0, 0, 0, 1},  // {1,5}
    {0, 1, 1, 0, 0},  // {2,3}
    {0, 1, 0, 1, 0},  // {2,4}
    {0, 1, 0, 0, 1},  // {2,5}
    {0, 0, 1, 1, 0},  // {3,4}
    {0, 0, 1, 0, 1},  // {3,5}
    {0, 0, 0, 1, 1},  // {4,5}
    {1, 1, 1, 0, 0},  // {1,2,3}
    {1, 1, 0, 1, 0},  // {1,2,4}
    {1, 1, 0, 0, 1},  // {1,2,5}
    {1, 0, 1, 1, 0},  // {1,3,4}
    {1, 0, 1, 0, 1},  // {1,3,5}
    {1, 0, 0, 1, 1},  // {1,4,5}
    {0, 1, 1, 1, 0},  // {2,3,4}
    {0, 1, 1, 0, 1},  // {2,3,5}
    {0, 1, 0, 1, 1},  // {2,4,5}
    {0, 0, 1, 1, 1},  // {3,4,5}
    {1, 1, 1, 1, 0},  // {1,2,3,4}
    {1, 1, 1, 0, 1},  // {1,2,3,5}
    {1, 1, 0, 1, 1},  // {1,2,4,5}
    {1, 0, 1, 1, 1},  // {1,3,4,5}
    {0, 1, 1, 1, 1},  // {2,3,4,5}
    {1, 1, 1, 1, 1},  // {1,2,3,4,5}
};

constexpr int32_t kFakeTbl[kReelSets] = {
    0,                                   // none
    29, 29, 29, 29, 28,                  // one reel
    10, 10, 9, 9, 9, 9, 9, 9, 9, 9,      // two reels
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2,        // three reels
    0, 0, 0, 0, 0,                       // four reels
    0,                                   // all five
};

constexpr int32_t kFree2RowTbl[kReelSets] = {
    12124,                                                // none
    0, 1638, 1311, 983, 983,                              // one reel
    0, 0, 0, 0, 4915, 5571, 5898, 5571, 5898, 6554,       // two reels
    0, 0, 0, 0, 0, 0, 2621, 3277, 3277, 3277,             // three reels
    0, 0, 0, 0, 1638,                                     // four reels
    0,                                                    // all five
};

constexpr int32_t kFree2CountTbl[kReels][4] = {
    //  1    2    3    4 rows
    {  0,   0,   0,   0},  // reel 1 (never marked)
    { 96,  64,  51,  45},  // reel 2
    {102,  70,  45,  38},  // reel 3 (totals 255)
    {109,  77,  38,  32},  // reel 4
    {115,  83,  32,  26},  // reel 5
};

constexpr Free2Totals kFree2Totals = [] {
    Free2Totals t{};
    int32_t sum = 0;
    for (int i = 0; i < kReelSets; ++i) t.row[i] = sum += kFree2RowTbl[i];
    for (int k = 0; k < kReels; ++k) {
        sum = 0;
        for (int n = 0; n < 4; ++n) t.count[k][n] = sum += kFree2CountTbl[k][n];
    }
    return t;
}();

constexpr RestartPatternRow kRestartPatternTbl[kRestartPatterns] = {
    {64, {1, 0, 0}},  // first trigger reel
    {64, {0, 1, 0}},  // second
    {64, {0, 0, 1}},  // third
    {16, {1, 1, 0}},  // first and second
    {16, {1, 0, 1}},  // first and third
    {16, {0, 1, 1}},  // second and third
    {16, {1, 1, 1}},  // all three
};
// clang-format on

namespace {

struct ProductionTable {
    int32_t cell[kProductionSets][kPicStatuses][kProductionCells];
};

// A row left out would leave a zero row behind that overwrites cells 0..8.
constexpr bool everyRowWeighs() {
    for (const ProductionRow& row : kProductionTbl0) {
        int32_t sum = 0;
        for (int32_t w : row.weight) sum += w;
        if (sum == 0) return false;
    }
    return true;
}
static_assert(everyRowWeighs());

constexpr ProductionTable buildProductionTable() {
    ProductionTable t{};
    for (const ProductionRow& row : kProductionTbl0) {
        for (int n = 0; n < 9; ++n) {
            t.cell[0][row.pic_status][27 * row.spin_level + 9 * row.after_group + n] = row.weight[n];
        }
    }
    for (int level = 0; level < 3; ++level) {
        for (int s = 0; s < kPicStatuses; ++s) t.cell[1][s][27 * level] = kProductionTbl1[level][s];
    }
    return t;
}

constexpr ProductionTable kProductionCellTbl = buildProductionTable();

// Running totals of a weight row: a draw takes the first row whose total
// exceeds it, found by a binary search. Rows of weight 0 repeat the total
// before them and are never taken, as in a walk down the row.
template <size_t N>
struct RunningTotals {
    int64_t total[N];
};

template <size_t N>
constexpr RunningTotals<N> runningTotals(const int32_t (&weights)[N]) {
    RunningTotals<N> t{};
    int64_t sum = 0;
    for (size_t i = 0; i < N; ++i) t.total[i] = sum += weights[i];
    return t;
}

// First row whose running total exceeds v, or -1.
template <size_t N>
int pickRow(const RunningTotals<N>& t, uint32_t v) {
    const int64_t* end = t.total + N;
    const int64_t* it = std::upper_bound(t.total, end, static_cast<int64_t>(v));
    return it == end ? -1 : static_cast<int>(it - t.total);
}

// The production draw goes through a table of the first row each block of
// 256 draw values can take, then walks the few rows the block spans.
constexpr int kDrawBlocks = 65536 / 256 + 1;

struct ProductionTotals {
    RunningTotals<kProductionCells> cell[kProductionSets][kPicStatuses];
    uint8_t first[kProductionSets][kPicStatuses][kDrawBlocks];  // row of the block's first value, 81: none
};

constexpr ProductionTotals buildProductionTotals() {
    ProductionTotals t{};
    for (int set = 0; set < kProductionSets; ++set)
        for (int s = 0; s < kPicStatuses; ++s) {
            t.cell[set][s] = runningTotals(kProductionCellTbl.cell[set][s]);
            int row = 0;
            for (int b = 0; b < kDrawBlocks; ++b) {
                while (row < kProductionCells && t.cell[set][s].total[row] <= int64_t{b} * 256) ++row;
                t.first[set][s][b] = static_cast<uint8_t>(row);
            }
        }
    return t;
}

constexpr ProductionTotals kProductionTotals = buildProductionTotals();

int pickProductionRow(unsigned set, int status, uint32_t v) {
    const int64_t(&total)[kProductionCells] = kProductionTotals.cell[set][status].total;
    int row = kProductionTotals.first[set][status][std::min<uint32_t>(v, 65536) >> 8];
    while (row < kProductionCells && total[row] <= static_cast<int64_t>(v)) ++row;
    return row < kProductionCells ? row : -1;
}

constexpr int afterOfRow(int pic_status, int row) {
    constexpr int kAfterOfGroup[3] = {kAfterNone, kAfterFake, kAfterFakeShake};
    int after = kAfterOfGroup[(row % 27) / 9];
    // Three special reels turn fake into restart and fake-shake into reel back.
    if (pic_status == kPicStatusSpecial3 && after != kAfterNone) after += 1;
    return after;
}

constexpr AfterStretches afterStretches(int set, int pic_status) {
    AfterStretches t{};
    for (uint32_t& e : t.end) e = UINT32_MAX;  // never reached
    int n = 0;
    int64_t sum = 0;
    for (int row = 0; row < kProductionCells; ++row) {
        const int32_t w = kProductionCellTbl.cell[set][pic_status][row];
        if (w == 0) continue;  // never taken
        sum += w;
        const int after = afterOfRow(pic_status, row);
        if (n > 0 && t.after[n - 1] == after) {
            t.end[n - 1] = static_cast<uint32_t>(sum);
        } else {
            t.after[n] = static_cast<uint8_t>(after);
            t.end[n] = static_cast<uint32_t>(sum);
            ++n;
        }
    }
    return t;
}

constexpr AfterTable buildAfterTable() {
    AfterTable t{};
    for (int set = 0; set < kProductionSets; ++set)
        for (int s = 0; s < kPicStatuses; ++s) t.of[set][s] = afterStretches(set, s);
    return t;
}

constexpr RunningTotals<kReelSets> kFakeTotals = runningTotals(kFakeTbl);
constexpr RunningTotals<3> kReelBackNthTotals = runningTotals(kReelBackNthTbl);
constexpr RunningTotals<kRestartPatterns> kRestartTotals = [] {
    int32_t weights[kRestartPatterns] = {};
    for (int i = 0; i < kRestartPatterns; ++i) weights[i] = kRestartPatternTbl[i].weight;
    return runningTotals(weights);
}();

// The after marks' draws (0..256) by a table of the row each value takes,
// -1 beyond the total: a search down a few rows mispredicts on every draw.
constexpr int kMarkDraws = 257;

template <size_t N>
struct RowOfDraw {
    RunningTotals<N> totals;
    int8_t row[kMarkDraws];

    int operator()(uint32_t v) const { return v < kMarkDraws ? row[v] : pickRow(totals, v); }
};

template <size_t N>
constexpr RowOfDraw<N> rowOfDraw(const RunningTotals<N>& totals) {
    static_assert(N < 128, "rows must fit the table's bytes");
    RowOfDraw<N> t{totals, {}};
    for (int v = 0; v < kMarkDraws; ++v) {
        int row = -1;
        for (size_t i = 0; i < N && row < 0; ++i)
            if (totals.total[i] > v) row = static_cast<int>(i);
        t.row[v] = static_cast<int8_t>(row);
    }
    return t;
}

constexpr RowOfDraw<kReelSets> kFakeRows = rowOfDraw(kFakeTotals);
constexpr RowOfDraw<3> kReelBackNthRows = rowOfDraw(kReelBackNthTotals);
constexpr RowOfDraw<kRestartPatterns> kRestartRows = rowOfDraw(kRestartTotals);

bool anySpecial(const SpecialReels& s, int k) { return s.free[k] || s.hight[k] || s.bonus[k]; }

int countOf(const bool (&shows)[kReels]) {
    int n = 0;
    for (bool b : shows) n += b ? 1 : 0;
    return n;
}

const bool (*triggerReels(const SpecialReels& s, int kind))[kReels] {
    switch (kind) {
    case kHitFree: return &s.free;
    case kHitHight: return &s.hight;
    case kHitBonus: return &s.bonus;
    default: return nullptr;
    }
}

// Marks the n-th (1..3) reel that shows the kind's symbol, when three or more do.
void markNth(const bool (&shows)[kReels], int n, uint8_t mark, uint8_t marks[kReels]) {
    if (countOf(shows) < 3) return;
    int seen = 0;
    for (int k = 0; k < kReels; ++k) {
        if (shows[k] && ++seen == n) {
            marks[k] = mark;
            return;
        }
    }
}

}  // namespace

constexpr AfterTable kAfterTable = buildAfterTable();

SpecialReels specialReels(const PicWindow& window) {
    SpecialReels s{};
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kVisibleRows; ++r) {
            const int p = window[r][k];
            if (p == kPicFree) s.free[k] = true;
            if (p == kPicHight) s.hight[k] = true;
            if (p == kPicBonus) s.bonus[k] = true;
        }
    }
    return s;
}

int hitPicKind(const SpecialReels& reels) {
    if (countOf(reels.free) >= 3) return kHitFree;
    if (countOf(reels.hight) >= 3) return kHitHight;
    if (countOf(reels.bonus) >= 3) return kHitBonus;
    return kHitNone;
}

Production productionForDraw(unsigned set, int pic_status, uint32_t b) {
    Production p{};
    if (set >= kProductionSets || pic_status < 0 || pic_status >= kPicStatuses) return p;
    const int i = pickProductionRow(set, pic_status, b);
    if (i < 0) return p;
    p.spin = i >= 27 ? 1 : 0;
    p.reel = i >= 54 ? 1 : 0;
    p.notice = i % 9;
    static constexpr int kAfterOfGroup[3] = {kAfterNone, kAfterFake, kAfterFakeShake};
    p.after = kAfterOfGroup[(i % 27) / 9];
    // Three special reels turn fake into restart and fake-shake into reel back.
    if (pic_status == kPicStatusSpecial3 && p.after != kAfterNone) p.after += 1;
    return p;
}

void fakeMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]) {
    const int row = kFakeRows(r);
    for (int k = 0; k < kReels; ++k) {
        marks[k] = (row >= 0 && kReelSetTbl[row][k] && !anySpecial(reels, k)) ? 1 : 0;
    }
}

void restartMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]) {
    int row = kRestartRows(r);
    if (row < 0) row = 0;  // a draw of 256 takes the first pattern
    for (int k = 0; k < kReels; ++k) marks[k] = 0;
    const bool(*shows)[kReels] = triggerReels(reels, hitPicKind(reels));
    if (!shows) return;
    int seen = 0;
    for (int k = 0; k < kReels && seen < 3; ++k) {
        if (!(*shows)[k]) continue;
        marks[k] = kRestartPatternTbl[row].mark[seen];
        ++seen;
    }
}

void reelBackMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]) {
    const int n = kReelBackNthRows(r) + 1;  // 0 beyond the total
    for (int k = 0; k < kReels; ++k) marks[k] = 0;
    if (n == 0) return;
    // Each marked reel keeps the kind it was marked for, so its swap takes
    // that kind's row. A reel that is the n-th of two kinds takes the later
    // one: free games win over the zone, the zone over the bonus.
    markNth(reels.bonus, n, kHitBonus, marks);
    markNth(reels.hight, n, kHitHight, marks);
    markNth(reels.free, n, kHitFree, marks);
}

void fillProductionTable(int32_t (&table)[kProductionSets][kPicStatuses][kProductionCells]) {
    std::memcpy(table, kProductionCellTbl.cell, sizeof(table));
}
