// Pay table of the open machine, the 50 win-line shapes and the result of the
// last win evaluation.
//
// The game keeps one instance, `payout` (reels/pay_out.h): the machine's start
// routine reads the pay table into it (settingPayOutData), the win evaluation
// (settle/win_eval.h) is the only writer of the result, the spin cycles, the
// win lamps and the HUD read it.
#pragma once

#include <cstdint>

#include "settle/spin_defs.h"

// Rows (0 = top visible row) of each line on reels 1..5.
constexpr int kLineRows[kLines][kReels] = {
    {0, 0, 0, 0, 0},  // 1
    {0, 0, 1, 0, 0},  // 2
    {0, 1, 1, 1, 0},  // 3
    {0, 1, 2, 1, 0},  // 4
    {0, 1, 0, 1, 0},  // 5
    {0, 0, 0, 1, 0},  // 6
    {0, 1, 0, 0, 0},  // 7
    {0, 0, 1, 1, 0},  // 8
    {0, 1, 1, 0, 0},  // 9
    {0, 0, 2, 0, 0},  // 10
    {0, 0, 2, 1, 0},  // 11
    {0, 1, 2, 0, 0},  // 12
    {1, 1, 1, 1, 1},  // 13
    {1, 1, 2, 1, 1},  // 14
    {1, 1, 0, 1, 1},  // 15
    {1, 2, 2, 2, 1},  // 16
    {1, 0, 0, 0, 1},  // 17
    {1, 2, 1, 2, 1},  // 18
    {1, 0, 1, 0, 1},  // 19
    {1, 1, 1, 2, 1},  // 20
    {1, 1, 1, 0, 1},  // 21
    {1, 2, 1, 1, 1},  // 22
    {1, 0, 1, 1, 1},  // 23
    {1, 2, 0, 2, 1},  // 24
    {1, 0, 2, 0, 1},  // 25
    {2, 2, 2, 2, 2},  // 26
    {2, 2, 3, 2, 2},  // 27
    {2, 2, 1, 2, 2},  // 28
    {2, 3, 3, 3, 2},  // 29
    {2, 1, 1, 1, 2},  // 30
    {2, 3, 2, 3, 2},  // 31
    {2, 1, 2, 1, 2},  // 32
    {2, 2, 2, 3, 2},  // 33
    {2, 2, 2, 1, 2},  // 34
    {2, 3, 2, 2, 2},  // 35
    {2, 1, 2, 2, 2},  // 36
    {2, 3, 1, 3, 2},  // 37
    {2, 1, 3, 1, 2},  // 38
    {3, 3, 3, 3, 3},  // 39
    {3, 3, 2, 3, 3},  // 40
    {3, 2, 2, 2, 3},  // 41
    {3, 2, 1, 2, 3},  // 42
    {3, 2, 3, 2, 3},  // 43
    {3, 3, 3, 2, 3},  // 44
    {3, 2, 3, 3, 3},  // 45
    {3, 3, 2, 2, 3},  // 46
    {3, 2, 2, 3, 3},  // 47
    {3, 3, 1, 3, 3},  // 48
    {3, 3, 1, 2, 3},  // 49
    {3, 2, 1, 3, 3},  // 50
};

// Largest pay a data file may give one symbol count, per unit of line bet.
constexpr int32_t kMaxPayCoin = 100000000;

// The largest total one spin can pay on `pay` at the machine's highest bet
// step: the best special pay (the three starts exclude each other) and all
// 50 lines at the best line pay. The evaluation stores its total in the
// 32-bit pay_total, so data whose largest total passes INT32_MAX cannot be
// played; slotmath check and the game's loader refuse it alike.
int64_t largestSpinTotal(const int32_t (&pay)[kPaySymbols][kPayCounts], int machine);
constexpr int64_t kMaxSpinTotal = INT32_MAX;

// One evaluated line or special symbol.
struct PayRecord {
    int32_t pic;    // symbol id
    int32_t count;  // reels counted, 1..5 (0 in a cleared record)
    int32_t pay;    // coins paid, 0 when nothing is paid
};

// special_pay slots, by hit kind.
constexpr int kSpecialFree = 1;   // symbol 9
constexpr int kSpecialHight = 2;  // symbol 10
constexpr int kSpecialBonus = 3;  // symbol 11
constexpr int kSpecialSlots = 5;  // 0 and 4 stay zero

using PayTable = int32_t[kPaySymbols][kPayCounts];  // [symbol - 1][count - 1]

class PayOut {
public:
    PayOut();
    virtual ~PayOut() = default;

    int32_t pay_total;                         // total win of the last evaluated spin, coins (bet per line applied)
    bool win_flag;                             // the last evaluated spin paid something
    bool free_flag;                            // the last spin started free games
    bool bonus_flag;                           // the last spin started the bonus game (the bonus exit clears it)
    bool hight_flag;                           // the last spin started the High Chance Zone
    int32_t pay_tbl[kPaySymbols][kPayCounts];  // pay per unit of line bet: [symbol - 1][count - 1]
    PayRecord special_pay[kSpecialSlots];      // 1 free-game, 2 high-chance, 3 bonus symbol
    PayRecord line_pay[kLines];                // line l (1..50) in line_pay[l - 1]
    int32_t line_tbl[kLines][kReels][2];       // line shapes: (row, reel) per reel; constant

    // Clears the result; pay_tbl and line_tbl stay.
    void initBetLine();
};
