#include "tools/slotmath/monte_carlo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "settle/production.h"
#include "tools/slotmath/exact_return.h"
#include "tools/slotmath/fast_random.h"
#include "settle/paid_game.h"
#include "settle/settle_spin.h"

// Merges another chunk into this one. A new field of SimStats has to be added here too, or it
// stays at its default in the run's result, which is built only through this method.
void SimStats::add(const SimStats& o) {
    spins += o.spins;
    for (int s = 0; s < kSources; ++s) {
        sum[s] += o.sum[s];
        sum_sq[s] += o.sum_sq[s];
    }
    total += o.total;
    total_sq += o.total_sq;
    no_bonus_sq += o.no_bonus_sq;
    bonus_games_sq += o.bonus_games_sq;
    no_bonus_x_games += o.no_bonus_x_games;
    base_lines += o.base_lines;
    base_scatter += o.base_scatter;
    hits += o.hits;
    free_starts += o.free_starts;
    zone_starts += o.zone_starts;
    bonus_starts += o.bonus_starts;
    reel_backs += o.reel_backs;
    jackpots += o.jackpots;
    free_series += o.free_series;
    free_games += o.free_games;
    zone_series += o.zone_series;
    zone_games += o.zone_games;
    bonus_games += o.bonus_games;
    // Maxima are compared, not added: the largest win of the run is the largest of the chunks'
    // largest wins.
    max_total = std::max(max_total, o.max_total);
    max_spin = std::max(max_spin, o.max_spin);
    max_free = std::max(max_free, o.max_free);
    max_bonus = std::max(max_bonus, o.max_bonus);
    for (int i = 0; i < kHistBuckets; ++i) hist[i] += o.hist[i];
}

void BonusStats::add(const BonusStats& o) {
    games += o.games;
    sum += o.sum;
    sum_sq += o.sum_sq;
    max = std::max(max, o.max);
}

namespace {

// The histogram's bounds in line-bet units. Every bound times kLines is a
// whole number, so a total reaches a bound in bets exactly when it reaches
// the bound in units (a total below it stays below it in bets too: the
// division's rounding is far finer than one unit in kLines).
struct HistUnits {
    int64_t bound[kHistBuckets - 1];
    constexpr int64_t operator[](int i) const { return bound[i]; }
};
constexpr HistUnits kHistUnits = [] {
    HistUnits h{};
    for (int i = 0; i < kHistBuckets - 1; ++i) h.bound[i] = static_cast<int64_t>(kHistUpper[i] * kLines);
    return h;
}();
static_assert([] {
    for (int i = 0; i < kHistBuckets - 1; ++i)
        if (static_cast<double>(kHistUnits[i]) != kHistUpper[i] * kLines) return false;
    return true;
}(), "every histogram bound is a whole number of line-bet units");

}  // namespace

