// Win evaluation of a visible window: special symbols, then the 50 lines.
//
// Plain functions over the window and a PayOut: the settlement of every
// spin (settle_spin.h, free_series.h), for the game and the math tool
// alike. The evaluation writes only the result; counting a spin's features
// into the player record is the game's (reels/win_line.h), once per spin
// when it shows its last evaluation.
#pragma once

#include <cstdint>

#include "settle/pay_out.h"
#include "settle/spin_defs.h"

// What the evaluation decided besides the result in PayOut.
struct WinCount {
    int free_reels;   // reels showing symbol 9
    int bonus_reels;  // reels showing symbol 11 (0 when free games started first)
    int hight_reels;  // reels showing symbol 10 (0 when free games or the bonus started first)
    int pic_status;   // pic status after the evaluation (see countWinLines)
};

// Evaluates `window` into `out` (initBetLine first). `bet` is the coins per
// line, `bet_rate` the machine's bet rate for the win class. The pic status
// goes in as it stands (0 at a spin start) and comes out as the evaluation's
// calls would leave it: 6 when a special count reaches 2, 5 when it reaches
// 3 or more, then the win class 1..4 when it was still 0. With `record`
// false, pay_total, win_flag and the win class are left alone.
WinCount countWinLines(const PicWindow& window, PayOut& out, uint32_t bet, uint32_t bet_rate,
                       bool record, int pic_status);

// Win class 1..4 of a total against the bet rate (0 for no win).
int winClass(uint32_t total, uint32_t bet_rate);

// The features a result started, as the record counts them.
struct SpinFeatures {
    bool free_game;   // "FreeGame"
    bool bonus_game;  // "BonusGame"
    bool hight_game;  // "HightGame"
    int long_pic_lines;  // "LongPic": paying lines of 4 or 5 long symbols, each counts
};
SpinFeatures spinFeatures(const PayOut& result);

// What a game's final evaluation started, as the cycles announce it: the
// flags of the evaluation after the wild feature (free games first, then
// the bonus, then the zone: the order the evaluation sets them in).
int startedHitKind(const PayOut& result);
// Reels showing the symbol of a hit kind 1 (free) or 2 (zone) in the result.
int startedReels(const PayOut& result, int kind);
