// Machine 2's bonus game on screen: twelve numbered cards are dealt over the
// reels, a spin press throws two dice and reveals the multipliers, every card
// showing a thrown face lights and pays, then a gate pick and the award.
//
// Driven by machine 2's modes 81 to 89 (machines/machine_frame.cpp):
// initJackpot2 once, mainJackpot2 every frame until it returns 10, then
// exitJackpot2. The deal, the throw and the sums are Jackpot2Round's
// (bonus/jackpot2_rules.h) through the game's random door.
#pragma once

#include <cstdint>

#include "bonus/jackpot2_rules.h"
#include "bonus/jackpot_screen.h"

enum Jackpot2Step : uint32_t {
    kJp2ReelsAway = 10,  // 61 frames, then the reels hide and the centre gate opens
    kJp2Wait = 11,       // 31 frames
    kJp2Deal = 12,
    kJp2LayCards = 13,   // a row of cards every 4 frames
    kJp2Dice = 19,       // the hint and the two dice
    kJp2WaitSpin = 20,   // waits for the spin button
    kJp2Throw = 21,
    kJp2Rolling = 30,    // 181 frames
    kJp2Light = 40,      // matching cards light
    kJp2Admire = 41,     // 121 frames
};

class Jackpot2 : public JackpotScreen {
public:
    Jackpot2() = default;
    Jackpot2(const Jackpot2&) = default;
    Jackpot2& operator=(const Jackpot2&) = default;
    virtual ~Jackpot2() = default;

    Jackpot2Round round;                 // the settled game: cards, dice, gates, coins
    int card_object_no[kCards] = {};     // object-pool entries of the cards, row by row (-1 none)
    int dice_effect_no[2] = {kNoEntry, kNoEntry};  // effect-pool entries of the dice
    int e_doubles = kNoEntry;            // the pair's multiplier picture

    void initJackpot2();
    uint32_t mainJackpot2();
    void exitJackpot2();
};

extern Jackpot2& jackpot2;
