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

#include <cmath>
#include <cstdint>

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

// The catch phase frame by frame, in mainGame's order: steer, drop, catch;
// then the coins' own frame (a new coin shows, the others fall and end
// below -cy). What falls is the same whatever the player does, so every
// coin's drop and look is drawn first, in the game's order. The model looks
// at the coins as they stand after that frame, which is what the next
// frame's touch sees. Coins `play` holds as ended stay so (its catches count
// first, in their order); the model chases the others. Returns the coins
// collected; it stops as soon as no coin can be caught any more (the game
// waits for the last ones to land, which changes nothing). `decided`, when
// given, gets every coin's end in order: the player's, then the model's.
template <BonusRandom R>
int64_t simulateCatchPhase(R& rng, Jackpot3Round& round, const Jackpot3Geometry& g, const BonusPlay& play = {},
                           std::vector<int>* decided = nullptr) {
    struct Falling {
        FallingCoin coin;
        bool live = false;
        bool fresh = false;  // dropped this frame; it shows in the coins' pass
    };
    Falling slots[kCoinDrops];
    for (Falling& s : slots) {
        const int param_d = round.drop(rng);
        s.coin = drawCoinLook(rng, param_d, g);
    }
    bool ended[kCoinDrops] = {};
    if (decided) decided->clear();
    for (int v : play.coins) {
        const int k = v > 0 ? v - 1 : -v - 1;
        if (v == 0 || k >= kCoinDrops || ended[k]) continue;  // checkBonusPlay refuses these
        ended[k] = true;
        if (v > 0) round.catchCoin(slots[k].coin.kind);
        if (decided) decided->push_back(v);
    }
    const float catch_floor = g.boxY() - g.box_half_h - g.coinBaseY();  // lowest catchable offset
    int dropped = 0;
    int first = 0;  // slots before it have ended
    bool touching = false;
    int touch_x = static_cast<int>(g.cx);
    round.box = {g.cx, 0.0f};
    for (int frame = 0;; ++frame) {
        round.steer(touching, touch_x, g);
        if (dropDue(frame, dropped)) {
            Falling& s = slots[dropped];
            s.live = !ended[dropped];
            s.fresh = true;
            ++dropped;
        }
        touching = false;
        float best = 0.0f;
        for (int i = first; i < dropped; ++i) {
            Falling& s = slots[i];
            if (!s.live) continue;
            if (s.fresh) {
                s.fresh = false;
            } else if (boxHits(round.box.x, s.coin.x, g.coinBaseY() + s.coin.offset, g)) {
                round.catchCoin(s.coin.kind);
                s.live = false;
                if (decided) decided->push_back(i + 1);
                continue;
            } else {
                s.coin.offset -= s.coin.speed;
                if (s.coin.offset < -g.cy) {
                    s.live = false;
                    if (decided) decided->push_back(-(i + 1));
                }
            }
            if (!s.live || s.coin.offset < catch_floor) continue;
            const float dx = s.coin.x - round.box.x, dy = g.coinBaseY() + s.coin.offset - g.boxY();
            const float dist = dx * dx + dy * dy;
            if (!touching || dist < best) {
                touching = true;
                best = dist;
                touch_x = static_cast<int>(s.coin.x);
            }
        }
        while (first < dropped && !slots[first].live) ++first;
        if (dropped >= kCoinDrops && !touching) break;  // nothing left to catch
    }
    // The coins still falling are past the box: they land.
    if (decided) {
        for (int i = 0; i < kCoinDrops; ++i)
            if (slots[i].live) decided->push_back(-(i + 1));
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
