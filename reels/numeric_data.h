// Presentation odds of a settled spin and the free games' wild bookkeeping.
//
// One instance, `numeric`. The spin cycles draw the production of each paid
// spin from the weight table of its pic status, mark the reels that get an
// after presentation, draw the jackpot, and keep the per-machine free-game
// state between the games of a series. None of it changes what is paid.
//
// The draws are plain functions below over the drawn number and the window,
// with template front ends that take the random source, so the simulator and
// the game run the same code; the members are thin over them.
#pragma once

#include <cstdint>

#include "reels/reel_defs.h"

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
// After marks for a drawn value r (0..256). Marks hold 0 (none) or, for the
// reel back, the hit kind the reel was marked for (1..3), else 1.
void fakeMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]);
void restartMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]);
void reelBackMarksForDraw(uint32_t r, const SpecialReels& reels, uint8_t marks[kReels]);

template <SpinRandom R>
Production drawProduction(R& rng, unsigned set, int pic_status) {
    return productionForDraw(set, pic_status, rng.range(0, 65536));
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

// One chance in 65537.
template <SpinRandom R>
bool drawJackpot(R& rng) {
    return rng.range(0, 65536) == 0;
}

// Machine 2's marked cells for one free game: marks[reel][row], true when any.
template <SpinRandom R>
bool drawFree2Marks(R& rng, uint8_t marks[kReels][kVisibleRows]);

// Machine 1's hold counts after a free game whose stop window is `stop`;
// true when some reel still holds.
bool updateFree1Holds(const StopWindow& stop, int32_t hold_count[kReels]);

class NumericData {
public:
    NumericData();
    virtual ~NumericData() = default;

    uint8_t jackpot_flag;                                        // 1 when this spin won the jackpot draw
    int32_t pic_status;                                          // outcome class of this spin (kPicStatus*)
    int32_t production_notice;                                   // notice kind 0..8
    int32_t production_spin;                                     // 1 = long spin
    int32_t production_reel;                                     // 1 = reel production (with the long spin only)
    int32_t production_after;                                    // after kind 0..4
    int32_t production_table[kProductionSets][kPicStatuses][kProductionCells];  // production weights
    uint8_t reel_after_mark[kReels];                             // reel gets the after presentation: 0 no, else 1 (reel back: its hit kind 1..3)
    int32_t free1_hold_count[kReels];                            // machine 1 free games: games a reel stays held
    int32_t free1_object_no[kReels];                             // machine 1: object-pool entry of each hold counter
    uint8_t free1_flag;                                          // machine 1: some reel is holding
    int32_t free2_row_table[32][6];                              // machine 2: weight, then the reel set (1 = in)
    int32_t free2_count_table[kReels][5][2];                     // machine 2: (weight, marked rows) per reel
    int32_t free2_effect_no[20];                                 // machine 2: effect entries of marked cells, -1 = free slot
    uint8_t free2_row_mark[kReels][kVisibleRows];                // machine 2: marked cells [reel][row]
    uint8_t free2_flag;                                          // machine 2: some cell is marked
    uint8_t free3_row_mark[kReels][kVisibleRows];                // machine 3: cells that showed a wild [reel][row]
    uint8_t free3_flag;                                          // machine 3: some cell is marked
    int32_t free_game_num_table[3][3][5];                        // games by machine - 1, kind (1 free, 2 zone), count - 1

    void setPicStatus(int status) { pic_status = status; }
    void clearProduction();
    void selectProduction(unsigned set);
    void selectReelProAfter();
    void restartProAfter();
    void reelbackProAfter();
    void fakeProAfter();
    void selectJackpot();
    int getProductionNotice() const { return production_notice; }
    int getProductionSpin() const { return production_spin; }
    int getProductionReel() const { return production_reel; }
    int getProductionAfter() const { return production_after; }
    // Games for kind 1 (free games) or 2 (zone) and 3..5 symbols on the open
    // machine; 0 for anything outside the table.
    int getFreeGameNum(unsigned kind, unsigned count) const;
    void saveFree1Production();
    void selectFree2Production();
    void addFree2EffectNo(int entry);
    void saveFree3Production();
    void resetFree3Flag();
};

template <SpinRandom R>
bool drawFree2Marks(R& rng, uint8_t marks[kReels][kVisibleRows]) {
    for (int k = 0; k < kReels; ++k)
        for (int j = 0; j < kVisibleRows; ++j) marks[k][j] = 0;
    const uint32_t b = rng.range(0, 65536);
    int32_t sum = 0;
    int set = -1;
    for (int i = 0; i < kReelSets; ++i) {
        sum += kFree2RowTbl[i];
        if (b < static_cast<uint32_t>(sum)) {
            set = i;
            break;
        }
    }
    if (set <= 0) return false;  // the empty set, or beyond the total
    for (int k = 0; k < kReels; ++k) {
        if (!kReelSetTbl[set][k]) continue;
        const uint32_t r = rng.range(0, 256);
        int rows = 0;
        int32_t total = 0;
        for (int n = 0; n < 4; ++n) {
            total += kFree2CountTbl[k][n];
            if (r < static_cast<uint32_t>(total)) {
                rows = n + 1;
                break;
            }
        }
        // Distinct rows by drawing again on a repeat; a generator stuck on one
        // value must not hang the game, so give up after a while and take the
        // lowest rows still free.
        int marked = 0;
        for (int tries = 0; marked < rows && tries < 64; ++tries) {
            const uint32_t j = rng.range(0, kVisibleRows - 1);
            if (j < kVisibleRows && !marks[k][j]) {
                marks[k][j] = 1;
                ++marked;
            }
        }
        for (int j = 0; marked < rows && j < kVisibleRows; ++j) {
            if (!marks[k][j]) {
                marks[k][j] = 1;
                ++marked;
            }
        }
    }
    return true;
}

extern NumericData numeric;
