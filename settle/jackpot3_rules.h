// Rules of machine 3's bonus game: the player steers a box under thirty
// falling coins, gold coins add 50 to 200, the plaque takes 50 away, and a
// gate pick (settle/bonus_gate.h) sets the multiplier.
//
// Jackpot3Round holds one game's settled values; the frame steps own the
// nodes and the falling-coin effects (54). Who calls what:
//   step 12                      box = {box x, 0}
//   step 20 (first touch)        revealGates(rng)          rank and placement bytes
//   step 30, mainGame, 1.        steer(touching, touch_x, geometry) -> the box's new x
//   step 30, mainGame, 3.        dropDue(bonus_count) then drop(rng) and at once
//                                drawCoinLook(rng, param_d, geometry): what falls,
//                                where and how fast; effect 54 only shows it, and the
//                                simulator (settle/bonus_sim.h) draws each coin the same way
//   step 30, mainGame, 4.        boxHits(...) per coin, then catchCoin(kind) on a hit:
//                                the coins credited and effect 41's picture
//   step 61 (every frame)        pressGates(b1, b2)        true once the pick is made
//   step 70                      award(bet_rate)           what to credit
#pragma once

#include <cstdint>
#include <cstdlib>

#include "settle/bonus_gate.h"
#include "settle/bonus_random.h"
#include "settle/jackpot1_rules.h"

// --- tables ------------------------------------------------------------------

constexpr int kCoinKinds = 6;    // 0 the plaque, 1..5 gold coins, smaller and faster with the kind
constexpr int kPlaqueKind = 0;
constexpr int kCoinValues = 21;

// Value-table index per coin kind.
constexpr int kCoinKindTbl[kCoinKinds] = {
    20,  // 0 plaque: -50
    5,   // 1: 50
    7,   // 2: 70
    9,   // 3: 90
    10,  // 4: 100
    11,  // 5: 200
};

constexpr int kCoinValueTbl[kCoinValues] = {
    0, 10, 20, 30, 40, 50, 60, 70, 80, 90,  // 0..9
    100, 200, 300, 400, 500, 600, 700, 800, // 10..17
    900, 1000,                              // 18, 19
    -50,                                    // 20 the plaque
};

constexpr bool coinKindsInTable() {
    for (int j : kCoinKindTbl)
        if (j < 0 || j >= kCoinValues) return false;
    return true;
}
static_assert(coinKindsInTable(), "every coin kind has a value");

constexpr int kPlaqueFloor = 50;      // the plaque takes nothing from fewer coins
constexpr int kCoinDrops = 30;        // coins of one game
constexpr int kCoinDropFrames = 30;   // one coin every 30 frames of the catch phase
constexpr float kBoxScale = 0.7f;     // "koban_box_in.png" on the machine layer
constexpr float kBoxPicWidth = 100.0f;  // its content size in points (480 x 288 pixels)
constexpr float kBoxPicHeight = 60.0f;
constexpr float kBoxAccel = 0.5f;     // points per frame per frame, pushing and braking
constexpr float kBoxMaxSpeed = 10.0f; // points per frame
constexpr float kBoxMargin = 15.0f;   // the box goes this far past a cell beside the centre

// Where things are. The game fills it from the display metrics and the box
// node's content size; the simulator uses kDesignGeometry.
struct Jackpot3Geometry {
    float cx;          // screen centre x (center_pos_x)
    float cy;          // screen centre y (center_pos_y)
    float cell_w;      // one reel cell, width (pic_ajust_w)
    float cell_h;      // one reel cell, height (pic_ajust_h)
    float box_half_w;  // half the box's catching width: scale x content width / 2
    float box_half_h;  // half its catching height

    constexpr float boxY() const { return cy + 7.0f - 1.5f * cell_h; }
    constexpr float boxMinX() const { return cx - cell_w - kBoxMargin; }
    constexpr float boxMaxX() const { return cx + cell_w + kBoxMargin; }
    constexpr float coinBaseY() const { return cy + 7.0f; }  // effect 54's pos_y
};

// The design display, 480 x 320 points at content scale 4.8.
constexpr Jackpot3Geometry kDesignGeometry = {
    240.0f, 160.0f, 332.0f / 4.8f, 256.0f / 4.8f,
    kBoxScale * kBoxPicWidth / 2.0f, kBoxScale * kBoxPicHeight / 2.0f,
};

// --- plain functions ------------------------------------------------------------

// What a caught coin credits and which picture effect 41 shows for it: a
// gold coin the picture of its value, as in bonus game 1; the plaque always
// its own "-50" mark with its sound, also caught under 50 coins, where it
// takes nothing. A kind outside 0..5 credits nothing and shows nothing.
struct CoinCatch {
    int64_t value = 0;           // coins added to get_coin (-50..200)
    int number_pic = kNoNumberPic;  // effect 41's param_no; kNoNumberPic: start no number
};

constexpr CoinCatch coinCatch(int kind, int64_t get_coin) {
    if (kind < 0 || kind >= kCoinKinds) return {};
    const int index = kCoinKindTbl[kind];
    if (index < 0 || index >= kCoinValues) return {};
    int64_t value = kCoinValueTbl[index];
    if (kind == kPlaqueKind) return {get_coin < kPlaqueFloor ? 0 : value, kNumberPicMinus50};
    return {value, numberPicForValue(value)};
}

