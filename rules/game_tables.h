// The game's fixed rule tables: the 100-row level table with its rank titles,
// the bet table (coins per win line) and the experience bands of a spin.
// Pure functions, no state; safe to call from anywhere on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "settle/bet_table.h"

// One level: experience from exp_min (inclusive) to exp_max (exclusive).
struct LevelRange {
    int64_t exp_min;    // first experience value of this level
    int64_t exp_max;    // first experience value of the next level
    int level;          // level shown to the player (row + 1)
    const char* title;  // rank title shown with the level
};

constexpr int kLevelRows = 100;
extern const LevelRange level_range_tbl[kLevelRows];

// Experience for one spin from the integer ratio win / bet. A spin without a
// win earns 0. A bet of 0 never happens in play; it earns 0 too.
unsigned getExValue(unsigned bet, unsigned win);

// Row accessors, row 0..99 (level n is row n - 1). Rows outside the table
// are clamped to the nearest row so a bad row never reads past the table.
int64_t getLevelExp1(int row);  // the row's minimum experience
int64_t getLevelExp2(int row);  // the row's maximum experience
int getLevel(int row);          // the row's level number
std::string getLevelRankTitle(int row);

// First row whose range holds exp (full 64-bit comparison); the last row
// for experience beyond the top level; current_row below the table (only a
// damaged record has negative experience).
int levelRowForExperience(int64_t exp, int current_row);
