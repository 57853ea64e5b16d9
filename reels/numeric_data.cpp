/*
 * Keeps the production values of the settled spin and the marks and hold counts of the free games
 * for others to show. The constructor copies the constant tables into the member tables; later the
 * save and show methods take their state from drawpic's stop window or from the caller's marks.
 * The two save methods read stop_pic_tbl, so settingStopPicTbl must have run for the current stop.
 */
#include "reels/numeric_data.h"

#include <cstring>

#include "reels/draw_pic.h"
#include "reels/machine_data.h"
#include "scene/shared_values.h"
#include "settle/free_series.h"


// --- NumericData ----------------------------------------------------------------------

NumericData::NumericData()
    : jackpot_flag(0), pic_status(0), production_notice(0), production_spin(0), production_reel(0),
      production_after(0), free1_flag(0), free2_flag(0), free3_flag(0) {
    fillProductionTable(production_table);
    std::memset(reel_after_mark, 0, sizeof(reel_after_mark));
    std::memset(free1_hold_count, 0, sizeof(free1_hold_count));
    std::memset(free1_object_no, 0, sizeof(free1_object_no));
    for (int i = 0; i < kReelSets; ++i) {
        free2_row_table[i][0] = kFree2RowTbl[i];
        for (int k = 0; k < kReels; ++k) free2_row_table[i][1 + k] = kReelSetTbl[i][k];
    }
    for (int k = 0; k < kReels; ++k) {
        free2_count_table[k][0][0] = 0;  // no marked row: never drawn
        free2_count_table[k][0][1] = 0;
        // The source table starts at one marked row, so its entry n moves to n + 1: index 3 holds
        // the weight for 3 rows.
        for (int n = 0; n < 4; ++n) {
            free2_count_table[k][n + 1][0] = kFree2CountTbl[k][n];
            free2_count_table[k][n + 1][1] = n + 1;
        }
    }
    // The slots start at -1 rather than zero because addFree2EffectNo takes -1 as the sign of a
    // free slot.
    for (int32_t& e : free2_effect_no) e = -1;
    std::memset(free2_row_mark, 0, sizeof(free2_row_mark));
    std::memset(free3_row_mark, 0, sizeof(free3_row_mark));
}

void NumericData::clearProduction() {
    production_notice = production_spin = production_reel = production_after = 0;
}

int NumericData::getFreeGameNum(unsigned kind, unsigned count) const {
    // The counts are the machine's row of kMachineDataTbl, read where the
    // settlement reads them.
    if (count > 5) return 0;
    const int reels = static_cast<int>(count);
    if (kind == 1) return freeGamesFor(slot_type_id, reels);
    if (kind == 2) return zoneGamesFor(slot_type_id, reels);
    return 0;
}

void NumericData::saveFree1Production() {
    free1_flag = updateFree1Holds(drawpic.stop_pic_tbl, free1_hold_count) ? 1 : 0;
}

void NumericData::showFree2Marks(const uint8_t marks[kReels][kVisibleRows], bool marked) {
    for (int32_t& e : free2_effect_no) e = -1;
    std::memcpy(free2_row_mark, marks, sizeof(free2_row_mark));
    free2_flag = marked ? 1 : 0;
}

void NumericData::addFree2EffectNo(int entry) {
    // The entry goes into the first free slot; with all 20 taken it is not stored.
    for (int32_t& e : free2_effect_no) {
        if (e == -1) {
            e = entry;
            return;
        }
    }
}

void NumericData::saveFree3Production() {
    for (int k = 0; k < kReels; ++k) {
        for (int j = 0; j < kVisibleRows; ++j) {
            // Row 0 of the stop window lies above the visible rows, so visible row j is read at j
            // + 1. Marks are only added here: a wild seen in one game stays marked until
            // resetFree3Flag, even when the reel has moved on.
            if (drawpic.stop_pic_tbl[j + 1][k] == kPicWild) {
                free3_row_mark[k][j] = 1;
                free3_flag = 1;
            }
        }
    }
}

void NumericData::resetFree3Flag() {
    std::memset(free3_row_mark, 0, sizeof(free3_row_mark));
    free3_flag = 0;
}

