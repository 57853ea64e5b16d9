/*
 * Drives one reel through a spin as a state machine, advanced one step by each mainSpinReel call.
 * An init method sets run length and speed; the reel then runs until n reaches spin_frame, takes
 * in seven final symbols, dips and rises to rest. The strip is an illusion on seven fixed cells:
 * offset_y sinks by one cell, then the symbols in cell_pic move down a row and the offset jumps
 * back. New symbols are only posted to the pic cells, while positions are set on them directly.
 * The shakes and the fake restart are side movements that end in the landed state too.
 */
#include "reels/reel.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/action.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/picture.h"
#include "rules/sound.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"

namespace {

// Per-frame speed changes, in cells (x H).
constexpr float kAccel = 0.009375f;      // running: speeding up downwards
// Negative is downwards. From standstill the top speed takes 32 steps (0.3 / 0.009375); a cell
// then passes in three or four steps.
constexpr float kTopSpeed = -0.3f;
constexpr float kLastInBrake = 0.15f;    // the seventh symbol: braking towards kLastInSpeed
constexpr float kLastInSpeed = -0.21f;
constexpr float kLastInDrop = -0.25f;    // where the pictures sit when the seventh symbol enters
constexpr float kBounceAccel = 0.048f;
constexpr float kBounceSpeed = 0.06f;
constexpr float kFakeRestartDrop = -0.2f;

// Status 70 / 71 clock (status_frame).
constexpr int kShiverFrom = 20;       // shiver while f is in [20, 30), every third frame
constexpr int kHoldFrom = 30;         // hold still
constexpr int kGlideFrom = 90;        // 70: glide up one cell; 71: sink back to rest
constexpr int kSlideOnEnd = 95;       // 70 ends here (96 frames)
constexpr int kShakeEnd = 93;         // 71 ends here (94 frames)
constexpr float kShiverRise = 1.5f;   // points a shiver step
// Each must equal the distance from kGlideFrom to the end of its movement, 95 - 90 and 93 - 90, or
// the glide would begin with a jump.
constexpr int kGlideFramesUp = 5;
constexpr int kGlideFramesDown = 3;

// Sparks of a reel back landing: three times these six.
struct SparkRow {
    float dy;      // from the bottom cell's centre
    float param_a; // horizontal speed
    float param_b; // vertical speed
    float param_c; // scale
};
constexpr SparkRow kSlideSparks[] = {
    {-5.0f, -2.9f, 16.0f, 1.2f},  // 1
    {2.0f, -2.1f, 18.0f, 0.5f},   // 2
    {3.0f, -1.5f, 20.0f, 0.8f},   // 3
    {3.0f, 1.5f, 20.0f, 0.8f},    // 4
    {2.0f, 2.1f, 18.0f, 0.5f},    // 5
    {-5.0f, 2.9f, 16.0f, 1.2f},   // 6
};
constexpr int kSparkBursts = 3;
constexpr int kSparkFrames = 20;
constexpr int kSparkZ = 8;
constexpr float kClipLift = 7.0f;  // the clipping node sits 7 points above pos_y

// shakeReelPic: five relative moves (x points, y in V units, seconds), three times.
struct ShakeMove {
    float x;
    float y;
    float seconds;
};
// Both columns add up to zero (y: 6 - 10 + 8 - 6 + 2), so each round of 0.13 seconds brings the
// node back to where it was.
constexpr ShakeMove kShakeMoves[] = {
    {0.0f, 6.0f, 0.03f},
    {2.0f, -10.0f, 0.04f},
    {-2.0f, 8.0f, 0.03f},
    {2.0f, -6.0f, 0.02f},
    {-2.0f, 2.0f, 0.01f},
};
constexpr int kShakeRepeats = 3;

// Lifted symbols: column offsets in cell widths, and the cell's y on screen.
constexpr float kColumnOffset[kReels] = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
constexpr float kCellDrop = 27.0f;

// Guards the tables and the pic array, which are indexed by reel without a check of their own.
bool validReel(int k) { return k >= 0 && k < kReels; }

}  // namespace

void Reel::initModeStatus() { *this = Reel(); }

void Reel::initSpinReel(int k, float start_speed) {
    reel_status = kReelStart;
    spin_frame = action.getSpinFrame(k);
    stop_se = action.getSpinStopSE(k);
    speed = start_speed;
    status_frame = 0;
    offset_x = offset_y = 0.0f;
    stop_count = 0;
}

