// The production draw of a settled spin: its pic status (outcome class), the
// presentation drawn from that status's weights, the reels marked for an
// after presentation (fake, restart, reel back) and the jackpot draw. None of
// it changes what is paid; the draws come from the caller's source in the
// game's order.
#pragma once

#include <cstdint>

#include "settle/spin_defs.h"

// --- pic status (outcome class of a spin) ---------------------------------------
constexpr int kPicStatusNone = 0;     // no win, no special-symbol situation
constexpr int kPicStatusWin1 = 1;     // line win below 500 x bet rate
constexpr int kPicStatusWin2 = 2;     // below 2000 x
constexpr int kPicStatusWin3 = 3;     // below 5000 x
constexpr int kPicStatusWin4 = 4;     // 5000 x or more
constexpr int kPicStatusSpecial3 = 5; // three reels or more show one special symbol
constexpr int kPicStatusSpecial2 = 6; // exactly two reels show one
constexpr int kPicStatuses = 7;

// --- after kinds ------------------------------------------------------------------
constexpr int kAfterNone = 0;
constexpr int kAfterFake = 1;       // effect on the marked reels, then a fake restart
constexpr int kAfterRestart = 2;    // decoy stop, then spin again to the real one
constexpr int kAfterFakeShake = 3;  // marked reels shake without changing their stop
constexpr int kAfterReelBack = 4;   // decoy stop, then a slide onto the final one

constexpr int kProductionSets = 2;
constexpr int kProductionCells = 81;  // 27 x spin level + 9 x after group + notice

// Which reels show the three special symbols in their visible rows.
struct SpecialReels {
    bool free[kReels];   // symbol 9
    bool hight[kReels];  // symbol 10
    bool bonus[kReels];  // symbol 11
};

// One production: what the presentation of a spin does.
struct Production {
    int notice;  // notice kind 0..8
    int spin;    // 1 = long spin
    int reel;    // 1 = reel production (only with the long spin)
    int after;   // after kind 0..4
};

// --- compiled-in odds --------------------------------------------------------------

// Production weights, set 0: one row per (pic status, spin level, after group),
// nine weights for notices 0..8. Cells not listed are 0.
struct ProductionRow {
    int pic_status;
    int spin_level;   // 0 short, 1 long spin, 2 long spin with reel production
    int after_group;  // 0 none, 1 fake (restart / reel back for pic status 5), 2 fake with shake (reel back for 5)
    int32_t weight[9];
};
constexpr int kProductionRows0 = 60;  // pic status 0 has no spin level 2
extern const ProductionRow kProductionTbl0[kProductionRows0];
// Set 1: notice 0 and after group 0 only, [spin level][pic status].
extern const int32_t kProductionTbl1[3][kPicStatuses];

// The 32 reel sets that the fake table and free2_row_table are laid out by.
constexpr int kReelSets = 32;
extern const uint8_t kReelSetTbl[kReelSets][kReels];
extern const int32_t kFakeTbl[kReelSets];            // fake after: weight of each reel set, total 256
extern const int32_t kFree2RowTbl[kReelSets];        // machine 2 free games: weight of each reel set, total 65536
extern const int32_t kFree2CountTbl[kReels][4];      // machine 2: weights of 1..4 marked rows per reel
struct Free2Totals {
    int32_t row[kReelSets];    // running totals of kFree2RowTbl
    int32_t count[kReels][4];  // ... of each reel's kFree2CountTbl
};
extern const Free2Totals kFree2Totals;
// Restart after: which of the first three trigger reels restart, total 256.
struct RestartPatternRow {
    int weight;
    uint8_t mark[3];  // first, second, third reel showing the trigger symbol
};
constexpr int kRestartPatterns = 7;
extern const RestartPatternRow kRestartPatternTbl[kRestartPatterns];
// Reel back: the n-th (1..3) reel of a kind, total 256.
constexpr int32_t kReelBackNthTbl[3] = {86, 85, 85};

// --- plain draws -------------------------------------------------------------------

// Which reels show 9, 10 and 11 in the visible window.
SpecialReels specialReels(const PicWindow& window);
// 1 free (three reels or more show 9), else 2 high chance (10), else 3 bonus
// (11), else 0.
int hitPicKind(const SpecialReels& reels);

// The production for a drawn value b (0..65536) of a set and pic status; all 0
// when b lies at or beyond the row's total or the set / status is unknown.
Production productionForDraw(unsigned set, int pic_status, uint32_t b);
// productionForDraw(set, pic_status, b).after alone: all a settlement
// needs of the production (the rest is presentation). A status's rows run
// through the after groups in blocks of nine, so its draw values fall into
// a few stretches of one after kind each; a draw's stretch is the count of
// stretch ends at or below it, with no branch on the value.
struct AfterStretches {
    static constexpr int kStretches = 9;  // three spin levels of three after groups
    uint32_t end[kStretches];             // first value past each stretch; unused ones never reached
    uint8_t after[kStretches + 1];        // the last one: beyond the total, no production
};
struct AfterTable {
    AfterStretches of[kProductionSets][kPicStatuses];
};
extern const AfterTable kAfterTable;

inline int afterForDraw(unsigned set, int pic_status, uint32_t b) {
    if (set >= kProductionSets || pic_status < 0 || pic_status >= kPicStatuses) return kAfterNone;
    const AfterStretches& t = kAfterTable.of[set][pic_status];
    int i = 0;
#pragma GCC unroll 9
    for (uint32_t end : t.end) i += b >= end ? 1 : 0;
    return t.after[i];
}
// After marks for a drawn value r (0..256). Marks hold 0 (none) or, for the
// reel back, the hit kind the reel was marked for (1..3), else 1.
void fakeMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]);
void restartMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]);
void reelBackMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]);

template <SpinRandom R>
Production drawProduction(R& rng, unsigned set, int pic_status) {
    return productionForDraw(set, pic_status, rng.range(0, 65536));
}

// The production's after kind, with the same draw as drawProduction.
template <SpinRandom R>
int drawProductionAfter(R& rng, unsigned set, int pic_status) {
    return afterForDraw(set, pic_status, rng.range(0, 65536));
}

// Marks for the drawn after kind; kAfterNone leaves `marks` as they are.
template <SpinRandom R>
void drawAfterMarks(R& rng, int after, const SpecialReels& reels, uint8_t marks[kReels]) {
    switch (after) {
    case kAfterFake:
    case kAfterFakeShake: fakeMarksForDraw(rng.range(0, 256), reels, marks); break;
    case kAfterRestart: restartMarksForDraw(rng.range(0, 256), reels, marks); break;
    case kAfterReelBack: reelBackMarksForDraw(rng.range(0, 256), reels, marks); break;
    default: break;
    }
}

// The draws drawAfterMarks takes for `after`, without working out marks:
// for a settlement that reads no marks of that kind.
template <SpinRandom R>
void skipAfterMarks(R& rng, int after) {
    if (after != kAfterNone) rng.range(0, 256);
}

// One chance in 65537.
template <SpinRandom R>
bool drawJackpot(R& rng) {
    return rng.range(0, 65536) == 0;
}

// The production weights as the game's table holds them: [set][pic status]
// [cell], 27 cells a spin level, 9 an after group, one a notice.
void fillProductionTable(int32_t (&table)[kProductionSets][kPicStatuses][kProductionCells]);
