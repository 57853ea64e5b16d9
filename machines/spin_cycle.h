// What the three spin cycles share (normal play, free games, the High
// Chance Zone): their state numbers, the per-machine values of the cycles
// (one row per machine), and the object starter they use. Used by
// spin_normal.cpp, spin_series.cpp and the machines' own files; the cycles
// themselves are members of MachineFrame, run by its mode step.
#pragma once

#include <cstdint>

#include "fx/object_item.h"
#include "rules/desktop_settings.h"

// Spin cycle states; the numbers are the documented ones.
enum SpinState : uint32_t {
    kSpinLock = 0,          // lock bet and spin
    kSpinLockWait = 10,     // 45 frames, then unlock (normal); wait for a spin (series)
    kSpinIdle = 20,         // normal: wait for a spin; series: start of a game
    kSpinProduction = 25,   // production draw / wild feature, then judgeAction's wait
    kSpinStartReels = 30,
    kSpinRestart = 31,
    kSpinReels = 40,        // reels turning and stopping
    kSpinAfter = 45,        // after presentation
    kSpinReelBack = 46,
    kSpinJackpot = 47,
    kSpinFakeRestart = 48,
    kSpinSettle = 50,
    kSpinAnnounce = 60,     // trigger announcement
    kSpinCountUp = 61,      // line-win display
    kSpinAfterCountUp = 70,
    kSpinHandOver = 71,
    kSpinEndGame = 80,      // series: end of a game
    kSpinPaySeries = 90,
    kSpinSeriesOffer = 181,
    kSpinSeriesClose = 190,
    kSpinSeriesLeave = 191,
    kSpinGone = 999,        // the machine leaves the mode
};

// What differs between the machines in the cycles, as values.
struct SpinCycleRow {
    unsigned spin_reel_object;   // spin production with a reel production
    float spin_plain_param_a;    // param_a of object 31 (spin production alone)
    bool after_effect;           // after kinds 1 and 2: effect script 15 (else object script 36)
    bool jackpot_label_at_open;  // the jackpot amount shows in the frame as soon as the machine opens
};

inline constexpr SpinCycleRow kSpinCycleTbl[] = {
    {0, 0.0f, false, false},                        // 0 none
    {kObjProductionKanzashi, 160.0f, true, false},  // 1 KanzashiSlot
    {kObjProductionNangoku, 0.0f, false, true},     // 2 NangokuSlot
    {kObjProductionSengoku, 0.0f, false, true},     // 3 SengokuSlot
};

// The fields a cycle writes into an object it starts; every field not named
// is 0, as the cycles want it.
struct ObjectStart {
    float x = 0.0f;
    float y = 0.0f;
    int time_frames = 0;
    unsigned param_no = 0;
    int value = 0;
    int64_t whole = 0;  // an amount past 32 bits that objects 17 and 19 count to (whole_value)
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

// Starts object `script` on the machine layer; null when no machine is open.
ObjectItem* startCycleObject(unsigned script, const ObjectStart& s);

// Wins of the line-win display, in bet rates.
constexpr uint32_t kWinMedium = 200;
constexpr uint32_t kWinBig = 500;        // the social post is offered from here
constexpr uint32_t kWinHuge = 2000;
constexpr uint32_t kWinGiant = 5000;

// Quick spin: the cycles' waits and the presentation they start (plates,
// count-ups, announcements) run this many times faster. The reels have their
// own earliest stops (reels/action_list.h); a bonus game's phases, where the
// player acts, keep their time.
constexpr uint32_t kQuickSpeed = 4;
inline uint32_t quickWait(uint32_t frames) {
    return quickSpinOn() ? (frames + kQuickSpeed - 1) / kQuickSpeed : frames;
}

// The jingle of a big win.
constexpr int kMusicJingle = 8;
