/*
 * Turns a player's experience into a level row and a spin's win into earned experience, both by
 * lookup in constant tables. The level table is checked during compilation, so the runtime lookups
 * can rely on its ranges meeting end to end. In the record code, updateExpToLevel passes total
 * experience to levelRowForExperience and keeps the returned row, not the level number. The
 * accessors take such a row and share one clamping helper. Nothing here changes after compilation,
 * so the calls need no set-up and no order.
 */
#include "rules/game_tables.h"

#include <algorithm>

// The header's extern declaration gives this table external linkage; a constexpr array would
// otherwise be private to this file. Being constexpr also lets the check below read it at compile
// time. Each boundary appears twice, as one row's exp_max and the next row's exp_min, so moving
// one means editing both rows.
constexpr LevelRange level_range_tbl[kLevelRows] = {
    {0, 280, 1, "Rookie Gambler 9"},                                // 1
    {280, 445, 2, "Rookie Gambler 8"},                              // 2
    {445, 681, 3, "Rookie Gambler 7"},                              // 3
    {681, 1043, 4, "Rookie Gambler 6"},                             // 4
    {1043, 1613, 5, "Rookie Gambler 5"},                            // 5
    {1613, 2520, 6, "Rookie Gambler 4"},                            // 6
    {2520, 3959, 7, "Rookie Gambler 3"},                            // 7
    {3959, 6212, 8, "Rookie Gambler 2"},                            // 8
    {6212, 9681, 9, "Rookie Gambler 1"},                            // 9
    {9681, 14921, 10, "1st Level Rookie Gambler"},                  // 10
    {14921, 22680, 11, "2nd Level Rookie Gambler"},                 // 11
    {22680, 33942, 12, "3rd Level Rookie Gambler"},                 // 12
    {33942, 49977, 13, "4th Level Rookie Gambler"},                 // 13
    {49977, 72399, 14, "5th Level Rookie Gambler"},                 // 14
    {72399, 103219, 15, "6th Level Rookie Gambler"},                // 15
    {103219, 144918, 16, "7th Level Rookie Gambler"},               // 16
    {144918, 200507, 17, "8th Level Rookie Gambler"},               // 17
    {200507, 273613, 18, "9th Level Rookie Gambler"},               // 18
    {273613, 368547, 19, "A - Gambler 9"},                          // 19
    {368547, 490398, 20, "A - Gambler 8"},                          // 20
    {490398, 645120, 21, "A - Gambler 7"},                          // 21
    {645120, 839624, 22, "A - Gambler 6"},                          // 22
    {839624, 1081882, 23, "A - Gambler 5"},                         // 23
    {1081882, 1381031, 24, "A - Gambler 4"},                        // 24
    {1381031, 1747480, 25, "A - Gambler 3"},                        // 25
    {1747480, 2193030, 26, "A - Gambler 2"},                        // 26
    {2193030, 2730991, 27, "A - Gambler 1"},                        // 27
    {2730991, 3376306, 28, "1st Level A - Gambler"},                // 28
    {3376306, 4145686, 29, "2nd Level A - Gambler"},                // 29
    {4145686, 5057741, 30, "3rd Level A - Gambler"},                // 30
    {5057741, 6133120, 31, "4th Level A - Gambler"},                // 31
    {6133120, 7394660, 32, "5th Level A - Gambler"},                // 32
    {7394660, 8867533, 33, "6th Level A - Gambler"},                // 33
    {8867533, 10579404, 34, "7th Level A - Gambler"},               // 34
    {10579404, 12560587, 35, "8th Level A - Gambler"},              // 35
    {12560587, 14844218, 36, "9th Level A - Gambler"},              // 36
    {14844218, 17466416, 37, "S - Gambler 9"},                      // 37
    {17466416, 20466468, 38, "S - Gambler 8"},                      // 38
    {20466468, 23887003, 39, "S - Gambler 7"},                      // 39
    {23887003, 27774181, 40, "S - Gambler 6"},                      // 40
    {27774181, 32177880, 41, "S - Gambler 5"},                      // 41
    {32177880, 37151897, 42, "S - Gambler 4"},                      // 42
    {37151897, 42754146, 43, "S - Gambler 3"},                      // 43
    {42754146, 49046861, 44, "S - Gambler 2"},                      // 44
    {49046861, 56096813, 45, "S - Gambler 1"},                      // 45
    {56096813, 63975520, 46, "1st Level S - Gambler"},              // 46
    {63975520, 72759472, 47, "2nd Level S - Gambler"},              // 47
    {72759472, 82530355, 48, "3rd Level S - Gambler"},              // 48
    {82530355, 93375282, 49, "4th Level S - Gambler"},              // 49
    {93375282, 105387030, 50, "5th Level S - Gambler"},             // 50
    {105387030, 118664280, 51, "6th Level S - Gambler"},            // 51
    {118664280, 133311864, 52, "7th Level S - Gambler"},            // 52
    {133311864, 149441016, 53, "8th Level S - Gambler"},            // 53
    {149441016, 167169627, 54, "9th Level S - Gambler"},            // 54
    {167169627, 186622509, 55, "Iron Knight"},                      // 55
    {186622509, 207931658, 56, "Iron Baron"},                       // 56
    {207931658, 231236527, 57, "Iron Viscount"},                    // 57
    {231236527, 256684302, 58, "Iron Earl"},                        // 58
    {256684302, 284430186, 59, "Iron Marquis"},                     // 59
    {284430186, 314637681, 60, "Iron Duke"},                        // 60
    {314637681, 347478880, 61, "Iron Archduke"},                    // 61
    {347478880, 383134768, 62, "Bronze Knight"},                    // 62
    {383134768, 421795519, 63, "Bronze Baron"},                     // 63
    {421795519, 463660806, 64, "Bronce Viscount"},                  // 64
    {463660806, 508940107, 65, "Bronze Earl"},                      // 65
    {508940107, 557853030, 66, "Bronze Marquis"},                   // 66
    {557853030, 610629627, 67, "Bronze Duke"},                      // 67
    {610629627, 667510726, 68, "Bronze Archduke"},                  // 68
    {667510726, 728748260, 69, "Silver Knigh"},                     // 69
    {728748260, 794605605, 70, "Silver Baron"},                     // 70
    {794605605, 865357920, 71, "Silver Viscount"},                  // 71
    {865357920, 941292498, 72, "Silver Earl"},                      // 72
    {941292498, 1022709113, 73, "Silver Marquis"},                  // 73
    {1022709113, 1109920381, 74, "Silver Duke"},                    // 74
    {1109920381, 1203252120, 75, "Silver Archduke"},                // 75
    {1203252120, 1303043718, 76, "Pearl Knight"},                   // 76
    {1303043718, 1409648503, 77, "Pearl Baron"},                    // 77
    {1409648503, 1523434123, 78, "Pearl Viscount"},                 // 78
    {1523434123, 1644782928, 79, "Pearl Earl"},                     // 79
    {1644782928, 1774092354, 80, "Pearl Marquis"},                  // 80
    {1774092354, 1911775320, 81, "Pearl Duke"},                     // 81
    {1911775320, 2058260621, 82, "Pearl Archduke"},                 // 82
    {2058260621, 2213993332, 83, "Golden Knight"},                  // 83
    {2213993332, 2379435217, 84, "Golden Baron"},                   // 84
    {2379435217, 2555065139, 85, "Golden Viscount"},                // 85
    {2555065139, 2741379480, 86, "Golden Earl"},                    // 86
    {2741379480, 2938892560, 87, "Golden Marquis"},                 // 87
    {2938892560, 3148137068, 88, "Golden Duke"},                    // 88
    {3148137068, 3369664493, 89, "Golden Archduke"},                // 89
    {3369664493, 3604045561, 90, "Platinum Knight"},                // 90
    {3604045561, 3851870680, 91, "Platinum Baron"},                 // 91
    {3851870680, 4113750385, 92, "Platinum Viscount"},              // 92
    {4113750385, 4390315792, 93, "Platinum Earl"},                  // 93
    {4390315792, 4682219057, 94, "Platinum Marquis"},               // 94
    {4682219057, 4990133837, 95, "Platinum Duke"},                  // 95
    {4990133837, 5314755758, 96, "Platinum Archduke"},              // 96
    {5314755758, 5656802888, 97, "Prince of Masters"},              // 97
    {5656802888, 6017016218, 98, "Queen of Masters"},               // 98
    {6017016218, 6396160140, 99, "King of Masters"},                // 99
    {6396160140, 6795022938, 100, "God of Masters"},                // 100
};

