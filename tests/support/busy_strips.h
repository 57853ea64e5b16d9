// Strips on which a feature starts every few spins, for tests that want
// every path of a series or a paid game soon: plain symbols in a fixed
// pattern, then each special symbol placed `n` times on every reel it may
// show on (the bonus symbol on reels 2 to 4), and wilds in pairs after
// reel 1, at positions drawn from `seed`.
#pragma once

#include <cstdint>
#include <random>

#include "settle/spin_defs.h"
#include "settle/stops.h"

inline void busyStrips(StripSet& strips, uint32_t seed, int free_n, int zone_n, int bonus_n) {
    static constexpr int kFillers[] = {1, 2, 3, 4, 5, 6, 7, 8, 13};
    std::mt19937 gen(seed);
    for (int k = 0; k < kReels; ++k) {
        for (int p = 0; p < kStripLength; ++p) strips[k][p] = kFillers[(p * 5 + k) % 9];
        auto place = [&](int pic, int n, int run) {
            for (int placed = 0; placed < n;) {
                const int p = static_cast<int>(gen() % kStripLength);
                bool plain = true;
                for (int i = 0; i < run; ++i) plain = plain && strips[k][stripIndex(p + i)] <= 8;
                if (!plain) continue;
                for (int i = 0; i < run; ++i) strips[k][stripIndex(p + i)] = pic;
                ++placed;
            }
        };
        place(kPicFree, free_n, 1);
        place(kPicHight, zone_n, 1);
        if (k >= 1 && k <= 3) place(kPicBonus, bonus_n, 1);
        if (k >= 1) place(kPicWild, 2, 2);
    }
}
