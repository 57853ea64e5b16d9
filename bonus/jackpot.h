// The jackpot award: a full-screen animation over the machine that shows
// the pool, waits for a touch, then pays the whole pool to the coins.
//
// One instance, `jackpot`. Driven by the normal spin cycle when the spin won
// the jackpot draw, after the reels stopped and before the spin's own win is
// settled: initJackpot on the first frame, updateJackpot every frame, and
// closeJackpot once back_flag is set (the touch on "id_backbtn"). The
// machine's close routine calls closeJackpot too when a screen is still up,
// so an award is never lost nor left on screen.
#pragma once

#include <cstdint>

class Jackpot {
public:
    bool back_flag = false;  // the closing touch came; the spin cycle ends the flow
    int32_t step_count = 0;  // frame counter of the current step
    int32_t step_no = 0;     // animation step 0..14
    int32_t alpha = 0;       // opacity of steps 1 and 12
    float scale = 0.0f;      // scale of steps 2, 3 and 7 to 10
    float stretch = 0.0f;    // stretch of the second flash (steps 3 to 5)
    int32_t spin_a = 0;      // rotation of the first ray picture, degrees
    int32_t spin_b = 0;      // rotation of the second ray picture, degrees

    // Builds "id_jackpot" on the master layer; stops the music.
    void initJackpot();
    // One frame of the animation.
    void updateJackpot();
    // The touch item's handler (visible from step 13 on).
    void pushBackBtn();
    // Pays the pool, saves the record and removes the screen; nothing when
    // no award is on screen.
    void closeJackpot();
    // The screen of an award is up.
    bool isOpen() const;
};

extern Jackpot& jackpot;

constexpr const char* kJackpotLayerName = "id_jackpot";
