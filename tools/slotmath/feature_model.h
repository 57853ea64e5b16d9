// The simulator's model of what a feature start leads to: free-game series
// with each machine's wild feature, the High Chance Zone, their stocks and
// chaining, and the three bonus games with a stated player model.
//
// These parts of the game are not yet plain settlement code, so the tool
// plays them here, following the rules of the free-game and zone cycles and
// of the bonus games, and calls the settlement functions that exist for
// every step they have: stops, windows, the win evaluation, the production
// draw and reel back (settleSpin), machine 1's hold counts
// (updateFree1Holds), machine 2's wild cells (drawFree2Marks), the free
// strips and the game counts. When the spin cycles and the bonus games get
// their own settle functions, playFeatures is the one call to replace: it
// takes the settled start and returns what the chain paid.
//
// Pays are in line-bet units, as in settleSpin.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tools/slotmath/machine_math.h"
#include "tools/slotmath/settle_spin.h"

// The player model of the bonus games.
constexpr int kBonusTapsPerSecond = 5;        // bonus game 1: taps a second in the 300-frame tap phase
constexpr int kBonusTapFrames = 300;          // frames of the tap phase (60 a second)
constexpr int kBonusTaps = 1 + kBonusTapsPerSecond * kBonusTapFrames / 60;  // the opening tap and the rest
constexpr float kBonusBoxHalfWidth = 56.0f;   // bonus game 3: half of the box's catching rectangle, points (160 x 120 at scale 0.7)
constexpr float kBonusBoxHalfHeight = 42.0f;

// What the features of one paid spin paid and how often they ran.
struct FeatureTally {
    int64_t free_pay = 0;      // free-game series totals
    int64_t zone_pay = 0;      // zone game pays
    int64_t bonus_pay = 0;     // bonus-game awards
    uint32_t free_series = 0;  // series played (started or chained)
    uint32_t free_games = 0;
    uint32_t zone_series = 0;
    uint32_t zone_games = 0;
    uint32_t bonus_games = 0;
};

namespace feature_detail {

// Multiplier ranks of the gates (weights of 256) and the pair each offers.
constexpr int kMultiRanks = 12;
constexpr int kMultiRankWeight[kMultiRanks] = {46, 40, 36, 28, 24, 20, 18, 16, 14, 8, 4, 2};
constexpr int kMultiPair[kMultiRanks][2] = {{1, 2},  {1, 3},  {1, 5},   {2, 3},    {2, 5},    {3, 5},
                                            {3, 10}, {5, 10}, {5, 100}, {10, 100}, {10, 1000}, {100, 1000}};
// Bonus game 1: coin index weights per small-reel symbol 0..10, and the coins.
constexpr int kPointIndexes = 19;
constexpr int kPointWeight[11][kPointIndexes] = {
    {128, 96, 32},
    {96, 96, 64, 32},
    {64, 96, 64, 32, 32},
    {32, 64, 96, 96, 32, 16},
    {16, 32, 64, 0, 32, 48},
    {0, 0, 0, 0, 16, 32, 80, 48, 32, 16},
    {0, 0, 0, 0, 0, 0, 48, 80, 48, 32},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 116, 64, 32, 24, 16, 0, 0, 0, 0, 4},
    {0, 0, 0, 0, 0, 0, 32, 40, 48, 64, 32, 18, 10, 4},
    {0, 0, 0, 0, 0, 0, 16, 32, 40, 72, 48, 24, 16, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 116, 64, 32, 24, 16, 0, 0, 0, 0, 4},
};
constexpr int kPointCoin[kPointIndexes] = {10,  20,  30,  40,  50,  60,  70,  80,  90, 100,
                                           200, 300, 400, 500, 600, 700, 800, 900, 1000};
// Bonus game 3: coins credited by a caught coin of kind 0 (the plaque) .. 5.
constexpr int kCatchCoin[6] = {-50, 50, 70, 90, 100, 200};