namespace {

// The levels must tile the experience line without gaps or overlaps.
constexpr bool levelTableIsContinuous() {
    // Starting at 0 gives a new record, which has 0 experience, a row of its own. It also means
    // that negative experience matches no row.
    if (level_range_tbl[0].exp_min != 0) return false;
    for (int i = 0; i < kLevelRows; ++i) {
        // Ties level number to position, so callers can convert with row = level - 1. It also
        // catches a table with too few entries: the missing rows would be zero-filled and their
        // level 0 would fail here.
        if (level_range_tbl[i].level != i + 1) return false;
        // An empty or reversed range could never match any experience, so its level would be
        // unreachable.
        if (level_range_tbl[i].exp_min >= level_range_tbl[i].exp_max) return false;
        // The last row has no successor, so the index test must come first to keep the comparison
        // inside the array. For rows 0 and 1 both sides are 280.
        if (i + 1 < kLevelRows && level_range_tbl[i].exp_max != level_range_tbl[i + 1].exp_min) return false;
    }
    return true;
}
// A bad edit to the table stops the build here instead of giving players a wrong level.
static_assert(levelTableIsContinuous(), "level table rows must follow each other");

// Experience by the integer ratio win / bet: the first band whose lower
// bound the ratio reaches, scanning from the top.
struct ExBand {
    // Inclusive lower bound; the upper bound is implied by the band listed before it.
    unsigned min_ratio;
    unsigned experience;
};
// Order matters: bounds must fall from top to bottom, because the first match wins. If {0, 10}
// came first, every win would earn 10. The closing bound of 0 guarantees a match for any unsigned
// ratio.
constexpr ExBand kExBandTbl[] = {
    {25000, 1000},  // 25000 and up
    {5000, 500},    // 5000 .. 24999
    {1000, 250},    // 1000 .. 4999
    {500, 100},     // 500 .. 999
    {100, 50},      // 100 .. 499
    {20, 25},       // 20 .. 99
    {0, 10},        // any win below 20 x the bet
};

// Row -1 gives row 0 and row 100 gives row 99. The reference points into the static table, so it
// stays valid for the whole run.
const LevelRange& row(int r) { return level_range_tbl[std::clamp(r, 0, kLevelRows - 1)]; }

}  // namespace

