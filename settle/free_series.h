// Free games and the High Chance Zone as plain code: what each machine's
// wild feature does to the cells of a free game, what a free game starts
// inside a series, and how a series ends (its stocks and the series it
// chains into).
//
// Who calls it: the machines' free-game and zone cycles (machines/) at their
// steps, through numeric's free-game fields and drawpic's windows; the math
// tool (tools/slotmath) without frames, through settleFreeGame and
// playFreeSeries with its own random source. Both run the same functions,
// so what a series pays is decided once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "settle/line_masks.h"
#include "settle/machine_table.h"
#include "settle/pay_out.h"
#include "settle/production.h"
#include "settle/spin_defs.h"
#include "settle/stops.h"
#include "settle/win_eval.h"

// The machine modes a series hands over to (the machine frame's numbers).
constexpr int kSeriesToNormal = 50;
constexpr int kSeriesToFree = 60;
constexpr int kSeriesToZone = 70;

// --- the wild features -------------------------------------------------------------

// The feature bookkeeping of one machine across the games of a series.
// The game keeps it in numeric (free1_hold_count, free2_row_mark,
// free3_row_mark); a simulator keeps one of these.
struct FreeWilds {
    int32_t hold_count[kReels] = {};              // machine 1: games each reel stays a full wild reel
    bool holding = false;                         // machine 1: some reel holds
    uint8_t sticky[kReels][kVisibleRows] = {};    // machine 3: cells that turned wild in the series
    bool sticky_any = false;                      // machine 3: some cell is marked
};

// Machine 2's marked cells for one free game: marks[reel][row], true when any.
template <SpinRandom R>
bool drawFree2Marks(R& rng, uint8_t marks[kReels][kVisibleRows]);

// Machine 1's hold counts after a free game whose stop window is `stop`;
// true when some reel still holds.
bool updateFree1Holds(const StopWindow& stop, int32_t hold_count[kReels]);

// Machine 1: every reel with a positive hold count shows four wilds, in the
// visible window and in rows 1..4 of the stop window. Returns the reels held.
int holdWildReels(const int32_t hold_count[kReels], PicWindow& window, StopWindow& stop);
// Machine 2: the marked cells turn wild, only in a game that shows no
// special start (three reels or more of 9 or 10, or 11 on three reels).
// Returns the cells turned; 0 when the game has a special hit.
int markWildCells(const uint8_t marks[kReels][kVisibleRows], PicWindow& window, StopWindow& stop);
// Machine 3: every cell marked in the series is wild again.
int stickWildCells(const uint8_t marks[kReels][kVisibleRows], PicWindow& window, StopWindow& stop);
// Machine 3: every visible wild of the stop window joins the marks.
// True when any cell is marked.
bool collectWildCells(const StopWindow& stop, uint8_t marks[kReels][kVisibleRows]);

// --- awards inside a series and the series' end ---------------------------------------

// The counters of the running chain: the game keeps them in the machine
// (free_game_num, hight_game_num) and in the globals free_game_stock and
// hight_game_stock.
struct SeriesCounters {
    int32_t free_game_num = 0;   // free games of the series
    int32_t hight_game_num = 0;  // zone games of the zone
    int32_t free_stock = 0;      // free-game series won inside the zone
    int32_t hight_stock = 0;     // zones won inside the free-game series
};

// Games a start is worth on `machine` (1..3) for `reels` symbols; a start
// inside a series is always valued as three.
int freeGamesFor(int machine, int reels);
int zoneGamesFor(int machine, int reels);

// A free game of the series started free games (kind 1) or the zone (kind
// 2): more games of the running series, or a stocked zone whose first stock
// brings `hit_games` zone games.
void awardInFreeGames(int machine, int kind, int hit_games, SeriesCounters& c);
// A zone game started free games or the zone (`reels` showing its symbol).
// Machine 2 restarts the zone at five games; the others add five.
void awardInZone(int machine, int kind, int reels, SeriesCounters& c);
// The free-game series is over: the stocked zones become one zone, or play
// goes back to normal. Returns kSeriesToZone or kSeriesToNormal.
int endFreeSeries(int machine, SeriesCounters& c);
// The zone is over: the stocked series become one series, or normal play.
// Returns kSeriesToFree or kSeriesToNormal.
int endZone(int machine, SeriesCounters& c);

