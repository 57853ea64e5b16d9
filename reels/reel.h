// One reel's motion: scrolls its seven cells down through the clipping
// window, feeds strip symbols in while it runs, brings the seven symbols of
// the stop window in one by one while it brakes, overshoots, bounces back and
// plays its stop sound; and the after-stop motions of the spin cycle (slide
// one symbol on, shake in place, fake restart).
//
// Five instances, the global `reel` (index 0..4), shared by the machines.
// The machine frame builds them when a machine opens and calls mainSpinReel
// for all five in every frame of play (controlReel); the spin cycles start
// and steer them. Offsets are design points from the rest position, positive
// y up; H is one cell's height (pic_ajust_h).
#pragma once

#include <cstdint>
#include <string>

#include "reels/reel_defs.h"

// Reel states; the numbers are the documented ones.
enum ReelStatus : int32_t {
    kReelIdle = 0,
    kReelStart = 10,       // start requested; runs from the next frame
    kReelRun = 20,
    kReelRunReach = 23,    // running with the reach look
    kReelStopIn = 30,      // six final symbols come in
    kReelLastIn = 40,      // the seventh final symbol
    kReelBounce = 50,
    kReelSlideOn = 70,     // reel back: slide one symbol on
    kReelShake = 71,       // shake in place
    kReelFakeRestart = 72, // a jolt that snaps back
    kReelLanded = 99,
};

// Start speed of every spin: H / 14 per frame, upwards.
constexpr float kReelStartSpeedDiv = 14.0f;
// Stop sound and free-run length of a restart.
constexpr int kRestartSpinFrame = 110;
constexpr int kRestartStopSe = 10;
// Sound of a special-symbol reach.
constexpr int kReachSe = 17;

class Reel {
public:
    Reel() = default;
    virtual ~Reel() = default;

    int32_t reel_status = 0;    // ReelStatus
    int32_t status_frame = 0;   // frames in the current state (70, 71)
    int32_t spin_frame = 0;     // caller's frame count at which free running ends
    int32_t strip_pos = 0;      // strip position of the top cell row; steps back as symbols enter
    int32_t stop_count = 0;     // final-window symbols brought in, 0..7
    int32_t stop_se = 0;        // sound effect played when the reel lands
    float offset_x = 0.0f;      // x offset of the seven pictures, points
    float offset_y = 0.0f;      // y offset, 0 down to -H while running
    float speed = 0.0f;         // y speed per frame, points (negative = down)
    std::string clip_name;      // "id_clipping1".."id_clipping5"
    int32_t clip_w = 0;         // clipping window width, points (W truncated)
    int32_t clip_h = 0;         // clipping window height (4 H truncated)
    float pos_x = 0.0f;         // reel centre on the machine layer
    float pos_y = 0.0f;         // window centre before the 7-point lift of the clipping node
    int32_t cell_pic[kStopRows] = {};  // symbol of each cell row: 0 above the window, 1..4 visible, 5, 6 below

    void initModeStatus();
    void initSpinReel(int k, float start_speed);
    void initReSpinReel(int k, float start_speed);
    // One frame; n is the caller's frame counter since the reels started.
    void mainSpinReel(int k, unsigned n);
    void setReachAction(int k, unsigned n);
    // true: slide one symbol on (70); false: shake in place (71).
    void shakeReelBack(bool slide);
    void restartFake();
    void shakeReelPic();
    void changeSpinPicImage(int k, unsigned kind);
    void changeReelPicPostion(int k, float x, float y);
    void changeGateTexture(int k, unsigned look);
    void slideReelPic(int k);
    void slideStopPic(int k);
    // Lifts (restore 0) or returns (restore 1) the visible cells of reel k
    // that show symbol s; a lifted copy lasts `frames` frames.
    void changeSpinPicPriority(int k, int s, unsigned restore, unsigned frames);

private:
    void move(int k) { changeReelPicPostion(k, offset_x, offset_y); }
    void runFree(int k, unsigned n, unsigned kind);
    void stepSlideOn(int k);
    void stepShake(int k);
    void startSlideBurst();
};

extern Reel (&reel)[kReels];
