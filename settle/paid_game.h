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

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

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

// What of the player record a paid game's draws depend on (the forced
// free-game stops, forcedFreeStops), and whose order they are drawn in.
struct RecordView {
    int spin_counter = 0;     // paid spins so far
    int free_game_count = 0;  // free-game starts so far
    // The game's own order: a spin also takes the draws its presentation
    // makes from the same source (settleGameSpin), as the game does. Off,
    // the math tool's order, which leaves them out.
    bool game_order = false;
};

// --- the steps of a paid game ----------------------------------------------------

// One step of a paid game, in the order it is drawn.
enum class StepKind : uint8_t {
    Jackpot,    // the jackpot draw: won
    Spin,       // a spin: the paid one (mode kSeriesToNormal), a free game or a zone game
    Bonus,      // a bonus game: collected, multi, pay (the award)
    SeriesEnd,  // a free-game series or a zone is over: mode is where play goes on
};

struct GameStep {
    StepKind kind = StepKind::Spin;
    int mode = 0;                // Spin: kSeriesToNormal, kSeriesToFree or kSeriesToZone; SeriesEnd: next mode
    int stops[kReels] = {};      // Spin: where the reels end
    PicWindow window = {};       // Spin: the window paid (after a reel back or the wild feature)
    int64_t pay = 0;             // Spin: its pay; Bonus: the award (line-bet units, as the game)
    int hit_kind = kHitNone;     // Spin: what it started
    int hit_reels = 0;           // Spin: reels showing the started symbol (free games, zone)
    int after = kAfterNone;      // Spin: the after presentation (paid spin and zone games)
    int wild_cells = 0;          // Spin: cells that show a wild only through the free game's feature
    bool won = false;            // Jackpot
    int64_t collected = 0;       // Bonus: coins collected before the multiplier
    uint32_t multi = 0;          // Bonus: the picked multiplier
    int games = 0;               // SeriesEnd: games the series or zone played

    bool operator==(const GameStep&) const = default;
};

// Where the steps go. A sink has `kRecords` and `add(const GameStep&)`;
// without one nothing is recorded and nothing is built for it, so the math
// tool's long runs pay nothing for the steps.
struct NoSteps {
    static constexpr bool kRecords = false;
    void add(const GameStep&) {}
};

struct StepList {
    static constexpr bool kRecords = true;
    std::vector<GameStep> steps;
    void add(const GameStep& s) { steps.push_back(s); }
};

namespace feature_detail {

inline GameStep spinStep(int mode, const int stops[kReels], const PicWindow& window, const SettledSpin& s,
                         int after) {
    GameStep g;
    g.kind = StepKind::Spin;
    g.mode = mode;
    std::copy(stops, stops + kReels, g.stops);
    std::memcpy(g.window, window, sizeof(PicWindow));
    g.pay = s.total;
    g.hit_kind = s.hit_kind;
    g.hit_reels = s.hit_reels;
    g.after = after;
    return g;
}

// A paid spin or a zone game settled for the screens (pays at bet 1, the
// same as settleSpin's), in the game's order with its presentation draws
// when the record asks for it, and written down as a step. Kept out of
// line: the long runs never take it, and their loop stays as small as before.
template <SpinRandom R, class Steps>
[[gnu::noinline]] SettledSpin shownSpin(const StripSet& strips, PayOut& out, R& rng, bool forced,
                                        const RecordView& record, int mode, Steps& steps) {
    SpinShow show;
    const SettledSpin s = record.game_order ? settleGameSpin(strips, out, rng, forced, show)
                                            : settleSpin(strips, out, rng, forced, nullptr, &show);
    if constexpr (Steps::kRecords) {
        PicWindow window;
        buildDrawWindow(strips, show.stops, window);
        steps.add(spinStep(mode, show.stops, window, s, show.production.after));
    }
    return s;
}

// A paid spin or a zone game: settleSpin in the tool's order and without
// steps, else shownSpin.
template <SpinRandom R, class Steps>
SettledSpin spin(const StripSet& strips, PayOut& out, R& rng, bool forced, const LineMasks* masks,
                 const RecordView& record, int mode, Steps& steps) {
    if (Steps::kRecords || record.game_order) return shownSpin(strips, out, rng, forced, record, mode, steps);
    return settleSpin(strips, out, rng, forced, masks);
}

// A free game as settled for the screens: the wild cells are those that
// show a wild only through the feature.
inline GameStep freeGameStep(const FreeGameShow& show, const FreeGameOutcome& g) {
    GameStep step;
    step.kind = StepKind::Spin;
    step.mode = kSeriesToFree;
    std::copy(show.stops, show.stops + kReels, step.stops);
    std::memcpy(step.window, show.window, sizeof(PicWindow));
    step.pay = g.pay;
    step.hit_kind = g.paid ? g.hit_kind : kHitNone;
    step.hit_reels = g.paid ? g.hit_reels : 0;
    for (int r = 0; r < kVisibleRows; ++r)
        for (int k = 0; k < kReels; ++k) step.wild_cells += show.window[r][k] != show.drawn_window[r][k];
    return step;
}

template <class Steps>
void seriesEnd(int next_mode, int games, Steps& steps) {
    if constexpr (Steps::kRecords) {
        GameStep g;
        g.kind = StepKind::SeriesEnd;
        g.mode = next_mode;
        g.games = games;
        steps.add(g);
    }
}

}  // namespace feature_detail

