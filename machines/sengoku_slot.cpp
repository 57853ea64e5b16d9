/*
 * Starts long pictures over vertical runs of wilds and carries wild cells through a free-game
 * series. startStickyWilds loads the settled window into the draw table and starts effects over
 * the cells marked in numeric, but leaves the stop table alone. showStickyWilds reads the same
 * marks and writes the wild into the stop table, the reels and the pictures.
 */
#include "machines/sengoku_slot.h"

#include <cstring>

#include "fx/effect.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/free_series.h"
#include "reels/numeric_data.h"
#include "reels/picture.h"
#include "reels/reel.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"

namespace {
constexpr int kBeamFrames = 20;
constexpr int kWildZ = 19;
constexpr uint32_t kBeamWait = 60;
constexpr int kMarkTail = 100;
constexpr float kClipLift = 7.0f;
}  // namespace

void SengokuSlot::startWildRunPictures() {
    bool any = false;
    for (int k = 0; k < kReels; ++k) {
        for (int j = 0; j < kVisibleRows;) {
            int len = 0;
            while (j + len < kVisibleRows && drawpic.draw_pic_tbl[j + len][k] == kPicWild) ++len;
            if (len >= 2) {
                startLongPicture(k, j, len);
                any = true;
            }
            // Wilds in rows 0 and 1 give len 2, so the scan resumes at row 2; a row without a wild
            // gives len 0 and must still advance by one, or the loop would never end.
            j += len > 0 ? len : 1;  // scanning goes on below the run
        }
    }
    long_pic_flag = any;
}

void SengokuSlot::startStickyWilds() {
    if (spin_count != 0 || !numeric.free3_flag) return;
    eng::Node* layer = machineLayer();
    if (layer) {
        // The beam sweeps in from the left edge onto the reels' middle.
        startEffect(kEffLightBeam, layer,
                    {.x = center_pos_x, .y = center_pos_y + 7.0f, .time_frames = kBeamFrames, .z = kWildZ});
        startEffect(kEffSidePicture, layer, {.time_frames = kBeamFrames, .z = kWildZ});
    }
    spin_wait = kBeamWait;
    // The settled window has the wilds now; the reels land on the old
    // symbols and turn when they have stopped.
    std::memcpy(drawpic.draw_pic_tbl, free_show_.window, sizeof(drawpic.draw_pic_tbl));
    for (int k = 0; k < kReels && layer; ++k) {
        for (int j = 0; j < kVisibleRows; ++j) {
            if (!numeric.free3_row_mark[k][j]) continue;
            // As param_no rises by 10 a reel, time_frames falls by 10, so their sum is the same
            // for every reel.
            startEffect(kEffContinuePanel, layer,
                        {.x = reel[k].pos_x,
                         .y = reel[k].pos_y + (1.5f - static_cast<float>(j)) * pic_ajust_h + kClipLift,
                         .time_frames = action.getSpinEnd() + kMarkTail - 10 * k,
                         .z = kWildZ,
                         .param_no = 10 * k});
        }
    }
}

void SengokuSlot::showStickyWilds() {
    setAfterAction();
    for (int k = 0; k < kReels; ++k) {
        for (int j = 0; j < kVisibleRows; ++j) {
            if (!numeric.free3_row_mark[k][j]) continue;
            pic[k][j + 1].pending_kind = kPicKindSpin;
            pic[k][j + 1].cell_symbol = kPicWild;
            // This table is indexed row first, the pictures and reels reel first; all take visible
            // row j at index j + 1.
            drawpic.stop_pic_tbl[j + 1][k] = kPicWild;
            reel[k].cell_pic[j + 1] = kPicWild;
        }
    }
}
