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
#pragma once

#include <cmath>
#include <cstdint>

#include "settle/bonus_gate.h"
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
};

// Taps game 1 accepts from a player tapping at a steady rate.
inline int modelTapCount(double taps_per_second) {
    if (!(taps_per_second > 0.0)) return 1;  // the opening tap starts the phase
    const double interval = taps_per_second >= 60.0 ? 1.0 : 60.0 / taps_per_second;
    int taps = 1;
    int last_frame = -1;
    for (int i = 1;; ++i) {
        const int frame = static_cast<int>(std::floor(i * interval));
        if (frame >= kTapPhaseFrames) break;
        if (frame != last_frame) ++taps;
        last_frame = frame;
    }
    return taps;
}

// A random gate: one byte of the model's own, even for the left gate.
template <BonusRandom R>
Gate modelGate(R& rng) {
    return rng.byte() % 2 == 0 ? Gate::Left : Gate::Right;
}

template <BonusRandom R>
BonusResult simulateJackpot1(R& rng, const BonusPlayerModel& model, uint32_t bet_rate) {
    Jackpot1Round round;
    round.startReel(rng);
    round.revealGates(rng);
    round.landReel(smallReelSymbol(round.reel_pos));
    const int taps = modelTapCount(model.taps_per_second);
    for (int i = 0; i < taps; ++i) round.tap(rng);
    const Gate g = modelGate(rng);
    round.pressGates(g == Gate::Left, g == Gate::Right);
    return {round.get_coin, round.multi(), round.award(bet_rate)};
}

template <BonusRandom R>
BonusResult simulateJackpot2(R& rng, const BonusPlayerModel&, uint32_t bet_rate) {
    Jackpot2Round round;
    round.dealCards(rng);
    round.revealGates(rng);
    round.throwDice(rng);
    const Gate g = modelGate(rng);
    round.pressGates(g == Gate::Left, g == Gate::Right);
    return {round.get_coin, round.multi(), round.award(bet_rate)};
}

// The catch phase frame by frame, in mainGame's order: steer, drop, catch;
// then the coins' own frame (a new coin fixes its look, the others fall and
// end below -cy). The model looks at the coins as they stand after that
// frame, which is what the next frame's touch sees. Returns the coins
// collected; it stops as soon as no coin can be caught any more (the game
// waits for the last ones to land, which changes nothing).
template <BonusRandom R>
int64_t simulateCatchPhase(R& rng, Jackpot3Round& round, const Jackpot3Geometry& g) {
    struct Falling {
        FallingCoin coin;
        int param_d = 0;
        bool live = false;
        bool fresh = false;  // dropped this frame; its look comes in the coins' pass
    };
    Falling slots[kCoinDrops];
    const float catch_floor = g.boxY() - g.box_half_h - g.coinBaseY();  // lowest catchable offset
    int first = 0;  // slots before it have ended
    bool touching = false;
    int touch_x = static_cast<int>(g.cx);
    round.box = {g.cx, 0.0f};
    for (int frame = 0;; ++frame) {
        round.steer(touching, touch_x, g);
        if (dropDue(frame, round.drops)) {
            Falling& s = slots[round.drops];
            s.param_d = round.drop(rng);
            s.live = s.fresh = true;
        }
        touching = false;
        float best = 0.0f;
        for (int i = first; i < round.drops; ++i) {
            Falling& s = slots[i];
            if (!s.live) continue;
            if (s.fresh) {
                s.coin = drawCoinLook(rng, s.param_d, g);
                s.fresh = false;
            } else if (boxHits(round.box.x, s.coin.x, g.coinBaseY() + s.coin.offset, g)) {
                round.catchCoin(s.coin.kind);
                s.live = false;
                continue;
            } else {
                s.coin.offset -= s.coin.speed;
                if (s.coin.offset < -g.cy) s.live = false;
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
        while (first < round.drops && !slots[first].live) ++first;
        if (round.drops >= kCoinDrops && !touching) break;  // nothing left to catch
    }
    return round.get_coin;
}

template <BonusRandom R>
BonusResult simulateJackpot3(R& rng, const BonusPlayerModel&, uint32_t bet_rate,
                             const Jackpot3Geometry& g = kDesignGeometry) {
    Jackpot3Round round;
    round.revealGates(rng);
    simulateCatchPhase(rng, round, g);
    const Gate gate = modelGate(rng);
    round.pressGates(gate == Gate::Left, gate == Gate::Right);
    return {round.get_coin, round.multi(), round.award(bet_rate)};
}

// One whole bonus game of machine 1, 2 or 3 at a bet rate; a zero result for
// any other machine.
template <BonusRandom R>
BonusResult simulateBonusGame(int machine, R& rng, const BonusPlayerModel& model, uint32_t bet_rate) {
    switch (machine) {
    case 1: return simulateJackpot1(rng, model, bet_rate);
    case 2: return simulateJackpot2(rng, model, bet_rate);
    case 3: return simulateJackpot3(rng, model, bet_rate);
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
