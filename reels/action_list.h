// The reel action list of the spin in progress: on which frame each reel
// starts to stop, which reels get a reach (anticipation), which stop sound
// each reel plays, and the frame at which the whole spin is over.
//
// One instance, `action`. The spin cycle builds it from the visible window
// before the reels start (judgeReelAction) and again when an after
// presentation changed a reel's stop; the reel motion reads the frames and
// sounds when a reel starts, the machine frame's controlReel reads the reach
// flags while the reels turn. It never changes what a spin pays.
#pragma once

#include <cstdint>

#include "reels/reel_defs.h"

// The machine mode in which every reach is switched off (free games).
constexpr unsigned kModeNoReach = 62;

// Stop frames, counted from the reel start.
constexpr int kFirstStopFrame = 110;   // reel 1
constexpr int kStopGapPlain = 20;      // next reel, no reach around it
constexpr int kStopGapAfterReach = 45; // the previous reel had the reach
constexpr int kStopGapReach = 190;     // this reel has the reach
constexpr int kSpinEndTail = 45;       // after the last stop
constexpr int kSpinEndFreeTail = 15;   // more with three free-game symbols or more

// Quick spin: every reel stops at its earliest frame, with no reach.
constexpr int kQuickFirstStop = 24;    // a reel is at full speed after about 24 frames
constexpr int kQuickStopGap = 4;       // reel after reel, still seen one by one
constexpr int kQuickEndTail = 32;      // the last reel brakes, lands and bounces in about 30

// Stop sounds (indexes into the sound-effect list).
constexpr int kStopSePlain = 0;
constexpr int kStopSeBonusFirst = 6;   // 6, 7, 8 for the first, second, third bonus stop
constexpr int kStopSeSpecialFirst = 12; // 12..16 for free-game and high-chance stops

class ActionList {
public:
    ActionList() = default;
    virtual ~ActionList() = default;

    int32_t spin_frame[kReels] = {};        // frame each reel begins to stop, from the reel start
    int32_t spin_stop_se[kReels] = {};      // sound effect each reel plays when it lands
    uint8_t reach_flag[kReels] = {};        // reel gets the general reach
    int32_t free_pic_flag[kReels] = {};     // reel shows symbol 9 in its visible rows
    int32_t hight_pic_flag[kReels] = {};    // reel shows symbol 10
    int32_t bonus_pic_flag[kReels] = {};    // reel shows symbol 11
    uint8_t free_reach_flag[kReels] = {};   // reel gets the free-game reach
    uint8_t hight_reach_flag[kReels] = {};  // reel gets the high-chance reach
    uint8_t bonus_reach_flag[kReels] = {};  // reel gets the bonus reach
    int32_t spin_end = 0;                   // frame at which the spin as a whole is over
    bool quick = false;                     // quick spin: judgeReelAction gives the earliest stops
                                            // (set by the machine frame every frame)

    // The list for `window` in machine mode `mode` (kModeNoReach: no reach).
    void judgeReelAction(const PicWindow& window, unsigned mode);
    // The same for drawpic's visible window.
    void judgeReelAction(unsigned mode);

    // 1 free games (three reels or more show 9), else 2 high chance (10),
    // else 3 bonus (11), else 0.
    int getHitPic() const;
    // Delays every stop by `frames`; spin_end follows the last reel (the
    // caller shortens `frames` itself for quick spin).
    void AddSpinFrame(int frames);

    int getSpinEnd() const { return spin_end; }
    // Per-reel getters; a reel outside 0..4 reads as 0.
    int getSpinFrame(int reel) const { return at(spin_frame, reel); }
    int getSpinStopSE(int reel) const { return at(spin_stop_se, reel); }
    bool getReachFlag(int reel) const { return at(reach_flag, reel) != 0; }
    bool getFreePicFlag(int reel) const { return at(free_pic_flag, reel) != 0; }
    bool getHightPicFlag(int reel) const { return at(hight_pic_flag, reel) != 0; }
    bool getBonusPicFlag(int reel) const { return at(bonus_pic_flag, reel) != 0; }
    bool getFreeReachFlag(int reel) const { return at(free_reach_flag, reel) != 0; }
    bool getHightReachFlag(int reel) const { return at(hight_reach_flag, reel) != 0; }
    bool getBonusReachFlag(int reel) const { return at(bonus_reach_flag, reel) != 0; }

private:
    template <class T>
    static int at(const T (&a)[kReels], int reel) {
        return reel >= 0 && reel < kReels ? static_cast<int>(a[reel]) : 0;
    }
};

extern ActionList& action;
