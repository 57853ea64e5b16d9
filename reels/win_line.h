// The game's side of the win evaluation (settle/win_eval.h): the evaluation
// of drawpic into payout, and the features a spin started counted into the
// player record. The spin cycle counts them once, with countSpinFeatures,
// after the spin's last evaluation (a restart, a reel back or a wild feature
// evaluates the same spin again).
#pragma once

#include <cstdint>

#include "reels/pay_out.h"
#include "settle/win_eval.h"

class UserData;

// Adds what the result started to the record's counts: one for each feature,
// one for each long-symbol line of LongPic. Once per spin, with its last
// evaluation.
void countSpinFeatures(const PayOut& result, UserData& record);

// The game's evaluation of drawpic into payout for the open machine and bet
// step, with numeric's pic status; machines' countingWinLine is thin over it.
WinCount countingWinLineInPlay(bool record);
