// Rules of machine 1's bonus game: a small reel picks a symbol, every tap of
// the timed tap phase draws a coin amount from that symbol's point row, and a
// gate pick (settle/bonus_gate.h) sets the multiplier.
//
// Jackpot1Round holds one game's settled values. Who calls what:
//   step 10 (reels hidden)     startReel(rng)     one byte: the reel's strip position p
//   step 20 (spin press)       revealGates(rng)   rank and placement bytes
//   step 40 (reel stopped)     landReel(param_d)  the symbol effect 40 reports
//   steps 41 and 50            tap(rng)           once per accepted tap: one byte;
//                                                 returns the coin index for effect 41
//   step 61 (every frame)      pressGates(b1, b2) true once the pick is made
//   step 70                    award(bet_rate)    what to credit
// The frame steps keep the hit tests (tap area, closing gates) and the one
// tap per frame of touch_flag; this file only counts what they accept.
//
// The small reel's contract with effect 40: its middle cell (E10) starts on
// strip position p and, on the stop command, lands on p again after whole
// turns, reporting kSmallReelStrip[p] in param_d. So the symbol is settled
// by startReel; the simulator takes smallReelSymbol(p) without a frame.
#pragma once

#include <cstdint>

#include "settle/bonus_gate.h"
#include "settle/bonus_random.h"
#include "settle/spin_defs.h"

// --- tables ------------------------------------------------------------------

constexpr int kSmallReelLength = 64;  // positions 0..63, picked by the low 6 bits of a byte
constexpr int kPointSymbols = 11;     // point table rows: symbols 0..10
constexpr int kPointCoins = 19;       // coin indexes 0..18

// The small reel's strip: symbols 1..10, the rich ones rare (counts 10, 10,
// 9, 8, 7, 6, 5, 4, 3, 2), no symbol twice in a row, the end wrapping to the
// start. Symbol 0 (empty) is left off: it is drawn like symbol 1.
constexpr int kSmallReelStrip[kSmallReelLength] = {
    1, 5, 8, 10, 9, 7, 6, 4,  // 0..7
    3, 2, 1, 3, 4, 5, 6, 2,   // 8..15
    7, 1, 3, 8, 4, 2, 5, 1,   // 16..23
    9, 6, 3, 2, 4, 7, 1, 5,   // 24..31
    3, 2, 4, 10, 8, 6, 1, 2,  // 32..39
    5, 3, 7, 1, 4, 2, 9, 6,   // 40..47
    3, 1, 5, 2, 8, 4, 3, 7,   // 48..55
    1, 6, 2, 5, 4, 3, 1, 2,   // 56..63
};

// Weights of the coin indexes per symbol. A row need not total 256: see
// pointIndexForByte.
constexpr int kPointTbl[kPointSymbols][kPointCoins] = {
    {128, 96, 32},                                            // 0 empty (none)
    {96, 96, 64, 32},                                         // 1
    {64, 96, 64, 32, 32},                                     // 2
    {32, 64, 96, 96, 32, 16},                                 // 3
    {16, 32, 64, 0, 32, 48},                                  // 4 (totals 192)
    {0, 0, 0, 0, 16, 32, 80, 48, 32, 16},                     // 5
    {0, 0, 0, 0, 0, 0, 48, 80, 48, 32},                       // 6
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 116, 64, 32, 24, 16, 0, 0, 0, 0, 4},  // 7
    {0, 0, 0, 0, 0, 0, 32, 40, 48, 64, 32, 18, 10, 4},        // 8
    {0, 0, 0, 0, 0, 0, 16, 32, 40, 72, 48, 24, 16, 8},        // 9
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 116, 64, 32, 24, 16, 0, 0, 0, 0, 4},  // 10
};

// Coins per index; effect 41 shows picture c for index c.
constexpr int kPointCoin[kPointCoins] = {
    10, 20, 30, 40, 50, 60, 70, 80, 90, 100,  // 0..9
    200, 300, 400, 500, 600, 700, 800, 900,   // 10..17
    1000,                                     // 18
};

