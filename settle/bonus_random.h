// The random source the bonus games' rules draw from.
//
// The games take two kinds of draws: single bytes (the small reel's start,
// the point draws, the multiplier rank and the gate placement) and uniform
// ranges with both ends included (cards, dice, falling coins). The rules are
// templates over any type with both members, so the game passes
// GameBonusRandom (bonus/bonus_random.h, over rules/random.h's randomByte and
// getRamdam, seeded by --seed) and the simulator a fast seeded generator
// wrapped in BonusRandomFrom.
#pragma once

#include <concepts>
#include <cstdint>

#include "settle/spin_defs.h"

template <class R>
concept BonusRandom = requires(R& r, uint32_t v) {
    { r.byte() } -> std::convertible_to<uint8_t>;
    { r.range(v, v) } -> std::convertible_to<uint32_t>;
};

// Any spin-settlement generator (range only) as a bonus source; a byte is
// range(0, 255). Holds a reference, so the caller's generator advances.
template <SpinRandom R>
struct BonusRandomFrom {
    R& gen;
    uint8_t byte() { return static_cast<uint8_t>(gen.range(0, 255)); }
    uint32_t range(uint32_t min, uint32_t max) { return gen.range(min, max); }
};
