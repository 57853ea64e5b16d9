// The game's one random source and the uniform draw every lottery uses.
//
// By default the source is seeded from the operating system's random device
// at its first word, so the shipped game cannot be replayed from outside. setRandomSeed switches the source to a
// generator seeded once (the --seed option, tests, the math tool): from then
// on every draw of the run is reproducible. Main thread only.
#pragma once

#include <cstdint>
#include <random>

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

// Where the source stands: the seed of its generator and the words drawn
// from it since. A bonus game keeps the position it started at, so a
// relaunch can draw its numbers again (RandomReplay). Unseeded, the source
// is a generator seeded once from the operating system's device.
struct RandomPosition {
    uint32_t seed = 0;
    uint64_t words = 0;
    bool operator==(const RandomPosition&) const = default;
};
RandomPosition randomPosition();

// The source's words again from a saved position, apart from the source:
// the same draws (range as getRamdam, byte as randomByte) the game took
// from there on. Replaying is linear in the words skipped.
class RandomReplay {
public:
    explicit RandomReplay(RandomPosition at);
    uint32_t word();
    uint8_t byte() { return static_cast<uint8_t>(word() & 0xFFu); }
    uint32_t range(uint32_t min, uint32_t max) { return ramdamFromWord(word(), min, max); }
    // Where the replay stands now: its start and the words drawn since.
    RandomPosition position() const { return at_; }

private:
    std::mt19937 gen_;
    RandomPosition at_;
};

// The source plays on from a saved position (a series resumed at launch):
// the next word is the one drawn there before. Seeded or not, the source
// keeps its kind; only its generator moves.
void continueRandomFrom(RandomPosition at);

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
