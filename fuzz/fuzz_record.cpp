// The player record loaded from a store with hostile values: every input is
// a set of stored rows, one a line, "KEY<tab>TYPE<tab>VALUE" with TYPE one of
// integer, real, text, blob, null (anything else stores the value as text).
// The rows go into a fresh store.db in a temporary folder, written with
// SQLite directly as another program would; then the game loads the record.
//
// Properties: an int key holding an integer that fits int loads as it is, any
// other integer is named in the log; a record that loads saves and loads
// again unchanged; the level and the number texts take whatever loaded;
// saving is blocked only by a damaged "entry" beside the record's keys.
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/log.h"
#include "engine/store.h"
#include "fuzz_report.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/user_data.h"

namespace {

std::string g_dir;

struct Row {
    std::string type;
    std::string value;
};

std::map<std::string, Row> parseRows(const std::string& text) {
    std::map<std::string, Row> rows;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t t1 = line.find('\t');
        if (t1 == std::string::npos) continue;
        const size_t t2 = line.find('\t', t1 + 1);
        Row r;
        r.type = line.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
        r.value = t2 == std::string::npos ? std::string() : line.substr(t2 + 1);
        rows[line.substr(0, t1)] = r;  // the last row of a key wins, as in the table
    }
    return rows;
}

void writeRows(const std::map<std::string, Row>& rows) {
    const std::string path = g_dir + "/store.db";
    sqlite3* db = nullptr;
    fuzz::require(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "cannot open the scratch store");
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value); DELETE FROM kv; BEGIN", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?, ?)", -1, &st, nullptr);
    for (const auto& [key, row] : rows) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (row.type == "integer") {
            sqlite3_bind_int64(st, 2, std::strtoll(row.value.c_str(), nullptr, 10));
        } else if (row.type == "real") {
            sqlite3_bind_double(st, 2, std::strtod(row.value.c_str(), nullptr));
        } else if (row.type == "blob") {
            sqlite3_bind_blob(st, 2, row.value.data(), static_cast<int>(row.value.size()), SQLITE_TRANSIENT);
        } else if (row.type == "null") {
            sqlite3_bind_null(st, 2);
        } else {
            sqlite3_bind_text(st, 2, row.value.data(), static_cast<int>(row.value.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

bool logNames(const std::string& key) {
    for (const std::string& line : eng::recordedLog()) {
        if (line.find(key) != std::string::npos) return true;
    }
    return false;
}

struct Snapshot {
    int login_day, login_year, spin_counter, free_game_count, bonus_game_count, high_game_count, long_pic_count,
        charge_money, level;
    int64_t jackpot, experience, coins;
    std::string user_name;
    bool sound_enable;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const UserData& u) {
    return Snapshot{u.login_day,       u.login_year,      u.spin_counter,   u.free_game_count, u.bonus_game_count,
                    u.high_game_count, u.long_pic_count,  u.charge_money,   u.level,           u.jackpot,
                    u.experience,      u.coins,           u.user_name,      u.sound_enable};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogEcho(false);
    // A store is written and opened for every input: memory-backed when there is such a folder.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    std::string pattern = base + "/slot-fuzz-record-XXXXXX";
    fuzz::require(mkdtemp(pattern.data()) != nullptr, "cannot make the scratch folder");
    g_dir = pattern;
    std::atexit([] {
        eng::KeyValueStore::instance().close();
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::map<std::string, Row> rows = parseRows(std::string(reinterpret_cast<const char*>(data), size));
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    store.close();
    writeRows(rows);
    fuzz::require(store.open(g_dir), "the scratch store does not open");
    // Whether the stored record counts as one (otherwise a new one is made).
    const bool has_record = store.getBool("entry");
    eng::clearRecordedLog();

    UserData user;
    user.loadUserData();
    // Only a damaged "entry" beside the record's keys blocks saving a readable store.
    fuzz::require(!user.save_blocked || (!has_record && logNames("\"entry\"")), "a readable store blocked saving");
    fuzz::require(user.level >= 0 && user.level < kLevelRows, "a level row outside the table");

    // Whole-number keys: a number that fits int loads as it is, any other is
    // named in the log.
    const std::pair<const char*, int*> ints[] = {
        {"Login_Day", &user.login_day},          {"Login_Year", &user.login_year},
        {"SpinCounter", &user.spin_counter},     {"FreeGame", &user.free_game_count},
        {"BonusGame", &user.bonus_game_count},   {"HightGame", &user.high_game_count},
        {"LongPic", &user.long_pic_count},       {"ChargeMoney", &user.charge_money},
    };
    for (const auto& [key, field] : ints) {
        const auto it = rows.find(key);
        if (!has_record || it == rows.end()) continue;
        double v = 0;
        if (it->second.type == "integer") {
            v = static_cast<double>(std::strtoll(it->second.value.c_str(), nullptr, 10));
        } else if (it->second.type == "real") {
            v = std::trunc(std::strtod(it->second.value.c_str(), nullptr));
            if (!std::isfinite(v)) continue;  // logged by the store as not a number
        } else {
            continue;
        }
        if (v >= INT_MIN && v <= INT_MAX) {
            fuzz::require(*field == static_cast<int>(v), "an int key that fits int loaded as another number");
        } else {
            fuzz::require(logNames(key), "an int key out of range loaded without a log line");
        }
    }

    // What is shown of it.
    fuzz::require(!convertNumber(user.coins).empty() && !convertNumber(user.jackpot).empty() &&
                      !convertNumber(user.experience).empty(),
                  "a number text came out empty");

    // Saved and loaded again, the record is the same.
    const Snapshot first = snapshot(user);
    user.saveUserData();
    UserData again;
    again.loadUserData();
    fuzz::require(snapshot(again) == first, "a loaded record changed through a save and a load");

    if (eng::recordedLog().empty()) {
        fuzz::accepted();
    } else {
        fuzz::rejected(eng::recordedLog().front());
    }
    return 0;
}
