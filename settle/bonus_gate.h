// The end every bonus game shares: two gates hide a pair of multipliers, the
// player opens one, and the award is collected coins x multiplier x bet rate.
//
// Who calls what (the frame steps of Jackpot1/2/3, and simulateBonusGame):
//   - the step that reveals the multipliers (the spin press in games 1 and 2,
//     the first touch in game 3) calls drawGates once: a rank byte, then a
//     placement byte, in that order;
//   - the gate step calls pickGate with the two button flags every frame until
//     it says Left or Right; both flags seen in the same frame give Left;
//   - the award step calls bonusAward once and credits what it returns.
// No node, frame or sound here.
#pragma once

#include <cstdint>

#include "settle/bonus_random.h"

// --- tables ------------------------------------------------------------------

constexpr int kMultiRanks = 12;
constexpr int kMultiPictures = 7;  // picture ids 0..6 of effect 38

// Rank weights; a byte draw picks a rank, so they total 256.
constexpr int kMultiRankWeight[kMultiRanks] = {
    46,  // 0: x1 / x2
    40,  // 1: x1 / x3
    36,  // 2: x1 / x5
    28,  // 3: x2 / x3
    24,  // 4: x2 / x5
    20,  // 5: x3 / x5
    18,  // 6: x3 / x10
    16,  // 7: x5 / x10
    14,  // 8: x5 / x100
    8,   // 9: x10 / x100
    4,   // 10: x10 / x1000
    2,   // 11: x100 / x1000
};

struct MultiPair {
    uint32_t multi[2];  // first, second multiplier
    uint32_t pic[2];    // their picture ids (kMultiPictureValue)
};
constexpr MultiPair kMultiPairTbl[kMultiRanks] = {
    {{1, 2}, {0, 1}},        // 0
    {{1, 3}, {0, 2}},        // 1
    {{1, 5}, {0, 3}},        // 2
    {{2, 3}, {1, 2}},        // 3
    {{2, 5}, {1, 3}},        // 4
    {{3, 5}, {2, 3}},        // 5
    {{3, 10}, {2, 4}},       // 6
    {{5, 10}, {3, 4}},       // 7
    {{5, 100}, {3, 5}},      // 8
    {{10, 100}, {4, 5}},     // 9
    {{10, 1000}, {4, 6}},    // 10
    {{100, 1000}, {5, 6}},   // 11
};

// The multiplier each picture id of effect 38 shows.
constexpr uint32_t kMultiPictureValue[kMultiPictures] = {1, 2, 3, 5, 10, 100, 1000};

constexpr bool multiTablesAgree() {
    int total = 0;
    for (int k = 0; k < kMultiRanks; ++k) {
        total += kMultiRankWeight[k];
        for (int e = 0; e < 2; ++e) {
            const uint32_t pic = kMultiPairTbl[k].pic[e];
            if (pic >= kMultiPictures || kMultiPictureValue[pic] != kMultiPairTbl[k].multi[e]) return false;
        }
    }
    return total == 256;
}
static_assert(multiTablesAgree(), "rank weights total 256 and every picture id shows its multiplier");

// Frames of the award steps, the same in the three games.
constexpr int kAwardShotFrame = 400;     // screenshot for the social post
constexpr int kAwardMessageFrame = 401;  // the post offer's message box
constexpr int kAwardFlashFrame = 455;    // closing flash (end - 15)
constexpr int kAwardEndFrame = 470;      // the game returns to its machine

// --- draws -------------------------------------------------------------------

// Rank for byte r: add the weights to r in rank order, the first rank where
// the sum exceeds 255 wins. Every byte lands on a rank since the weights
// total 256; the 0 after the loop only guards an edited table.
constexpr int multiRankForByte(uint8_t r) {
    int sum = r;
    for (int k = 0; k < kMultiRanks; ++k) {
        sum += kMultiRankWeight[k];
        if (sum > 255) return k;
    }
    return 0;
}

// Element k (0 first, 1 second) of a rank's pair; 0 for a rank or k
// outside the table.
constexpr uint32_t multiNum(int rank, int k) {
    if (rank < 0 || rank >= kMultiRanks || k < 0 || k > 1) return 0;
    return kMultiPairTbl[rank].multi[k];
}
constexpr uint32_t multiPictureId(int rank, int k) {
    if (rank < 0 || rank >= kMultiRanks || k < 0 || k > 1) return 0;
    return kMultiPairTbl[rank].pic[k];
}

// What the two gates hide.
struct GateDraw {
    int rank = 0;              // 0..11
    uint32_t left_multi = 0;   // multiplier behind the left gate
    uint32_t right_multi = 0;  // ... behind the right gate
    uint32_t left_pic = 0;     // picture id for effect 38 on the left gate
    uint32_t right_pic = 0;    // ... on the right gate
};

// An even placement byte puts the pair's first multiplier on the left, an
// odd one on the right.
constexpr GateDraw gatesFor(int rank, uint8_t placement) {
    const int left = placement % 2 == 0 ? 0 : 1;
    return {rank, multiNum(rank, left), multiNum(rank, 1 - left), multiPictureId(rank, left),
            multiPictureId(rank, 1 - left)};
}

template <BonusRandom R>
GateDraw drawGates(R& rng) {
    const int rank = multiRankForByte(rng.byte());
    return gatesFor(rank, rng.byte());
}

// --- the pick and the award -------------------------------------------------------

enum class Gate : uint8_t { None, Left, Right };

// One frame of the gate step: the left button wins when both flags are set,
// on every machine, so both gates never open and the pick never changes.
constexpr Gate pickGate(bool left_pressed, bool right_pressed) {
    if (left_pressed) return Gate::Left;
    if (right_pressed) return Gate::Right;
    return Gate::None;
}

constexpr uint32_t pickedMulti(const GateDraw& g, Gate pick) {
    switch (pick) {
    case Gate::Left: return g.left_multi;
    case Gate::Right: return g.right_multi;
    case Gate::None: break;
    }
    return 0;
}

// collected x multiplier x bet rate in 64 bits: 300,000 tapped coins x 1000
// x a rate of 6,400 is far past 2^32. Collected coins below 0 never happen
// in play and award 0: a bonus game never takes coins. A product past the
// 64-bit range (no game comes near it) stops at INT64_MAX.
constexpr int64_t bonusAward(int64_t collected, uint32_t multi, uint32_t bet_rate) {
    if (collected <= 0) return 0;
    const uint64_t per_coin = uint64_t{multi} * bet_rate;
    if (per_coin == 0) return 0;
    if (static_cast<uint64_t>(collected) > static_cast<uint64_t>(INT64_MAX) / per_coin) return INT64_MAX;
    return collected * static_cast<int64_t>(per_coin);
}
