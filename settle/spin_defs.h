// Sizes, symbol ids and the random-source shape shared by the settlement
// code (stops, windows, evaluation, production draws) and everything that
// presents a settled spin.
#pragma once

#include <concepts>
#include <cstdint>

constexpr int kReels = 5;        // reels 0..4 in code, 1..5 for the player
constexpr int kVisibleRows = 4;  // rows 0..3 of the visible window, 0 on top
constexpr int kStopRows = 7;     // stop window: one row above, two below
constexpr int kStripLength = 64; // positions of every strip, arithmetic mod 64
constexpr int kSymbolIds = 14;   // ids 0..13; the picture tables hold exactly these
constexpr int kPaySymbols = 13;  // pay table rows: symbols 1..13
constexpr int kPayCounts = 5;    // pay table columns: counted 1..5 times
constexpr int kLines = 50;       // every line is always played

// Symbol ids with a role of their own; 1..8 are the ordinary line symbols.
constexpr int kPicEmpty = 0;   // drawn like symbol 1, never pays
constexpr int kPicFree = 9;    // three reels or more start free games
constexpr int kPicHight = 10;  // three reels or more start the High Chance Zone
constexpr int kPicBonus = 11;  // reels 2, 3 and 4 start the bonus game
constexpr int kPicWild = 12;   // stands in for 1..8 and 13 after reel 1
constexpr int kPicLong = 13;   // the tall line symbol

// Hit kinds of a spin's special symbols (getHitPic, the reel-back rows).
constexpr int kHitNone = 0;
constexpr int kHitFree = 1;
constexpr int kHitHight = 2;
constexpr int kHitBonus = 3;

using StripSet = int[kReels][kStripLength];  // [reel][position]
using PicWindow = int[kVisibleRows][kReels];  // [row][reel], draw_pic_tbl's shape
using StopWindow = int[kStopRows][kReels];    // [row][reel], stop_pic_tbl's shape

// The settlement functions draw through any type with this member, so the
// game passes GameRandom (getRamdam) and a simulator a fast seeded generator.
// range(min, max) is uniform with both ends included.
template <class R>
concept SpinRandom = requires(R& r, uint32_t v) {
    { r.range(v, v) } -> std::convertible_to<uint32_t>;
};