// Machine 1 keeps a series going while a reel still holds.
constexpr bool seriesGoesOn(int played, int games, bool holding) { return played < games || holding; }

// --- a free game and a series without frames (the math tool) ----------------------------

struct FreeGameOutcome {
    int64_t pay = 0;      // the game's win, coins (bet per line applied)
    int hit_kind = 0;     // what it started: kHitFree, kHitHight, kHitBonus or kHitNone
    bool paid = false;    // the evaluation paid (win_flag): only a paying game is announced
    bool bonus = false;   // the evaluation started the bonus game (bonus_flag)
    int hit_reels = 0;    // reels showing the started symbol (kinds 1 and 2)
    int wild_cells = 0;   // cells the feature turned wild
};

// The end-of-game step of the machine's feature on the game's final stop
// window: machine 1 counts its holds down and takes new ones, machine 3
// collects its wilds while games remain (`more_games`).
void endFreeGameFeature(int machine, const StopWindow& stop, bool more_games, FreeWilds& wilds);
// The same from the visible cells that show the wild after the feature
// (bit 4k + r: row r of reel k), as the line masks give them.
void endFreeGameFeatureOnRows(int machine, uint32_t wild_rows, bool more_games, FreeWilds& wilds);

// What the reels and the screens show of a settled free game, for the game:
// the window as drawn (the reels land on it), its evaluation, shown until
// the feature has turned its cells, and the window after the feature.
struct FreeGameShow {
    int stops[kReels] = {};                     // the stops drawn
    PicWindow drawn_window = {};                // the window of the stops
    StopWindow drawn_stop = {};                 // ... and its stop window
    PayOut drawn_pay;                           // the evaluation of the drawn window
    int drawn_pic_status = 0;                   // pic status after it
    uint8_t marks[kReels][kVisibleRows] = {};   // machine 2: the cells drawn for the wilds
    bool marked = false;                        // machine 2: some cell was drawn
    PicWindow window = {};                      // the window after the feature, what is paid
    StopWindow stop = {};                       // the game passes it as settleFreeGame's `stop`: after the feature
    int pic_status = 0;                         // pic status after the last evaluation
};

// What a free game's final evaluation `out` paid and started, into `g`.
inline void takeEvaluation(const PayOut& out, FreeGameOutcome& g) {
    g.paid = out.win_flag;
    g.pay = g.paid ? out.pay_total : 0;
    g.bonus = out.bonus_flag;
    g.hit_kind = startedHitKind(out);
    g.hit_reels = startedReels(out, g.hit_kind);
}

// One free game of `machine` on the free strips, drawn in the game's order
// (five stops, then machine 2's cell draw), evaluated after the feature.
// `out` holds the machine's pay table; `bet` is the coins per line. With
// `masks` (of `strips`) the game is evaluated by line masks, the cells the
// feature turned wild included: the same pays and flags, no line records.
// With `show` the game is settled for the screens (no masks) and `show`
// keeps what they present.
// (`Show` is FreeGameShow* or, for the long runs, nothing.)
template <SpinRandom R, class Show = std::nullptr_t>
FreeGameOutcome settleFreeGame(R& rng, int machine, const StripSet& strips, PayOut& out, uint32_t bet,
                               uint32_t bet_rate, FreeWilds& wilds, StopWindow& stop,
                               const LineMasks* masks = nullptr, Show show = nullptr) {
    constexpr bool kShow = !std::is_same_v<Show, std::nullptr_t>;
    FreeGameOutcome g;
    int draw[kReels], saved[kReels];
    drawStops(rng, false, draw, saved);
    PicWindow window;
    buildDrawWindow(strips, draw, window);
    buildStopWindow(strips, draw, stop);
    int pic_status = kPicStatusNone;
    if constexpr (kShow) {
        masks = nullptr;
        std::memcpy(show->stops, draw, sizeof(draw));
        std::memcpy(show->drawn_window, window, sizeof(window));
        std::memcpy(show->drawn_stop, stop, sizeof(stop));
        show->drawn_pay = out;
        pic_status = countWinLines(window, show->drawn_pay, bet, bet_rate, true, kPicStatusNone).pic_status;
        show->drawn_pic_status = pic_status;
        show->marked = false;
        std::memset(show->marks, 0, sizeof(show->marks));
    }
    switch (freeWildOf(machine)) {
        case FreeWild::HeldReels:
            if (wilds.holding) g.wild_cells = kVisibleRows * holdWildReels(wilds.hold_count, window, stop);
            break;
        case FreeWild::DroppedCells: {
            uint8_t marks[kReels][kVisibleRows];
            const bool marked = drawFree2Marks(rng, marks);
            if constexpr (kShow) {
                show->marked = marked;
                std::memcpy(show->marks, marks, sizeof(marks));
            }
            if (marked) g.wild_cells = markWildCells(marks, window, stop);
            break;
        }
        case FreeWild::StandingWilds:
            if (wilds.sticky_any) g.wild_cells = stickWildCells(wilds.sticky, window, stop);
            break;
        default:
            break;
    }
    if (masks)
        countWinLinesAt(*masks, draw, g.wild_cells != 0 ? wildRowsOf(window) : 0, out, bet, bet_rate, true,
                        kPicStatusNone, false);
    else
        pic_status = countWinLines(window, out, bet, bet_rate, true, pic_status).pic_status;
    if constexpr (kShow) {
        std::memcpy(show->window, window, sizeof(window));
        show->pic_status = pic_status;
    }
    takeEvaluation(out, g);
    return g;
}

