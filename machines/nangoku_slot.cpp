/*
 * Turns marked cells wild during a free game, in three steps that share wilds_placed_ and the row
 * marks in numeric. The start step copies the settled window into drawpic, writes the wild into
 * the marked cells and puts bubbles over them. The later steps burst those bubbles through the
 * effect numbers kept in numeric, then set the same cells' pictures to the wild.
 */
#include "machines/nangoku_slot.h"

#include <cstring>

#include "fx/effect.h"
#include "machines/spin_cycle.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/free_series.h"
#include "reels/numeric_data.h"
#include "reels/picture.h"
#include "reels/reel.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"

namespace {
constexpr int kFishFrames = 90;
constexpr uint32_t kFishWait = 120;
constexpr int kBubbleTail = 120;
constexpr int kBubbleZ = 19;
constexpr float kClipLift = 7.0f;
constexpr uint32_t kBurstWait = 10;
}  // namespace

void NangokuSlot::startWildCells() {
    if (spin_count != 0) return;
    // Cleared before the early returns below, so that a game placing no wilds can't inherit the
    // flag and have showWildCells change its pictures.
    wilds_placed_ = false;
    numeric.showFree2Marks(free_show_.marks, free_show_.marked);
    if (!numeric.free2_flag) return;
    startCycleObject(kObjFishSchool, {.time_frames = kFishFrames});
    spin_wait = kFishWait;
    // A game that shows a special start keeps its cells (settled so).
    if (free_wild_cells_ == 0) return;
    std::memcpy(drawpic.draw_pic_tbl, free_show_.window, sizeof(drawpic.draw_pic_tbl));
    std::memcpy(drawpic.stop_pic_tbl, free_show_.stop, sizeof(drawpic.stop_pic_tbl));
    wilds_placed_ = true;
    eng::Node* layer = machineLayer();
    for (int k = 0; k < kReels; ++k) {
        for (int j = 0; j < kVisibleRows; ++j) {
            if (!numeric.free2_row_mark[k][j]) continue;
            if (layer) {
                Effect& e = startEffect(
                    kEffWildBubbles, layer,
                    {.x = reel[k].pos_x,
                     .y = reel[k].pos_y + (1.5f - static_cast<float>(j)) * pic_ajust_h + kClipLift,
                     .time_frames = action.getSpinEnd() + kBubbleTail + 10 * k,
                     .z = kBubbleZ,
                     .param_no = 40 - 10 * k,
                     .a = -0.5f * pic_ajust_w,
                     .b = -0.5f * pic_ajust_h});
                // The effect's index in the pool, kept so that endWildCellEffects can find these
                // bubbles again.
                numeric.addFree2EffectNo(static_cast<int>(&e - effect));
            }
            // Visible row j sits at index j + 1 of a reel's cells.
            reel[k].cell_pic[j + 1] = kPicWild;
            pic[k][j + 1].cell_symbol = kPicWild;
        }
    }
}

void NangokuSlot::endWildCellEffects() {
    bool any = false;
    for (int32_t n : numeric.free2_effect_no) {
        if (n < 0 || n >= kEffectPoolSize) continue;
        Effect& e = effect[n];
        // A kept number may point at a slot that has ended or now runs another script, so both are
        // checked before the step is forced.
        if (e.active_flag && e.script_no == kEffWildBubbles) e.step_no = kWildBubblesBurstStep;
        any = true;
    }
    spin_wait = any ? kBurstWait : 0;
}

void NangokuSlot::showWildCells() {
    if (!wilds_placed_) return;
    for (int k = 0; k < kReels; ++k) {
        for (int j = 0; j < kVisibleRows; ++j) {
            if (!numeric.free2_row_mark[k][j]) continue;
            pic[k][j + 1].pending_kind = kPicKindSpin;
            pic[k][j + 1].cell_symbol = kPicWild;
        }
    }
}