// One bonus game of the machine through the game's own rules. At a bet rate
// of 1 the award (collected x multiplier x rate) is in line-bet units.
template <SpinRandom R>
int64_t playBonusGame(int machine, R& rng) {
    return simulateBonusGame(machine, rng, kBonusPlayer, 1).award;
}

namespace feature_detail {

template <SpinRandom R, class Steps = NoSteps>
void bonus(int machine, R& rng, FeatureTally& t, Steps& steps) {
    ++t.bonus_games;
    const BonusResult b = simulateBonusGame(machine, rng, kBonusPlayer, 1);
    t.bonus_pay += b.award;
    if constexpr (Steps::kRecords) {
        GameStep g;
        g.kind = StepKind::Bonus;
        g.pay = b.award;
        g.collected = b.collected;
        g.multi = b.multi;
        steps.add(g);
    }
}

template <SpinRandom R>
void bonus(int machine, R& rng, FeatureTally& t) {
    NoSteps none;
    bonus(machine, rng, t, none);
}

// The zone of c.hight_game_num games, as the zone cycle settles each one:
// a paying game's free-game or zone start is awarded, its pay credited,
// and the bonus flag hands over to the bonus game (`on_bonus`, which plays
// it) before the next game. Returns where play goes on.
template <SpinRandom R, class OnBonus, class Steps = NoSteps>
int playZone(const MachineMath& m, R& rng, PayOut& out, SeriesCounters& c, FeatureTally& t, OnBonus&& on_bonus,
             const RecordView& record = {}, Steps&& steps = Steps{}) {
    ++t.zone_series;
    int played = 0;
    while (played < c.hight_game_num) {
        // The game draws a zone game's stops as a paid spin's, forced by its
        // record: the paid spin counted, and a free-game start so far.
        // (Both counts stop at their largest value, as the record's do.)
        const bool free_seen = t.free_series > 0 || c.free_stock > 0;
        const int spins = record.spin_counter < INT32_MAX ? record.spin_counter + 1 : record.spin_counter;
        const int free_starts = free_seen ? std::max(record.free_game_count, 1) : record.free_game_count;
        const bool forced = record.game_order && forcedFreeStops(spins, free_starts);
        const SettledSpin s = spin(m.strips[2], out, rng, forced, m.masks[2].get(), record, kSeriesToZone, steps);
        ++played;
        ++t.zone_games;
        if (!s.win) continue;
        if (s.hit_kind == kHitFree || s.hit_kind == kHitHight) awardInZone(m.machine, s.hit_kind, s.hit_reels, c);
        t.zone_pay += s.total;
        if (s.bonus_flag) on_bonus();
    }
    const int next = endZone(m.machine, c);
    seriesEnd(next, played, steps);
    return next;
}

}  // namespace feature_detail

