// The seeded Monte-Carlo of the whole game: paid spins through settleSpin
// and the jackpot draw, and whatever they start through playFeatures, on
// several threads; beside them a run of bonus games alone for the bonus
// share's split (splitReturn). Spins and bonus games are cut into fixed
// chunks, each with its own generator seeded from (seed, chunk number), and
// the chunks are summed in order, so a run gives the same figures whatever
// the number of jobs.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/slotmath/machine_math.h"

// Where a paid spin's return comes from.
enum ReturnSource {
    kSourceBase,      // lines and special symbols at the drawn stops
    kSourceReelBack,  // what the reel back changed
    kSourceFree,      // free-game series
    kSourceZone,      // High Chance Zone games
    kSourceBonus,     // bonus-game awards
    kSources
};
constexpr const char* kSourceNames[kSources] = {"base game", "reel back", "free games", "High Chance Zone",
                                                "bonus game"};
// The jackpot takes 5 % of every bet and pays it all back in the long run.
constexpr double kJackpotShare = 0.05;
constexpr double kZ99 = 2.5758293035489;  // two-sided 99 % normal quantile

// Histogram of a paid spin's total (with its features), in bets: bucket 0
// holds no win, bucket i > 0 wins below kHistUpper[i].
constexpr int kHistBuckets = 14;
constexpr double kHistUpper[kHistBuckets] = {0, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 5000, 1e300};

struct SimStats {
    uint64_t spins = 0;                // paid spins
    int64_t sum[kSources] = {};        // line-bet units by source
    double sum_sq[kSources] = {};      // squares of each spin's part
    int64_t total = 0;                 // all sources
    double total_sq = 0;
    double no_bonus_sq = 0;            // squares of each spin's total without its bonus award (X)
    double bonus_games_sq = 0;         // squares of each spin's bonus-game count (B)
    double no_bonus_x_games = 0;       // X x B of each spin
    int64_t base_lines = 0;            // base part that lines paid
    int64_t base_scatter = 0;          // ... and special symbols
    uint64_t hits = 0;                 // paid spins whose own evaluation paid
    uint64_t free_starts = 0;          // paid spins that started free games
    uint64_t zone_starts = 0;          // ... the zone
    uint64_t bonus_starts = 0;         // ... the bonus game
    uint64_t reel_backs = 0;           // paid spins with a reel back
    uint64_t jackpots = 0;             // jackpot draws won
    uint64_t free_series = 0;          // series played, chained ones included
    uint64_t free_games = 0;
    uint64_t zone_series = 0;
    uint64_t zone_games = 0;
    uint64_t bonus_games = 0;
    int64_t max_total = 0;             // largest paid spin with its features, line-bet units
    int64_t max_spin = 0;              // largest single evaluation of a paid spin
    int64_t max_free = 0;              // largest free-game total of one paid spin's chain
    int64_t max_bonus = 0;             // largest bonus total of one paid spin
    uint64_t hist[kHistBuckets] = {};

    void add(const SimStats& o);
};

// Bonus games played on their own, for the average award.
struct BonusStats {
    uint64_t games = 0;
    int64_t sum = 0;      // awards, line-bet units at bet rate 1
    double sum_sq = 0;
    int64_t max = 0;

    void add(const BonusStats& o);
};

struct SimOptions {
    uint64_t spins = 10'000'000;
    uint64_t bonus_games = 0;  // bonus games on their own; 0: no split
    uint64_t seed = 1;
    unsigned jobs = 0;        // 0: every core
    bool progress = true;     // a bar on stderr once the run passes a second
};

constexpr uint64_t kChunkSpins = 1 << 16;
constexpr uint64_t kChunkBonusGames = 1 << 12;

struct SimResult {
    SimStats stats;
    BonusStats bonus;                  // the bonus games played on their own
    std::vector<int64_t> chunk_total;  // total of each chunk, in order (the convergence plot)
    double seconds = 0;                // wall time of the run
    unsigned jobs = 0;                 // threads used
};

// Plays `spins` paid spins from scratch generators of (seed, chunk); used
// by the run below and by the benchmark.
void simulateChunk(const MachineMath& m, uint64_t seed, uint64_t chunk, uint64_t spins, SimStats& out);

// Plays `games` bonus games from the generator of (seed, chunk) of its own
// family, apart from the spins' generators.
void simulateBonusChunk(const MachineMath& m, uint64_t seed, uint64_t chunk, uint64_t games, BonusStats& out);

SimResult runMonteCarlo(const MachineMath& m, const SimOptions& options);

// The whole return with the bonus share split into (bonus games per paid
// spin) x (average award). A bonus game's award does not depend on where it
// started, so the product estimates the same share as the awards met in the
// spins, but the average comes from the many games of the bonus run: the
// spins carry only the noise of how many games start, not of what each pays,
// which is the bulk of the variance (a multiplier of up to 1000).
//
// Per paid spin, X is what everything but the bonus games paid and B the
// bonus games it reached; N spins, M bonus games of average a and variance
// s^2. The return is mean(X) + mean(B) a plus the jackpot share; its
// variance, to first order, Var(X + a B) / N + mean(B)^2 s^2 / M.
// Figures are in bets per bet.
struct SplitReturn {
    bool valid = false;        // spins and bonus games were played
    double games_per_spin = 0; // mean(B)
    double award = 0;          // a, bets
    double award_sd = 0;       // s, bets
    double bonus = 0;          // mean(B) a
    double bonus_half = 0;     // its 99 % half-width
    double count_part = 0;     // share of the bonus half-width's variance from the start count
    double total = 0;          // with the jackpot share
    double total_half = 0;
    double sd = 0;             // one paid spin's return with the bonus awards' spread counted
};
SplitReturn splitReturn(const SimStats& spins, const BonusStats& bonus);
