#include "tools/slotmath/monte_carlo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "reels/numeric_data.h"
#include "tools/slotmath/exact_return.h"
#include "tools/slotmath/fast_random.h"
#include "tools/slotmath/feature_model.h"
#include "tools/slotmath/settle_spin.h"

void SimStats::add(const SimStats& o) {
    spins += o.spins;
    for (int s = 0; s < kSources; ++s) {
        sum[s] += o.sum[s];
        sum_sq[s] += o.sum_sq[s];
    }
    total += o.total;
    total_sq += o.total_sq;
    no_bonus_sq += o.no_bonus_sq;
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
    max_total = std::max(max_total, o.max_total);
    max_spin = std::max(max_spin, o.max_spin);
    max_free = std::max(max_free, o.max_free);
    max_bonus = std::max(max_bonus, o.max_bonus);
    for (int i = 0; i < kHistBuckets; ++i) hist[i] += o.hist[i];
}

void simulateChunk(const MachineMath& m, uint64_t seed, uint64_t chunk, uint64_t spins, SimStats& st) {
    FastRandom rng(mixSeed(seed, chunk));
    PayOut out;
    setPayTable(out, m.pay);
    for (uint64_t i = 0; i < spins; ++i) {
        st.jackpots += drawJackpot(rng) ? 1 : 0;
        const SettledSpin s = settleSpin(m.strips[0], out, rng);
        int64_t part[kSources] = {};
        const int64_t drawn = s.drawn_lines + s.drawn_scatter;
        part[kSourceBase] = drawn;
        part[kSourceReelBack] = s.total - drawn;
        if (s.bonus_flag) part[kSourceWithheld] = -s.total;
        st.base_lines += s.drawn_lines;
        st.base_scatter += s.drawn_scatter;
        st.hits += s.win ? 1 : 0;
        st.reel_backs += s.reel_back ? 1 : 0;
        st.max_spin = std::max(st.max_spin, s.total);
        if (s.free_flag || s.bonus_flag || s.hight_flag) {
            st.free_starts += s.free_flag ? 1 : 0;
            st.bonus_starts += s.bonus_flag ? 1 : 0;
            st.zone_starts += s.hight_flag ? 1 : 0;
            FeatureTally t;
            playFeatures(m, rng, out, s, t);
            part[kSourceFree] = t.free_pay;
            part[kSourceZone] = t.zone_pay;
            part[kSourceBonus] = t.bonus_pay;
            st.free_series += t.free_series;
            st.free_games += t.free_games;
            st.zone_series += t.zone_series;
            st.zone_games += t.zone_games;
            st.bonus_games += t.bonus_games;
            st.max_free = std::max(st.max_free, t.free_pay);
            st.max_bonus = std::max(st.max_bonus, t.bonus_pay);
        }
        int64_t total = 0;
        for (int k = 0; k < kSources; ++k) {
            st.sum[k] += part[k];
            st.sum_sq[k] += static_cast<double>(part[k]) * static_cast<double>(part[k]);
            total += part[k];
        }
        st.total += total;
        st.total_sq += static_cast<double>(total) * static_cast<double>(total);
        const double no_bonus = static_cast<double>(total - part[kSourceBonus]);
        st.no_bonus_sq += no_bonus * no_bonus;
        st.max_total = std::max(st.max_total, total);
        const double bets = static_cast<double>(total) / kLines;
        int b = 0;
        if (total > 0) {
            b = 1;
            while (b < kHistBuckets - 1 && bets >= kHistUpper[b]) ++b;
        }
        ++st.hist[b];
    }
    st.spins += spins;
}

SimResult runMonteCarlo(const MachineMath& m, const SimOptions& opt) {
    SimResult res;
    const unsigned jobs = opt.jobs != 0 ? opt.jobs : std::max(1u, std::thread::hardware_concurrency());
    res.jobs = jobs;
    const uint64_t chunks = (opt.spins + kChunkSpins - 1) / kChunkSpins;
    std::vector<SimStats> per_chunk(chunks);
    std::atomic<uint64_t> next{0}, done{0};
    auto work = [&] {
        for (uint64_t c = next++; c < chunks; c = next++) {
            const uint64_t n = std::min<uint64_t>(kChunkSpins, opt.spins - c * kChunkSpins);
            simulateChunk(m, opt.seed, c, n, per_chunk[c]);
            ++done;
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(work);

    bool drawn = false;
    while (done.load() < chunks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!opt.progress || t < 1.0) continue;
        const uint64_t d = done.load();
        const int width = 40;
        const int filled = static_cast<int>(width * d / chunks);
        const double rate = static_cast<double>(d * kChunkSpins) / t;
        const double left = rate > 0 ? static_cast<double>((chunks - d) * kChunkSpins) / rate : 0;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %.1f M spins/s  %.0f s left ", filled,
                     "########################################", width - filled, "",
                     static_cast<int>(100 * d / chunks), rate / 1e6, left);
        drawn = true;
    }
    for (std::thread& t : threads) t.join();
    if (drawn) std::fprintf(stderr, "\n");
    res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    res.chunk_total.reserve(chunks);
    for (const SimStats& s : per_chunk) {
        res.stats.add(s);
        res.chunk_total.push_back(s.total);
    }
    return res;
}