// The bonus games' "first index at which r plus the running weight exceeds
// 255", 0 when none does.
template <size_t N>
int byteDraw(const int (&weights)[N], uint32_t r) {
    int sum = 0;
    for (size_t i = 0; i < N; ++i) {
        sum += weights[i];
        if (static_cast<int>(r) + sum > 255) return static_cast<int>(i);
    }
    return 0;
}

template <SpinRandom R>
int64_t gateMultiplier(R& rng) {
    const int rank = byteDraw(kMultiRankWeight, rng.range(0, 255));
    return kMultiPair[rank][rng.range(0, 1)];  // random placement, random pick: either of the pair
}

// Machine 1: the small reel stops on a symbol (model: each of 0..10 alike),
// then every tap draws a coin index for it.
template <SpinRandom R>
int64_t tapCoins(R& rng) {
    const int symbol = static_cast<int>(rng.range(0, 10));
    int64_t coins = 0;
    for (int t = 0; t < kBonusTaps; ++t) coins += kPointCoin[byteDraw(kPointWeight[symbol], rng.range(0, 255))];
    return coins;
}

// Machine 2: six cards hold 1..6 on random places, the other six a random
// face each; two dice pay 100 x face for every card showing it.
template <SpinRandom R>
int64_t diceCoins(R& rng) {
    int card[12] = {};
    for (int n = 1; n <= 6; ++n) {
        int slot;
        do slot = static_cast<int>(rng.range(0, 11));
        while (card[slot] != 0);
        card[slot] = n;
    }
    for (int& c : card)
        if (c == 0) c = static_cast<int>(rng.range(1, 6));
    int64_t coins = 0;
    for (int d = 0; d < 2; ++d) {
        const int face = static_cast<int>(rng.range(1, 6));
        for (int c : card) coins += c == face ? 100 * face : 0;
    }
    return coins;
}

// Machine 3: thirty coins fall, one every 30 frames; the player keeps a
// finger down and steers toward the gold coin that reaches the box first
// (plaques are not chased, but are caught when they fall in). Points are
// relative to the machine centre, y up; the box's steering is the game's.
template <SpinRandom R>
int64_t catchCoins(R& rng) {
    constexpr float kCy = 320.0f;                 // half the design height
    constexpr float kW = 166.4f, kH = 128.0f;     // symbol cell
    constexpr float kBoxY = 7.0f - 1.5f * kH;     // box centre, against the coin's base pos_y = 7
    constexpr float kBoxLimit = kW + 15.0f;
    struct Coin {
        float x, y, speed;
        int kind;
        bool live;
    } coins[30];
    int dropped = 0, live = 0;
    float box_x = 0.0f, box_speed = 0.0f;
    int64_t got = 0;
    for (int frame = 0; dropped < 30 || live > 0; ++frame) {
        // the finger: on the first gold coin still above the box's bottom edge
        float target = box_x, best = 1e9f;
        for (int i = 0; i < dropped; ++i) {
            const Coin& c = coins[i];
            if (!c.live || c.kind == 0 || c.y < kBoxY - kBonusBoxHalfHeight) continue;
            const float frames = (c.y - kBoxY) / c.speed;
            if (frames < best) best = frames, target = c.x;
        }
        const float d = target - box_x;
        box_speed += d > 0 ? 0.5f : -0.5f;
        if (box_speed > 10.0f) box_speed = 10.0f;
        if (box_speed < -10.0f) box_speed = -10.0f;
        if (std::abs(static_cast<int>(box_speed)) > std::abs(static_cast<int>(d))) {
            box_x = target;
            box_speed = 0.0f;
        } else {
            box_x += box_speed;
        }
        box_x = std::clamp(box_x, -kBoxLimit, kBoxLimit);

        if (frame % 30 == 0 && dropped < 30) {
            Coin& c = coins[dropped++];
            const int param_d = static_cast<int>(rng.range(1, 5));
            c.speed = static_cast<float>(param_d + 1);
            c.kind = rng.range(0, 5) == 0 ? 0 : param_d;
            c.x = static_cast<float>(static_cast<int>(rng.range(0, 2 * 166)) - 166);
            c.y = 7.0f + kCy;
            c.live = true;
            ++live;
        }
        for (int i = 0; i < dropped; ++i) {
            Coin& c = coins[i];
            if (!c.live) continue;
            c.y -= c.speed;
            if (c.y - 7.0f < -kCy) {
                c.live = false;
                --live;
            } else if (std::abs(c.x - box_x) <= kBonusBoxHalfWidth && std::abs(c.y - kBoxY) <= kBonusBoxHalfHeight) {
                got += (c.kind == 0 && got <= 49) ? 0 : kCatchCoin[c.kind];
                c.live = false;
                --live;
            }
        }
    }
    return got;
}

}  // namespace feature_detail

