#include "reels/numeric_data.h"

#include <cstring>

NumericData numeric;

NumericData::NumericData()
    : jackpot_flag(0), pic_status(0), production_notice(0), production_spin(0), production_reel(0),
      production_after(0), free1_flag(0), free2_flag(0), free3_flag(0) {
    std::memset(production_table, 0, sizeof(production_table));
    std::memset(reel_after_mark, 0, sizeof(reel_after_mark));
    std::memset(free1_hold_count, 0, sizeof(free1_hold_count));
    std::memset(free1_object_no, 0, sizeof(free1_object_no));
    std::memset(free2_row_table, 0, sizeof(free2_row_table));
    std::memset(free2_count_table, 0, sizeof(free2_count_table));
    std::memset(free2_effect_no, 0, sizeof(free2_effect_no));
    std::memset(free2_row_mark, 0, sizeof(free2_row_mark));
    std::memset(free3_row_mark, 0, sizeof(free3_row_mark));
    std::memset(free_game_num_table, 0, sizeof(free_game_num_table));
}

void resetNumericData() { numeric = NumericData(); }