// Effect 41's picture for -50 (machine 3's plaque); 0..18 are kPointCoin.
constexpr int kNumberPicMinus50 = 19;
// No number picture shows (nothing was credited).
constexpr int kNoNumberPic = -1;

constexpr bool smallReelStripInRows() {
    for (int s : kSmallReelStrip)
        if (s < 1 || s >= kPointSymbols) return false;
    return true;
}
static_assert(smallReelStripInRows(), "every strip symbol has a point row");

// Frames of the game's timed steps.
constexpr int kSmallReelSpinFrames = 241;  // step 30: the reel spins, then the stop command
constexpr int kSmallReelStopFrames = 30;   // step 40: until the landed symbol is read
constexpr int kTapPhaseFrames = 300;       // bonus_end: the gates close over the tap phase
constexpr int kTapPhaseTailFrames = 16;    // step 50 ends when bonus_count + 1 > 300 + 16

// --- plain functions ------------------------------------------------------------

constexpr int smallReelPosForByte(uint8_t r) { return r & (kSmallReelLength - 1); }

// Symbol at a strip position; any integer wraps into 0..63.
constexpr int smallReelSymbol(int pos) {
    return kSmallReelStrip[((pos % kSmallReelLength) + kSmallReelLength) % kSmallReelLength];
}

// The symbol a script reported, made safe to index kPointTbl: anything
// outside rows 0..10 is none (the empty symbol's row).
constexpr int checkedBonusSymbol(int reported) {
    return reported >= 0 && reported < kPointSymbols ? reported : kPicEmpty;
}

// Coin index for byte r: add the row's weights to r in index order, the first
// index where the sum exceeds 255 wins, 0 when none does (so symbol 4 gives
// index 0 for r < 64). A symbol outside the table is read as none.
constexpr int pointIndexForByte(int symbol, uint8_t r) {
    const int row = checkedBonusSymbol(symbol);
    int sum = r;
    for (int c = 0; c < kPointCoins; ++c) {
        sum += kPointTbl[row][c];
        if (sum > 255) return c;
    }
    return 0;
}

// Coins of an index; 0 outside 0..18.
constexpr int pointCoin(int index) {
    return index >= 0 && index < kPointCoins ? kPointCoin[index] : 0;
}

// Effect 41's picture showing `value`: the coin table's index, the plaque's
// picture for -50, kNoNumberPic for anything else (0 among them).
constexpr int numberPicForValue(int64_t value) {
    if (value == -50) return kNumberPicMinus50;
    for (int c = 0; c < kPointCoins; ++c)
        if (kPointCoin[c] == value) return c;
    return kNoNumberPic;
}

template <BonusRandom R>
int drawPointIndex(R& rng, int symbol) {
    return pointIndexForByte(symbol, rng.byte());
}

// --- one game ---------------------------------------------------------------------

struct Jackpot1Round {
    int reel_pos = 0;           // small reel's strip position p, 0..63
    int bonus_symbol = 0;       // landed symbol 0..10, 0 (none) until landReel
    GateDraw gates;             // multipliers behind the two gates
    Gate pick = Gate::None;     // the opened gate
    int64_t get_coin = 0;       // coins collected by taps
    int taps = 0;               // accepted taps

    template <BonusRandom R>
    void startReel(R& rng) {
        reel_pos = smallReelPosForByte(rng.byte());
    }
    template <BonusRandom R>
    void revealGates(R& rng) {
        gates = drawGates(rng);
    }
    void landReel(int reported_symbol) { bonus_symbol = checkedBonusSymbol(reported_symbol); }
    // One accepted tap; returns the coin index (effect 41's picture).
    template <BonusRandom R>
    int tap(R& rng) {
        const int c = drawPointIndex(rng, bonus_symbol);
        get_coin += pointCoin(c);
        ++taps;
        return c;
    }
    // The first frame with a press decides; later presses change nothing.
    bool pressGates(bool left_pressed, bool right_pressed) {
        if (pick == Gate::None) pick = pickGate(left_pressed, right_pressed);
        return pick != Gate::None;
    }
    uint32_t multi() const { return pickedMulti(gates, pick); }
    int64_t award(uint32_t bet_rate) const { return bonusAward(get_coin, multi(), bet_rate); }
};
