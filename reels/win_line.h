// The game's side of the win evaluation (settle/win_eval.h): the features a
// settled spin started, counted into the player record. The spin cycle
// counts them once, with countSpinFeatures, when it shows the spin's last
// evaluation (a reel back or a wild feature changes what the first showed).
#pragma once

#include <cstdint>

#include "reels/pay_out.h"
#include "settle/win_eval.h"

class UserData;

// Adds what the result started to the record's counts: one for each feature,
// one for each long-symbol line of LongPic. Once per spin, with its last
// evaluation.
void countSpinFeatures(const PayOut& result, UserData& record);
