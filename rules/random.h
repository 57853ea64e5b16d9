// The game's one random source and the uniform draw every lottery uses.
//
// By default words come from the operating system's random device, so the
// shipped game cannot be replayed. setRandomSeed switches the source to a
// generator seeded once (the --seed option, tests, the math tool): from then
// on every draw of the run is reproducible. Main thread only.
#pragma once

#include <cstdint>

// Uniform integer in min..max, both ends included. Each call seeds a fresh
// MT19937 with one word from the source. min > max wraps the range in
// unsigned arithmetic (callers never do this).
uint32_t getRamdam(uint32_t min, uint32_t max);

// The draw getRamdam makes from one source word: getRamdam(min, max) is
// ramdamFromWord(randomSourceWord(), min, max). Pure, so a long run of draws
// (the statistics tests) can map words on several threads.
uint32_t ramdamFromWord(uint32_t word, uint32_t min, uint32_t max);

// Draws of the presentation alone (sparkles, papers, stars, a tumbling die's
// faces): a stream of their own beside the source, seeded with it, so that
// how many frames a presentation runs (quick spin) never moves a draw that
// decides an outcome. Same range rule as getRamdam.
uint32_t getCosmeticRamdam(uint32_t min, uint32_t max);

// One 32-bit word from the source.
uint32_t randomSourceWord();
// One byte from the same source (the bonus games' multiplier draws).
uint8_t randomByte();

// Seeded, reproducible source.
void setRandomSeed(uint32_t seed);
// Back to the operating system's random device (program-start state).
void useSystemRandom();
bool isRandomSeeded();

// The game's source in the shape the settlement functions take
// (reels/reel_defs.h, SpinRandom).
struct GameRandom {
    uint32_t range(uint32_t min, uint32_t max) { return getRamdam(min, max); }
};
