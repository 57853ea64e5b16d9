/*
 * Adds a settled spin's features to the player record's saturating counters; a second call for the
 * same spin would count them again.
 */
#include "reels/win_line.h"

#include <cstdint>

#include "rules/amounts.h"
#include "rules/user_data.h"

void countSpinFeatures(const PayOut& result, UserData& record) {
    const SpinFeatures f = spinFeatures(result);
    if (f.free_game) countUp(record.free_game_count);
    if (f.bonus_game) countUp(record.bonus_game_count);
    if (f.hight_game) countUp(record.high_game_count);
    addTo(record.long_pic_count, f.long_pic_lines);
}
