// The game's source for the bonus games' rules (settle/bonus_random.h): the
// one random stream of rules/random.h, so --seed covers every draw.
#pragma once

#include <cstdint>

#include "rules/random.h"
#include "settle/bonus_random.h"

// The game's own door: every draw of a bonus game played on screen.
struct GameBonusRandom {
    uint8_t byte() { return randomByte(); }
    uint32_t range(uint32_t min, uint32_t max) { return getRamdam(min, max); }
};
