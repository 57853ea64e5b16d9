// What the jackpot award pays: the whole pool goes to the coins and the pool
// starts again from 0 (not from a new record's seed amount). Jackpot's
// closeJackpot calls payJackpot once, on the closing touch, with the
// record's coins and pool, and writes both back before the save; the math
// tool calls it for the jackpot's share.
#pragma once

#include <cstdint>

struct JackpotPayout {
    int64_t coins;  // the player's coins after the award
    int64_t pool;   // the pool after the award: 0
    int64_t paid;   // what was added to the coins
};

// A pool below 0 comes only from a damaged record; it pays nothing rather
// than taking coins. A sum past the 64-bit range stops at INT64_MAX.
constexpr JackpotPayout payJackpot(int64_t coins, int64_t pool) {
    const int64_t paid = pool > 0 ? pool : 0;
    const int64_t after = coins > INT64_MAX - paid ? INT64_MAX : coins + paid;
    return {after, 0, paid};
}
