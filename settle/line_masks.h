// The win evaluation by line masks, for long runs on one strip set.
//
// Per reel and stop, the visible rows showing each symbol, four bits a
// symbol in one word, and per reel a table of the 50-bit mask of the lines
// crossing the reel at a set of rows. A spin's lines are then a few ANDs a
// symbol: the lines whose first cell shows it, narrowed reel by reel to
// those whose cell shows it or the wild. Only the symbols the first reel
// shows can start a line, so per stop of the first reel the (at most four)
// line symbols its rows show and the lines each starts are kept ready.
//
// Cells a free game's wild feature turned wild are a set of rows per reel
// (`wild_rows`): those rows show the wild and nothing else, so the same
// masks evaluate a changed window without building it.
//
// The result is the one countWinLines gives on the window of the same stops,
// record for record (the line and special records, the flags, the total and
// the pic status); tests and `slotmath enumerate` hold the two against each
// other.
#pragma once

#include <cstdint>

#include "settle/machine_math.h"
#include "settle/pay_out.h"
#include "settle/production.h"
#include "settle/spin_defs.h"
#include "settle/win_eval.h"

struct LineMasks {
    static constexpr int kStarts = kVisibleRows;  // line symbols one stop of the first reel can show

    // lines[k][rows]: the lines whose cell on reel k lies in the row set
    // `rows` (bit r: visible row r).
    uint64_t lines[kReels][1 << kVisibleRows];
    // rows[k][p], bits 4s..4s+3: the visible rows of reel k at stop p that
    // show symbol s.
    uint64_t rows[kReels][kStripLength];
    // The same for "symbol s or the wild": what carries a line on.
    uint64_t rows_or_wild[kReels][kStripLength];
    // specials[k][p]: byte 0 is 1 when a visible row shows the free-game
    // symbol, byte 1 the high-chance symbol, byte 2 the bonus symbol, byte 3
    // the bonus symbol on reels 2 to 4. Summed over the reels, each byte
    // counts reels.
    uint32_t specials[kReels][kStripLength];
    // Per stop of the first reel, the line symbols its rows show (in the
    // order of their first row) and the lines each starts; the unused
    // entries start no line. `slot` is the symbol's place in carries.
    struct Starts {
        uint64_t lines[kStarts];
        int32_t pic[kStarts];
        int32_t slot[kStarts];
    };
    Starts starts[kStripLength];
    // carries[k - 1][p][slot]: the lines whose cell on reel k (2..5) at
    // stop p shows the slot's line symbol (1..8, then 13) or the wild: one
    // load a reel for a window no feature changed.
    static constexpr int kLinePicSlots = 9;
    uint64_t carries[kReels - 1][kStripLength][kLinePicSlots];
};

// Masks of `strips` for the lines of `out` (its line_tbl).
void buildLineMasks(const StripSet& strips, const PayOut& out, LineMasks& masks);

// countWinLines on the window of the stops `draw`, with the same arguments.
// Without `line_records` the line records are left as they were (the pays,
// flags, special records and pic status are the same): for long runs that
// read only the total.
WinCount countWinLinesAt(const LineMasks& masks, const int draw[kReels], PayOut& out, uint32_t bet,
                         uint32_t bet_rate, bool record, int pic_status, bool line_records = true);

// The same on that window with the cells of `wild_rows` turned wild (bit
// 4k + r: visible row r of reel k).
WinCount countWinLinesAt(const LineMasks& masks, const int draw[kReels], uint32_t wild_rows, PayOut& out,
                         uint32_t bet, uint32_t bet_rate, bool record, int pic_status, bool line_records = true);

// The cells of a window that show the wild, as countWinLinesAt's
// `wild_rows`.
uint32_t wildRowsOf(const PicWindow& window);

// The cells of the window at the stops `draw` that show the wild, as
// wildRowsOf gives them.
uint32_t wildRowsAt(const LineMasks& masks, const int draw[kReels]);

// specialReels of the window at the stops `draw`.
SpecialReels specialReelsAt(const LineMasks& masks, const int draw[kReels]);

// Masks of every strip set of `m` into m.masks.
void buildMachineMasks(MachineMath& m);
