// The stop draw and the windows it shows: the five stops of a spin (with the
// forced free-game stops), the visible and stop windows read off the strips,
// and the decoy swaps of a restart and a reel back. Plain functions over the
// arrays they are given; the random source is the caller's (SpinRandom).
#pragma once

#include <cstdint>

#include "settle/spin_defs.h"

// --- compiled-in tables ------------------------------------------------------

// Spins without a free game after which the stops are forced.
constexpr int kForcedStopSpins = 100;
// The forced stops, reels 1..5: they show the free-game symbol (slotmath check).
constexpr int kForcedFreeStops[kReels] = {20, 40, 39, 2, 34};

// Restart decoys: the reel first lands on pos[reel], then spins again to its
// real stop. Weights total 256.
struct RestartRow {
    int weight;
    int pos[kReels];  // decoy stop per reel
};
constexpr int kRestartRows = 20;
constexpr RestartRow kRestartTbl[kRestartRows] = {
    {14, {63, 3, 26, 13, 26}},   // 1
    {14, {11, 13, 52, 26, 39}},  // 2
    {12, {33, 24, 59, 52, 46}},  // 3
    {12, {52, 52, 59, 52, 46}},  // 4
    {14, {1, 63, 24, 12, 1}},    // 5
    {13, {14, 14, 27, 27, 12}},  // 6
    {12, {53, 40, 53, 37, 27}},  // 7
    {12, {53, 53, 53, 53, 53}},  // 8
    {14, {2, 1, 7, 15, 2}},      // 9
    {13, {15, 12, 23, 28, 15}},  // 10
    {12, {15, 12, 23, 28, 28}},  // 11
    {12, {54, 54, 51, 54, 34}},  // 12
    {14, {3, 16, 3, 3, 3}},      // 13
    {13, {16, 29, 16, 16, 13}},  // 14
    {12, {23, 38, 46, 29, 25}},  // 15
    {12, {55, 55, 55, 42, 42}},  // 16
    {14, {17, 4, 4, 4, 4}},      // 17
    {13, {24, 30, 17, 17, 11}},  // 18
    {12, {43, 43, 56, 43, 56}},  // 19
    {12, {56, 43, 56, 43, 56}},  // 20
};

// Reel back: the reel lands on pos[reel] and slides on to pos[reel] + 1,
// where the hit kind's symbol comes into view. Two rows per kind, weight 128.
struct ReelBackRow {
    int hit_kind;  // kHitFree, kHitHight or kHitBonus
    int weight;
    int pos[kReels];  // first stop per reel; the final one is pos + 1 (<= 63)
};
constexpr int kReelBackRows = 6;
constexpr ReelBackRow kReelBackTbl[kReelBackRows] = {
    {kHitFree, 128, {17, 24, 37, 62, 50}},   // 1 free-game symbol
    {kHitFree, 128, {43, 43, 37, 62, 56}},   // 2 free-game symbol
    {kHitHight, 128, {37, 55, 18, 18, 5}},   // 3 high-chance symbol
    {kHitHight, 128, {57, 55, 18, 37, 29}},  // 4 high-chance symbol
    {kHitBonus, 128, {0, 47, 11, 32, 0}},    // 5 bonus symbol (reels 2..4 only)
    {kHitBonus, 128, {0, 47, 62, 32, 0}},    // 6 bonus symbol (reels 2..4 only)
};

// --- plain settlement functions ------------------------------------------------

// True while the record calls for the forced free-game stops.
constexpr bool forcedFreeStops(int spin_counter, int free_game_count) {
    return spin_counter >= kForcedStopSpins && free_game_count == 0;
}

// New stops for the five reels; restart_reel is cleared. With `forced` the
// random values are drawn all the same (the draw count of a spin does not
// depend on the record) and replaced by kForcedFreeStops.
template <SpinRandom R>
void drawStops(R& rng, bool forced, int draw_reel[kReels], int restart_reel[kReels]) {
    for (int k = 0; k < kReels; ++k) {
        draw_reel[k] = static_cast<int>(rng.range(0, kStripLength - 1));
        restart_reel[k] = 0;
    }
    if (forced) {
        for (int k = 0; k < kReels; ++k) draw_reel[k] = kForcedFreeStops[k];
    }
}

// Strip position `pos` (any integer) reduced into 0..63.
constexpr int stripIndex(int pos) { return ((pos % kStripLength) + kStripLength) % kStripLength; }

// Visible window: row r of reel k is strips[k][draw_reel[k] + r].
void buildDrawWindow(const StripSet& strips, const int draw_reel[kReels], PicWindow& out);
// Stop window: row r of reel k is strips[k][draw_reel[k] - 1 + r].
void buildStopWindow(const StripSet& strips, const int draw_reel[kReels], StopWindow& out);

// Restart swap for reel k with a value 0..255: saves the real stop in
// restart_reel[k] and puts the chosen decoy into draw_reel[k]. False (and
// nothing changed) for a reel outside 0..4 or a value of 256 or more.
bool restartSwap(int reel, uint32_t value, int draw_reel[kReels], int restart_reel[kReels]);
// Reel-back swap for reel k, value 0..255 and hit kind 1..3: draw_reel[k] =
// the row's stop, restart_reel[k] = that stop + 1. False (nothing changed) for
// a reel, value or hit kind out of range.
bool reelBackSwap(int reel, uint32_t value, int hit_kind, int draw_reel[kReels],
                  int restart_reel[kReels]);