// The reel number is not used: after a restart all reels get the same run length, shortened only
// by the quick flag.
void Reel::initReSpinReel(int, float start_speed) {
    reel_status = kReelStart;
    spin_frame = action.quick ? kQuickFirstStop : kRestartSpinFrame;
    stop_se = kRestartStopSe;
    speed = start_speed;
    status_frame = 0;
    offset_x = offset_y = 0.0f;
    stop_count = 0;
}

// One step of the running reel; kind decides whether entering symbols get the normal or the reach
// look.
void Reel::runFree(int k, unsigned n, unsigned kind) {
    const float h = pic_ajust_h;
    speed = std::max(speed - kAccel * h, kTopSpeed * h);
    const float y = offset_y + speed;
    if (y > -h) {
        offset_y = y;
    } else {
        // Keeps the overshoot so the speed looks even: -1.2 H becomes -0.2 H. One wrap a step is
        // enough, as a step is at most 0.3 H.
        offset_y = y + h;
        slideReelPic(k);
        changeSpinPicImage(k, kind);
    }
    move(k);
    // A negative spin_frame is raised to 0 first; converted to unsigned as it is, it would become
    // huge and the reel would not stop.
    if (n >= static_cast<unsigned>(std::max(spin_frame, 0))) {
        stop_count = 0;
        status_frame = 0;
        reel_status = kReelStopIn;
    }
}

void Reel::mainSpinReel(int k, unsigned n) {
    if (!validReel(k)) return;
    const float h = pic_ajust_h;
    switch (reel_status) {
        case kReelStart:
            status_frame = 0;
            reel_status = kReelRun;
            break;
        case kReelRun: runFree(k, n, kPicKindSpin); break;
        case kReelRunReach: runFree(k, n, kPicKindReach); break;
        // The speed stays as the run left it, so it must already point downwards. Here the
        // overshoot is dropped: at -0.3 H each symbol takes four steps from offset 0.
        case kReelStopIn: {
            const float y = offset_y + speed;
            if (y > -h) {
                offset_y = y;
                move(k);
            } else {
                offset_y = 0.0f;
                slideStopPic(k);
                changeSpinPicImage(k, kPicKindStopIn);
                move(k);
                if (stop_count > 5) {
                    status_frame = 0;
                    reel_status = kReelLastIn;
                }
            }
            break;
        }
        // Coming in at -0.3 H, the brake gives -0.15 H, which the cap turns into -0.21 H at once.
        // The offset passes one cell in the fifth step (-1.05 H); the pictures then restart a
        // quarter cell below rest, and the stop sound plays before the bounce.
        case kReelLastIn: {
            speed = std::min(speed + kLastInBrake * h, kLastInSpeed * h);
            const float y = offset_y + speed;
            if (y > -h) {
                offset_y = y;
                move(k);
            } else {
                offset_y = kLastInDrop * h;
                slideStopPic(k);
                changeSpinPicImage(k, kPicKindSpin);
                move(k);
                if (stop_count > 6) {
                    sound.onSE(stop_se, false);
                    status_frame = 0;
                    reel_status = kReelBounce;
                }
            }
            break;
        }
        // From -0.25 H at -0.21 H the reel sinks on to -0.61 H in four steps, turns, and rises at
        // no more than 0.06 H. The fifteenth step would reach +0.02 H, so it snaps to 0 and lands.
        case kReelBounce: {
            speed = std::min(speed + kBounceAccel * h, kBounceSpeed * h);
            const float y = offset_y + speed;
            if (y < 0.0f) {
                offset_y = y;
                move(k);
            } else {
                changeSpinPicImage(k, kPicKindLanded);
                offset_y = 0.0f;
                move(k);
                status_frame = 0;
                reel_status = kReelLanded;
            }
            break;
        }
        case kReelSlideOn: stepSlideOn(k); break;
        case kReelShake: stepShake(k); break;
        // Sinks by only a fifth of a cell, so no symbol is exchanged; the same cells are posted as
        // landed and jump back to rest.
        case kReelFakeRestart: {
            speed = std::max(speed - kAccel * h, kTopSpeed * h);
            const float y = offset_y + speed;
            if (y > kFakeRestartDrop * h) {
                offset_y = y;
                move(k);
            } else {
                changeSpinPicImage(k, kPicKindLanded);
                offset_y = 0.0f;
                move(k);
                status_frame = 0;
                reel_status = kReelLanded;
            }
            break;
        }
        // Repeated while the reel rests, so the next run continues the strip from this position.
        case kReelLanded: strip_pos = drawpic.draw_reel[k]; break;
        default: break;
    }
}

