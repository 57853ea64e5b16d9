// Whole bonus games without frames, for the math tool: each game's draws in
// the order the game takes them, with a stated player model in place of the
// player. tools/slotmath calls simulateBonusGame once per bonus game its
// Monte-Carlo reaches; the tests call it to check the model stays put.
//
// The model, per game:
//   1 (taps)    the opening tap, then one tap every 60 / taps_per_second
//               frames while the gates of the tap phase are open (300 frames),
//               at most one a frame, all inside the closing gates;
//   2 (dice)    nothing to choose but the gate;
//   3 (coins)   the finger stays down and follows the coin nearest the box
//               that can still be caught; lifted when none can;
//   all         the gate is picked at random, left or right alike.
//
// Given what a player decided before an interruption (settle/bonus_play.h),
// the model plays on from there: game 1 taps on at its rate after the frame
// the player's taps reached, game 3 counts the player's catches and chases
// only the coins that had not ended.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "settle/bonus_gate.h"
#include "settle/bonus_play.h"
#include "settle/bonus_random.h"
#include "settle/jackpot1_rules.h"
#include "settle/jackpot2_rules.h"
#include "settle/jackpot3_rules.h"

struct BonusPlayerModel {
    double taps_per_second = 6.0;  // game 1's tap phase; at most 60 count
};

struct BonusResult {
    int64_t collected = 0;  // coins collected before the multiplier
    uint32_t multi = 0;     // the picked multiplier
    int64_t award = 0;      // collected x multi x bet rate, what the game credits
    BonusPlay play;         // everything decided before the gate, the player's and the model's
};

// Taps a player tapping at a steady rate makes after `frame` of the tap
// phase (the opening tap is frame 0): one every 60 / taps_per_second frames
// from the opening tap while the gates are open, at most one a frame.
inline int modelTapsAfter(double taps_per_second, int frame) {
    if (!(taps_per_second > 0.0)) return 0;
    const double interval = taps_per_second >= 60.0 ? 1.0 : 60.0 / taps_per_second;
    int taps = 0;
    int last_frame = 0;
    for (int i = 1;; ++i) {
        const int at = static_cast<int>(std::floor(i * interval));
        if (at >= kTapPhaseFrames) break;
        if (at != last_frame && at > frame) ++taps;
        last_frame = at;
    }
    return taps;
}

// Taps game 1 accepts from a player tapping at a steady rate.
inline int modelTapCount(double taps_per_second) { return 1 + modelTapsAfter(taps_per_second, 0); }

// A random gate: one byte of the model's own, even for the left gate.
template <BonusRandom R>
Gate modelGate(R& rng) {
    return rng.byte() % 2 == 0 ? Gate::Left : Gate::Right;
}

template <BonusRandom R>
BonusResult simulateJackpot1(R& rng, const BonusPlayerModel& model, uint32_t bet_rate, const BonusPlay& play = {}) {
    Jackpot1Round round;
    round.startReel(rng);
    round.revealGates(rng);
    round.landReel(smallReelSymbol(round.reel_pos));
    const bool decided = play.taps > 0;
    const int from_frame = decided ? play.tap_frame : 0;
    const int taps = (decided ? play.taps : 1) + modelTapsAfter(model.taps_per_second, from_frame);
    for (int i = 0; i < taps; ++i) round.tap(rng);
    const Gate g = modelGate(rng);
    round.pressGates(g == Gate::Left, g == Gate::Right);
    BonusResult r{round.get_coin, round.multi(), round.award(bet_rate), {}};
    r.play.taps = taps;
    r.play.tap_frame = kTapPhaseEndFrame;
    return r;
}

template <BonusRandom R>
BonusResult simulateJackpot2(R& rng, const BonusPlayerModel&, uint32_t bet_rate) {
    Jackpot2Round round;
    round.dealCards(rng);
    round.revealGates(rng);
    round.throwDice(rng);
    const Gate g = modelGate(rng);
    round.pressGates(g == Gate::Left, g == Gate::Right);
    return {round.get_coin, round.multi(), round.award(bet_rate), {}};
}

// Frames after the one that left a coin at `offset` until it lands below
// -cy, falling `speed` a frame: nothing can catch it on the way. Worked out
// in whole numbers where the fall is whole (the design geometry's, exact in
// float), else by the same float steps the frames take.
inline int catchFramesToLand(float offset, float speed, float cy) {
    constexpr float kWhole = 1 << 20;
    if (!(speed > 0.0f)) return INT_MAX;  // never lands
    if (offset < -cy) return 1;
    if (offset == std::floor(offset) && speed == std::floor(speed) && cy == std::floor(cy) &&
        std::fabs(offset) < kWhole && std::fabs(cy) < kWhole && speed < kWhole) {
        return (static_cast<int>(offset) + static_cast<int>(cy)) / static_cast<int>(speed) + 1;
    }
    int frames = 0;
    do {
        offset -= speed;
        ++frames;
    } while (!(offset < -cy));
    return frames;
}

