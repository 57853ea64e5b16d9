// The win evaluation by line masks, for long runs on one strip set.
//
// Per reel and stop, a 50-bit mask of the lines whose cell on that reel
// shows each symbol, and a mask of the symbols the reel's visible rows
// show. A spin's lines are then a few ANDs a symbol: the lines whose first
// cell shows it, narrowed reel by reel to those whose cell shows it or the
// wild. The result is the one countWinLines gives on the window of the
// same stops, record for record (the line and special records, the flags,
// the total and the pic status); tests and `slotmath enumerate` hold the
// two against each other.
#pragma once

#include <cstdint>

#include "settle/machine_math.h"
#include "settle/pay_out.h"
#include "settle/spin_defs.h"
#include "settle/win_eval.h"

struct LineMasks {
    uint64_t shows[kReels][kStripLength][kSymbolIds];  // lines whose cell on the reel shows the symbol
    uint16_t visible[kReels][kStripLength];            // bit s: a visible row shows symbol s
};

// Masks of `strips` for the lines of `out` (its line_tbl).
void buildLineMasks(const StripSet& strips, const PayOut& out, LineMasks& masks);

// countWinLines on the window of the stops `draw`, with the same arguments.
// Without `line_records` the line records are left as they were (the pays,
// flags, special records and pic status are the same): for long runs that
// read only the total.
WinCount countWinLinesAt(const LineMasks& masks, const int draw[kReels], PayOut& out, uint32_t bet,
                         uint32_t bet_rate, bool record, int pic_status, bool line_records = true);

// Masks of every strip set of `m` into m.masks.
void buildMachineMasks(MachineMath& m);
