// The game history: the last kHistoryKeep settled games, for the player's
// review (the history panel, `slot --history`) and for checking the coin
// ledger from outside (scripts/killtest).
//
// A game is a paid spin with everything that followed from it: the free
// games, the zone, the bonus games and the jackpot award it led to, chained
// or not. Its row is written when its last credit is made, in the same store
// batch as the record save that credits it (UserData::saveUserData appends
// it), so history and coins never disagree: every coin a game credited is in
// `credited` of its row.
//
// Rows live in the store's row table "history" (engine/store.h), one row a
// game keyed by its id, the body a line of numbers (encodeGameRecord).
// Ledger: coins after a row = coins before its paid spin - bet + credited
// (+ shop, login and social credits made while it ran, which are not games).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reels/reel_defs.h"

namespace eng {
class KeyValueStore;
}

constexpr int64_t kHistoryKeep = 100;               // games kept; older rows are trimmed
// Rows past kHistoryKeep the table may hold before a trim takes it back to
// kHistoryKeep: one delete every so many games, not one with every game.
// Readers of the history see only the newest kHistoryKeep.
constexpr int64_t kHistoryTrimSlack = 50;
constexpr const char* kHistoryTable = "history";   // the store's row table
// Free and zone games one paid spin may lead to: far past any chain of
// series play reaches, and the bound a stored game is read against.
constexpr int kMaxGamesInGame = 10000;
// Game ids above this are refused as read: a serial that rises by one a
// game never gets there, and a forged one must not exhaust the ids.
constexpr int64_t kMaxGameId = int64_t{1} << 53;

// What a paid spin started (the values of the evaluation's kHit kinds).
enum HistoryFeature : int {
    kHistoryNoFeature = 0,
    kHistoryFree = 1,   // free games
    kHistoryZone = 2,   // the High Chance Zone
    kHistoryBonus = 3,  // the bonus game
};

// One pay of the paid spin's final evaluation.
struct HistoryLine {
    int line = 0;     // win line 1..50; 0 = a scattered special symbol (free, chance, bonus)
    int symbol = 0;   // symbol id 1..13
    int count = 0;    // reels counted
    int64_t pay = 0;  // coins paid

    bool operator==(const HistoryLine&) const = default;
};

struct GameRecord {
    int64_t id = 0;                         // the game's serial: the record's spin counter after its paid spin (rising)
    int64_t time = 0;                       // when the paid spin started, Unix seconds
    int machine = 0;                        // 1..3
    int bet_step = 0;                       // bet step (bet_coin_id) of the spin
    int64_t bet = 0;                        // coins the paid spin took
    int stops[kReels] = {};                 // final stops of the paid spin
    int window[kVisibleRows][kReels] = {};  // the visible symbol ids, row 0 on top
    std::vector<HistoryLine> lines;         // the paid spin's pays, lines in line order, then special symbols
    int feature = kHistoryNoFeature;        // what the paid spin started (HistoryFeature)
    int free_games = 0;                     // free games played in the game (every series it chained)
    int zone_games = 0;                     // zone games played in the game
    int bonus_games = 0;                    // bonus games played (or played out at a relaunch)
    bool jackpot = false;                   // the paid spin won the jackpot award
    int64_t credited = 0;                   // every coin the game credited: wins, series, bonus, jackpot
    int64_t coins_after = 0;                // the player's coins once the game was credited
    bool resumed = false;                   // interrupted and credited at the next launch

    bool operator==(const GameRecord&) const = default;
};

// Totals over kept games (the panel's summary).
struct HistoryTotals {
    int64_t spins = 0;        // games (paid spins)
    int64_t bet = 0;          // coins bet
    int64_t won = 0;          // coins credited
    int64_t largest_win = 0;  // largest `credited` of one game
    int64_t free_starts = 0;  // games whose paid spin started free games
    int64_t zone_starts = 0;  // ... the High Chance Zone
    int64_t bonus_starts = 0; // ... the bonus game
    int64_t jackpots = 0;     // games that won the jackpot award
    int64_t free_games = 0;   // free games played in all of them
    int64_t zone_games = 0;   // zone games played
    int64_t bonus_games = 0;  // bonus games played
};

// Adds the game's row and trims the table (above), inside the store's
// running batch (the record save that credits the game). False, and the
// batch failed, when the row cannot be written (an id already kept included).
bool appendGame(eng::KeyValueStore& store, const GameRecord& game);
// The kept games, NEWEST FIRST (highest id first): of the newest kHistoryKeep
// rows, those that can be read back. A row that cannot be
// read back is logged and left out; the others load.
std::vector<GameRecord> loadGames(eng::KeyValueStore& store);
HistoryTotals historyTotals(const std::vector<GameRecord>& games);

// The row body and back (the id is the row's key, not in the body: decode
// leaves game.id as it was). decode is false for a body that is not one or
// that fails checkGameRecord; `why` then says what was wrong.
std::string encodeGameRecord(const GameRecord& game);
bool decodeGameRecord(const std::string& body, GameRecord& game, std::string* why = nullptr);

// The most one evaluation (a paid spin, a free or a zone game) can pay at
// this machine's bet step, coins; 0 outside the bet table. Every machine's
// tables keep their largest total at the top bet within the 32-bit pay
// total (`slotmath check`), so a spin at a lower bet pays that share of it.
int64_t maxSpinPay(int machine, int bet_step);
// Empty when `g` is a game the machines could have played: machine 1..3, a
// bet step of the bet table and its bet, stops and symbols on the strips,
// pays within maxSpinPay, no more than kMaxGamesInGame free and zone games
// and one bonus game a spin, nothing negative. Otherwise what is out of
// bounds. The id is not looked at (it is the row's key).
std::string checkGameRecord(const GameRecord& g);
// The feature's name ("none", "free", "zone", "bonus"), for `slot --history` and the panel.
const char* historyFeatureName(int feature);