// One bonus game of the machine: collected coins x the picked multiplier,
// which at a line bet of one bet rate is the award in line-bet units.
template <SpinRandom R>
int64_t playBonusGame(int machine, R& rng) {
    using namespace feature_detail;
    const int64_t coins = machine == 1 ? tapCoins(rng) : machine == 2 ? diceCoins(rng) : catchCoins(rng);
    return coins * gateMultiplier(rng);
}

namespace feature_detail {

template <SpinRandom R>
class Chain {
public:
    Chain(const MachineMath& m, R& rng, PayOut& out, FeatureTally& tally) : m_(m), rng_(rng), out_(out), t_(tally) {}

    void run(int mode, int free_num, int hight_num) {
        free_num_ = free_num;
        hight_num_ = hight_num;
        while (mode == kFree || mode == kZone) mode = mode == kFree ? freeSeries() : zone();
    }

    static constexpr int kNormal = 50, kFree = 60, kZone = 70;

private:
    int freeIn3() const { return m_.free_games[0]; }
    int hightIn3() const { return m_.hight_games[0]; }
    int freeFor(int reels) const { return reels >= 3 ? m_.free_games[std::min(reels, 5) - 3] : 0; }
    int hightFor(int reels) const { return reels >= 3 ? m_.hight_games[std::min(reels, 5) - 3] : 0; }

    void bonus() {
        ++t_.bonus_games;
        t_.bonus_pay += playBonusGame(m_.machine, rng_);
    }