__attribute__((flatten)) void simulateChunk(const MachineMath& m, uint64_t seed, uint64_t chunk, uint64_t spins, SimStats& st) {
    FastRandom rng(mixSeed(seed, chunk));
    PayOut out;
    setPayTable(out, m.pay);
    for (uint64_t i = 0; i < spins; ++i) {
        // The long run of a record: the forced stops of a new one are left out.
        const PaidGame g = settlePaidGame(m, rng, RecordView{}, out);
        const SettledSpin& s = g.spin;
        st.jackpots += g.jackpot ? 1 : 0;
        int64_t part[kSources] = {};
        uint32_t games = 0;  // bonus games this spin reached
        const int64_t drawn = s.drawn_lines + s.drawn_scatter;
        part[kSourceBase] = drawn;
        part[kSourceReelBack] = s.total - drawn;
        st.base_lines += s.drawn_lines;
        st.base_scatter += s.drawn_scatter;
        st.hits += s.win ? 1 : 0;
        st.reel_backs += s.reel_back ? 1 : 0;
        st.max_spin = std::max(st.max_spin, s.total);
        if (s.free_flag || s.bonus_flag || s.hight_flag) {
            st.free_starts += s.free_flag ? 1 : 0;
            st.bonus_starts += s.bonus_flag ? 1 : 0;
            st.zone_starts += s.hight_flag ? 1 : 0;
            const FeatureTally& t = g.features;
            part[kSourceFree] = t.free_pay;
            part[kSourceZone] = t.zone_pay;
            part[kSourceBonus] = t.bonus_pay;
            st.free_series += t.free_series;
            st.free_games += t.free_games;
            st.zone_series += t.zone_series;
            st.zone_games += t.zone_games;
            st.bonus_games += t.bonus_games;
            games = t.bonus_games;
            st.max_free = std::max(st.max_free, t.free_pay);
            st.max_bonus = std::max(st.max_bonus, t.bonus_pay);
        }
        // Only the base game pays on most spins; the other sources' zeros
        // would add nothing to their sums (which only grow from +0).
        int64_t total = part[kSourceBase];
        st.sum[kSourceBase] += part[kSourceBase];
        st.sum_sq[kSourceBase] += static_cast<double>(part[kSourceBase]) * static_cast<double>(part[kSourceBase]);
        if (part[kSourceReelBack] != 0 || s.free_flag || s.bonus_flag || s.hight_flag) {
            for (int k = kSourceBase + 1; k < kSources; ++k) {
                st.sum[k] += part[k];
                st.sum_sq[k] += static_cast<double>(part[k]) * static_cast<double>(part[k]);
                total += part[k];
            }
        }
        st.total += total;
        st.total_sq += static_cast<double>(total) * static_cast<double>(total);
        const double no_bonus = static_cast<double>(total - part[kSourceBonus]);
        st.no_bonus_sq += no_bonus * no_bonus;
        st.bonus_games_sq += static_cast<double>(games) * games;
        st.no_bonus_x_games += no_bonus * games;
        st.max_total = std::max(st.max_total, total);
        // The bucket by counting the bounds passed (they rise), not by a
        // walk whose first step is a coin toss.
        int passed = 0;
#pragma GCC unroll 16
        for (int i = 1; i < kHistBuckets - 1; ++i) passed += total >= kHistUnits[i] ? 1 : 0;
        ++st.hist[total > 0 ? 1 + passed : 0];
    }
    st.spins += spins;
}

void simulateBonusChunk(const MachineMath& m, uint64_t seed, uint64_t chunk, uint64_t games, BonusStats& st) {
    // Mixing the seed with an all-ones number first gives the bonus games a family of generators
    // of their own, so bonus chunk 0 doesn't repeat the draws of spin chunk 0.
    FastRandom rng(mixSeed(mixSeed(seed, ~uint64_t{0}), chunk));
    for (uint64_t i = 0; i < games; ++i) {
        const int64_t award = playBonusGame(m.machine, rng);
        st.sum += award;
        st.sum_sq += static_cast<double>(award) * static_cast<double>(award);
        st.max = std::max(st.max, award);
    }
    st.games += games;
}

SplitReturn splitReturn(const SimStats& st, const BonusStats& b) {
    SplitReturn r;
    // Without spins or without bonus games there is nothing to divide by, so the result stays at
    // its defaults with `valid` false and callers fall back to the spins alone.
    if (st.spins == 0 || b.games == 0) return r;
    r.valid = true;
    const double unit = kLines;  // line-bet units per bet
    const double n = static_cast<double>(st.spins), mg = static_cast<double>(b.games);
    const double x = (st.total - st.sum[kSourceBonus]) / unit / n;
    const double xx = st.no_bonus_sq / (unit * unit) / n;
    const double g = static_cast<double>(st.bonus_games) / n;
    const double gg = st.bonus_games_sq / n;
    const double xg = st.no_bonus_x_games / unit / n;
    const double a = b.sum / unit / mg;
    // Mean square less squared mean. Rounding can push a difference near zero slightly below it,
    // and the clamp keeps the square roots further down from turning into NaN.
    const double s2 = std::max(0.0, b.sum_sq / (unit * unit) / mg - a * a);
    const double var_x = std::max(0.0, xx - x * x), var_g = std::max(0.0, gg - g * g), cov = xg - x * g;
    r.games_per_spin = g;
    r.award = a;
    r.award_sd = std::sqrt(s2);
    r.bonus = g * a;
    // Two independent errors: how often bonus games start, measured over n spins, and what one
    // pays, measured over mg games. With 0.0005 games per spin at 200 bets the share is 0.1.
    const double count_var = a * a * var_g / n, award_var = g * g * s2 / mg;
    r.bonus_half = kZ99 * std::sqrt(count_var + award_var);
    r.count_part = count_var + award_var > 0 ? count_var / (count_var + award_var) : 0;
    r.total = x + r.bonus + kJackpotShare;
    // Variance of X + a B. The covariance term belongs in it because one spin supplies both. The
    // jackpot share raises the total but is a constant and adds no variance.
    const double var_spin = std::max(0.0, var_x + a * a * var_g + 2 * a * cov);
    r.total_half = kZ99 * std::sqrt(var_spin / n + award_var);
    // a spin's return: X plus B awards, each of variance s^2
    r.sd = std::sqrt(var_spin + g * s2);
    return r;
}

