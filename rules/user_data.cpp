#include "rules/user_data.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "engine/log.h"
#include "engine/store.h"
#include "rules/amounts.h"
#include "rules/game_history.h"
#include "rules/game_tables.h"


namespace {

constexpr int64_t kSplit = 1000000000;  // 64-bit values: high = v / 10^9, low = v % 10^9

// An int key. A value outside int (only a hand-edited or damaged store has
// one) is clamped so the game never runs on a wrapped number.
int readInt(eng::KeyValueStore& store, const char* key) {
    const int64_t v = store.getInt(key);
    if (v < INT_MIN || v > INT_MAX) {
        eng::log("userdata: key \"%s\" holds %lld, out of range; clamped", key, static_cast<long long>(v));
        return v < 0 ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(v);
}

// "Login_Year": missing (an older record) or outside int (damage) is "not
// known", the value a record had before the key existed.
int readYear(eng::KeyValueStore& store) {
    const int64_t v = store.getInt("Login_Year", kNewLoginYear);
    if (v < INT_MIN || v > INT_MAX) {
        eng::log("userdata: key \"Login_Year\" holds %lld, out of range; read as not known", static_cast<long long>(v));
        return kNewLoginYear;
    }
    return static_cast<int>(v);
}

// A 64-bit amount from its two keys, saturating instead of overflowing.
int64_t read64(eng::KeyValueStore& store, const char* key_high, const char* key_low) {
    const int64_t high = store.getInt(key_high);
    const int64_t low = store.getInt(key_low);
    int64_t scaled = 0;
    int64_t sum = 0;
    if (__builtin_mul_overflow(high, kSplit, &scaled) || __builtin_add_overflow(scaled, low, &sum)) {
        eng::log("userdata: keys \"%s\"/\"%s\" hold %lld/%lld, too large; clamped", key_high, key_low,
                 static_cast<long long>(high), static_cast<long long>(low));
        return (high < 0 || (high == 0 && low < 0)) ? INT64_MIN : INT64_MAX;
    }
    return sum;
}

void write64(eng::KeyValueStore& store, const char* key_high, const char* key_low, int64_t v) {
    store.setInt(key_high, v / kSplit);
    store.setInt(key_low, v % kSplit);
}

// The keys a saved record always has beside "entry".
constexpr const char* kRecordKeys[] = {
    "Login_Day", "Jackpot1", "Jackpot2", "UserName",  "Experience1", "Experience2", "SpinCounter", "Coin1",
    "Coin2",     "FreeGame", "BonusGame", "HightGame", "LongPic",     "ChargeMoney", "SoundEnable",
};

// "entry" is written as the integer 1. Any other value that is not a plain
// integer and does not read as true, beside the record's keys, is damage to
// a record that is there, not the absence of one.
bool entryDamaged(eng::KeyValueStore& store, eng::KeyValueStore::Kind entry_kind) {
    using Kind = eng::KeyValueStore::Kind;
    if (entry_kind == Kind::kMissing || entry_kind == Kind::kInteger) return false;
    for (const char* key : kRecordKeys) {
        if (store.kind(key) != Kind::kMissing) return true;
    }
    return false;
}

// A free key to keep a refused game under, beside the record.
std::string keptAsideKey(eng::KeyValueStore& store) {
    const std::string base = "PlayingGameRefused-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string key = base;
    for (int n = 2; store.kind(key) != eng::KeyValueStore::Kind::kMissing && n < 1000; ++n) {
        key = base + "-" + std::to_string(n);
    }
    return key;
}

}  // namespace

UserData::UserData() {
    newUserData();
    level = 0;
}

void UserData::newUserData() {
    login_day = kNewLoginDay;
    login_year = kNewLoginYear;
    jackpot = kNewJackpot;
    user_name = kNewUserName;
    experience = 0;
    spin_counter = 0;
    coins = kNewCoins;
    free_game_count = 0;
    bonus_game_count = 0;
    high_game_count = 0;
    long_pic_count = 0;
    charge_money = 0;
    sound_enable = true;
    shop_coins = 0;
    login_coins = 0;
    social_coins = 0;
    game = GameInPlay();
}

void UserData::saveUserData() {
    if (save_blocked) {
        // Logged at load. Nothing is saved this run, but play goes on.
        if (game.complete()) game = GameInPlay();
        return;
    }
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    // One batch: a save cut short must leave the previous record whole, never
    // "Coin1" of one record beside "Coin2" of another.
    store.beginBatch();
    store.setBool("entry", true);
    store.setInt("Login_Day", login_day);
    store.setInt("Login_Year", login_year);
    write64(store, "Jackpot1", "Jackpot2", jackpot);
    store.setString("UserName", user_name);
    write64(store, "Experience1", "Experience2", experience);
    store.setInt("SpinCounter", spin_counter);
    write64(store, "Coin1", "Coin2", coins);
    store.setInt("FreeGame", free_game_count);
    store.setInt("BonusGame", bonus_game_count);
    store.setInt("HightGame", high_game_count);
    store.setInt("LongPic", long_pic_count);
    store.setInt("ChargeMoney", charge_money);
    store.setBool("SoundEnable", sound_enable);
    write64(store, "ShopCoins1", "ShopCoins2", shop_coins);
    write64(store, "LoginCoins1", "LoginCoins2", login_coins);
    write64(store, "SocialCoins1", "SocialCoins2", social_coins);
    // A game over is closed in memory at once, so play goes on; its row
    // waits with the coins it credited until a save gets both into the store.
    if (game.complete()) {
        game.record.coins_after = coins;
        unsaved_games.push_back(game.record);
        game = GameInPlay();
        if (unsaved_games.size() > static_cast<size_t>(kHistoryKeep)) {
            // The store would trim these at once anyway.
            unsaved_games.erase(unsaved_games.begin());
        }
    }
    for (const GameRecord& over : unsaved_games) {
        // A save reported failed may still have got its rows in; a row is
        // written once, and a second append would fail every save from now on.
        std::string kept;
        if (!store.findRow(kHistoryTable, over.id, &kept)) {
            appendGame(store, over);
        } else if (kept != encodeGameRecord(over)) {
            eng::log("history: game %lld is kept already with another row; its own is left out",
                     static_cast<long long>(over.id));
        }
    }
    if (!unsaved_purchases.empty()) {
        for (const auto& [row, id] : unsaved_purchases) {
            // As with the history: a save reported failed may have got it in.
            std::string kept;
            if (!store.findRow(kPurchaseTable, row, &kept)) {
                store.appendRow(kPurchaseTable, row, id);
            } else if (kept != id) {
                eng::log("shop: purchase row %lld holds another purchase; %s is left out",
                         static_cast<long long>(row), id.c_str());
            }
        }
        store.trimRows(kPurchaseTable, kPurchaseKeep);
    }
    store.setString("PlayingGame", game.encode());
    if (!refused_game.empty()) store.setString(keptAsideKey(store), refused_game);
    if (store.commitBatch()) {
        unsaved_games.clear();
        unsaved_purchases.clear();
        refused_game.clear();
    } else if (!store.readOnly()) {
        // A store refusing writes has said so once; each refused save would repeat it.
        eng::log("userdata: save failed; the store keeps the previous record");
    }
}

void UserData::loadUserData() {
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    const uint64_t failures_before = store.readFailures();
    save_blocked = false;
    unsaved_games.clear();
    unsaved_purchases.clear();
    credited_purchases.clear();
    last_purchase_row = 0;
    purchases_unread = false;
    refused_game.clear();
    const eng::KeyValueStore::Kind entry_kind = store.kind("entry");
    const bool entry = store.getBool("entry");
    if (!entry && store.readFailures() == failures_before && entryDamaged(store, entry_kind)) {
        newUserData();
        save_blocked = true;
        eng::log("userdata: key \"entry\" in %s is damaged beside the record's keys; this run plays a new record "
                 "and does not save over it",
                 store.path().c_str());
    } else if (store.readFailures() != failures_before) {
        // Not a missing record but one that could not be read: a new record
        // saved now would destroy it.
        newUserData();
        save_blocked = true;
        eng::log("userdata: the record in %s could not be read; this run plays a new record and does not save over it",
                 store.path().c_str());
    } else if (entry) {
        // Keys missing from a partial record read as 0 / empty / false.
        login_day = readInt(store, "Login_Day");
        login_year = readYear(store);
        jackpot = read64(store, "Jackpot1", "Jackpot2");
        user_name = store.getString("UserName");
        experience = read64(store, "Experience1", "Experience2");
        spin_counter = readInt(store, "SpinCounter");
        coins = read64(store, "Coin1", "Coin2");
        free_game_count = readInt(store, "FreeGame");
        bonus_game_count = readInt(store, "BonusGame");
        high_game_count = readInt(store, "HightGame");
        long_pic_count = readInt(store, "LongPic");
        charge_money = readInt(store, "ChargeMoney");
        sound_enable = store.getBool("SoundEnable");
        shop_coins = read64(store, "ShopCoins1", "ShopCoins2");
        login_coins = read64(store, "LoginCoins1", "LoginCoins2");
        social_coins = read64(store, "SocialCoins1", "SocialCoins2");
        const std::string playing = store.getString("PlayingGame");
        std::string why;
        if (!game.decode(playing, &why)) {
            // Kept aside by the next save, under a key of its own, for whoever wants to look at it.
            refused_game = playing;
            eng::log("userdata: key \"PlayingGame\" holds a game that cannot be read (%s); nothing is credited "
                     "for it and it is kept aside",
                     why.c_str());
        }
        if (store.readFailures() != failures_before) {
            save_blocked = true;
            eng::log("userdata: part of the record in %s could not be read; this run does not save over it",
                     store.path().c_str());
        }
    } else {
        newUserData();
        saveUserData();
    }
    last_game_id = 0;
    // An id past kMaxGameId is refused as read; the serial goes on below it.
    for (const eng::KeyValueStore::Row& row : store.loadRows(kHistoryTable)) {
        if (row.id <= kMaxGameId) last_game_id = std::max(last_game_id, row.id);
    }
    if (game.open) last_game_id = std::max(last_game_id, game.record.id);
    const uint64_t before_purchases = store.readFailures();
    for (eng::KeyValueStore::Row& row : store.loadRows(kPurchaseTable)) {
        last_purchase_row = std::max(last_purchase_row, row.id);
        if (!row.body.empty()) credited_purchases.push_back(std::move(row.body));
    }
    if (store.readFailures() != before_purchases) {
        // Without it a purchase delivered again could be credited twice.
        purchases_unread = true;
        eng::log("userdata: the credited purchases in %s could not be read; this run credits no purchase",
                 store.path().c_str());
    }
    updateExpToLevel();
}

bool UserData::purchaseCredited(const std::string& transaction_id) const {
    return std::find(credited_purchases.begin(), credited_purchases.end(), transaction_id) !=
           credited_purchases.end();
}

bool UserData::purchaseSaved(const std::string& transaction_id) const {
    if (!purchaseCredited(transaction_id)) return false;
    for (const auto& unsaved : unsaved_purchases) {
        if (unsaved.second == transaction_id) return false;
    }
    return true;
}

void UserData::notePurchase(const std::string& transaction_id) {
    last_purchase_row = satAdd<int64_t>(last_purchase_row, 1);
    credited_purchases.push_back(transaction_id);
    if (credited_purchases.size() > static_cast<size_t>(kPurchaseKeep)) {
        // The store keeps no more either.
        credited_purchases.erase(credited_purchases.begin());
    }
    unsaved_purchases.emplace_back(last_purchase_row, transaction_id);
}

int64_t UserData::nextGameId() {
    last_game_id = std::max<int64_t>(satAdd<int64_t>(last_game_id, 1), spin_counter);
    return last_game_id;
}

void UserData::updateExpToLevel() { level = levelRowForExperience(experience, level); }


void keepTallies(const UserData& record, SeriesPoint& p) {
    const GameInPlay& g = record.game;
    p.credited = g.record.credited;
    p.due = g.due;
    p.free_games = g.record.free_games;
    p.zone_games = g.record.zone_games;
    p.bonus_games = g.record.bonus_games;
    p.experience = record.experience;
    p.won_free = record.free_game_count;
    p.won_bonus = record.bonus_game_count;
    p.won_zone = record.high_game_count;
    p.won_long = record.long_pic_count;
}
