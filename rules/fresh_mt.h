// The first words of a freshly seeded std::mt19937, made without building
// its whole state. getRamdam seeds a new generator for every draw and uses
// one or two of its words; std::mt19937 fills all 624 state words and then
// regenerates all 624 before the first word comes out, while word k (k < 227)
// of a fresh generator depends only on seeded state words k, k + 1 and
// k + 397. FreshMt19937 computes just those, so it gives the same words as
// std::mt19937(seed) in the same order, several times faster. Past word 227
// (a draw rejected 227 times in a row: never seen in practice) it hands over
// to a real std::mt19937 moved on by as many words.
//
// Used by rules/random.cpp only; the tests compare it with std::mt19937.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

class FreshMt19937 {
public:
    explicit FreshMt19937(uint32_t seed) : seed_(seed) { mt_[0] = seed; }

    uint32_t operator()() {
        if (k_ >= kDirectWords) {
            if (!tail_) {
                tail_ = std::make_unique<std::mt19937>(seed_);
                tail_->discard(kDirectWords);
            }
            return static_cast<uint32_t>((*tail_)());
        }
        fill(k_ + kShift + 1);
        const uint32_t y = (mt_[k_] & 0x80000000u) | (mt_[k_ + 1] & 0x7fffffffu);
        uint32_t x = mt_[k_ + kShift] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        ++k_;
        x ^= x >> 11;
        x ^= (x << 7) & 0x9d2c5680u;
        x ^= (x << 15) & 0xefc60000u;
        x ^= x >> 18;
        return x;
    }

private:
    static constexpr int kWords = 624;
    static constexpr int kShift = 397;
    static constexpr int kDirectWords = kWords - kShift;  // words made from untwisted state only

    // Seeds state words up to n - 1, as std::mt19937's seed does.
    void fill(int n) {
        for (; filled_ < n; ++filled_) {
            const uint32_t p = mt_[filled_ - 1];
            mt_[filled_] = 1812433253u * (p ^ (p >> 30)) + static_cast<uint32_t>(filled_);
        }
    }

    uint32_t seed_;
    uint32_t mt_[kWords];
    int filled_ = 1;
    int k_ = 0;
    std::unique_ptr<std::mt19937> tail_;
};