// The box that has come to rest under its finger rocks by one step of
// kBoxAccel in a cycle of four frames: (T, 0), (T - a, -a), (T - a, 0),
// (T, a), back to (T, 0). Its place in that cycle, or -1 when it is not in
// it (still moving, or the cycle would touch an edge).
static_assert(kBoxAccel > 0.0f && kBoxAccel < 1.0f, "the rock takes a step under one point");
inline int boxRockPhase(const BoxState& b, int touch_x, const Jackpot3Geometry& g) {
    const float t = static_cast<float>(touch_x);
    if (t - kBoxAccel < g.boxMinX() || t > g.boxMaxX()) return -1;
    if (b.x == t) return b.speed == 0.0f ? 0 : b.speed == kBoxAccel ? 3 : -1;
    if (b.x == t - kBoxAccel) return b.speed == -kBoxAccel ? 1 : b.speed == 0.0f ? 2 : -1;
    return -1;
}

inline BoxState boxRockState(int phase, int touch_x) {
    const float t = static_cast<float>(touch_x);
    switch (phase & 3) {
    case 0: return {t, 0.0f};
    case 1: return {t - kBoxAccel, -kBoxAccel};
    case 2: return {t - kBoxAccel, 0.0f};
    default: return {t, kBoxAccel};
    }
}

// Frames after this one, at most `most`, that can be passed over because
// nothing but the fall changes in them, given that no chased coin comes
// within the box's reach meanwhile (the caller knows when each does): the
// box rocks under the finger on coin `target`'s x, and `target` stays the
// nearest coin by more than any float rounding of the distances at either
// end of the rock. `box` ends as it stands after them; 0 frames when that
// cannot be shown.
inline int quietFrames(const FallingCoin* coins, const int* chased, int n_chased, int target, int touch_x,
                       int most, BoxState& box, const Jackpot3Geometry& g) {
    if (target < 0 || most < 2) return 0;
    const int phase = boxRockPhase(box, touch_x, g);
    if (phase < 0) return 0;
    const double base_y = g.coinBaseY(), box_y = g.boxY();
    const double lo = touch_x - kBoxAccel, hi = touch_x;  // where the rocking box stands
    // Some millionths of the largest distance the screen holds: far above a float's rounding.
    const double span = 2.0 * std::fabs(g.cy) + 4.0 * std::fabs(g.cell_h) + 2.0 * std::fabs(g.cell_w) + 64.0;
    const double margin = 1.0 + 1e-5 * span * span;
    const auto dx2 = [&](double x, bool largest) {
        const double near = x - hi, far = x - lo;
        if (largest) return std::max(near * near, far * far);
        return near <= 0.0 && far >= 0.0 ? 0.0 : std::min(near * near, far * far);
    };
    const FallingCoin& tc = coins[target];
    const double at = base_y + tc.offset - box_y, st = tc.speed, dt2 = dx2(tc.x, true);
    // Whether `target` stays the nearest through the next `frames` frames:
    // each distance to it against the others' as a quadratic in the frame.
    const auto stays = [&](int frames) {
        for (int j = 0; j < n_chased; ++j) {
            if (chased[j] == target) continue;
            const FallingCoin& c = coins[chased[j]];
            const double ai = base_y + c.offset - box_y, si = c.speed, gap = dx2(c.x, false) - dt2;
            const auto q = [&](double k) {
                return gap + (ai - k * si) * (ai - k * si) - (at - k * st) * (at - k * st);
            };
            double least = std::min(q(1.0), q(frames));
            const double curve = si * si - st * st;
            if (curve > 0.0) {
                const double k = (ai * si - at * st) / curve;
                if (k > 1.0 && k < frames) least = std::min(least, q(k));
            }
            if (!(least > margin)) return false;
        }
        return true;
    };
    for (int n = std::min(most, kCoinDropFrames); n >= 2; n /= 2) {
        if (stays(n)) {
            box = boxRockState(phase + n, touch_x);
            return n;
        }
    }
    return 0;
}