// The first part of 70 and 71: a still moment, a small shiver creeping up, a hold.
namespace {
// Returns true while it handles frame f, false from frame 90 on, when the caller takes over. The
// shiver acts on frames 21, 24 and 27: x flips to -1, 1, -1 and y climbs to 1.5, 3 and 4.5, the
// height the glide starts from.
bool shiverAndHold(Reel& r, int k, int f) {
    if (f == 0) {
        r.offset_x = 1.0f;
        r.offset_y = 0.0f;
        return true;
    }
    if (f < kShiverFrom) return true;
    if (f < kHoldFrom) {
        if (f % 3 == 0) {
            r.offset_x = -r.offset_x;
            r.offset_y += kShiverRise;
            r.changeReelPicPostion(k, r.offset_x, r.offset_y);
        }
        return true;
    }
    if (f < kGlideFrom) {
        r.offset_x = 0.0f;
        r.changeReelPicPostion(k, r.offset_x, r.offset_y);
        return true;
    }
    return false;
}
}  // namespace

void Reel::stepSlideOn(int k) {
    const int f = status_frame;
    if (!shiverAndHold(*this, k, f)) {
        const float h = pic_ajust_h;
        if (f < kSlideOnEnd) {
            // offset_y stays at 4.5 as the fixed start of the glide: frame 90 gives 4.5, frame 94
            // gives 4.5 plus four fifths of the way to H.
            changeReelPicPostion(k, offset_x, h + static_cast<float>(kSlideOnEnd - f) * (offset_y - h) / kGlideFramesUp);
        } else {
            status_frame = 0;
            offset_x = offset_y = 0.0f;
            reel_status = kReelLanded;
            startSlideBurst();
            // The pictures now sit one cell higher, so the symbols move up a row and the offset
            // returns to 0 without a visible jump. The bottom cell has no neighbour below and
            // takes the last row of the stop table.
            for (int r = 0; r < kStopRows - 1; ++r) cell_pic[r] = cell_pic[r + 1];
            cell_pic[kStopRows - 1] = drawpic.stop_pic_tbl[kStopRows - 1][k];
            changeSpinPicImage(k, kPicKindSpin);
            changeReelPicPostion(k, 0.0f, 0.0f);
            return;
        }
    }
    ++status_frame;
}

void Reel::stepShake(int k) {
    const int f = status_frame;
    if (!shiverAndHold(*this, k, f)) {
        if (f < kShakeEnd) {
            offset_x = 0.0f;
            // Sinks from 4.5 through 3 to 1.5 on frames 90 to 92; frame 93 sets 0 and lands.
            changeReelPicPostion(k, 0.0f, static_cast<float>(kShakeEnd - f) * offset_y / kGlideFramesDown);
        } else {
            status_frame = 0;
            reel_status = kReelLanded;
            offset_x = offset_y = 0.0f;
            changeReelPicPostion(k, 0.0f, 0.0f);
            return;
        }
    }
    ++status_frame;
}

void Reel::startSlideBurst() {
    eng::Node* layer = machineLayer();
    if (!layer) return;
    // Centre of the lowest cell in the clipping area: with clip_h 400 and H 100 it is pos_y - 150.
    const float bottom = pos_y - static_cast<float>(clip_h) / 2.0f + pic_ajust_h / 2.0f;
    ObjectItem& o = startObject(kObjCellSparks, layer);
    o.pos_x = pos_x;
    o.pos_y = bottom + kClipLift;
    o.time_frames = 0;
    o.param_no = 0;
    for (int burst = 0; burst < kSparkBursts; ++burst) {
        for (const SparkRow& s : kSlideSparks) {
            Effect& e = startEffect(kEffArcingStar, layer);
            e.time_frames = kSparkFrames;
            e.z_order = kSparkZ;
            e.pos_x = pos_x;
            e.pos_y = bottom + s.dy;
            e.param_no = 0;
            e.param_a = s.param_a;
            e.param_b = s.param_b;
            e.param_c = s.param_c;
            e.param_d = 0.0f;
        }
    }
}

void Reel::setReachAction(int k, unsigned n) {
    if (!validReel(k)) return;
    if (eng::Node* layer = machineLayer()) {
        ObjectItem& o = startObject(kObjReachLights, layer);
        // The lights last for the rest of this reel's run: a run of 200 frames at n = 150 leaves
        // 50.
        o.time_frames = action.getSpinFrame(k) - static_cast<int>(n);
        o.param_no = static_cast<unsigned>(k);
        o.value = 0;
        o.param_a = o.param_b = o.param_c = o.param_d = 0.0f;
    }
    // Only a reel in the normal run changes its look; one already stopping keeps its state. The
    // new look shows from the next symbol wrap.
    if (reel_status == kReelRun) reel_status = kReelRunReach;
    if (action.getFreeReachFlag(k) || action.getHightReachFlag(k) || action.getBonusReachFlag(k)) {
        sound.onSE(kReachSe, false);
    }
}

