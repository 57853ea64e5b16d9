// A whole paid game: the jackpot draw, the paid spin, and what its start
// leads to: free-game series with each machine's wild feature, the High
// Chance Zone, their stocks and chaining, and the bonus games they reach.
//
// Every rule is the game's own: a series is playFreeSeries and a zone game
// settleSpin on the zone strips followed by awardInZone, with endZone at the
// zone's end (settle/free_series.h); the bonus games are simulateBonusGame
// with its stated player model (settle/bonus_sim.h). This file only walks
// the chain from one mode to the next and keeps the tallies.
//
// Pays are in line-bet units (bet 1 per line, bet rate 1), as in settleSpin.
#pragma once

#include <cstdint>

#include "settle/bonus_sim.h"
#include "settle/free_series.h"
#include "settle/machine_math.h"
#include "settle/production.h"
#include "settle/settle_spin.h"

// The bonus games' player model: the one settle/bonus_sim.h states.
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
void bonus(int machine, R& rng, FeatureTally& t) {
    ++t.bonus_games;
    t.bonus_pay += playBonusGame(machine, rng);
}

// The zone of c.hight_game_num games, as the zone cycle settles each one:
// a paying game's free-game or zone start is awarded, its pay credited,
// and the bonus flag hands over to the bonus game (`on_bonus`, which plays
// it) before the next game. Returns where play goes on.
template <SpinRandom R, class OnBonus>
int playZone(const MachineMath& m, R& rng, PayOut& out, SeriesCounters& c, FeatureTally& t, OnBonus&& on_bonus) {
    ++t.zone_series;
    for (int played = 0; played < c.hight_game_num;) {
        const SettledSpin s = settleSpin(m.strips[2], out, rng, false, m.masks[2].get());
        ++played;
        ++t.zone_games;
        if (!s.win) continue;
        if (s.hit_kind == kHitFree || s.hit_kind == kHitHight) awardInZone(m.machine, s.hit_kind, s.hit_reels, c);
        t.zone_pay += s.total;
        if (s.bonus_flag) on_bonus();
    }
    return endZone(m.machine, c);
}

}  // namespace feature_detail

// Plays what the settled paid spin `start` started: free games, the zone or
// the bonus game, and everything they chain into. `out` is scratch with the
// machine's pay table.
template <SpinRandom R>
void playFeatures(const MachineMath& m, R& rng, PayOut& out, const SettledSpin& start, FeatureTally& tally) {
    if (start.hit_kind == kHitBonus) {
        feature_detail::bonus(m.machine, rng, tally);
        return;
    }
    SeriesCounters c;
    int mode = kSeriesToNormal;
    if (start.hit_kind == kHitFree) {
        c.free_game_num = freeGamesFor(m.machine, start.hit_reels);
        mode = kSeriesToFree;
    } else if (start.hit_kind == kHitHight) {
        c.hight_game_num = zoneGamesFor(m.machine, start.hit_reels);
        mode = kSeriesToZone;
    }
    while (mode != kSeriesToNormal) {
        if (mode == kSeriesToFree) {
            ++tally.free_series;
            const FreeSeriesOutcome s = playFreeSeries(rng, m.machine, m.strips[1], out, 1, 1, c,
                                                       [&] { feature_detail::bonus(m.machine, rng, tally); },
                                                       m.masks[1].get());
            tally.free_pay += s.total;
            tally.free_games += static_cast<uint32_t>(s.games);
            mode = s.next_mode;
        } else {
            mode = feature_detail::playZone(m, rng, out, c, tally, [&] { feature_detail::bonus(m.machine, rng, tally); });
        }
    }
}

// What of the player record a paid game's draws depend on: the forced
// free-game stops (forcedFreeStops).
struct RecordView {
    int spin_counter = 0;     // paid spins so far
    int free_game_count = 0;  // free-game starts so far
};

// One paid game, settled in the game's draw order: the jackpot draw, the
// spin with its production and reel back, then the features it started.
struct PaidGame {
    bool jackpot = false;   // the jackpot draw won
    SettledSpin spin;       // the paid spin
    FeatureTally features;  // what it started, played out (empty when nothing)
};

// `out` is scratch holding the machine's pay table.
template <SpinRandom R>
PaidGame settlePaidGame(const MachineMath& m, R& rng, const RecordView& record, PayOut& out) {
    PaidGame g;
    g.jackpot = drawJackpot(rng);
    g.spin = settleSpin(m.strips[0], out, rng, forcedFreeStops(record.spin_counter, record.free_game_count),
                        m.masks[0].get());
    if (g.spin.free_flag || g.spin.bonus_flag || g.spin.hight_flag) playFeatures(m, rng, out, g.spin, g.features);
    return g;
}