// Marked cells ([reel][row], non-zero: marked) as row bits 4k + r.
inline uint32_t cellRowsOf(const uint8_t marks[kReels][kVisibleRows]) {
    uint32_t rows = 0;
    for (int k = 0; k < kReels; ++k)
        for (int r = 0; r < kVisibleRows; ++r) {
            // Apart from the shift: GCC 12's bounds check at -O0 reads a wrong
            // index where the select sits inside the shifted |=.
            const uint32_t marked = marks[k][r] != 0 ? 1u : 0u;
            rows |= marked << (4 * k + r);
        }
    return rows;
}

// Cells in row bits, counted without a library call where the build has
// no popcount instruction.
constexpr int cellCount(uint32_t rows) {
    rows = rows - ((rows >> 1) & 0x55555555u);
    rows = (rows & 0x33333333u) + ((rows >> 2) & 0x33333333u);
    return static_cast<int>((((rows + (rows >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// settleFreeGame by line masks alone, without windows: the same draws, the
// same feature on the cells (as row bits) and the same evaluation, no line
// records. `wild_rows` comes back with the visible cells that show the
// wild after the feature, for endFreeGameFeatureOnRows.
template <SpinRandom R>
FreeGameOutcome settleFreeGameByMasks(R& rng, int machine, const LineMasks& masks, PayOut& out, uint32_t bet,
                                      uint32_t bet_rate, const FreeWilds& wilds, uint32_t& wild_rows) {
    FreeGameOutcome g;
    int draw[kReels], saved[kReels];
    drawStops(rng, false, draw, saved);
    uint32_t turned = 0;
    switch (freeWildOf(machine)) {
        case FreeWild::HeldReels:
            if (wilds.holding)
                for (int k = 0; k < kReels; ++k)
                    if (wilds.hold_count[k] > 0) turned |= 0xFu << (4 * k);
            break;
        case FreeWild::DroppedCells: {
            uint8_t marks[kReels][kVisibleRows];
            // As markWildCells: no cell turns in a game with a special start.
            if (drawFree2Marks(rng, marks) && hitPicKind(specialReelsAt(masks, draw)) == kHitNone)
                turned = cellRowsOf(marks);
            break;
        }
        case FreeWild::StandingWilds:
            if (wilds.sticky_any) turned = cellRowsOf(wilds.sticky);
            break;
        default:
            break;
    }
    g.wild_cells = cellCount(turned);
    countWinLinesAt(masks, draw, turned, out, bet, bet_rate, true, kPicStatusNone, false);
    wild_rows = wildRowsAt(masks, draw) | turned;
    takeEvaluation(out, g);
    return g;
}

struct FreeSeriesOutcome {
    int64_t total = 0;       // what the series pays at its end
    int games = 0;           // games played
    int bonus_starts = 0;    // bonus games started inside it (their awards are the caller's)
    int next_mode = kSeriesToNormal;  // where play goes on: kSeriesToZone or kSeriesToNormal
};

// Does nothing with a settled free game.
struct NoFreeGameSteps {
    void operator()(const FreeGameOutcome&) const {}
};

// A whole free-game series of c.free_game_num games with its in-series
// awards, as the free-game cycle plays it; `on_bonus()` is called for each
// bonus game started (its award is not part of the series total). Stocks
// and the chained zone are left in `c`. `masks`: as settleFreeGame. With
// `show` each game is settled for the screens into it, and `on_game(g)`
// sees every game as soon as it is settled (before its bonus game).
template <SpinRandom R, class OnBonus, class Show = std::nullptr_t, class OnGame = NoFreeGameSteps>
FreeSeriesOutcome playFreeSeries(R& rng, int machine, const StripSet& strips, PayOut& out, uint32_t bet,
                                 uint32_t bet_rate, SeriesCounters& c, OnBonus&& on_bonus,
                                 const LineMasks* masks = nullptr, Show show = nullptr, OnGame&& on_game = OnGame{}) {
    FreeSeriesOutcome s;
    FreeWilds wilds;
    StopWindow stop;
    uint32_t wild_rows = 0;  // with masks: the cells showing the wild, for the end step
    // The screens' games read windows; the long runs go by masks alone.
    const LineMasks* const fast = std::is_same_v<Show, std::nullptr_t> ? masks : nullptr;
    for (;;) {
        const FreeGameOutcome g =
            fast ? settleFreeGameByMasks(rng, machine, *fast, out, bet, bet_rate, wilds, wild_rows)
                 : settleFreeGame(rng, machine, strips, out, bet, bet_rate, wilds, stop, masks, show);
        on_game(g);
        ++s.games;
        s.total += g.pay;
        // As the cycle: a paying game with a start is announced (its award
        // by the started kind), then the hand-over enters the bonus game on
        // the bonus flag and the series resumes at the game's end step. The
        // evaluation sets one flag at most, so the flag and the kind agree.
        if (g.paid) {
            if (g.hit_kind == kHitFree || g.hit_kind == kHitHight)
                awardInFreeGames(machine, g.hit_kind, zoneGamesFor(machine, g.hit_reels), c);
            if (g.bonus) {
                ++s.bonus_starts;
                on_bonus();
            }
        }
        if (fast)
            endFreeGameFeatureOnRows(machine, wild_rows, s.games < c.free_game_num, wilds);
        else
            endFreeGameFeature(machine, stop, s.games < c.free_game_num, wilds);
        if (!seriesGoesOn(s.games, c.free_game_num, wilds.holding)) break;
        if (s.games >= c.free_game_num) ++c.free_game_num;  // machine 1: a reel still holds
    }
    s.next_mode = endFreeSeries(machine, c);
    return s;
}

template <SpinRandom R>
bool drawFree2Marks(R& rng, uint8_t marks[kReels][kVisibleRows]) {
    for (int k = 0; k < kReels; ++k)
        for (int j = 0; j < kVisibleRows; ++j) marks[k][j] = 0;
    // A weight row's pick is the count of running totals at or below the
    // draw: the first row whose total passes it, as a walk down the row
    // finds, without a branch on the draw.
    const uint32_t b = rng.range(0, 65536);
    int set = 0;
    for (int32_t total : kFree2Totals.row) set += b >= static_cast<uint32_t>(total) ? 1 : 0;
    if (set == 0 || set >= kReelSets) return false;  // the empty set, or beyond the total
    for (int k = 0; k < kReels; ++k) {
        if (!kReelSetTbl[set][k]) continue;
        const uint32_t r = rng.range(0, 256);
        int passed = 0;
        for (int32_t total : kFree2Totals.count[k]) passed += r >= static_cast<uint32_t>(total) ? 1 : 0;
        const int rows = passed < 4 ? passed + 1 : 0;
        // Distinct rows by drawing again on a repeat; a generator stuck on one
        // value must not hang the game, so give up after a while and take the
        // lowest rows still free.
        int marked = 0;
        for (int tries = 0; marked < rows && tries < 64; ++tries) {
            const uint32_t j = rng.range(0, kVisibleRows - 1);
            if (j < kVisibleRows && !marks[k][j]) {
                marks[k][j] = 1;
                ++marked;
            }
        }
        for (int j = 0; marked < rows && j < kVisibleRows; ++j) {
            if (!marks[k][j]) {
                marks[k][j] = 1;
                ++marked;
            }
        }
    }
    return true;
}