// The offsets need no reset here, because frame 0 of shiverAndHold sets them; that is why
// status_frame must start at 0.
void Reel::shakeReelBack(bool slide) {
    reel_status = slide ? kReelSlideOn : kReelShake;
    status_frame = 0;
}

void Reel::restartFake() {
    speed = pic_ajust_h / kReelStartSpeedDiv;
    reel_status = kReelFakeRestart;
}

// Moves the clipping node, not the cells, so it does not disturb offset_x and offset_y.
void Reel::shakeReelPic() {
    eng::Node* layer = machineLayer();
    eng::Node* clip = layer ? layer->getChildByName(clip_name) : nullptr;
    if (!clip) return;
    std::vector<std::unique_ptr<eng::Action>> moves;
    for (int i = 0; i < kShakeRepeats; ++i) {
        for (const ShakeMove& m : kShakeMoves) moves.push_back(eng::moveBy(m.seconds, {m.x, m.y * view_ajust_h}));
    }
    clip->runAction(eng::sequence(std::move(moves)));
}

// Posts cell_pic as it is now, so the symbols must be shifted before this call. A second post
// before the cells apply the first replaces it.
void Reel::changeSpinPicImage(int k, unsigned kind) {
    if (!validReel(k)) return;
    for (int r = 0; r < kStopRows; ++r) {
        pic[k][r].pending_kind = static_cast<int32_t>(kind);
        pic[k][r].cell_symbol = cell_pic[r];
    }
}

// Offsets count from the rest position, so repeated calls do not add up.
void Reel::changeReelPicPostion(int k, float x, float y) {
    if (!validReel(k)) return;
    for (Picture& p : pic[k]) p.changeReelPicXY(p.base_x + x, p.base_y + y);
}

void Reel::changeGateTexture(int k, unsigned look) {
    if (!validReel(k)) return;
    for (Picture& p : pic[k]) p.setGateTexture(static_cast<int>(look));
}

// Walks the strip backwards, from 0 to its last entry, since new symbols enter at the top. The
// copy runs from the bottom up so that no symbol is overwritten before it has moved.
void Reel::slideReelPic(int k) {
    if (!validReel(k)) return;
    strip_pos = strip_pos <= 0 ? kStripLength - 1 : strip_pos - 1;
    for (int r = kStopRows - 1; r > 0; --r) cell_pic[r] = cell_pic[r - 1];
    cell_pic[0] = drawpic.pic_list[k][strip_pos];
}

void Reel::slideStopPic(int k) {
    if (!validReel(k)) return;
    for (int r = kStopRows - 1; r > 0; --r) cell_pic[r] = cell_pic[r - 1];
    // Seven per stop; a stray eighth call repeats the top row instead of reading past the window.
    const int row = std::clamp(kStopRows - 1 - stop_count, 0, kStopRows - 1);
    // The window is fed from its bottom row: the first call takes row 6, the seventh row 0. After
    // seven shifts each cell r holds row r.
    cell_pic[0] = drawpic.stop_pic_tbl[row][k];
    ++stop_count;
}

// Treats every visible cell of the reel that shows s, lifting it with its own light frame, or with
// restore set, putting it back.
void Reel::changeSpinPicPriority(int k, int s, unsigned restore, unsigned frames) {
    if (!validReel(k)) return;
    for (int r = 0; r < kVisibleRows; ++r) {
        if (drawpic.draw_pic_tbl[r][k] != s) continue;
        Picture& cell = pic[k][r + 1];
        if (restore) {
            cell.returnReelPicPriority();
            continue;
        }
        const float x = kColumnOffset[k] * pic_ajust_w + center_pos_x;
        // Row 0 is the highest: with H 100 it lies 180 above center_pos_y, row 3 lies 120 below
        // it.
        const float y = center_pos_y - kCellDrop + kClipLift + 2.0f * pic_ajust_h - static_cast<float>(r) * pic_ajust_h;
        cell.changeReelPicPriority(s, x, y, frames);
        if (eng::Node* layer = machineLayer()) {
            ObjectItem& o = startObject(kObjCellLightFrame, layer);
            o.time_frames = static_cast<int>(frames);
            o.pos_x = x;
            o.pos_y = y;
            o.param_no = static_cast<unsigned>(s);
            o.value = 0;
            o.param_a = o.param_b = o.param_c = o.param_d = 0.0f;
        }
    }
}
