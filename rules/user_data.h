// The player's record: everything kept between launches.
//
// Loaded once by the master layer's init, changed in memory by the screens
// and machines, written back at fixed points (spins, login bonus, social
// reward, master layer destruction). Lives in eng::KeyValueStore::instance(),
// which the launcher opens before the master layer starts.
//
// 64-bit amounts are kept as two integer keys: value / 10^9 and value % 10^9.
// A save is one store batch, so a save cut short leaves the previous record
// whole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules/game_in_play.h"

class UserData {
public:
    UserData();

    int login_day;          // day of the year (0..365) of the last new-day check; -1 = never
    int login_year;         // year of that check; -1 = not known (a record older than this key)
    int64_t jackpot;        // progressive jackpot in coins
    std::string user_name;  // player's name (stored and loaded only)
    int64_t experience;     // total experience
    int spin_counter;       // normal spins played
    int64_t coins;          // the player's coins
    int free_game_count;    // times free games were won
    int bonus_game_count;   // times a bonus game was won
    int high_game_count;    // times the high chance zone was won
    int long_pic_count;     // times a long symbol picture was won
    int charge_money;       // total price of the coin packs bought, shop price units
    bool sound_enable;      // music and sound effects on
    int64_t shop_coins;     // coins ever credited by the coin shop
    int64_t login_coins;    // ... by the login roulette
    int64_t social_coins;   // ... by the social post's reward
    GameInPlay game;        // the paid game under way ("PlayingGame"); its row is written by the save that ends it
    std::vector<GameRecord> unsaved_games;  // games over whose rows no save has got into the store yet (oldest first; not persisted)
    std::string refused_game;  // a "PlayingGame" value refused at load, kept aside by the next save (not persisted)
    int64_t last_game_id = 0;  // highest game id in the history (read at load, not persisted)
    // Purchases the coin shop credited (their store transaction ids), oldest
    // first: the last kPurchaseKeep, read at load, so a purchase the store
    // delivers again is never credited twice.
    std::vector<std::string> credited_purchases;
    // Those of them no save has got into the store yet, with their row ids:
    // they go in with the coins they credited, in one save.
    std::vector<std::pair<int64_t, std::string>> unsaved_purchases;
    int64_t last_purchase_row = 0;  // highest row id of that table (read at load, not persisted)
    bool purchases_unread = false;  // the table of credited purchases could not be read at load (not persisted)
    int level;              // row 0..99 of level_range_tbl (not persisted)
    bool save_blocked = false;  // the stored record could not be read whole: saves would destroy it (not persisted)

    // Every persisted member to its new-record default (level untouched).
    void newUserData();
    // Writes "entry" and every key, in one batch; a game in play that is
    // complete is closed and its history row goes into the same batch. A
    // row whose save fails stays in unsaved_games and goes in with the next
    // save that gets through, so the coins and the history never part.
    void saveUserData();
    // Reads the record, or creates and saves a new one when the store has
    // none; then recomputes the level.
    void loadUserData();
    // Whether the shop credited the purchase `transaction_id` already, and
    // whether that credit is in the store.
    bool purchaseCredited(const std::string& transaction_id) const;
    bool purchaseSaved(const std::string& transaction_id) const;
    // Notes a credited purchase; the next save writes it with the coins.
    void notePurchase(const std::string& transaction_id);
    // The id of a new game: above every kept game and the spin counter.
    int64_t nextGameId();
    // Level row for the current experience; row 99 beyond the table.
    void updateExpToLevel();
};

// The game's and the record's tallies as they stand, into a series point
// (what a launch takes back before playing a cut-off game again).
void keepTallies(const UserData& record, SeriesPoint& p);

extern UserData& userdata;

// The store's table of credited purchases: row id rising, body the transaction id.
constexpr const char* kPurchaseTable = "purchases";
constexpr int64_t kPurchaseKeep = 1000;  // purchases kept; older rows are trimmed

// New-record defaults, shared with the tests and the HUD.
constexpr int kNewLoginDay = -1;
constexpr int kNewLoginYear = -1;
constexpr int64_t kNewJackpot = 5088825;
constexpr int64_t kNewCoins = 2500000;
constexpr const char* kNewUserName = "Kanzashi";
