// Sections: figures (everything the sheet shows, computed once), Markdown,
// JSON, SVG.
#include "tools/slotmath/par_report.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <vector>

#include "settle/bet_table.h"
#include "settle/jackpot2_rules.h"
#include "settle/jackpot3_rules.h"
#include "tools/slotmath/exact_return.h"
#include "settle/paid_game.h"

namespace {

// --- figures ---------------------------------------------------------------------

const char* const kSymbolNames[kSymbolIds] = {"empty", "1",           "2",     "3",    "4",    "5",     "6",
                                              "7",     "8",           "free game", "high chance", "bonus", "wild",
                                              "long"};

// An exact ratio of two counts, kept unreduced. Callers use value() for percentages and text() for
// the lowest-terms form shown in the sheet and the JSON.
struct Fraction {
    uint64_t num = 0, den = 1;
    double value() const { return den ? static_cast<double>(num) / static_cast<double>(den) : 0.0; }
    std::string text() const {
        // A zero numerator gives g = den, so no starts at all prints as 0/1. The gcd is 0 when
        // both numbers are 0, and the tests on g below then avoid dividing by it. Example: 6/64
        // has g = 2 and prints 3/32.
        const uint64_t g = std::gcd(num, den);
        const uint64_t n = g ? num / g : num, d = g ? den / g : den;
        return std::to_string(n) + "/" + std::to_string(d);
    }
};

// Stays an aggregate with mean before half, because compute() builds one from the split as
// Estimate{total, total_half}.
struct Estimate {
    double mean = 0, half = 0;  // in bets per bet; 99 % half-width
};

// How far one machine's spread can move. A spin's variance is nearly all
// its bonus awards': (bonus games per spin) x (an award's mean square), and
// the mean square is the bonus rules'. So the start rate alone moves it,
// between the floor the reel-back rows set and the most the return allows.
struct Spread {
    int machine = 0;
    double mean_square = 0;  // one bonus award, bets^2
    double award = 0;        // its mean, bets
    double now = 0;          // standard deviation now, bets (the run's, or about sqrt(rate x mean square))
    double floor_rate = 0;   // fewest bonus starts per spin the strip constraints allow
    double most_rate = 0;    // most the return allows, with the least every other target leaves
    double low = 0, high = 0;  // standard deviation at those rates, bets
};

// Filled once by compute() and then read by both writers, so the Markdown and the JSON cannot
// disagree. While mc is false the Monte-Carlo members keep their zeros, which mean "not run"
// rather than "measured as 0". spreads is either empty or holds three entries.
struct Figures {
    ExactReturn exact[kStripSets];
    // Indexed by symbol id, id 0 (empty) included. The Markdown table starts at id 1, the JSON
    // writes them all.
    int counts[kStripSets][kReels][kSymbolIds] = {};
    // Monte-Carlo, when run
    bool mc = false;
    Estimate source[kSources];   // the bonus game's as its awards met in the spins
    Estimate total;              // the whole return: the split's when there is one
    Estimate total_plain;        // ... from the spins alone
    SplitReturn split;
    double jackpot = kJackpotShare;
    double sd = 0;               // one paid spin's return, in bets (the split's when there is one)
    double sd_plain = 0;         // ... from the spins alone
    double sd_no_bonus = 0;      // the same without the bonus award
    double hit = 0;              // hit frequency
    double small = 0;            // paid spins winning more than 0 but less than the bet, with their features
    double free_rate = 0, zone_rate = 0, bonus_rate = 0;  // starts per paid spin
    double free_avg = 0, zone_avg = 0, bonus_avg = 0;     // bets per series / game
    double free_games_avg = 0, zone_games_avg = 0;
    double free_played = 0, zone_played = 0;  // series per paid spin, chained ones included
    double exact_free = 0, exact_zone = 0, exact_bonus = 0;  // starts at the drawn stops, per spin
    uint64_t spins = 0, bonus_games = 0;  // the run's size
    unsigned rate = 0;           // highest bet rate of the machine, coins per line
    int64_t max_possible_spin = 0;   // coins, highest bet
    int64_t max_possible_bonus = 0;  // coins, highest bet
    std::vector<Spread> spreads;     // machines 1..3 in order, when the peers were run
};

// The least a return keeps for everything but the bonus game: free games
// and the zone each start at least once in 400 spins and return at least 20
// bets a series, and the jackpot takes its 5 %. The base game is left at 0.
constexpr double kLeastBesideBonus = 20.0 / 400 + 20.0 / 400 + kJackpotShare;
// Upper end of the 94-97 % return target. Together with kLeastBesideBonus, 0.05 + 0.05 + 0.05 =
// 0.15, it leaves the bonus game at most 0.82 bets per spin. targets() repeats 0.97 as a literal
// in its checks and texts, so a change here has to be made there too.
constexpr double kMostReturn = 0.97;

// Bonus starts per spin with the fewest bonus symbols the strip check
// allows: reels 2 to 4 hold the bonus symbol only where a reel back needs
// it, so a reel shows it on the stops whose window covers one of those cells.
double bonusFloorRate() {
    // The reels stop independently, so the chance that all three show the symbol is the product of
    // each reel's share of stops. k counts from 0, which makes 1..3 the reels 2 to 4.
    double rate = 1;
    for (int k = 1; k <= 3; ++k) {
        // Cleared for each reel. Marks are flags, so several rows that need the same cell count it
        // once.
        bool cell[kStripLength] = {};
        for (const ReelBackRow& row : kReelBackTbl)
            if (row.hit_kind == kHitBonus) cell[stripIndex(row.pos[k] + 1)] = true;
        // Counts stops, not cells: a stop whose window covers two marked cells adds 1. With a
        // window of R rows a lone cell gives R stops, and two adjacent cells give R + 1, not 2R.
        int stops = 0;
        for (int s = 0; s < kStripLength; ++s) {
            bool shows = false;
            for (int r = 0; r < kVisibleRows; ++r) shows = shows || cell[stripIndex(s + r)];
            stops += shows ? 1 : 0;
        }
        // On 64-stop strips, 4 showing stops on each of the three reels would give (4/64)^3, or 1
        // in 4096.
        rate *= static_cast<double>(stops) / kStripLength;
    }
    return rate;
}

// Turns a machine's bonus run into the reach of its standard deviation. The award figures come
// from b alone; rate_now, in bonus games per spin, affects nothing but sp.now.
Spread spreadOf(int machine, const BonusStats& b, double rate_now) {
    Spread sp;
    sp.machine = machine;
    // Without bonus games there is nothing to average: the machine number is set, everything else
    // stays 0, and the divisions below are not reached.
    if (b.games == 0) return sp;
    const double unit = kLines, n = static_cast<double>(b.games);
    // Squares carry the unit twice, so they are divided by its square. With 50 lines, awards of
    // 1000 and 3000 units are 20 and 60 bets: the squares sum to 1e7, giving 1e7 / 2500 / 2 = 2000
    // bets^2 and a mean award of 40.
    sp.mean_square = b.sum_sq / (unit * unit) / n;
    sp.award = b.sum / unit / n;
    // Treats a spin as paying one award at this rate and nothing otherwise, and leaves out the
    // small square of the mean. A rate of 0.005 with a mean square of 2000 gives sqrt(10), about
    // 3.2 bets.
    sp.now = std::sqrt(rate_now * sp.mean_square);
    sp.floor_rate = bonusFloorRate();
    // What the return leaves for the bonus, divided by what one game takes. At an average award of
    // 200 bets this is 0.82 / 200 = 0.0041, about 1 in 244 spins.
    sp.most_rate = sp.award > 0 ? (kMostReturn - kLeastBesideBonus) / sp.award : 0;
    sp.low = std::sqrt(sp.floor_rate * sp.mean_square);
    sp.high = std::sqrt(sp.most_rate * sp.mean_square);
    return sp;
}

// Mean and 99 % half-width of a per-spin amount from its running sums. The caller converts to bets
// first, dividing sum by the unit and sum_sq by the unit squared.
Estimate estimate(double sum, double sum_sq, uint64_t n) {
    Estimate e;
    if (n == 0) return e;
    const double dn = static_cast<double>(n);
    e.mean = sum / dn;
    // Rounding can push the difference of two nearly equal numbers slightly below 0, and the
    // square root would then be NaN.
    const double var = std::max(0.0, sum_sq / dn - e.mean * e.mean);
    // The spread of a mean shrinks with the square root of n. Example: sum 90 and sum_sq 900 over
    // 100 spins give mean 0.9, variance 9 - 0.81 = 8.19 and half 2.576 x sqrt(0.0819), about 0.74.
    e.half = kZ99 * std::sqrt(var / dn);
    return e;
}

// Adds the starts over every symbol count. Entry n - 1 holds the starts made by n symbols.
uint64_t sumOf(const uint64_t (&a)[kReels]) {
    uint64_t s = 0;
    for (uint64_t v : a) s += v;
    return s;
}

// Works out every number the writers show. r may be null or hold no spins; the result then has
// just the exact part and the pay limits, with mc false. peers matter only when there are exactly
// two and this machine's own bonus games were played.
Figures compute(const MachineMath& m, const SimResult* r, const std::vector<VolatilityPeer>& peers) {
    Figures f;
    for (int s = 0; s < kStripSets; ++s) {
        // Covers every stop combination of the strip set, so these figures carry no sampling error
        // and do not depend on the seed or the run's size.
        f.exact[s] = exactReturn<kStripLength>(m.strips[s], m.pay);
        for (int k = 0; k < kReels; ++k)
            for (int p = 0; p < kStripLength; ++p) ++f.counts[s][k][m.strips[s][k][p]];
    }
    // Looks at every step instead of taking the last one, so the result does not rely on the bet
    // table rising.
    for (unsigned step = 0; step < kBetSteps; ++step)
        f.rate = std::max(f.rate, getBetRate(static_cast<unsigned>(m.machine), step));
    // Pay rows are indexed by symbol id - 1 and columns by count - 1. The bonus symbol has one
    // entry to look at, its x3 pay in column 2.
    int64_t special = 0, line = 0;
    for (int n = 3; n <= 5; ++n) {
        special = std::max<int64_t>(special, m.pay[kPicFree - 1][n - 1]);
        special = std::max<int64_t>(special, m.pay[kPicHight - 1][n - 1]);
    }
    special = std::max<int64_t>(special, m.pay[kPicBonus - 1][2]);
    // Only 1..8 and the long symbol pay on lines; the other rows are passed over so a special
    // symbol's pay cannot be taken for a line pay.
    for (int s = 1; s <= kPaySymbols; ++s)
        if (s <= 8 || s == kPicLong)
            for (int n = 1; n <= kPayCounts; ++n) line = std::max<int64_t>(line, m.pay[s - 1][n - 1]);
    // An upper bound: it puts the top line pay on all the lines at once, whether or not the strips
    // can show that. With a special pay of 100, a top line pay of 200, 50 lines and rate 10 it is
    // (100 + 10000) x 10 = 101000 coins. The operands are 64-bit, so the product can pass the
    // 32-bit limit it is later compared with.
    f.max_possible_spin = (special + kLines * line) * f.rate;
    // Most coins a bonus game collects: every tap on the top coin; both dice
    // on 6 with the dealt 6 and all six free cards on 6 (a pair counts twice);
    // every coin the richest gold one.
    const int64_t max_coins = m.machine == 1   ? int64_t{modelTapCount(kBonusPlayer.taps_per_second)} * pointCoin(kPointCoins - 1)
                              : m.machine == 2 ? int64_t{2} * kDiceFaces * kCoinsPerPip * (kCards - kDiceFaces + 1)
                                               : int64_t{kCoinDrops} * kCoinValueTbl[kCoinKindTbl[kCoinKinds - 1]];
    // The last multiplier entry, like the last coin entries above, is taken as the table's
    // largest, so the bound holds only while those tables keep their top value at the end. On
    // machine 2 the coins are 2 x 6 x (6 + 1) = 84 times kCoinsPerPip.
    f.max_possible_bonus = bonusAward(max_coins, kMultiPictureValue[kMultiPictures - 1], f.rate);
    // Strip set 0 is the normal strips, the ones a paid spin draws from. The starts are divided by
    // the number of stop combinations.
    const double combos = static_cast<double>(f.exact[0].combos);
    f.exact_free = static_cast<double>(sumOf(f.exact[0].free_starts)) / combos;
    f.exact_zone = static_cast<double>(sumOf(f.exact[0].hight_starts)) / combos;
    f.exact_bonus = static_cast<double>(f.exact[0].bonus_starts) / combos;

    // Past this point r is not null and n is above 0, which the divisions below need. The writers
    // test f.mc before they touch r for the same reason.
    if (!r || r->stats.spins == 0) return f;
    const SimStats& st = r->stats;
    f.mc = true;
    const double unit = kLines;  // line-bet units per bet
    for (int s = 0; s < kSources; ++s) {
        // Each source gets an interval of its own. They do not add up to the whole return's
        // half-width, since the parts of one spin are not independent; the total has its own sum
        // of squares for that.
        f.source[s] = estimate(st.sum[s] / unit, st.sum_sq[s] / (unit * unit), st.spins);
    }
    f.total_plain = estimate(st.total / unit, st.total_sq / (unit * unit), st.spins);
    // The jackpot share is a constant per bet: it moves the mean and leaves the half-width as it
    // is.
    f.total_plain.mean += kJackpotShare;
    const double n = static_cast<double>(st.spins);
    // Undoes estimate(): half = z sd / sqrt(n), so sd = half / z x sqrt(n).
    f.sd_plain = f.total_plain.half / kZ99 * std::sqrt(n);
    // Not valid when no separate bonus games were played; total, sd and bonus_avg then fall back
    // to what the spins alone show.
    f.split = splitReturn(st, r->bonus);
    f.total = f.split.valid ? Estimate{f.split.total, f.split.total_half} : f.total_plain;
    f.sd = f.split.valid ? f.split.sd : f.sd_plain;
    // Taking the bonus awards out of the total leaves the mean of X as splitReturn() defines it,
    // without the jackpot share. no_bonus_sq holds the squares of the same quantity, so the two
    // belong together in the variance below.
    const double no_bonus_mean = (st.total - st.sum[kSourceBonus]) / unit / n;
    f.sd_no_bonus = std::sqrt(std::max(0.0, st.no_bonus_sq / (unit * unit) / n - no_bonus_mean * no_bonus_mean));
    f.hit = st.hits / n;
    // Adds the buckets that lie wholly below one bet, here 1 (up to 0.5) and 2 (0.5 to 1). A total
    // of exactly one bet falls in bucket 3 and is not counted. Bucket 0, no win, is skipped, and
    // stopping at the first larger bound relies on the bounds rising.
    for (int b = 1; b < kHistBuckets && kHistUpper[b] <= 1.0; ++b) f.small += st.hist[b] / n;
    f.free_rate = st.free_starts / n;
    f.zone_rate = st.zone_starts / n;
    f.bonus_rate = st.bonus_starts / n;
    // Per series played, chained ones included, so this is not the average per start. With no
    // series it is 0 instead of 0 / 0.
    f.free_avg = st.free_series ? st.sum[kSourceFree] / unit / st.free_series : 0;
    f.zone_avg = st.zone_series ? st.sum[kSourceZone] / unit / st.zone_series : 0;
    // The separate bonus run holds many more games than the spins normally reach, so its average
    // is preferred when there is one.
    f.bonus_avg = f.split.valid ? f.split.award : st.bonus_games ? st.sum[kSourceBonus] / unit / st.bonus_games : 0;
    f.spins = st.spins;
    f.bonus_games = r->bonus.games;
    f.free_played = st.free_series / n;
    f.zone_played = st.zone_series / n;
    f.free_games_avg = st.free_series ? static_cast<double>(st.free_games) / st.free_series : 0;
    f.zone_games_avg = st.zone_series ? static_cast<double>(st.zone_games) / st.zone_series : 0;
    // The outer loop runs over machine numbers, not over peers, so the entries come out in machine
    // order whatever order the peers were passed in.
    if (peers.size() == 2 && r->bonus.games > 0) {
        for (int machine = 1; machine <= 3; ++machine) {
            if (machine == m.machine) {
                // The rate passed here only feeds own.now, and the next line replaces that with
                // the run's measured deviation. The floor, the limit and the award figures are
                // what is kept.
                Spread own = spreadOf(machine, r->bonus, f.split.games_per_spin);
                own.now = f.sd;
                f.spreads.push_back(own);
                continue;
            }
            for (const VolatilityPeer& p : peers) {
                if (p.math.machine != machine) continue;
                // A peer brings bonus games but no paid spins, so its start rate comes from
                // enumerating its normal strips. It counts starts at the drawn stops, without
                // chained games or reel backs.
                const ExactReturn ex = exactReturn<kStripLength>(p.math.strips[0], p.math.pay);
                f.spreads.push_back(spreadOf(machine, p.bonus, static_cast<double>(ex.bonus_starts) / ex.combos));
            }
        }
        // A peer carrying this machine's own number adds nothing and leaves fewer than three
        // entries. volatilityTarget() reads indexes 0 to 2, so an incomplete set is dropped and
        // its row is left out of the targets.
        if (f.spreads.size() != 3) f.spreads.clear();
    }
    return f;
}

// A data file as the sheet names it: from the folder the tool runs in when
// it lies below it, so a sheet made in the project names data/... wherever
// the project is checked out.
std::string shownPath(const std::string& file) {
    // The error_code overloads report failure through ec instead of throwing: a path that cannot
    // be resolved is shown as it was given, and the report still gets written.
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::weakly_canonical(file, ec);
    if (ec) return file;
    // Purely textual, which is why the path is made absolute and normalised first. Run from /work,
    // /work/data/a.txt becomes data/a.txt, while /other/a.txt starts with ".." and keeps the name
    // it was passed with. The result is empty when the two paths have no common root.
    const std::filesystem::path rel = abs.lexically_relative(std::filesystem::current_path(ec));
    if (ec || rel.empty() || *rel.begin() == "..") return file;
    // Forward slashes on every platform, so the same project gives the same sheet.
    return rel.generic_string();
}

// format must consume exactly one double; it may carry text around it, as "%.3f points" does.
std::string fmt(const char* format, double v) {
    char buf[64];
    // snprintf stops at the buffer's size and still terminates the string, so overlong text is cut
    // at 63 characters.
    std::snprintf(buf, sizeof(buf), format, v);
    return buf;
}
// Takes a ratio, not a percentage: 0.9512 prints as 95.1200 %.
std::string pct(double v) { return fmt("%.4f %%", 100.0 * v); }
// A rate of 0.004 prints as "1 in 250.0". Zero prints as "never", which also avoids dividing by
// it.
std::string oneIn(double p) { return p > 0 ? "1 in " + fmt("%.1f", 1.0 / p) : "never"; }

// For counts of starts, which are out of all stop combinations. Pays use ex.denominator() instead.
double probability(uint64_t count, const ExactReturn& ex) {
    return static_cast<double>(count) / static_cast<double>(ex.combos);
}

// One row of the targets table. Rows are built with braces, so the order what, value, met, why
// matters. why is shown whether the target is met or not.
struct Target {
    std::string what, value;
    bool met;
    std::string why;
};

// Rising spreads need some s1 < s2 < s3 with each inside its machine's reach.
Target volatilityTarget(const Figures& f) {
    // Needs three entries in machine order; targets() checks the count before calling.
    const Spread& a = f.spreads[0];
    const Spread& b = f.spreads[1];
    const Spread& c = f.spreads[2];
    // Tries the lowest possible values: s2 must lie above both a.low and b.low, and s3 above that
    // again. Reaches of 10-40, 5-30 and 8-9 pass the first test (10 < 30) and fail the second, as
    // max(10, 5) is not below 9. c.low plays no part, because s3 can be moved up towards c.high.
    const bool reachable = a.low < b.high && std::max(a.low, b.low) < c.high;
    // This alone decides whether the target is met; reachable just chooses the explanation.
    const bool rising = a.now < b.now && b.now < c.now;
    std::string value;
    for (const Spread& sp : f.spreads) value += (value.empty() ? "" : " / ") + fmt("%.1f", sp.now);
    std::string why = "a spin's variance is nearly all (bonus games per spin) x (an award's mean square: ";
    for (const Spread& sp : f.spreads)
        why += (sp.machine > 1 ? " / " : "") + fmt("%.3g", sp.mean_square);
    why += " bets^2 on machines 1 / 2 / 3, the bonus games' own tables). The strip check keeps the bonus starting " +
           oneIn(a.floor_rate) + " or more often (the reel-back rows' bonus cells); the return, 97 % less at least " +
           pct(kLeastBesideBonus) + " for free games, zone and jackpot, keeps it at most ";
    for (const Spread& sp : f.spreads) why += (sp.machine > 1 ? " / " : "") + oneIn(sp.most_rate);
    why += ". So the standard deviation can lie only within ";
    for (const Spread& sp : f.spreads) why += (sp.machine > 1 ? ", " : "") + fmt("%.0f", sp.low) + "-" + fmt("%.0f", sp.high);
    why += " bets. ";
    if (!reachable) {
        // When reachable is false at least one of its two tests failed. If machine 1 against
        // machine 2 is not the one, machine 3 must be the obstacle.
        why += a.low >= b.high ? "Machine 1 never goes below " + fmt("%.1f", a.low) + " and machine 2 never above " +
                                     fmt("%.1f", b.high) + ": no strips make it rise while the bonus rules stand"
                               : "Machine 3 never goes above " + fmt("%.1f", c.high) +
                                     ", below what machines 1 and 2 must exceed: no strips make it rise while the bonus "
                                     "rules stand";
    } else {
        why += rising ? "It rises now" : "It can rise: move the bonus start rates within those reaches";
    }
    why += " (this machine's figure from the run, the others' about sqrt(exact start rate x mean square), from " +
           std::to_string(kPeerBonusGames) + " bonus games each at most)";
    return {"volatility (standard deviation of a paid spin) rising from machine 1 to 3", value + " bets", rising, why};
}

// Both writers call this on the same Figures and get the same rows. Without a run the list is
// empty, the two pay limits included.
std::vector<Target> targets(const Figures& f) {
    std::vector<Target> t;
    if (!f.mc) return t;
    // Both ends count as met.
    auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    // Must be the same bonus figure that went into f.total, or the subtraction below would leave
    // part of the bonus in rest.
    const double bonus_share = f.split.valid ? f.split.bonus : f.source[kSourceBonus].mean;
    const double rest = f.total.mean - bonus_share;  // everything else, jackpot share included
    // A start can chain further bonus games. With 0.003 games and 0.0025 starts per spin it is 1.2
    // games per start, so an average of 100 bets makes a start worth 120. Without a split, or with
    // no start seen, it counts one game per start.
    const double games_per_start = f.bonus_rate > 0 ? (f.split.valid ? f.split.games_per_spin : f.bonus_rate) / f.bonus_rate : 1;
    const double per_start = f.bonus_avg * games_per_start;  // bets a bonus start brings, chained games counted

    t.push_back({"return 94.0-97.0 % (base game, features, jackpot share)", pct(f.total.mean),
                 in(f.total.mean, 0.94, 0.97),
                 "base and reel back " + pct(f.source[kSourceBase].mean + f.source[kSourceReelBack].mean) +
                     ", free games " + pct(f.source[kSourceFree].mean) + ", zone " + pct(f.source[kSourceZone].mean) +
                     ", bonus " + pct(bonus_share) + ", jackpot " + pct(f.jackpot)});
    // The half-width falls with the square root of the run's size, so the size grows with the
    // square of the ratio: 0.4 points against a goal of 0.2 needs 4 times the run. Spins and bonus
    // games are both scaled, since each divides its own part of the variance.
    const double grow = f.total.half > 0 ? (f.total.half / 0.002) * (f.total.half / 0.002) : 1;
    std::string half_why = f.split.valid ? "bonus share split into starts x average award" : "no bonus run: plain mean of the spins";
    if (f.total.half > 0.002) {
        half_why += "; about " + fmt("%.3g", static_cast<double>(f.spins) * grow) + " paid spins" +
                    (f.split.valid ? " and " + fmt("%.3g", static_cast<double>(f.bonus_games) * grow) + " bonus games" : "") +
                    " reach it";
    }
    t.push_back({"99 % half-width at most 0.2 points", fmt("%.3f points", 100 * f.total.half), f.total.half <= 0.002,
                 half_why});
    // The features' starts sit at the floor the reel-back rows set, and each
    // series must bring at least 20 bets: what they and the bonus take
    // bounds what the base game can return.
    const double free_per_spin = f.free_played, zone_per_spin = f.zone_played;
    // The reel back counts as base game here. The base at the drawn stops alone is what the exact
    // figure is compared with in markdown().
    const double base = f.source[kSourceBase].mean + f.source[kSourceReelBack].mean;
    // What is left under 97 % once the other parts have their share. With the bonus at 0.30 and
    // free games and zones each played once in 400 spins, it is 0.97 - 0.05 - 0.30 - 20 x 0.005 =
    // 0.52.
    const double base_most = kMostReturn - f.jackpot - bonus_share - 20 * (free_per_spin + zone_per_spin);
    std::string base_why = "the normal strips and pay table";
    // The longer explanation replaces the default one only when the target is missed.
    if (base < 0.30) {
        base_why = "conflicts with the return: free-game series (" + oneIn(free_per_spin) + ", chained included) and zones (" +
                   oneIn(zone_per_spin) + ") at 20 bets each take at least " + pct(20 * (free_per_spin + zone_per_spin)) +
                   ", the bonus " + pct(bonus_share) + " and the jackpot " + pct(f.jackpot) +
                   ", so within 97 % the base game returns at most " + pct(base_most) +
                   (base_most < 0.30 ? ": 30 % is out of reach while the features keep their targets"
                                     : ": 30 % only with every series at exactly 20 bets and the whole return at 97 %, "
                                       "no room left for the 99 % interval") +
                   ". Their starts sit at the floor the reel-back rows set (exact " + oneIn(f.exact_free) + " and " +
                   oneIn(f.exact_zone) + " at the drawn stops)";
    }
    t.push_back({"base game returns at least 30 % (reel back included)", pct(base), base >= 0.30, base_why});
    t.push_back({"hit frequency 25-40 %", pct(f.hit), in(f.hit, 0.25, 0.40), "the normal strips and pay table"});
    t.push_back({"paid spins winning more than 0 but less than the bet: at most 20 %", pct(f.small), f.small <= 0.20,
                 "share of all paid spins, features included: each such win still plays a win presentation"});
    // The range is checked as a rate, so the rare end is the lower bound: 1/400 = 0.0025 up to
    // 1/80 = 0.0125 starts per spin.
    t.push_back({"free games start once in 80-400 paid spins", oneIn(f.free_rate), in(f.free_rate, 1.0 / 400, 1.0 / 80),
                 "the normal strips, exact " + oneIn(f.exact_free) + " at the drawn stops"});
    t.push_back({"High Chance Zone starts once in 80-400 paid spins", oneIn(f.zone_rate),
                 in(f.zone_rate, 1.0 / 400, 1.0 / 80), "the normal strips, exact " + oneIn(f.exact_zone) + " at the drawn stops"});
    // The bonus award is fixed by the bonus games' tables; the start rate is
    // the only lever, and the return bounds it.
    const double most_often = per_start > 0 && rest < 0.97 ? (0.97 - rest) / per_start : 0;
    // With 120 bets per start and the rest at 0.65, one start in 400 returns 30 % by itself, and
    // the most the limit allows is 0.32 / 120, or 1 in 375. If the rest already takes 97 % or
    // more, most_often is 0 and prints as "never".
    std::string bonus_why =
        "conflicts with the return: a start brings " + fmt("%.0f", per_start) + " bets, so at once in 400 the bonus alone returns " +
        pct(per_start / 400) + "; with the rest at " + pct(rest) + " the return stays within 97 % only while it starts at most " +
        oneIn(most_often) + ". The reel-back rows put the floor at " + oneIn(f.exact_bonus) +
        " (exact, drawn stops): the strips stay at it";
    t.push_back({"bonus game starts once in 80-400 paid spins", oneIn(f.bonus_rate), in(f.bonus_rate, 1.0 / 400, 1.0 / 80),
                 bonus_why});
    t.push_back({"a free-game series returns at least 20 bets", fmt("%.2f bets", f.free_avg), f.free_avg >= 20,
                 "free strips and the machine's wild feature"});
    t.push_back({"a zone returns at least 20 bets", fmt("%.2f bets", f.zone_avg), f.zone_avg >= 20, "zone strips"});
    t.push_back({"a bonus game returns at least 20 bets", fmt("%.2f bets", f.bonus_avg), f.bonus_avg >= 20,
                 "the bonus games' tables and the player model"});
    // The row appears only when compute() could place all three machines.
    if (f.spreads.size() == 3) t.push_back(volatilityTarget(f));
    // Compared as a 64-bit number, so a total over the limit shows up as too large instead of
    // wrapping round.
    t.push_back({"largest possible spin total fits the 32-bit pay total",
                 std::to_string(f.max_possible_spin) + " coins", f.max_possible_spin <= INT32_MAX,
                 "highest bet rate " + std::to_string(f.rate) + " x (special pays + 50 lines x the top line pay)"});
    t.push_back({"largest possible bonus award fits its 64-bit amount", std::to_string(f.max_possible_bonus) + " coins",
                 f.max_possible_bonus < INT64_MAX, "most coins x 1000 x the highest bet rate"});
    return t;
}

// Written by both reports. Neighbouring string literals join into one note and a comma ends it, so
// dropping a comma would silently merge two notes.
const char* const kModelNotes[] = {
    "From the game's own settlement code: the stop draw, the windows, the 50-line and special-symbol "
    "evaluation, the production draw with its after marks, the reel back (evaluated again), the jackpot "
    "draw, the free and zone strips and the game counts.",
    "From the game's own bonus code (bonus/bonus_sim.h simulateBonusGame, at bet rate 1 so the award is in "
    "line bets): every draw of the three bonus games in the game's order, the gates, the award.",
    "From the game's own series code (reels/free_series.h, the functions the free-game and zone cycles "
    "run): a free game in its order (settleFreeGame: stops, machine 2's cell draw, the wild feature, the "
    "paying evaluation and what it starts), machine 1's holds and machine 3's sticky cells "
    "(endFreeGameFeature), the series with its awards and stocks (playFreeSeries), the zone's awards and "
    "end (awardInZone, endZone) and the chaining between them.",
    "Player model of the bonus games (bonus/bonus_sim.h): machine 1's player taps 6 times a second through "
    "the 300-frame tap phase (30 taps with the opening one); machine 2 has nothing to choose; machine 3's "
    "player keeps a finger down and follows the catchable coin nearest the box; the gate is picked at "
    "random.",
    "The jackpot is counted as its 5 % share of every bet: the award pays the whole pool (payJackpot), so "
    "the share comes back in full in the long run; its hits are drawn and counted. How the pool grows (5 % "
    "of each bet in single precision) belongs to the spin cycle and is not played here. The forced "
    "free-game stops of a new record (spin 100 without a free game) are left out: they happen once per "
    "record.",
    "A bonus start's own line and special pay is credited like any win, at its settlement in normal play "
    "and in the zone (the base game and zone figures hold it); inside a free-game series it goes into the "
    "series total like every game's pay.",
};

// --- Markdown ------------------------------------------------------------------------

void markdown(const MachineMath& m, const ReportOptions& o, const SimResult* r, const Figures& f, std::ostream& out) {
    out << "# PAR sheet: machine " << m.machine << " (" << m.name << ")\n\n";
    out << "Made by `" << o.command << "`.\n\n";
    out << "Data: `" << shownPath(m.files[0]) << "`, `" << shownPath(m.files[1]) << "`, `" << shownPath(m.files[2])
        << "`, `" << shownPath(m.files[3])
        << "`. Pays are per coin of line bet; a spin bets 50 line bets on 50 lines.\n\n";

    out << "## Symbol counts\n\n";
    out << "| symbol |";
    // The heading is the first letter of the set's name and the reel number, such as n1. The loop
    // order, sets outside and reels inside, must match the loop that writes the counts below.
    for (int s = 0; s < kStripSets; ++s)
        for (int k = 0; k < kReels; ++k) out << " " << kStripSetNames[s][0] << (k + 1) << " |";
    out << "\n|---|";
    for (int i = 0; i < kStripSets * kReels; ++i) out << "---:|";
    out << "\n";
    for (int p = 1; p < kSymbolIds; ++p) {
        out << "| " << p << " " << kSymbolNames[p] << " |";
        for (int s = 0; s < kStripSets; ++s)
            for (int k = 0; k < kReels; ++k) out << " " << f.counts[s][k][p] << " |";
        out << "\n";
    }
    out << "\nColumns: n = normal, f = free games, h = High Chance Zone strips, reels 1..5.\n\n";

    out << "## Pay table (per line bet)\n\n| symbol | x1 | x2 | x3 | x4 | x5 |\n|---|---:|---:|---:|---:|---:|\n";
    // The name table is indexed by symbol id, the pay table by id - 1.
    for (int p = 1; p <= kPaySymbols; ++p) {
        out << "| " << p << " " << kSymbolNames[p] << " |";
        for (int n = 0; n < kPayCounts; ++n) out << " " << m.pay[p - 1][n] << " |";
        out << "\n";
    }
    out << "\nThe bonus symbol always pays its x3 entry, on reels 2, 3 and 4. The wild stands in for 1..8 and 13 "
           "after reel 1.\n\n";

    out << "## Exact return of each strip set (all 64^5 stops)\n\n";
    out << "| strips | return | exact fraction | lines | special symbols | hits: see enumerate |\n"
           "|---|---:|---|---:|---:|---|\n";
    for (int s = 0; s < kStripSets; ++s) {
        const ExactReturn& ex = f.exact[s];
        // Numerator and denominator are kept whole so the sheet can give the return as an exact
        // fraction. The line and special-symbol shares use the same denominator and can be
        // compared with it directly.
        const Fraction all{ex.numerator(), ex.denominator()};
        out << "| " << kStripSetNames[s] << " | " << pct(all.value()) << " | " << all.text() << " | "
            << pct(Fraction{ex.line_pay, ex.denominator()}.value()) << " | "
            << pct(Fraction{ex.scatter_pay, ex.denominator()}.value()) << " | |\n";
    }
    out << "\nThe normal strips' figure is the base game's return at the drawn stops (before a reel back); the "
           "free and zone figures are one game on those strips without any wild feature.\n\n";

    out << "### Base game: line return by symbol and count\n\n| symbol | x1 | x2 | x3 | x4 | x5 |\n"
           "|---|---:|---:|---:|---:|---:|\n";
    const ExactReturn& base = f.exact[0];
    for (int p = 1; p <= kPaySymbols; ++p) {
        // The rows left out are special symbols, which pay by count on the reels and not along
        // lines.
        if (p > 8 && p != kPicLong) continue;
        out << "| " << p << " " << kSymbolNames[p] << " |";
        for (int n = 0; n < kPayCounts; ++n)
            out << " " << fmt("%.3f %%", 100 * Fraction{base.line_by_pay[p - 1][n], base.denominator()}.value()) << " |";
        out << "\n";
    }

    out << "\n### Feature starts (exact, per spin)\n\n| strips | free games | by 3 / 4 / 5 | High Chance Zone | bonus game |\n"
           "|---|---:|---|---:|---:|\n";
    // Entries 2, 3 and 4 are the starts by 3, 4 and 5 symbols; the column before them sums the
    // whole array.
    for (int s = 0; s < kStripSets; ++s) {
        const ExactReturn& ex = f.exact[s];
        out << "| " << kStripSetNames[s] << " | " << oneIn(probability(sumOf(ex.free_starts), ex)) << " | "
            << oneIn(probability(ex.free_starts[2], ex)) << " / " << oneIn(probability(ex.free_starts[3], ex)) << " / "
            << oneIn(probability(ex.free_starts[4], ex)) << " | " << oneIn(probability(sumOf(ex.hight_starts), ex))
            << " | " << oneIn(probability(ex.bonus_starts, ex)) << " |\n";
    }
    out << "\nNormal strips, exact: free games " << Fraction{sumOf(base.free_starts), base.combos}.text()
        << ", zone " << Fraction{sumOf(base.hight_starts), base.combos}.text() << ", bonus "
        << Fraction{base.bonus_starts, base.combos}.text() << ".\n\n";

    // Ends the sheet early: without a run the targets and the closing notes are not written
    // either. The JSON form still writes its notes.
    if (!f.mc) {
        out << "No Monte-Carlo run (--spins 0).\n";
        return;
    }
    // f.mc is true only when compute() got a result with spins, so r can be used from here on.
    const SimStats& st = r->stats;
    out << "## Monte-Carlo of the whole game\n\n";
    out << st.spins << " paid spins and " << r->bonus.games << " bonus games on their own, seed " << o.sim.seed << ", "
        << r->jobs << " jobs, " << fmt("%.1f", r->seconds) << " s.\n\n";
    out << "| source | return | 99 % interval | from |\n|---|---:|---|---|\n";
    // In the order of ReturnSource; a source added there needs an entry here.
    const char* from[kSources] = {"game code", "game code", "game code (series)", "game code (series)",
                                  "game code (bonus games)"};
    for (int s = 0; s < kSources; ++s) {
        // With a split the bonus gets two rows. The first is the figure inside the whole-game
        // total, the second is there for comparison, and adding both would count the bonus twice.
        if (s == kSourceBonus && f.split.valid) {
            out << "| bonus game (starts x average award) | " << pct(f.split.bonus) << " | ± "
                << fmt("%.4f", 100 * f.split.bonus_half) << " | game code (bonus games) |\n";
            out << "| bonus game, awards met in the spins (not summed) | " << pct(f.source[s].mean) << " | ± "
                << fmt("%.4f", 100 * f.source[s].half) << " | game code (bonus games) |\n";
            continue;
        }
        out << "| " << kSourceNames[s] << " | " << pct(f.source[s].mean) << " | ± " << fmt("%.4f", 100 * f.source[s].half)
            << " | " << from[s] << " |\n";
    }
    out << "| jackpot (5 % of every bet) | " << pct(f.jackpot) << " | exact | game rule |\n";
    out << "| **whole game** | **" << pct(f.total.mean) << "** | ± " << fmt("%.4f", 100 * f.total.half) << " | |\n\n";
    if (f.split.valid) {
        // count_part shows which run is worth making longer: a high share calls for more paid
        // spins, a low one for more bonus games.
        const SplitReturn& sp = f.split;
        out << "The bonus share is split: (bonus games per paid spin, " << fmt("%.6f", sp.games_per_spin)
            << ", chained ones included) x (average award of the " << r->bonus.games << " bonus games played on their own, "
            << fmt("%.2f", sp.award) << " bets, standard deviation " << fmt("%.1f", sp.award_sd)
            << "). An award does not depend on where its game started, so the product estimates the same share as the "
               "awards met in the spins, without their noise: the spins carry only how many games start. Its variance is "
               "a^2 Var(B) / N + mean(B)^2 s^2 / M (N spins, M bonus games); "
            << fmt("%.0f", 100 * sp.count_part) << " % of it is the start count's. The whole return's variance is "
               "Var(X + a B) / N + mean(B)^2 s^2 / M, X being a spin's pay without its bonus awards and B its bonus games. "
               "From the spins alone the whole return would be "
            << pct(f.total_plain.mean) << " ± " << fmt("%.4f", 100 * f.total_plain.half) << ".\n\n";
    }
    // A check of the simulation against the enumeration. The base source leaves out what reel
    // backs changed, so both sides describe the drawn stops. About one correct run in a hundred
    // lands outside a 99 % interval by chance, so a single OUTSIDE proves little.
    const double exact_base = Fraction{base.numerator(), base.denominator()}.value();
    const double miss = std::abs(f.source[kSourceBase].mean - exact_base);
    out << "Base game at the drawn stops against the exact " << pct(exact_base) << ": off by "
        << fmt("%.4f", 100 * miss) << " points, " << (miss <= f.source[kSourceBase].half ? "inside" : "OUTSIDE")
        << " its 99 % interval. Lines " << pct(st.base_lines / 50.0 / st.spins) << ", special symbols "
        << pct(st.base_scatter / 50.0 / st.spins) << ".\n\n";

    out << "| figure | value |\n|---|---:|\n";
    out << "| hit frequency (the paid spin pays) | " << pct(f.hit) << " |\n";
    out << "| paid spins winning more than 0 but less than the bet | " << pct(f.small) << " |\n";
    out << "| standard deviation of one paid spin, bets | " << fmt("%.2f", f.sd) << " |\n";
    if (f.split.valid) out << "| the same from the spins' own awards | " << fmt("%.2f", f.sd_plain) << " |\n";
    out << "| the same without the bonus game | " << fmt("%.2f", f.sd_no_bonus) << " |\n";
    out << "| free games start | " << oneIn(f.free_rate) << " |\n";
    out << "| High Chance Zone starts | " << oneIn(f.zone_rate) << " |\n";
    out << "| bonus game starts | " << oneIn(f.bonus_rate) << " |\n";
    // Series played, not starts: a chained series counts again, so this can be more frequent than
    // the start row above.
    out << "| free-game series played (chained included) | " << oneIn(st.free_series / double(st.spins)) << ", "
        << fmt("%.2f", f.free_games_avg) << " games, " << fmt("%.2f", f.free_avg) << " bets each |\n";
    out << "| zones played | " << oneIn(st.zone_series / double(st.spins)) << ", " << fmt("%.2f", f.zone_games_avg)
        << " games, " << fmt("%.2f", f.zone_avg) << " bets each |\n";
    out << "| bonus games played | " << oneIn(st.bonus_games / double(st.spins)) << ", " << fmt("%.2f", f.bonus_avg)
        << " bets each |\n";
    if (f.split.valid)
        out << "| largest bonus award of the bonus games on their own | " << fmt("%.1f", r->bonus.max / 50.0) << " bets |\n";
    out << "| reel backs | " << oneIn(st.reel_backs / double(st.spins)) << " |\n";
    out << "| jackpots won | " << st.jackpots << " (" << oneIn(st.jackpots / double(st.spins)) << ") |\n";
    out << "| largest paid spin with its features | " << fmt("%.1f", st.max_total / 50.0) << " bets |\n\n";

    out << "### Largest amounts against the code's amount types (highest bet, " << f.rate << " coins per line)\n\n";
    out << "| amount | coins | type |\n|---|---:|---|\n";
    // coins is 64-bit so that an amount beyond a 32-bit type can still be shown and marked as not
    // fitting.
    auto row = [&](const char* what, int64_t coins, const char* type, int64_t limit) {
        out << "| " << what << " | " << coins << " | " << type << (coins <= limit ? ", fits" : ", DOES NOT FIT")
            << " |\n";
    };
    // The run's amounts are in line-bet units at bet rate 1. Multiplying by the highest rate gives
    // what the same result would pay at the top bet.
    row("largest single evaluation seen", st.max_spin * f.rate, "int32 pay_total", INT32_MAX);
    row("largest possible single evaluation", f.max_possible_spin, "int32 pay_total", INT32_MAX);
    row("largest free-game total seen", st.max_free * f.rate, "int32 free_total", INT32_MAX);
    // Takes the larger of the two runs, as an award from the separate bonus games is just as
    // possible in play.
    row("largest bonus award seen", std::max(st.max_bonus, r->bonus.max) * f.rate, "int64 bonusAward", INT64_MAX);
    row("largest possible bonus award", f.max_possible_bonus, "int64 bonusAward", INT64_MAX);
    out << "\n";

    out << "### Wins of a paid spin with its features\n\n| bets | spins | share |\n|---|---:|---:|\n";
    // Labels follow the bucket rule: bucket 1 is "> 0 - 0.5", bucket 2 "0.5 - 1", and the last
    // one, whose upper bound is just a very large number, is ">= 5000".
    for (int b = 0; b < kHistBuckets; ++b) {
        std::string label = b == 0 ? "no win" : b == kHistBuckets - 1 ? ">= " + fmt("%g", kHistUpper[b - 1])
                                                                      : (b == 1 ? "> 0" : fmt("%g", kHistUpper[b - 1])) +
                                                                            " - " + fmt("%g", kHistUpper[b]);
        out << "| " << label << " | " << st.hist[b] << " | " << pct(st.hist[b] / double(st.spins)) << " |\n";
    }

    out << "\n## Targets\n\n| target | value | met | why |\n|---|---:|---|---|\n";
    for (const Target& t : targets(f))
        out << "| " << t.what << " | " << t.value << " | " << (t.met ? "yes" : "NO") << " | " << t.why << " |\n";
    out << "\nThe bonus games, the free-game series and the zone pay through the game's own code.\n\n"
           "## What the figures rest on\n\n";
    for (const char* note : kModelNotes) out << "- " << note << "\n";
}

// --- JSON ------------------------------------------------------------------------------

std::string jsonString(const std::string& s) {
    // Escapes what JSON requires: quotes, backslashes and control characters. Other bytes pass
    // through unchanged, so UTF-8 text stays as it is.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // char may be signed, and a byte of a non-ASCII character would then be negative and be
        // taken for a control character; the cast prevents that. The escape is six characters and
        // a terminator, which fits the buffer.
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof(buf), "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}
// Written without quotes, so v has to be finite: JSON has no form for infinity or NaN. Ten
// significant digits are kept.
std::string num(double v) { return fmt("%.10g", v); }

// Writes the JSON by hand. Separators go before every item but the first, and the optional
// Monte-Carlo block and the notes bring their own leading comma, so leaving the block out keeps
// the text valid. r is used only under f.mc.
void json(const MachineMath& m, const ReportOptions& o, const SimResult* r, const Figures& f, std::ostream& out) {
    out << "{\n  \"machine\": " << m.machine << ",\n  \"name\": " << jsonString(m.name)
        << ",\n  \"command\": " << jsonString(o.command) << ",\n  \"files\": [";
    // The bound is inclusive on purpose: there is one more file than there are strip sets.
    for (int i = 0; i <= kStripSets; ++i) out << (i ? ", " : "") << jsonString(shownPath(m.files[i]));
    out << "],\n  \"symbol_counts\": {";
    for (int s = 0; s < kStripSets; ++s) {
        out << (s ? ", " : "") << "\n    " << jsonString(kStripSetNames[s]) << ": [";
        for (int k = 0; k < kReels; ++k) {
            out << (k ? ", " : "") << "[";
            // Starts at id 0, so a reader can use the symbol id as the index. In pay_table further
            // down, index 0 is symbol 1.
            for (int p = 0; p < kSymbolIds; ++p) out << (p ? ", " : "") << f.counts[s][k][p];
            out << "]";
        }
        out << "]";
    }
    out << "\n  },\n  \"pay_table\": [";
    for (int p = 0; p < kPaySymbols; ++p) {
        out << (p ? ", " : "") << "[";
        for (int n = 0; n < kPayCounts; ++n) out << (n ? ", " : "") << m.pay[p][n];
        out << "]";
    }
    out << "],\n  \"exact\": {";
    for (int s = 0; s < kStripSets; ++s) {
        const ExactReturn& ex = f.exact[s];
        const Fraction all{ex.numerator(), ex.denominator()};
        out << (s ? "," : "") << "\n    " << jsonString(kStripSetNames[s]) << ": {\"return\": " << num(all.value())
            << ", \"fraction\": " << jsonString(all.text()) << ", \"lines\": "
            << num(Fraction{ex.line_pay, ex.denominator()}.value())
            << ", \"special\": " << num(Fraction{ex.scatter_pay, ex.denominator()}.value())
            << ", \"free_start\": " << num(probability(sumOf(ex.free_starts), ex))
            << ", \"zone_start\": " << num(probability(sumOf(ex.hight_starts), ex))
            << ", \"bonus_start\": " << num(probability(ex.bonus_starts, ex)) << "}";
    }
    out << "\n  }";
    if (f.mc) {
        const SimStats& st = r->stats;
        out << ",\n  \"monte_carlo\": {\n    \"spins\": " << st.spins << ", \"seed\": " << o.sim.seed
            << ", \"jobs\": " << r->jobs << ", \"seconds\": " << num(r->seconds) << ",\n    \"sources\": {";
        // The bonus entry here is always the awards met in the spins. When bonus_split is present,
        // "return" is built from that instead, so the listed sources need not add up to it.
        for (int s = 0; s < kSources; ++s) {
            out << (s ? ", " : "") << "\n      " << jsonString(kSourceNames[s]) << ": {\"return\": "
                << num(f.source[s].mean) << ", \"half_width_99\": " << num(f.source[s].half) << "}";
        }
        out << ",\n      \"jackpot\": {\"return\": " << num(f.jackpot) << ", \"half_width_99\": 0}\n    },\n";
        if (f.split.valid) {
            const SplitReturn& sp = f.split;
            out << "    \"bonus_split\": {\"games\": " << r->bonus.games << ", \"games_per_spin\": " << num(sp.games_per_spin)
                << ", \"award_bets\": " << num(sp.award) << ", \"award_sd_bets\": " << num(sp.award_sd)
                << ", \"return\": " << num(sp.bonus) << ", \"half_width_99\": " << num(sp.bonus_half) << "},\n";
        }
        out << "    \"return_spins_only\": " << num(f.total_plain.mean) << ", \"half_width_99_spins_only\": "
            << num(f.total_plain.half) << ",\n";
        out << "    \"return\": " << num(f.total.mean) << ", \"half_width_99\": " << num(f.total.half)
            << ",\n    \"hit_frequency\": " << num(f.hit) << ", \"sd_bets\": " << num(f.sd) << ", \"sd_no_bonus_bets\": " << num(f.sd_no_bonus)
            << ", \"small_win_share\": " << num(f.small)
            << ",\n    \"free_start\": " << num(f.free_rate) << ", \"zone_start\": " << num(f.zone_rate)
            << ", \"bonus_start\": " << num(f.bonus_rate) << ",\n    \"free_series_bets\": " << num(f.free_avg)
            << ", \"zone_bets\": " << num(f.zone_avg) << ", \"bonus_bets\": " << num(f.bonus_avg)
            << ",\n    \"jackpots\": " << st.jackpots << ", \"largest_win_bets\": " << num(st.max_total / 50.0)
            << ",\n    \"histogram\": [";
        for (int b = 0; b < kHistBuckets; ++b) {
            // The no-win bucket gives 0 and the open top bucket null, so the placeholder upper
            // bound does not reach the reader.
            out << (b ? ", " : "") << "{\"below_bets\": " << (b == 0 ? "0" : b == kHistBuckets - 1 ? "null" : num(kHistUpper[b]))
                << ", \"spins\": " << st.hist[b] << "}";
        }
        out << "],\n    \"targets\": [";
        const std::vector<Target> ts = targets(f);
        for (size_t i = 0; i < ts.size(); ++i) {
            out << (i ? ", " : "") << "\n      {\"target\": " << jsonString(ts[i].what) << ", \"value\": "
                << jsonString(ts[i].value) << ", \"met\": " << (ts[i].met ? "true" : "false")
                << ", \"why\": " << jsonString(ts[i].why) << "}";
        }
        out << "\n    ]\n  }";
    }
    out << ",\n  \"notes\": [";
    bool first = true;
    for (const char* note : kModelNotes) {
        out << (first ? "" : ",") << "\n    " << jsonString(note);
        first = false;
    }
    out << "\n  ]\n}\n";
}

}  // namespace

// The tool's entry for both formats. All figures are computed before anything is written, and
// result may be null for a sheet of exact figures alone.
void writeReport(const MachineMath& m, const ReportOptions& options, const SimResult* result, std::ostream& out) {
    const Figures f = compute(m, result, options.peers);
    if (options.json) {
        json(m, options, result, f, out);
    } else {
        markdown(m, options, result, f, out);
    }
}

// --- SVG ---------------------------------------------------------------------------------

void writeSvg(const MachineMath& m, const SimResult& r, std::ostream& out) {
    // Draws straight from the run's sums and not from Figures, so the final return shown is the
    // plain mean of the spins with the jackpot share. It can differ from the sheet's whole-game
    // figure when that uses the split.
    const SimStats& st = r.stats;
    constexpr int kW = 900, kH = 720, kPad = 60;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kW << "\" height=\"" << kH
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out << "<text x=\"" << kPad << "\" y=\"24\" font-size=\"16\">machine " << m.machine << " (" << m.name
        << "): wins of a paid spin with its features, in bets (share of spins, log scale)</text>\n";
    // histogram: bars of log10(share) from 1e-8 up to 1
    const int top = 40, height = 260, width = kW - 2 * kPad;
    const double bar = static_cast<double>(width) / kHistBuckets;
    // Grid line d stands for a share of 10^-d, with 1 at the top and 1e-8 on the bottom line.
    for (int d = 0; d <= 8; ++d) {
        const double y = top + height * d / 8.0;
        out << "<line x1=\"" << kPad << "\" x2=\"" << kW - kPad << "\" y1=\"" << y << "\" y2=\"" << y
            << "\" stroke=\"#ddd\"/><text x=\"" << kPad - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">1e-" << d
            << "</text>\n";
    }
    for (int b = 0; b < kHistBuckets; ++b) {
        const double share = st.spins ? st.hist[b] / double(st.spins) : 0;
        // Log height over eight decades: a share of 0.001 gives (8 - 3) / 8 = 0.625 of the 260
        // pixels, or 162.5. An empty bucket is handled apart because log10(0) is minus infinity,
        // and shares under 1e-8 are clamped to no height.
        const double h = share > 0 ? std::clamp((8 + std::log10(share)) / 8.0, 0.0, 1.0) * height : 0;
        const double x = kPad + b * bar;
        out << "<rect x=\"" << x + 4 << "\" y=\"" << top + height - h << "\" width=\"" << bar - 8 << "\" height=\""
            << h << "\" fill=\"#c0504d\"/>\n";
        std::string label = b == 0 ? "0" : b == kHistBuckets - 1 ? ">=" + fmt("%g", kHistUpper[b - 1]) : "<" + fmt("%g", kHistUpper[b]);
        out << "<text x=\"" << x + bar / 2 << "\" y=\"" << top + height + 16 << "\" text-anchor=\"middle\">" << label
            << "</text>\n";
    }
    // convergence: running return with its 99 % band, x = spins (log scale)
    const int top2 = 380, height2 = 280;
    out << "<text x=\"" << kPad << "\" y=\"" << top2 - 16
        << "\" font-size=\"16\">return so far (whole game), with the final 99 % band</text>\n";
    std::vector<double> xs, ys;
    int64_t sum = 0;
    uint64_t spins = 0;
    // chunk_total is in chunk order, not in the order the threads finished, so the same seed draws
    // the same curve with any number of jobs.
    for (size_t c = 0; c < r.chunk_total.size(); ++c) {
        sum += r.chunk_total[c];
        // The last chunk may be short. With 100000 spins in chunks of 65536 the points lie at
        // 65536 and 100000, not at 131072.
        spins = std::min<uint64_t>((c + 1) * kChunkSpins, st.spins);
        xs.push_back(std::log10(static_cast<double>(spins)));
        ys.push_back(sum / 50.0 / spins + kJackpotShare);
    }
    // No chunks means no last value to read below. The closing tag is still written, so the
    // histogram stands as a complete image.
    if (xs.empty()) {
        out << "</svg>\n";
        return;
    }
    const double final_ret = ys.back();
    // 2500 is 50 squared, the line-bet units per bet applied to a sum of squares. The jackpot
    // share is constant and does not change the deviation.
    const double sd = st.spins ? std::sqrt(std::max(0.0, st.total_sq / 2500.0 / st.spins -
                                                             std::pow(st.total / 50.0 / st.spins, 2)))
                               : 0;
    // At least 20 points of return either side of the final value, widened if the curve leaves
    // that range.
    double lo = final_ret - 0.2, hi = final_ret + 0.2;
    // The first tenth of the points is left out of the scale, since early averages swing widely
    // and would flatten the rest. py() clamps them to the plot's edge instead.
    for (size_t i = xs.size() / 10; i < ys.size(); ++i) lo = std::min(lo, ys[i]), hi = std::max(hi, ys[i]);
    // At least one decade wide, so a run of a single chunk does not divide by zero in px().
    const double x0 = xs.front(), x1 = std::max(xs.back(), x0 + 1);
    auto px = [&](double x) { return kPad + (x - x0) / (x1 - x0) * width; };
    // SVG's y grows downwards, so hi maps to top2 and lo to the bottom of the plot.
    auto py = [&](double y) { return top2 + (hi - std::clamp(y, lo, hi)) / (hi - lo) * height2; };
    for (int g = 0; g <= 4; ++g) {
        const double y = lo + (hi - lo) * g / 4.0;
        out << "<line x1=\"" << kPad << "\" x2=\"" << kW - kPad << "\" y1=\"" << py(y) << "\" y2=\"" << py(y)
            << "\" stroke=\"#ddd\"/><text x=\"" << kPad - 8 << "\" y=\"" << py(y) + 4 << "\" text-anchor=\"end\">"
            << fmt("%.1f%%", 100 * y) << "</text>\n";
    }
    // Labels whole powers of ten inside the range: a first chunk of 65536 spins is at 4.82, so the
    // first label is 1e5.
    for (int e = static_cast<int>(std::ceil(x0)); e <= static_cast<int>(x1); ++e) {
        out << "<text x=\"" << px(e) << "\" y=\"" << top2 + height2 + 16 << "\" text-anchor=\"middle\">1e" << e
            << "</text>\n";
    }
    // A point per pixel column is all the plot can show.
    std::vector<size_t> shown;
    // Left of every plotted x, so the first point passes the distance test.
    double last = -1;
    for (size_t i = 0; i < xs.size(); ++i) {
        // The final point is taken even when it is closer than a pixel, so the curve ends at the
        // run's result. The comma keeps both actions under the if.
        if (px(xs[i]) - last >= 1.0 || i + 1 == xs.size()) shown.push_back(i), last = px(xs[i]);
    }
    // band: final ± z sd / sqrt(n) along n
    out << "<path fill=\"#4f81bd\" fill-opacity=\"0.2\" d=\"";
    // The upper edge, left to right. 10^x turns the log position back into a spin count: with sd
    // 10, the half-width at 65536 spins is 2.576 x 10 / 256, about 0.10.
    for (size_t j = 0; j < shown.size(); ++j) {
        const size_t i = shown[j];
        out << (j ? "L" : "M") << px(xs[i]) << "," << py(final_ret + kZ99 * sd / std::sqrt(std::pow(10.0, xs[i])));
    }
    // The lower edge, right to left, so that Z closes the outline without crossing it. The index
    // is unsigned, so it is tested before the decrement; a test for j >= 0 would never end.
    for (size_t j = shown.size(); j-- > 0;) {
        const size_t i = shown[j];
        out << "L" << px(xs[i]) << "," << py(final_ret - kZ99 * sd / std::sqrt(std::pow(10.0, xs[i])));
    }
    out << "Z\"/>\n<polyline fill=\"none\" stroke=\"#1f3f6f\" stroke-width=\"1.5\" points=\"";
    for (size_t i : shown) out << px(xs[i]) << "," << py(ys[i]) << " ";
    // Repeats the end point, which gives the polyline two points even when the run has a single
    // chunk.
    out << px(xs.back()) << "," << py(ys.back()) << "\"/>\n";
    out << "<text x=\"" << kW - kPad << "\" y=\"" << top2 + height2 + 36 << "\" text-anchor=\"end\">paid spins "
        << "(log scale); final " << fmt("%.3f%%", 100 * final_ret) << "</text>\n</svg>\n";
}
