// The slam stop: while the reels of a paid spin or a zone game run free,
// SPIN (or Space) brings every reel in at its earliest frame, as quick spin
// does for a whole session. The outcome was settled before the reels moved,
// so nothing drawn or paid changes; only the reels' stop frames, the wait
// after them and the shows timed by the spin's length are cut short.
#include <algorithm>
#include <iterator>

#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/machine_frame.h"
#include "machines/spin_cycle.h"
#include "reels/action_list.h"
#include "reels/pay_out.h"
#include "reels/reel.h"
#include "scene/master_nodes.h"
#include "ui/ui_layer.h"

namespace {

constexpr uint32_t kWinExtraTail = 45;  // as the reels' wait of a spin that wins

// The shows timed by the spin's length: the long spin's gates over the
// middle reels and a reach's spotlight, which darkens every reel but one,
// would cover the settled window; the falling paper and the thrown items
// stop sending new pieces (those in the air fall on out). Ended now, nodes
// and all.
constexpr unsigned kSpinLengthObjects[] = {kObjProductionKanzashi, kObjProductionPlain, kObjProductionNangoku,
                                           kObjProductionSengoku, kObjSpotlight,        kObjFallingPaper,
                                           kObjThrownItems};
// The gate halves slide apart at once: their shut time ends this many frames
// from now (8 to slide in, 8 to slide out, and this frame).
constexpr int kGateOpenFrames = 17;

bool runsFree(const Reel& r) {
    return r.reel_status == kReelStart || r.reel_status == kReelRun || r.reel_status == kReelRunReach;
}

}  // namespace

void MachineFrame::offerSlamStop() {
    const bool running = std::any_of(std::begin(reel), std::end(reel), runsFree);
    // Auto-play keeps SPIN locked: its own spin request is not a press.
    const bool offer = running && !slammed_ && !uilayer.auto_flag;
    if (offer && uilayer.stop_offer_flag && uilayer.spin_flag) {
        slamStop();
        return;
    }
    uilayer.stop_offer_flag = offer;
    if (offer && uilayer.spin_lock_flag) uilayer.unlockSpinButton();
    if (!offer && !uilayer.spin_lock_flag) uilayer.lockSpinButton();
}

void MachineFrame::slamStop() {
    slammed_ = true;
    uilayer.stop_offer_flag = false;
    uilayer.lockSpinButton();
    // No reach is left to examine: the reels still running come in now.
    stopped_reels = kReels;
    const int now = static_cast<int>(reel_frame) + 1;
    int order = 0, last = 0;
    for (int k = 0; k < kReels; ++k) {
        Reel& r = reel[k];
        if (runsFree(r)) {
            // One after another, and never before a reel is up to speed.
            const int earliest = std::max(kQuickFirstStop + k * kQuickStopGap, now + order * kQuickStopGap);
            r.spin_frame = std::min(r.spin_frame, earliest);
            action.spin_frame[k] = r.spin_frame;
            ++order;
        }
        // A reel at rest (one a restart leaves alone) keeps the frames of its own pass.
        const bool at_rest = r.reel_status == kReelLanded || r.reel_status == kReelIdle;
        if (!at_rest) last = std::max(last, static_cast<int>(r.spin_frame));
    }
    const int end = last + kQuickEndTail;
    const uint32_t tail = payout.win_flag ? quickWait(kWinExtraTail) : 0;
    spin_wait = std::min(spin_wait, static_cast<uint32_t>(end) + tail);
    action.spin_end = std::min(action.spin_end, end);

    eng::Node* layer = machineLayer();
    for (ObjectItem& o : obj) {
        if (!o.active_flag || o.owner != layer) continue;
        if (o.script_no == kObjReachLights) {
            o.endScript();  // not yet run: it has started nothing
            continue;
        }
        if (std::find(std::begin(kSpinLengthObjects), std::end(kSpinLengthObjects), o.script_no) !=
            std::end(kSpinLengthObjects)) {
            o.step_no = kObjectStepEnd;
        }
    }
    for (Effect& e : effect) {
        if (!e.active_flag || e.owner != layer) continue;
        if (e.script_no == kEffGateHalves) e.time_frames = std::min(e.time_frames, e.frame_count + kGateOpenFrames);
        // The reach's lights round its reel go out with the next frame.
        if (e.script_no == kEffRunningLight) e.time_frames = std::min(e.time_frames, e.frame_count + 1);
    }
}
