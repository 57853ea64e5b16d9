#include "reels/win_line.h"

#include <cstdint>

#include "reels/draw_pic.h"
#include "reels/numeric_data.h"
#include "rules/amounts.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "scene/shared_values.h"

void countSpinFeatures(const PayOut& result, UserData& record) {
    const SpinFeatures f = spinFeatures(result);
    if (f.free_game) countUp(record.free_game_count);
    if (f.bonus_game) countUp(record.bonus_game_count);
    if (f.hight_game) countUp(record.high_game_count);
    addTo(record.long_pic_count, f.long_pic_lines);
}

WinCount countingWinLineInPlay(bool record) {
    const auto machine = static_cast<unsigned>(slot_type_id);
    const auto step = static_cast<unsigned>(bet_coin_id);
    const WinCount wc = countWinLines(drawpic.draw_pic_tbl, payout, getBetCoin(machine, step, 1),
                                      getBetRate(machine, step), record, numeric.pic_status);
    numeric.setPicStatus(wc.pic_status);
    return wc;
}