    int freeSeries() {
        ++t_.free_series;
        const StripSet& strips = m_.strips[1];
        int32_t holds[kReels] = {};          // machine 1
        bool holding = false;
        uint8_t sticky[kReels][kVisibleRows] = {};  // machine 3, cleared on entry
        bool sticky_any = false;
        int64_t total = 0;
        for (int count = 0;;) {
            int draw[kReels], saved[kReels];
            drawStops(rng_, false, draw, saved);
            PicWindow window;
            buildDrawWindow(strips, draw, window);
            const SpecialReels sr = specialReels(window);
            const int hit = hitPicKind(sr);
            int reels = 0;
            for (int k = 0; k < kReels; ++k) reels += (hit == kHitFree ? sr.free[k] : sr.hight[k]) ? 1 : 0;
            const int hit_games = hit == kHitFree ? freeFor(reels) : hit == kHitHight ? hightFor(reels) : 0;
            ++count;
            ++t_.free_games;

            // the machine's wild feature, then the evaluation that pays
            PicWindow shown;
            std::memcpy(shown, window, sizeof(shown));
            if (m_.machine == 1 && holding) {
                for (int k = 0; k < kReels; ++k)
                    if (holds[k] > 0)
                        for (int r = 0; r < kVisibleRows; ++r) shown[r][k] = kPicWild;
            } else if (m_.machine == 2) {
                uint8_t marks[kReels][kVisibleRows];
                if (drawFree2Marks(rng_, marks) && hit == kHitNone) {
                    for (int k = 0; k < kReels; ++k)
                        for (int r = 0; r < kVisibleRows; ++r)
                            if (marks[k][r]) shown[r][k] = kPicWild;
                }
            } else if (m_.machine == 3 && sticky_any) {
                for (int k = 0; k < kReels; ++k)
                    for (int r = 0; r < kVisibleRows; ++r)
                        if (sticky[k][r]) shown[r][k] = kPicWild;
            }
            countWinLines(shown, out_, 1, 1, true, kPicStatusNone);

            if (out_.win_flag) {
                if (hit == kHitFree) free_num_ += freeIn3();
                if (hit == kHitHight) {
                    if (hight_stock_ == 0) hight_num_ += hit_games;
                    ++hight_stock_;
                }
                const bool bonus_start = hit == kHitBonus && out_.bonus_flag;
                total += out_.pay_total;
                if (bonus_start) bonus();
            }

            // end of the game
            if (m_.machine == 1) {
                StopWindow stop;
                buildStopWindow(strips, draw, stop);
                for (int k = 0; k < kReels; ++k)
                    for (int r = 0; r < kVisibleRows; ++r) stop[r + 1][k] = shown[r][k];
                holding = updateFree1Holds(stop, holds);
            }
            if (count >= free_num_) {
                if (m_.machine == 1 && holding) {
                    ++free_num_;
                } else {
                    break;
                }
            }
            if (m_.machine == 3) {
                for (int k = 0; k < kReels; ++k)
                    for (int r = 0; r < kVisibleRows; ++r)
                        if (shown[r][k] == kPicWild) sticky[k][r] = 1, sticky_any = true;
            }
        }
        t_.free_pay += total;
        free_num_ = 0;
        if (hight_stock_ >= 1) {
            --hight_stock_;
            hight_num_ += hightIn3() * hight_stock_;
            hight_stock_ = 0;
            return kZone;
        }
        return kNormal;
    }

    int zone() {
        ++t_.zone_series;
        for (int count = 0; count < hight_num_;) {
            const SettledSpin s = settleSpin(m_.strips[2], out_, rng_);
            ++count;
            ++t_.zone_games;
            if (!s.win) continue;
            if (s.free_flag) {
                if (free_stock_ == 0) free_num_ = freeFor(s.free_reels);
                ++free_stock_;
            }
            if (s.hight_flag) hight_num_ = m_.machine == 2 ? hightIn3() : hight_num_ + hightIn3();
            if (s.bonus_flag) {
                bonus();  // the bonus start's own pay is not credited
            } else {
                t_.zone_pay += s.total;
            }
        }
        hight_num_ = 0;
        if (free_stock_ >= 1) {
            --free_stock_;
            free_num_ += freeIn3() * free_stock_;
            free_stock_ = 0;
            return kFree;
        }
        return kNormal;
    }

    const MachineMath& m_;
    R& rng_;
    PayOut& out_;
    FeatureTally& t_;
    int free_num_ = 0, hight_num_ = 0;
    int free_stock_ = 0, hight_stock_ = 0;
};

}  // namespace feature_detail

// Plays what the settled paid spin `start` started: free games, the zone or
// the bonus game, and everything they chain into. `out` is scratch with the
// machine's pay table.
template <SpinRandom R>
void playFeatures(const MachineMath& m, R& rng, PayOut& out, const SettledSpin& start, FeatureTally& tally) {
    using Chain = feature_detail::Chain<R>;
    Chain chain(m, rng, out, tally);
    if (start.free_flag) {
        chain.run(Chain::kFree, start.free_reels >= 3 ? m.free_games[std::min(start.free_reels, 5) - 3] : 0, 0);
    } else if (start.bonus_flag) {
        ++tally.bonus_games;
        tally.bonus_pay += playBonusGame(m.machine, rng);
    } else if (start.hight_flag) {
        chain.run(Chain::kZone, 0, start.hight_reels >= 3 ? m.hight_games[std::min(start.hight_reels, 5) - 3] : 0);
    }
}