SimResult runMonteCarlo(const MachineMath& m, const SimOptions& opt) {
    SimResult res;
    const unsigned jobs = opt.jobs != 0 ? opt.jobs : std::max(1u, std::thread::hardware_concurrency());
    res.jobs = jobs;
    // Bonus chunks go first: on machine 3 they are the heavy ones, and the
    // light spin chunks then even out the threads' ends.
    const uint64_t bonus_chunks = (opt.bonus_games + kChunkBonusGames - 1) / kChunkBonusGames;
    const uint64_t spin_chunks = (opt.spins + kChunkSpins - 1) / kChunkSpins;
    const uint64_t chunks = bonus_chunks + spin_chunks;
    std::vector<SimStats> per_chunk(spin_chunks);
    std::vector<BonusStats> per_bonus(bonus_chunks);
    std::atomic<uint64_t> next{0}, done{0};
    // The last chunk wakes the waiting thread, which otherwise looks in
    // every 100 ms for the progress bar.
    std::mutex finished_mutex;
    std::condition_variable finished;
    // Thread time spent per kind of chunk and chunks of each done, for the
    // bar's estimate of what is left.
    std::atomic<uint64_t> busy_ns[2] = {0, 0}, done_kind[2] = {0, 0};
    auto work = [&] {
        for (uint64_t c = next++; c < chunks; c = next++) {
            const auto t0 = std::chrono::steady_clock::now();
            const int kind = c < bonus_chunks ? 0 : 1;
            if (kind == 0) {
                const uint64_t n = std::min<uint64_t>(kChunkBonusGames, opt.bonus_games - c * kChunkBonusGames);
                simulateBonusChunk(m, opt.seed, c, n, per_bonus[c]);
            } else {
                const uint64_t s = c - bonus_chunks;
                const uint64_t n = std::min<uint64_t>(kChunkSpins, opt.spins - s * kChunkSpins);
                simulateChunk(m, opt.seed, s, n, per_chunk[s]);
            }
            busy_ns[kind] += static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
            ++done_kind[kind];
            if (++done == chunks) {
                const std::lock_guard<std::mutex> lock(finished_mutex);
                finished.notify_all();
            }
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(work);

    bool drawn = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(finished_mutex);
            if (finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done.load() == chunks; }))
                break;
        }
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!opt.progress || t < 1.0) continue;
        // Cost of a chunk of each kind so far; a kind not yet seen is
        // guessed from the other (a spin chunk as 16 bonus chunks).
        double cost[2];
        for (int k = 0; k < 2; ++k) {
            const uint64_t n = done_kind[k].load();
            cost[k] = n ? static_cast<double>(busy_ns[k].load()) / static_cast<double>(n) : 0;
        }
        if (cost[0] == 0) cost[0] = cost[1] / 16;
        if (cost[1] == 0) cost[1] = cost[0] * 16;
        const double all = cost[0] * static_cast<double>(bonus_chunks) + cost[1] * static_cast<double>(spin_chunks);
        const double spent = cost[0] * static_cast<double>(done_kind[0].load()) + cost[1] * static_cast<double>(done_kind[1].load());
        const double share = all > 0 ? std::min(1.0, spent / all) : 0;
        const int width = 40;
        const int filled = static_cast<int>(width * share);
        const double left = share > 0 ? t * (1 - share) / share : 0;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %s  %.0f s left ", filled,
                     "########################################", width - filled, "", static_cast<int>(100 * share),
                     done_kind[0].load() < bonus_chunks ? "bonus games" : "paid spins ", left);
        drawn = true;
    }
    for (std::thread& t : threads) t.join();
    if (drawn) std::fprintf(stderr, "\n");
    res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (const BonusStats& b : per_bonus) res.bonus.add(b);
    res.chunk_total.reserve(spin_chunks);
    for (const SimStats& s : per_chunk) {
        res.stats.add(s);
        res.chunk_total.push_back(s.total);
    }
    return res;
}
