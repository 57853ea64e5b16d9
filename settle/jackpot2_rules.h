// Rules of machine 2's bonus game: twelve cards numbered 1..6 are dealt, two
// dice are thrown, every card showing a die's face pays 100 x that face (a
// pair of equal dice counts the matching cards twice), and a gate pick
// (settle/bonus_gate.h) sets the multiplier.
//
// Jackpot2Round holds one game's settled values. Who calls what:
//   step 12                   dealCards(rng)     getRamdam draws; card_value for object 35
//   step 20 (spin press)      revealGates(rng)   rank and placement bytes
//   step 21                   throwDice(rng)     two getRamdam(1, 6); sets get_coin
//   step 40                   cardLit(i), doubles()   which cards light, the pair picture
//   step 61 (every frame)     pressGates(b1, b2) true once the pick is made
//   step 70                   award(bet_rate)    what to credit
#pragma once

#include <cstdint>

#include "settle/bonus_gate.h"
#include "settle/bonus_random.h"

// --- tables ------------------------------------------------------------------

constexpr int kCards = 12;          // three columns, four rows, row by row
constexpr int kCardColumns = 3;
constexpr int kDiceFaces = 6;       // faces and card values 1..6
constexpr int kCoinsPerPip = 100;   // a matching card pays 100 x the face
constexpr int kDiceRollFrames = 180;  // bonus_end of the throw; step 30 waits 181
constexpr int kCardRowFrames = 4;   // step 13 lays one row every 4 frames
// A dealing draw that keeps landing on dealt cards would hang the game with a
// broken source; after this many misses the first empty card is taken. With
// a working source it never happens (at most 5 of 12 cards are dealt while
// searching, so 1000 misses in a row have a chance below 10^-380).
constexpr int kDealMaxDraws = 1000;

// --- plain functions ------------------------------------------------------------

// Coins for the dealt cards and two faces: 100 x (die1 x cards equal to
// die1 + die2 x cards equal to die2).
constexpr int64_t cardCoins(const int card_value[kCards], int die1, int die2) {
    int count1 = 0, count2 = 0;
    for (int i = 0; i < kCards; ++i) {
        count1 += card_value[i] == die1;
        count2 += card_value[i] == die2;
    }
    return int64_t{kCoinsPerPip} * (int64_t{die1} * count1 + int64_t{die2} * count2);
}

// Deal: faces 1..6 each on a card drawn with getRamdam(0, 11) until an empty
// one comes up, then every card still empty gets getRamdam(1, 6).
template <BonusRandom R>
void dealCards(R& rng, int card_value[kCards]) {
    for (int i = 0; i < kCards; ++i) card_value[i] = 0;
    for (int face = 1; face <= kDiceFaces; ++face) {
        int slot = -1;
        for (int tries = 0; tries < kDealMaxDraws && slot < 0; ++tries) {
            const uint32_t s = rng.range(0, kCards - 1);
            if (s < kCards && card_value[s] == 0) slot = static_cast<int>(s);
        }
        for (int i = 0; slot < 0 && i < kCards; ++i)
            if (card_value[i] == 0) slot = i;
        card_value[slot] = face;
    }
    for (int i = 0; i < kCards; ++i)
        if (card_value[i] == 0) card_value[i] = static_cast<int>(rng.range(1, kDiceFaces));
}

// --- one game ---------------------------------------------------------------------

struct Jackpot2Round {
    int card_value[kCards] = {};  // face 1..6 on each card, 0 before the deal
    int dice_value[2] = {};       // the two faces thrown, 0 before the throw
    GateDraw gates;               // multipliers behind the two gates
    Gate pick = Gate::None;       // the opened gate
    int64_t get_coin = 0;         // coins won by the cards

    template <BonusRandom R>
    void dealCards(R& rng) {
        ::dealCards(rng, card_value);
    }
    template <BonusRandom R>
    void revealGates(R& rng) {
        gates = drawGates(rng);
    }
    template <BonusRandom R>
    void throwDice(R& rng) {
        dice_value[0] = static_cast<int>(rng.range(1, kDiceFaces));
        dice_value[1] = static_cast<int>(rng.range(1, kDiceFaces));
        get_coin = cardCoins(card_value, dice_value[0], dice_value[1]);
    }
    // Card i shows a thrown face (it lights up once, even for a pair).
    bool cardLit(int i) const {
        if (i < 0 || i >= kCards || card_value[i] == 0) return false;
        return card_value[i] == dice_value[0] || card_value[i] == dice_value[1];
    }
    bool doubles() const { return dice_value[0] != 0 && dice_value[0] == dice_value[1]; }
    bool pressGates(bool left_pressed, bool right_pressed) {
        if (pick == Gate::None) pick = pickGate(left_pressed, right_pressed);
        return pick != Gate::None;
    }
    uint32_t multi() const { return pickedMulti(gates, pick); }
    int64_t award(uint32_t bet_rate) const { return bonusAward(get_coin, multi(), bet_rate); }
};
