// Machine 3's bonus game on screen: the player drags a box under thirty
// falling coins; gold coins add to the catch, the plaque takes 50 away; then a
// gate pick and the award.
//
// Driven by machine 3's modes 81 to 89 (machines/machine_frame.cpp):
// initJackpot3 once, mainJackpot3 every frame until it returns 10, then
// exitJackpot3. Touches arrive through a single-touch listener of the game's
// own node, which the exit removes with it. Steering, drops, catches and the
// award are Jackpot3Round's (bonus/jackpot3_rules.h); the falling coins are
// effect 54 entries, listed in drop order.
#pragma once

#include <cstdint>
#include <vector>

#include "bonus/jackpot3_rules.h"
#include "bonus/jackpot_screen.h"

enum Jackpot3Step : uint32_t {
    kJp3ReelsAway = 10,  // 61 frames, then the reels hide and the centre gate opens
    kJp3Wait = 11,       // 31 frames
    kJp3Box = 12,        // the box appears
    kJp3Hint = 19,
    kJp3WaitTouch = 20,  // waits for the first touch
    kJp3Catch = 30,      // the coins fall
};

class Jackpot3 : public JackpotScreen {
public:
    Jackpot3() = default;
    Jackpot3(const Jackpot3&) = default;
    Jackpot3& operator=(const Jackpot3&) = default;
    virtual ~Jackpot3() = default;

    Jackpot3Round round;             // the settled game: gates, catch, drops, the box
    bool start_flag = false;         // the first touch was seen; the coins may fall
    bool touching_flag = false;      // a finger is on the screen
    int touch_x = 0;                 // its x, whole points
    std::vector<int> coin_effect_list;  // effect entries of the falling coins, in drop order
    std::vector<int> coin_drop_list;    // each listed coin's number, 0..29 in drop order

    void initJackpot3();
    uint32_t mainJackpot3();
    void exitJackpot3();
    // One frame of the catch phase: steer, forget landed coins, drop, catch.
    void mainGame();
    bool judgeOnHit(float x, float y) const;
    Jackpot3Geometry geometry() const;

    // The machine closed mid-game: no coin or finger carries over.
    void abandon() {
        coin_effect_list.clear();
        coin_drop_list.clear();
        touching_flag = start_flag = false;
        JackpotScreen::abandon();
    }

    bool onTouchBegan(float x);
    void onTouchMoved(float x);
    void onTouchEnded();
};

extern Jackpot3& jackpot3;

constexpr const char* kJp3BoxNode = "id_treasure";
constexpr const char* kJp3BoxPicture = "koban_box_in.png";
constexpr const char* kJp3TouchNode = "id_jackpot3_touch";
