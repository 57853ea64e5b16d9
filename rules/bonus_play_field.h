// The bonus game's decisions (settle/bonus_play.h) as a field of the
// "PlayingGame" value, just before the game's history row: absent when the
// player has decided nothing, else "taps tap_frame n" and the n ended coins,
// all numbers, so the row stays a line of numbers after its version word.
#pragma once

#include <istream>
#include <string>

#include "settle/bonus_play.h"

// The field with a space after it, or "" when there is nothing decided.
std::string encodeBonusPlay(const BonusPlay& play);
// Reads the field where it stands in `in`: none (`play` left empty) when the
// history row ("g1 ...") comes next. False, with `why`, for a field cut
// short or a coin count past the coins of a game; the values themselves are
// judged with the rest of the game (checkBonusPlay).
bool readBonusPlay(std::istream& in, BonusPlay& play, std::string* why = nullptr);