// The catch phase in mainGame's order, frame by frame: steer, drop, catch;
// then the coins' own frame (a new coin shows, the others fall and end
// below -cy). What falls is the same whatever the player does, so every
// coin's drop and look is drawn first, in the game's order. The model looks
// at the coins as they stand after that frame, which is what the next
// frame's touch sees. Coins `play` holds as ended stay so (its catches count
// first, in their order); the model chases the others. Returns the coins
// collected; it stops as soon as no coin can be caught any more (the game
// waits for the last ones to land, which changes nothing). `decided`, when
// given, gets every coin's end in order: the player's, then the model's.
//
// Only the coins still at or above the box's bottom edge take part in a
// frame: one that falls below it can be neither caught nor chased, so its
// landing frame is worked out once, and the ends are put in the game's
// order (frame, then coin) at the close. Frames that change nothing but the
// fall are passed over: those with no coin to chase and the box at rest
// until the next drop, and those where the box rocks under the nearest coin
// while every coin is still above its reach (quietFrames).
template <BonusRandom R>
int64_t simulateCatchPhase(R& rng, Jackpot3Round& round, const Jackpot3Geometry& geometry,
                           const BonusPlay& play = {}, std::vector<int>* decided = nullptr) {
    const Jackpot3Geometry g = geometry;  // a copy the compiler knows nothing else writes
    FallingCoin coins[kCoinDrops];
    for (FallingCoin& c : coins) {
        const int param_d = round.drop(rng);
        c = drawCoinLook(rng, param_d, g);
    }
    bool ended[kCoinDrops] = {};
    int order[kCoinDrops];  // every end, the player's first
    int n_order = 0;
    for (int v : play.coins) {
        const int k = v > 0 ? v - 1 : -v - 1;
        if (v == 0 || k >= kCoinDrops || ended[k]) continue;  // checkBonusPlay refuses these
        ended[k] = true;
        if (v > 0) round.catchCoin(coins[k].kind);
        order[n_order++] = v;
    }
    struct End {
        int frame;  // the frame it ended on; INT_MAX: still falling when the phase stops
        int value;  // k + 1 caught, -(k + 1) landed
    };
    End ends[kCoinDrops];
    int n_ends = 0;
    const float base_y = g.coinBaseY(), box_y = g.boxY();
    const float catch_floor = box_y - g.box_half_h - base_y;  // lowest catchable offset
    // Frames can be passed over only where the fall is in whole points (the
    // design screen's) and a coin cannot fall through the box's reach in one
    // frame: then each coin's first frame within reach is fixed at its drop.
    const double reach_top = static_cast<double>(box_y) + g.box_half_h - base_y + 1.0 / 64;
    bool quiet_ok = g.cy == std::floor(g.cy) && std::fabs(g.cy) < (1 << 20);
    for (const FallingCoin& c : coins) {
        quiet_ok = quiet_ok && c.speed == std::floor(c.speed) && c.speed > 0.0f && c.speed + 1.0f < 2.0f * g.box_half_h;
    }
    int reach[kCoinDrops] = {};  // the frame whose hit check may first catch it
    int chased[kCoinDrops];  // live coins that may still be caught, in coin order
    int n_chased = 0;
    int dropped = 0;
    bool touching = false;
    int touch_x = static_cast<int>(g.cx);
    BoxState box{g.cx, 0.0f};  // round.box, kept in registers through the frames
    int frame = 0;
    int next_drop = 0;  // the frame of the next drop while coins are left
    for (;; ++frame) {
        steerBox(box, touching, touch_x, g);
        int fresh = -1;  // dropped this frame: it shows in the coins' pass, no fall yet
        if (frame == next_drop) {
            if (!ended[dropped]) fresh = dropped;
            if (quiet_ok) {
                // After frame + k it stands at cy - k speed; the hit check of
                // the frame after sees that.
                const double k = std::ceil((g.cy - reach_top) / coins[dropped].speed);
                reach[dropped] = frame + 1 + static_cast<int>(std::max(k, 0.0));
            }
            ++dropped;
            next_drop = dropped < kCoinDrops ? frame + kCoinDropFrames : -1;
        }
        touching = false;
        float best = 0.0f;
        int target = -1;  // the coin the finger follows
        const auto chase = [&](const FallingCoin& c) {
            const float dx = c.x - box.x, dy = base_y + c.offset - box_y;
            const float dist = dx * dx + dy * dy;
            if (!touching || dist < best) {
                touching = true;
                best = dist;
                touch_x = static_cast<int>(c.x);
                target = static_cast<int>(&c - coins);
            }
        };
        int kept = 0;
        for (int j = 0; j < n_chased; ++j) {
            const int i = chased[j];
            FallingCoin& c = coins[i];
            if (boxHits(box.x, c.x, base_y + c.offset, g)) {
                round.catchCoin(c.kind);
                ends[n_ends++] = {frame, i + 1};
                continue;
            }
            c.offset -= c.speed;
            if (c.offset < -g.cy) {
                ends[n_ends++] = {frame, -(i + 1)};
                continue;
            }
            if (c.offset < catch_floor) {
                // Below the bottom edge it is not chased; once its picture is
                // below the box too it can never be caught.
                if (base_y + c.offset - box_y < -g.box_half_h) {
                    const int more = catchFramesToLand(c.offset, c.speed, g.cy);
                    ends[n_ends++] = {more > INT_MAX - frame ? INT_MAX : frame + more, -(i + 1)};
                    continue;
                }
                chased[kept++] = i;
                continue;
            }
            chased[kept++] = i;
            chase(c);
        }
        n_chased = kept;
        if (fresh >= 0) {
            chased[n_chased++] = fresh;
            if (!(coins[fresh].offset < catch_floor)) chase(coins[fresh]);
        }
        if (dropped >= kCoinDrops && !touching) break;  // nothing left to catch
        if (n_chased == 0 && box.speed == 0.0f) {
            frame = next_drop - 1;
        } else if (touching && quiet_ok &&
                   (box.x == static_cast<float>(touch_x) || box.x == static_cast<float>(touch_x) - kBoxAccel)) {
            // The box rocks under the nearest coin while the others are far:
            // only the fall goes on until a coin nears the box or drops.
            int most = next_drop < 0 ? kCoinDropFrames : next_drop - frame - 1;
            for (int j = 0; j < n_chased; ++j) most = std::min(most, reach[chased[j]] - 1 - frame);
            const int quiet = quietFrames(coins, chased, n_chased, target, touch_x, most, box, g);
            for (int j = 0; j < n_chased && quiet > 0; ++j)
                coins[chased[j]].offset -= static_cast<float>(quiet) * coins[chased[j]].speed;
            frame += quiet;
        }
    }
    round.box = box;
    if (decided) {
        for (int j = 0; j < n_chased; ++j) ends[n_ends++] = {INT_MAX, -(chased[j] + 1)};
        // Coins still falling are past the box: they land after the phase, in coin order.
        for (int e = 0; e < n_ends; ++e)
            if (ends[e].frame > frame) ends[e].frame = INT_MAX;
        // Each coin ends once, so (frame, coin) orders them all; nearly in order already.
        for (int e = 1; e < n_ends; ++e) {
            const End end = ends[e];
            int k = e;
            for (; k > 0 && (ends[k - 1].frame > end.frame ||
                             (ends[k - 1].frame == end.frame && std::abs(ends[k - 1].value) > std::abs(end.value)));
                 --k)
                ends[k] = ends[k - 1];
            ends[k] = end;
        }
        for (int e = 0; e < n_ends; ++e) order[n_order++] = ends[e].value;
        decided->assign(order, order + n_order);
    }
    return round.get_coin;
}

