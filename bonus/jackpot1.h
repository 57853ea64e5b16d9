// Machine 1's bonus game on screen: the reels give way to a small three-cell
// reel, a spin press starts it and reveals the multipliers behind the two
// gates, the landed symbol sets what every tap of the timed tap phase pays,
// then a gate pick and the award.
//
// Driven by machine 1's modes 81 to 89 (machines/machine_frame.cpp):
// initJackpot1 once, mainJackpot1 every frame until it returns 10, then
// exitJackpot1. Every draw and sum is Jackpot1Round's (bonus/jackpot1_rules.h)
// through the game's random door; this class keeps the hit tests, the one
// tap a frame and the nodes.
#pragma once

#include <cstdint>
#include <string>

#include "bonus/jackpot1_rules.h"
#include "bonus/jackpot_screen.h"

// Steps of the game's own; the shared ones are JackpotStep.
enum Jackpot1Step : uint32_t {
    kJp1ReelShow = 10,  // 61 frames, then the small reel replaces the reels
    kJp1WaitSpin = 20,  // waits for the spin button
    kJp1Spinning = 30,  // 241 frames, then the stop command
    kJp1Landing = 40,   // 30 frames, then the landed symbol is read
    kJp1FirstTap = 41,  // waits for a tap inside the whole tap area
    kJp1Tapping = 50,   // the timed tap phase
};

class Jackpot1 : public JackpotScreen {
public:
    Jackpot1() = default;
    Jackpot1(const Jackpot1&) = default;
    Jackpot1& operator=(const Jackpot1&) = default;
    virtual ~Jackpot1() = default;

    Jackpot1Round round;       // the settled game: reel place, symbol, gates, coins
    bool touch_flag = false;   // a touch on the tap area waits to be handled (one a frame)
    float touch_x = 0.0f;      // where it was
    float touch_y = 0.0f;
    int e8 = kNoEntry;         // the light behind the small reel
    int e9 = kNoEntry, e10 = kNoEntry, e11 = kNoEntry;  // its cells; E10 the middle one reports
    std::string push_area_name;  // "id_push_area" while the tap area stands

    void initJackpot1();
    uint32_t mainJackpot1();
    void exitJackpot1();

    // One accepted tap at (touch_x, touch_y): the draw, its number and stars.
    void dispGetCoinEffect();
    // The taps so far, reaching `phase_frame` of the tap phase, saved.
    void saveTaps(int phase_frame);
    void setPushArea(const std::string& name, float x, float y);
    void deleatePushArea();
    // The tap area's touch-began handler: notes the touch, never claims it.
    bool onPushArea(float x, float y);
    int64_t get_coin() const { return round.get_coin; }
};

extern Jackpot1& jackpot1;
