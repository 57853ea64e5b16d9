// The seeded Monte-Carlo of the whole game: paid spins through settleSpin
// and the jackpot draw, and whatever they start through playFeatures, on
// several threads. The spins are cut into fixed chunks, each with its own
// generator seeded from (seed, chunk number), and the chunks are summed in
// order, so a run gives the same figures whatever the number of jobs.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/slotmath/machine_math.h"

// Where a paid spin's return comes from.
enum ReturnSource {
    kSourceBase,      // lines and special symbols at the drawn stops
    kSourceReelBack,  // what the reel back changed
    kSourceWithheld,  // a bonus start's own pay, not credited (negative)
    kSourceFree,      // free-game series
    kSourceZone,      // High Chance Zone games
    kSourceBonus,     // bonus-game awards
    kSources
};
constexpr const char* kSourceNames[kSources] = {"base game", "reel back", "bonus start pay withheld",
                                                "free games", "High Chance Zone", "bonus game"};
// The jackpot takes 5 % of every bet and pays it all back in the long run.
constexpr double kJackpotShare = 0.05;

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
    double no_bonus_sq = 0;            // squares of each spin's total without its bonus award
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

struct SimOptions {
    uint64_t spins = 10'000'000;
    uint64_t seed = 1;
    unsigned jobs = 0;        // 0: every core
    bool progress = true;     // a bar on stderr once the run passes a second
};

constexpr uint64_t kChunkSpins = 1 << 16;

struct SimResult {
    SimStats stats;
    std::vector<int64_t> chunk_total;  // total of each chunk, in order (the convergence plot)
    double seconds = 0;                // wall time of the run
    unsigned jobs = 0;                 // threads used
};

// Plays `spins` paid spins from scratch generators of (seed, chunk); used
// by the run below and by the benchmark.
void simulateChunk(const MachineMath& m, uint64_t seed, uint64_t chunk, uint64_t spins, SimStats& out);

SimResult runMonteCarlo(const MachineMath& m, const SimOptions& options);