template <BonusRandom R>
BonusResult simulateJackpot3(R& rng, const BonusPlayerModel&, uint32_t bet_rate, const BonusPlay& play = {},
                             const Jackpot3Geometry& g = kDesignGeometry) {
    Jackpot3Round round;
    round.revealGates(rng);
    BonusResult r;
    simulateCatchPhase(rng, round, g, play, &r.play.coins);
    const Gate gate = modelGate(rng);
    round.pressGates(gate == Gate::Left, gate == Gate::Right);
    r.collected = round.get_coin;
    r.multi = round.multi();
    r.award = round.award(bet_rate);
    return r;
}

// One whole bonus game of machine 1, 2 or 3 at a bet rate, played on from
// what the player decided (`play`, nothing by default); a zero result for
// any other machine.
template <BonusRandom R>
BonusResult simulateBonusGame(int machine, R& rng, const BonusPlayerModel& model, uint32_t bet_rate,
                              const BonusPlay& play = {}) {
    switch (machine) {
    case 1: return simulateJackpot1(rng, model, bet_rate, play);
    case 2: return simulateJackpot2(rng, model, bet_rate);
    case 3: return simulateJackpot3(rng, model, bet_rate, play);
    default: return {};
    }
}

// The same for a spin-settlement generator (range only), as the math tool
// holds one: its bytes are range(0, 255).
template <SpinRandom R>
    requires(!BonusRandom<R>)
BonusResult simulateBonusGame(int machine, R& rng, const BonusPlayerModel& model, uint32_t bet_rate) {
    BonusRandomFrom<R> source{rng};
    return simulateBonusGame(machine, source, model, bet_rate);
}