struct BoxState {
    float x = 0.0f;      // the box node's x
    float speed = 0.0f;  // box_speed, -10..10 points per frame
};

// One frame of steering: speed up toward the finger while it is down, brake
// to 0 when it is up; when the finger is nearer than the speed (both
// truncated), jump onto it and stop; stay between boxMinX and boxMaxX.
inline void steerBox(BoxState& box, bool touching, int touch_x, const Jackpot3Geometry& g) {
    const float d = static_cast<float>(touch_x) - box.x;
    if (touching) {
        box.speed += d > 0.0f ? kBoxAccel : -kBoxAccel;
        if (box.speed > kBoxMaxSpeed) box.speed = kBoxMaxSpeed;
        if (box.speed < -kBoxMaxSpeed) box.speed = -kBoxMaxSpeed;
    } else if (box.speed > 0.0f) {
        box.speed = box.speed > kBoxAccel ? box.speed - kBoxAccel : 0.0f;
    } else if (box.speed < 0.0f) {
        box.speed = box.speed < -kBoxAccel ? box.speed + kBoxAccel : 0.0f;
    }
    float x;
    if (std::abs(static_cast<int>(box.speed)) > std::abs(static_cast<int>(d))) {
        x = static_cast<float>(touch_x);
        box.speed = 0.0f;
    } else {
        x = box.x + box.speed;
    }
    if (x < g.boxMinX()) x = g.boxMinX();
    if (x > g.boxMaxX()) x = g.boxMaxX();
    box.x = x;
}

// A coin drawn at (x, y) lies in the box at box_x (edges included).
constexpr bool boxHits(float box_x, float x, float y, const Jackpot3Geometry& g) {
    const float dx = x - box_x, dy = y - g.boxY();
    return (dx < 0 ? -dx : dx) <= g.box_half_w && (dy < 0 ? -dy : dy) <= g.box_half_h;
}

// A coin drops in the frames where bonus_count is a multiple of 30 while
// fewer than 30 have dropped.
constexpr bool dropDue(int bonus_count, int drops) {
    return bonus_count >= 0 && bonus_count % kCoinDropFrames == 0 && drops < kCoinDrops;
}

// A falling coin as effect 54 fixes it in its first frame.
struct FallingCoin {
    int kind = 0;         // 0 plaque, 1..5 gold
    float x = 0.0f;       // drawn x, whole points
    float offset = 0.0f;  // speed_y: height above coinBaseY, falling
    float speed = 0.0f;   // fall speed, starting param_d + 1 (2..6)
};

// The coin's own draws, in effect 54's order: getRamdam(0, 5) == 0 makes
// the plaque, then x = getRamdam(cx - W, cx + W).
template <BonusRandom R>
FallingCoin drawCoinLook(R& rng, int param_d, const Jackpot3Geometry& g) {
    FallingCoin c;
    const bool plaque = rng.range(0, 5) == 0;
    c.kind = plaque ? kPlaqueKind : param_d;
    const float left = g.cx - g.cell_w;  // never left of the screen's edge on a narrow one
    c.x = static_cast<float>(rng.range(static_cast<uint32_t>(left > 0.0f ? left : 0.0f),
                                       static_cast<uint32_t>(g.cx + g.cell_w)));
    c.offset = g.cy;
    c.speed = static_cast<float>(param_d + 1);
    return c;
}

// --- one game ---------------------------------------------------------------------

struct Jackpot3Round {
    GateDraw gates;           // multipliers behind the two gates
    Gate pick = Gate::None;   // the opened gate
    int64_t get_coin = 0;     // coins collected by catching, never below 0
    int drops = 0;            // coins dropped so far, 0..30
    int catches = 0;          // coins caught
    BoxState box;             // the box's x and speed

    template <BonusRandom R>
    void revealGates(R& rng) {
        gates = drawGates(rng);
    }
    float steer(bool touching, int touch_x, const Jackpot3Geometry& g) {
        steerBox(box, touching, touch_x, g);
        return box.x;
    }
    // Drops the next coin: param_d for effect 54, getRamdam(1, 5).
    template <BonusRandom R>
    int drop(R& rng) {
        ++drops;
        return static_cast<int>(rng.range(1, 5));
    }
    // A caught coin of `kind` (its effect's param_d).
    CoinCatch catchCoin(int kind) {
        const CoinCatch c = coinCatch(kind, get_coin);
        get_coin += c.value;
        ++catches;
        return c;
    }
    // The catch phase is over once every coin has dropped and none falls.
    bool catchDone(bool coins_falling) const { return drops >= kCoinDrops && !coins_falling; }
    bool pressGates(bool left_pressed, bool right_pressed) {
        if (pick == Gate::None) pick = pickGate(left_pressed, right_pressed);
        return pick != Gate::None;
    }
    uint32_t multi() const { return pickedMulti(gates, pick); }
    int64_t award(uint32_t bet_rate) const { return bonusAward(get_coin, multi(), bet_rate); }
};
