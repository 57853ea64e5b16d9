/*
 * Carries wild pictures from one free game to the next and keeps the count of games owed while a
 * series moves between free games and the zone. Before a game is settled, the window functions
 * write held or marked wilds into both the picture window and the stop window. After it, the wilds
 * showing in the stop window are packed into row bits, which update the hold counts or the marks.
 * Series awards go through SeriesCounters: a hit of the other kind is stocked while the current
 * series runs, and endFreeSeries or endZone turns the stock into games.
 */
#include "settle/free_series.h"

#include <algorithm>
#include <bit>

#include "settle/machine_table.h"

namespace {

constexpr int kZoneRestartMachine = 2;  // a zone start inside the zone restarts it at five games

// Fewer than three reels give 0, and more than five count as five, so the index stays within 0..2.
int gamesFor(const int (&games)[3], int reels) { return reels >= 3 ? games[std::min(reels, 5) - 3] : 0; }

// The marked cells turn wild in both windows; returns how many.
int turnMarkedCellsWild(const uint8_t marks[kReels][kVisibleRows], PicWindow& window, StopWindow& stop) {
    int n = 0;
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kVisibleRows; ++r) {
            if (!marks[k][r]) continue;
            // Visible row r is row r + 1 of the stop window; both must change together or they
            // would show different pictures.
            window[r][k] = kPicWild;
            stop[r + 1][k] = kPicWild;
            ++n;
        }
    }
    return n;
}

}  // namespace

int holdWildReels(const int32_t hold_count[kReels], PicWindow& window, StopWindow& stop) {
    int held = 0;
    for (int k = 0; k < kReels; ++k) {
        if (hold_count[k] <= 0) continue;
        ++held;
        for (int r = 0; r < kVisibleRows; ++r) {
            window[r][k] = kPicWild;
            stop[r + 1][k] = kPicWild;
        }
    }
    return held;
}

int markWildCells(const uint8_t marks[kReels][kVisibleRows], PicWindow& window, StopWindow& stop) {
    // Tested before any cell is overwritten, since a wild could cover a picture that makes the
    // special hit.
    if (hitPicKind(specialReels(window)) != kHitNone) return 0;
    return turnMarkedCellsWild(marks, window, stop);
}

int stickWildCells(const uint8_t marks[kReels][kVisibleRows], PicWindow& window, StopWindow& stop) {
    return turnMarkedCellsWild(marks, window, stop);
}

namespace {

// The visible rows of a stop window (its rows 1..4) that show the wild, as
// row bits 4k + r.
uint32_t visibleWildRows(const StopWindow& stop) {
    uint32_t rows = 0;
    for (int k = 0; k < kReels; ++k)
        for (int r = 0; r < kVisibleRows; ++r)
            if (stop[r + 1][k] == kPicWild) rows |= 1u << (4 * k + r);
    return rows;
}

bool collectWildRows(uint32_t wild_rows, uint8_t marks[kReels][kVisibleRows]) {
    uint8_t any = 0;
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kVisibleRows; ++r) {
            const uint8_t was = marks[k][r];
            // Marks are only ever added, so the result is also true when this game brought no new
            // wild but older marks stand.
            marks[k][r] = (wild_rows >> (4 * k + r)) & 1 ? uint8_t{1} : was;  // a select, not a branch
            any |= marks[k][r];
        }
    }
    return any != 0;
}

bool updateFree1HoldsOnRows(uint32_t wild_rows, int32_t hold_count[kReels]) {
    bool holding = false;
    for (int k = 0; k < kReels; ++k) {
        const int wilds = std::popcount((wild_rows >> (4 * k)) & 0xFu);
        int32_t& h = hold_count[k];
        // A new hold needs a count of zero, so wilds on a reel already held cannot extend it.
        // Three wilds give 2, and the next calls leave 1 and then 0; the call that reaches 0
        // starts no new hold.
        if (h == 0 && wilds >= 2) {
            h = wilds - 1;
            holding = true;
        } else if (h > 0) {
            --h;
            if (h > 0) holding = true;
        }
    }
    return holding;
}

}  // namespace

bool collectWildCells(const StopWindow& stop, uint8_t marks[kReels][kVisibleRows]) {
    return collectWildRows(visibleWildRows(stop), marks);
}

int freeGamesFor(int machine, int reels) {
    const MachineDataRow* row = machineDataRow(machine);
    return row ? gamesFor(row->free_games, reels) : 0;
}

int zoneGamesFor(int machine, int reels) {
    const MachineDataRow* row = machineDataRow(machine);
    return row ? gamesFor(row->hight_games, reels) : 0;
}

void awardInFreeGames(int machine, int kind, int hit_games, SeriesCounters& c) {
    if (kind == kHitFree) {
        c.free_game_num += freeGamesFor(machine, 3);
    } else if (kind == kHitHight) {
        // Only the first stocked hit brings its own games; later ones just raise the stock and are
        // paid by endFreeSeries.
        if (c.hight_stock == 0) c.hight_game_num += hit_games;
        ++c.hight_stock;
    }
}

void awardInZone(int machine, int kind, int reels, SeriesCounters& c) {
    if (kind == kHitFree) {
        if (c.free_stock == 0) c.free_game_num = freeGamesFor(machine, reels);
        ++c.free_stock;
    } else if (kind == kHitHight) {
        const int more = zoneGamesFor(machine, 3);
        c.hight_game_num = machine == kZoneRestartMachine ? more : c.hight_game_num + more;
    }
}

int endFreeSeries(int machine, SeriesCounters& c) {
    c.free_game_num = 0;
    if (c.hight_stock < 1) return kSeriesToNormal;
    --c.hight_stock;
    // The first hit's games are already in the count, so one is taken off the stock first. With 10
    // games from the first hit, a stock of 3 and 8 games for three reels, the zone gets 10 + 8 x 2
    // = 26.
    c.hight_game_num += zoneGamesFor(machine, 3) * c.hight_stock;
    c.hight_stock = 0;
    return kSeriesToZone;
}

int endZone(int machine, SeriesCounters& c) {
    c.hight_game_num = 0;
    if (c.free_stock < 1) return kSeriesToNormal;
    --c.free_stock;
    c.free_game_num += freeGamesFor(machine, 3) * c.free_stock;
    c.free_stock = 0;
    return kSeriesToFree;
}

void endFreeGameFeature(int machine, const StopWindow& stop, bool more_games, FreeWilds& wilds) {
    const FreeWild wild = freeWildOf(machine);
    // The window is scanned only when the rows will be used, so this condition must match the
    // branches of endFreeGameFeatureOnRows. Held reels count down even after the last game.
    if (wild == FreeWild::HeldReels || (wild == FreeWild::StandingWilds && more_games))
        endFreeGameFeatureOnRows(machine, visibleWildRows(stop), more_games, wilds);
}

void endFreeGameFeatureOnRows(int machine, uint32_t wild_rows, bool more_games, FreeWilds& wilds) {
    const FreeWild wild = freeWildOf(machine);
    if (wild == FreeWild::HeldReels) {
        wilds.holding = updateFree1HoldsOnRows(wild_rows, wilds.hold_count);
    } else if (wild == FreeWild::StandingWilds && more_games) {
        wilds.sticky_any = collectWildRows(wild_rows, wilds.sticky);
    }
}

bool updateFree1Holds(const StopWindow& stop, int32_t hold_count[kReels]) {
    return updateFree1HoldsOnRows(visibleWildRows(stop), hold_count);
}