// Plays what the settled paid spin `start` started: free games, the zone or
// the bonus game, and everything they chain into. `out` is scratch with the
// machine's pay table.
template <SpinRandom R, class Steps = NoSteps>
void playFeatures(const MachineMath& m, R& rng, PayOut& out, const SettledSpin& start, FeatureTally& tally,
                  const RecordView& record = {}, Steps&& steps = Steps{}) {
    auto on_bonus = [&] { feature_detail::bonus(m.machine, rng, tally, steps); };
    if (start.hit_kind == kHitBonus) {
        on_bonus();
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
            FreeSeriesOutcome s;
            if constexpr (std::remove_reference_t<Steps>::kRecords) {
                FreeGameShow show;
                auto on_game = [&](const FreeGameOutcome& g) { steps.add(feature_detail::freeGameStep(show, g)); };
                s = playFreeSeries(rng, m.machine, m.strips[1], out, 1, 1, c, on_bonus, m.masks[1].get(), &show,
                                   on_game);
            } else {
                s = playFreeSeries(rng, m.machine, m.strips[1], out, 1, 1, c, on_bonus, m.masks[1].get());
            }
            tally.free_pay += s.total;
            tally.free_games += static_cast<uint32_t>(s.games);
            mode = s.next_mode;
            feature_detail::seriesEnd(mode, s.games, steps);
        } else {
            mode = feature_detail::playZone(m, rng, out, c, tally, on_bonus, record, steps);
        }
    }
}

// The paid spin as the game settles it when it takes the bet: the jackpot
// draw, then the spin on the normal strips for the screens, in the game's
// order (settleGameSpin). settlePaidGame in the game's order draws the same.
template <SpinRandom R>
SettledSpin settleGamePaidSpin(const StripSet& strips, PayOut& out, R& rng, const RecordView& record, bool& jackpot,
                               SpinShow& show) {
    jackpot = drawJackpot(rng);
    return settleGameSpin(strips, out, rng, forcedFreeStops(record.spin_counter, record.free_game_count), show);
}

// One paid game, settled in the game's draw order: the jackpot draw, the
// spin with its production and reel back, then the features it started.
struct PaidGame {
    bool jackpot = false;   // the jackpot draw won
    SettledSpin spin;       // the paid spin
    FeatureTally features;  // what it started, played out (empty when nothing)
};

// `out` is scratch holding the machine's pay table. `steps` (a StepList)
// receives every step of the game in draw order.
template <SpinRandom R, class Steps = NoSteps>
PaidGame settlePaidGame(const MachineMath& m, R& rng, const RecordView& record, PayOut& out,
                        Steps&& steps = Steps{}) {
    PaidGame g;
    const bool forced = forcedFreeStops(record.spin_counter, record.free_game_count);
    if constexpr (!std::remove_reference_t<Steps>::kRecords) {
        if (!record.game_order) {  // the math tool's long runs: nothing else on the way
            g.jackpot = drawJackpot(rng);
            g.spin = settleSpin(m.strips[0], out, rng, forced, m.masks[0].get());
            if (g.spin.free_flag || g.spin.bonus_flag || g.spin.hight_flag) playFeatures(m, rng, out, g.spin, g.features);
            return g;
        }
    }
    g.jackpot = drawJackpot(rng);
    if constexpr (std::remove_reference_t<Steps>::kRecords) {
        GameStep j;
        j.kind = StepKind::Jackpot;
        j.won = g.jackpot;
        steps.add(j);
    }
    g.spin = feature_detail::spin(m.strips[0], out, rng, forced, m.masks[0].get(), record, kSeriesToNormal, steps);
    if (g.spin.free_flag || g.spin.bonus_flag || g.spin.hight_flag)
        playFeatures(m, rng, out, g.spin, g.features, record, steps);
    return g;
}