unsigned getExValue(unsigned bet, unsigned win) {
    // Both tests must come before the division. A zero bet would divide by zero, and a zero win
    // would give ratio 0 and collect the last band's 10.
    if (win == 0 || bet == 0) return 0;
    // The division drops the remainder, so a band is reached only at a full multiple. With bet 3,
    // a win of 59 gives 19 and earns 10, while 60 gives 20 and earns 25.
    const unsigned ratio = win / bet;
    for (const ExBand& band : kExBandTbl) {
        // Bet 10 and win 5000 give ratio 500: the bands at 25000, 5000 and 1000 are passed over,
        // and the one at 500 returns 100.
        if (ratio >= band.min_ratio) return band.experience;
    }
    return 0;  // not reached: the last band starts at 0
}

int64_t getLevelExp1(int r) { return row(r).exp_min; }
// This value already belongs to the next level. The width of a level is getLevelExp2 minus
// getLevelExp1, for row 1 445 - 280 = 165.
int64_t getLevelExp2(int r) { return row(r).exp_max; }
int getLevel(int r) { return row(r).level; }
// The title is copied into a new string that the caller owns.
std::string getLevelRankTitle(int r) { return row(r).title; }

// Scans from the lowest row, at most 100 steps. The result is a zero-based row, ready for the
// accessors above; showing it as a level needs getLevel.
int levelRowForExperience(int64_t exp, int current_row) {
    for (int i = 0; i < kLevelRows; ++i) {
        // The upper test is strict, so a boundary value goes to the higher level: 445 fails row 1
        // (280 to 445) and matches row 2, level 3. As ranges never overlap, at most one row can
        // match.
        if (level_range_tbl[i].exp_min <= exp && exp < level_range_tbl[i].exp_max) return i;
    }
    // Past the top of the table the player has reached the top level.
    if (exp >= level_range_tbl[kLevelRows - 1].exp_max) return kLevelRows - 1;
    // Reached only with negative experience, since the rows cover everything from 0 up to the top.
    // The caller's row comes back unchanged and unclamped.
    return current_row;
}
