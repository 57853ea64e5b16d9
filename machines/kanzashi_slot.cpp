/*
 * Plays the show of held reels in free games: gates close over them, their cells turn wild with a
 * counter on each reel, and later the gates open and the counters end. Both methods work from the
 * hold counts in numeric, where startHeldReels also leaves each counter's pool index so that
 * openHeldReels can end it. startHeldReels is called every frame and picks its steps by
 * spin_count.
 */
#include "machines/kanzashi_slot.h"

#include <cstring>

#include "machines/spin_cycle.h"
#include "reels/draw_pic.h"
#include "reels/free_series.h"
#include "reels/numeric_data.h"
#include "reels/picture.h"
#include "reels/reel.h"
#include "rules/sound.h"
#include "scene/shared_values.h"

namespace {
constexpr uint32_t kGateCloseWait = 120;
constexpr uint32_t kWildFrame = 30;       // the cells turn wild when the state's count reaches this
constexpr uint32_t kWildWait = 90;
constexpr uint32_t kGateOpenWait = 30;
constexpr int kCounterFrames = 45;
constexpr float kClipLift = 7.0f;
constexpr int kSeGateClose = 32;
constexpr int kSeGateOpen = 33;
}  // namespace

void KanzashiSlot::startHeldReels() {
    if (!numeric.free1_flag) return;
    const int32_t* hold = numeric.free1_hold_count;
    if (spin_count == 0) {
        for (int k = 0; k < kReels; ++k) {
            reel[k].changeGateTexture(k, static_cast<unsigned>(hold[k]));
            if (hold[k] != 0) {
                reel[k].changeSpinPicImage(k, kPicKindGateClose);
                // Set only when a reel is held; with no hold the wait stays as it was.
                spin_wait = kGateCloseWait;
            }
        }
        sound.onSE(kSeGateClose, false);
    }
    if (spin_count == kWildFrame) {
        for (int k = 0; k < kReels; ++k) {
            // A negative hold still closes and opens its gate but gets no counter, and its object
            // number is left untouched, which is why openHeldReels tests h > 0.
            if (hold[k] <= 0) continue;
            ObjectItem* o = startCycleObject(kObjHeldReelFire, {.x = reel[k].pos_x,
                                                                .y = reel[k].pos_y + kClipLift,
                                                                .time_frames = kCounterFrames,
                                                                .a = static_cast<float>(hold[k])});
            // Subtracting the pool's start gives the entry's index; -1 means no counter could be
            // started.
            numeric.free1_object_no[k] = o ? static_cast<int32_t>(o - obj) : -1;
        }
        // The held reels turn wild as settled.
        std::memcpy(drawpic.draw_pic_tbl, free_show_.window, sizeof(drawpic.draw_pic_tbl));
        std::memcpy(drawpic.stop_pic_tbl, free_show_.stop, sizeof(drawpic.stop_pic_tbl));
        spin_wait = kWildWait;
    }
}

void KanzashiSlot::openHeldReels() {
    setAfterAction();
    if (!numeric.free1_flag) return;
    for (int k = 0; k < kReels; ++k) {
        const int32_t h = numeric.free1_hold_count[k];
        if (h == 0) continue;
        reel[k].changeSpinPicImage(k, kPicKindGateOpen);
        const int32_t n = numeric.free1_object_no[k];
        // Only the counter it started: the entry may have been reused since.
        if (h > 0 && n >= 0 && n < kObjectPoolSize && obj[n].active_flag && obj[n].script_no == kObjHeldReelFire)
            obj[n].step_no = kObjectStepEnd;
    }
    sound.onSE(kSeGateOpen, false);
    spin_wait = kGateOpenWait;
}
