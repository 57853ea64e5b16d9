// The bonus games' rules live in settle/ with the rest of the settlement;
// the game draws them through GameBonusRandom.
#pragma once

#include "bonus/bonus_random.h"
#include "settle/jackpot1_rules.h"
