// The simulator's random source: xorshift64* seeded through splitmix64. It
// has the shape the settlement functions draw through (SpinRandom), so a
// simulated spin runs the same code as the game with a faster generator.
#pragma once

#include <cstdint>

// splitmix64: turns a seed and a stream number into a well-mixed state.
constexpr uint64_t mixSeed(uint64_t seed, uint64_t stream) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (stream + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return z != 0 ? z : 0x9E3779B97F4A7C15ULL;  // xorshift must not start at 0
}

struct FastRandom {
    uint64_t s;  // state, never 0

    explicit FastRandom(uint64_t seed) : s(seed != 0 ? seed : 0x9E3779B97F4A7C15ULL) {}

    // Uniform in min..max, both ends included (multiply-shift; the bias of
    // at most 2^-32 per draw is far below any figure the reports show).
    uint32_t range(uint32_t min, uint32_t max) {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        const uint64_t word = (s * 0x2545F4914F6CDD1DULL) >> 32;
        return min + static_cast<uint32_t>((word * (uint64_t{max} - min + 1)) >> 32);
    }
};
