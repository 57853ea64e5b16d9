// The bonus games of a machine played on their own, kept between runs.
//
// Their awards depend on the bonus code and the seed alone, not on the
// strips, so a report that needs another machine's bonus run for the same
// seed and count reads it back instead of playing millions of games again.
// A kept run names the slotmath program it came from (its size and time),
// so a rebuilt tool plays its own.
//
// The folder is $SLOTMATH_CACHE, else $XDG_CACHE_HOME/slotmath, else
// ~/.cache/slotmath; SLOTMATH_CACHE=off keeps nothing.
#pragma once

#include <cstdint>
#include <string>

#include "tools/slotmath/monte_carlo.h"

// The cache file of (machine, seed, games), or "" when nothing is kept.
std::string bonusCachePath(int machine, uint64_t seed, uint64_t games);

// The kept run into `out`; false when there is none or it does not read whole.
bool loadBonusRun(int machine, uint64_t seed, uint64_t games, BonusStats& out);
// Keeps the run; a folder that cannot be written keeps nothing.
void saveBonusRun(int machine, uint64_t seed, const BonusStats& run);
