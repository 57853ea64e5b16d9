// What the player has decided so far in a bonus game before its gate pick:
// the game saves it at each decided step, and a relaunch lets the player
// model (settle/bonus_sim.h) play on from it on the same draws, so an
// interruption credits what was decided and the model decides only the rest.
//
//   game 1 (taps)   the taps accepted so far, the opening one included, and
//                   the frame of the tap phase they reach (0 the opening tap,
//                   kTapPhaseEndFrame once the phase is over): the model taps
//                   on at its rate after that frame;
//   game 2 (dice)   nothing: the cards and dice fall as they fall, only the
//                   gate is the player's (saved with its award);
//   game 3 (coins)  each coin that has ended, in the order it ended: k + 1
//                   for coin k caught, -(k + 1) for coin k landed; the
//                   catches count again in that order (the plaque's take
//                   depends on it) and the model plays only the other coins.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "settle/jackpot1_rules.h"
#include "settle/jackpot3_rules.h"

// The frame of game 1's tap phase on which its last step ends.
constexpr int kTapPhaseEndFrame = kTapPhaseFrames + kTapPhaseTailFrames + 1;

struct BonusPlay {
    int taps = 0;            // game 1: accepted taps
    int tap_frame = 0;       // game 1: the tap phase's frame they reach
    std::vector<int> coins;  // game 3: ended coins, in order (k + 1 caught, -(k + 1) landed)

    bool empty() const { return taps == 0 && tap_frame == 0 && coins.empty(); }
    bool operator==(const BonusPlay&) const = default;
};

// Empty when `play` is something machine 1..3's bonus game can have left;
// otherwise what is out of bounds.
inline std::string checkBonusPlay(int machine, const BonusPlay& play) {
    if (play.empty()) return "";
    const bool taps = play.taps != 0 || play.tap_frame != 0;
    if (machine == 1) {
        if (!play.coins.empty()) return "coins decided in the tap game";
        if (play.tap_frame < 0 || play.tap_frame > kTapPhaseEndFrame) {
            return "tap frame " + std::to_string(play.tap_frame) + " is not one of the tap phase's";
        }
        // At most one tap a frame, the opening tap on frame 0.
        if (play.taps < 1 || play.taps > play.tap_frame + 1) {
            return std::to_string(play.taps) + " taps by frame " + std::to_string(play.tap_frame) +
                   " of the tap phase";
        }
        return "";
    }
    if (machine == 3) {
        if (taps) return "taps decided in the coin game";
        if (play.coins.size() > static_cast<size_t>(kCoinDrops)) {
            return std::to_string(play.coins.size()) + " coins decided, at most " + std::to_string(kCoinDrops) +
                   " fall";
        }
        bool seen[kCoinDrops] = {};
        for (int v : play.coins) {
            if (v == 0 || v < -kCoinDrops || v > kCoinDrops) return "coin " + std::to_string(v) + " decided is not one";
            const int k = std::abs(v) - 1;
            if (seen[k]) return "coin " + std::to_string(k + 1) + " decided twice";
            seen[k] = true;
        }
        return "";
    }
    return "decisions in a bonus game that has none to make";
}
