// Presentation odds of a settled spin and the free games' wild bookkeeping.
//
// One instance, `numeric`. It shows what the settlement drew for the spin
// under way (settle/settle_spin.h, settle/free_series.h): the production of
// a paid spin or zone game, the reels marked for an after presentation, the
// jackpot draw, machine 2's marked cells, and keeps the per-machine
// free-game state between the games of a series. None of it changes what
// is paid, and nothing here draws.
#pragma once

#include <cstdint>

#include "reels/reel_defs.h"
#include "settle/free_series.h"
#include "settle/production.h"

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

    void setPicStatus(int status) { pic_status = status; }
    void clearProduction();
    int getProductionNotice() const { return production_notice; }
    int getProductionSpin() const { return production_spin; }
    int getProductionReel() const { return production_reel; }
    int getProductionAfter() const { return production_after; }
    // Games for kind 1 (free games) or 2 (zone) and 3..5 symbols on the open
    // machine; 0 for anything outside the table.
    int getFreeGameNum(unsigned kind, unsigned count) const;
    void saveFree1Production();
    // Machine 2: the settled free game's marked cells (`marked`: any) shown;
    // the effect entries of the last game are forgotten.
    void showFree2Marks(const uint8_t marks[kReels][kVisibleRows], bool marked);
    void addFree2EffectNo(int entry);
    void saveFree3Production();
    void resetFree3Flag();
};

extern NumericData& numeric;
