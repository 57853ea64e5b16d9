// What a feature start leads to: free-game series with each machine's wild
// feature, the High Chance Zone, their stocks and chaining, and the bonus
// games they reach.
//
// The bonus games are the game's own code (simulateBonusGame with its
// stated player model). The free-game and zone cycles are not yet plain
// settlement code, so the tool plays their order here, calling the
// settlement functions that exist for every step: stops, windows, the win
// evaluation, the production draw and reel back (settleSpin), machine 1's
// hold counts (updateFree1Holds), machine 2's wild cells (drawFree2Marks),
// the free strips and the game counts. When the spin cycles get their own
// settle functions, playFeatures is the one call to replace: it takes the
// settled start and returns what the chain paid.
//
// Pays are in line-bet units, as in settleSpin.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bonus/bonus_sim.h"
#include "tools/slotmath/machine_math.h"
#include "tools/slotmath/settle_spin.h"

// The bonus games' player model: the one bonus/bonus_sim.h states.
constexpr BonusPlayerModel kBonusPlayer{};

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

// One bonus game of the machine through the game's own rules. At a bet rate
// of 1 the award (collected x multiplier x rate) is in line-bet units.
template <SpinRandom R>
int64_t playBonusGame(int machine, R& rng) {
    return simulateBonusGame(machine, rng, kBonusPlayer, 1).award;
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
