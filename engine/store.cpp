// The player's store on SQLite.
//
// Durability: the database runs in WAL mode with synchronous=NORMAL. A commit
// is a single append to the -wal file, which SQLite only trusts up to the last
// complete commit frame, so a process killed at any instant (mid-write or
// mid-checkpoint) reopens with the last committed batch whole. Only a power
// cut can drop the newest commits, and even then never half of one. When the
// file system cannot do WAL (no shared memory), the store falls back to a
// rollback journal with synchronous=FULL, which gives the same guarantee.
//
// Checkpoints: SQLite's own would run inside the commit that passes its
// bound, with an fsync of the log and the file on the game's thread, making
// that frame the slowest of the session. Here the automatic one is off; a
// thread of the store's own, with a connection of its own, checkpoints once
// the log holds kCheckpointPages (SQLite's own bound, so a power cut can drop
// no more commits than before), and checkpoint() does it at once when the app
// goes to the background and when the store closes. A commit never waits for
// it: in WAL mode writers and a checkpoint run side by side.
//
// Statements are prepared once a connection: the kv statements at open, a
// row table's the first time it is written or read.
//
// Refused writes: a file or folder the game may not write is opened for
// reading only, and a store whose write lock another program holds is
// opened as usual; either way the record loads and saves are retried.
//
// Contents:
//   value conversion   - reading a value of another type than asked for
//   open / close       - opening, checking and moving a damaged file aside
//   reads and writes
//   row tables
//   batches
#include "engine/store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// value conversion

// A hand-edited value may carry spaces around the number.
std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

int64_t clampToInt(double d) {
    // 2^63 is exactly representable; everything at or above it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit) return INT64_MAX;
    if (d < -limit) return INT64_MIN;
    return static_cast<int64_t>(d);
}

bool parseInt(std::string_view text, int64_t& out) {
    const std::string_view s = trimmed(text);
    if (s.empty()) return false;
    const char* first = s.data();
    if (*first == '+') ++first;
    const char* last = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(first, last, out);
    if (ec == std::errc() && ptr == last) return true;
    // "12.0", "1e3" or an integer too large for 64 bits.
    double d = 0.0;
    const auto [dptr, dec] = std::from_chars(first, last, d);
    if (dec != std::errc() || dptr != last || !std::isfinite(d)) return false;
    out = clampToInt(d);
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool parseBool(std::string_view text, bool& out) {
    const std::string_view s = trimmed(text);
    for (const char* yes : {"true", "yes", "on"}) {
        if (equalsNoCase(s, yes)) return out = true, true;
    }
    for (const char* no : {"false", "no", "off"}) {
        if (equalsNoCase(s, no)) return out = false, true;
    }
    int64_t n = 0;
    if (!parseInt(s, n)) return false;
    out = n != 0;
    return true;
}

std::string columnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

std::string realToText(double d) {
    char buf[64];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

// The value in a log line: quoted text cut short (a damaged value may be
// long or binary), or what kind of value it is.
std::string describeValue(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_BLOB: return "a blob of " + std::to_string(sqlite3_column_bytes(st, col)) + " bytes";
    case SQLITE_FLOAT: return realToText(sqlite3_column_double(st, col));
    default: break;
    }
    constexpr size_t kShown = 40;
    std::string text = columnText(st, col);
    if (text.size() > kShown) {
        size_t cut = kShown;
        // Not inside a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return "'" + text + "'";
}

// ---------------------------------------------------------------------------
// open / close helpers

bool existsNoFollow(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// An empty file is a new database; anything else must start with SQLite's
// 16-byte magic and hold at least the 100-byte header.
bool hasDatabaseHeader(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return true;  // unreadable: let SQLite report why
    char head[100];
    in.read(head, sizeof head);
    const std::streamsize got = in.gcount();
    if (got == 0) return true;
    return got == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// SQLite's word for a file that is not a usable database.
bool isDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A write turned away rather than failed: someone else holds the lock, the
// file may not be written, or the disk is full or refuses to grow the file
// (a file-size limit comes back as a write error). Each can pass, so the
// next save tries again.
bool isRefusalCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_READONLY ||
           primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

// An open that failed on the disk rather than on the file: the file may
// still be read as it is.
bool isDiskCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

// A read-only connection to a WAL file would make the -shm beside it, owned
// and moded like the file, and SQLite would then refuse writes through that
// -shm even once the file is writable again. With no -wal content the main
// file holds every commit, so it is opened immutable: no locks, no side files.
std::string readOnlyUri(const std::string& path, bool immutable, bool shm_read_only = false) {
    // An empty authority, so a path starting "//" is not read as a host.
    std::string uri = !path.empty() && path.front() == '/' ? "file://" : "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789abcdef";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    // The -shm is only read: a reader leaves it as the last game left it.
    if (shm_read_only) uri += "&readonly_shm=1";
    return uri;
}

bool hasWalContent(const std::string& db_path) {
    std::error_code ec;
    const auto size = fs::file_size(db_path + "-wal", ec);
    return !ec && size > 0;
}

// A row table's name goes into the SQL text, so only plain names pass.
bool validTableName(const std::string& t) {
    if (t.empty() || t.size() > 64 || equalsNoCase(t, "kv")) return false;
    if (t.front() >= '0' && t.front() <= '9') return false;
    for (const char c : t) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return !(t.size() > 7 && equalsNoCase(t.substr(0, 7), "sqlite_"));
}

// How long a write waits for another program's lock. A retry while refused
// does not wait, so a held lock costs one wait, not one per save.
constexpr int kBusyWaitMs = 1000;

// Pages in the write-ahead log that start a checkpoint (SQLite's default
// automatic bound, some 4 MB).
constexpr int kCheckpointPages = 1000;

}  // namespace

// Checkpoints the store's write-ahead log on a thread of its own when asked.
// Requests while one runs fold into the next.
class KeyValueStore::Checkpointer {
public:
    explicit Checkpointer(std::string path) : path_(std::move(path)) {
#ifndef __EMSCRIPTEN__
        thread_ = std::thread([this] { run(); });
#endif
    }
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        if (db_) sqlite3_close_v2(db_);
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // False when there is no thread to ask (the browser build): the caller
    // checkpoints itself.
    bool request() {
        if (!thread_.joinable()) return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wanted_ = true;
        }
        wake_.notify_one();
        return true;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return wanted_ || stop_; });
            if (stop_) return;
            wanted_ = false;
            lock.unlock();
            checkpointOnce();
            lock.lock();
        }
    }

    void checkpointOnce() {
        if (!db_) {
            // A read first: until the connection has read the file it does
            // not know the file is in WAL mode, and a checkpoint does nothing.
            int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                failed(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
                sqlite3_close_v2(db_);
                db_ = nullptr;
                return;
            }
        }
        // Passive: it copies what no reader still needs and never blocks
        // the game's commits; what it leaves, the next request takes.
        const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) {
            failure_logged_ = false;
        } else {
            failed(sqlite3_errmsg(db_));
        }
    }

    void failed(const char* why) {
        if (failure_logged_) return;
        failure_logged_ = true;
        log("store: cannot checkpoint %s (%s); its commits stay in the log until a checkpoint gets through",
            path_.c_str(), why);
    }

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stop_ = false;
    std::thread thread_;
    sqlite3* db_ = nullptr;  // the thread's own connection, opened at its first checkpoint
    bool failure_logged_ = false;
};

int KeyValueStore::walCommitted(void* self, sqlite3* db, const char* name, int pages) {
    auto* store = static_cast<KeyValueStore*>(self);
    if (pages < kCheckpointPages || !store->checkpointer_) return SQLITE_OK;
    if (!store->checkpointer_->request()) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

bool KeyValueStore::checkpoint() {
    if (!db_ || read_only_ || !checkpointer_) return false;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return rc == SQLITE_OK;
}

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

KeyValueStore::~KeyValueStore() {
    // Static destruction: the log may already be gone, so stay quiet. An
    // unfinished batch is dropped by SQLite when the connection closes.
    finalizeStatements();
    closeDb();
}

bool KeyValueStore::open(const std::string& dir) {
    close();
    read_error_logged_ = false;
    write_error_logged_ = false;
    rollback_logged_ = false;
    read_only_ = false;
    refused_ = false;
    dir_ = dir;
    path_ = dir.empty() ? std::string() : (dir.back() == '/' ? dir : dir + "/") + "store.db";
    if (dir.empty()) {
        log("store: no save folder given; nothing will be saved");
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        log("store: cannot create the folder %s (%s); nothing will be saved", dir.c_str(), ec.message().c_str());
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        if (existsNoFollow(path_)) return openReadOnly("the folder is not writable");
        log("store: the folder %s is not writable; nothing will be saved", dir.c_str());
        return false;
    }
    return openFile();
}

bool KeyValueStore::openFile() {
    std::string damage;
    bool want_read_only = false;
    if (tryOpen(damage, false, &want_read_only)) return true;
    if (want_read_only) {
        const std::string why = disk_error_.empty() ? std::string("the file is read-only") : disk_error_;
        return openReadOnly(why.c_str());
    }
    if (damage.empty() || !moveAside(damage)) return false;
    damage.clear();
    if (tryOpen(damage, false)) return true;
    log("store: cannot start a new store at %s (%s); nothing will be saved", path_.c_str(),
        damage.empty() ? "see above" : damage.c_str());
    return false;
}

bool KeyValueStore::openReadOnly(const char* why) {
    std::string damage;
    if (!tryOpen(damage, true)) {
        // Nothing is moved aside or started anew here: the place is not ours to write.
        if (!damage.empty()) {
            log("store: %s is damaged (%s) and %s; nothing will be saved", path_.c_str(), damage.c_str(), why);
        }
        return false;
    }
    read_only_ = true;
    setRefused(true, why);
    return true;
}

bool KeyValueStore::tryOpen(std::string& damage, bool read_only, bool* want_read_only) {
    if (existsNoFollow(path_)) {
        std::error_code ec;
        if (!fs::is_regular_file(fs::status(path_, ec))) {
            damage = "not a regular file";
            return false;
        }
        // Judged before SQLite sees it: on closing a file it cannot read,
        // SQLite deletes the -wal beside it, and that is evidence to keep.
        if (!hasDatabaseHeader(path_)) {
            damage = "not an SQLite database";
            return false;
        }
    }
    std::string name = read_only ? readOnlyUri(path_, !hasWalContent(path_)) : path_;
    if (read_only && reader_only_) name = readerUri();
    const int flags = read_only ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    disk_error_.clear();
    const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeDb();
        if (isDamageCode(rc)) {
            damage = why;
        } else {
            log("store: cannot open %s (%s); nothing will be saved", path_.c_str(), why.c_str());
        }
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // A person may have the file open in the sqlite3 shell for a moment.
    sqlite3_busy_timeout(db_, kBusyWaitMs);

    if (!read_only && sqlite3_db_readonly(db_, "main") == 1) {
        if (want_read_only) *want_read_only = true;
        closeDb();
        return false;
    }
    if (!checkFile(damage)) {
        closeDb();
        if (!read_only && !disk_error_.empty() && want_read_only) *want_read_only = true;
        return false;
    }
    if (read_only) {
        // The file stays as it is: no mode change, no table made.
        if (!prepareStatements()) {
            log("store: cannot read %s (%s); nothing will be saved", path_.c_str(), sqlite3_errmsg(db_));
            finalizeStatements();
            closeDb();
            return false;
        }
        return true;
    }

    // Modes first (switching to WAL needs no open transaction), then the table.
    std::string mode;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            mode = columnText(st, 0);
        }
        sqlite3_finalize(st);
    }
    const char* setup = equalsNoCase(mode, "wal")
                            ? "PRAGMA synchronous=NORMAL;"
                              "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value);"
                            : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                              "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value);";
    char* err = nullptr;
    const int setup_rc = sqlite3_exec(db_, setup, nullptr, nullptr, &err);
    if (setup_rc != SQLITE_OK) {
        const std::string why = err ? err : sqlite3_errstr(setup_rc);
        sqlite3_free(err);
        closeDb();
        if (isDamageCode(setup_rc)) {
            damage = why;
        } else if (isDiskCode(setup_rc) && want_read_only) {
            disk_error_ = why;
            *want_read_only = true;
        } else {
            log("store: cannot set up %s (%s); nothing will be saved", path_.c_str(), why.c_str());
        }
        return false;
    }
    if (!prepareStatements()) {
        log("store: cannot prepare the statements for %s (%s); nothing will be saved", path_.c_str(),
            sqlite3_errmsg(db_));
        finalizeStatements();
        closeDb();
        return false;
    }
    if (equalsNoCase(mode, "wal")) {
        // The automatic checkpoint off; the store's own thread does it.
        sqlite3_wal_autocheckpoint(db_, 0);
        checkpointer_ = std::make_unique<Checkpointer>(path_);
        sqlite3_wal_hook(db_, &KeyValueStore::walCommitted, this);
    }
    if (!writeLockFree()) setRefused(true, sqlite3_errmsg(db_));
    return true;
}

bool KeyValueStore::writeLockFree() {
    int rc = SQLITE_OK;
    const bool free = stepOnce(begin_, &rc);
    if (!sqlite3_get_autocommit(db_)) stepOnce(rollback_);
    return free || !isRefusalCode(rc);
}

void KeyValueStore::setRefused(bool refused, const char* why) {
    if (refused == refused_) return;
    refused_ = refused;
    if (refused) {
        log("store: %s cannot be written (%s); progress will not be saved until a save gets through", path_.c_str(),
            why);
    } else {
        log("store: %s takes writes again; progress is saved", path_.c_str());
    }
}

void KeyValueStore::retryWritable() {
    if (!refused_ || !read_only_ || reader_only_) return;
    if (::access(dir_.c_str(), W_OK | X_OK) != 0 || ::access(path_.c_str(), W_OK) != 0) return;
    finalizeStatements();
    closeDb();
    std::string damage;
    bool still_refused = false;
    if (tryOpen(damage, false, &still_refused)) {
        read_only_ = false;
        return;
    }
    // Still not writable after all: keep reading it as before.
    damage.clear();
    if (!tryOpen(damage, true)) log("store: cannot open %s again; nothing will be saved", path_.c_str());
}

bool KeyValueStore::checkFile(std::string& damage) {
    damage.clear();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const std::string verdict = columnText(st, 0);
            if (verdict != "ok") damage = "integrity check: " + verdict;
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db_);
        if (isDamageCode(rc)) {
            damage = why;
        } else if (isDiskCode(rc)) {
            // A full disk: the side files cannot be made, the file itself is whole.
            disk_error_ = why;
        } else {
            log("store: cannot check %s (%s); nothing will be saved", path_.c_str(), why.c_str());
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK || !damage.empty()) return false;

    // The kv table must be the one we create; a database without any tables
    // is a new store (an empty file is one too).
    int objects = 0;
    int columns = 0;
    bool layout_ok = true;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        objects = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(kv)", -1, &st, nullptr) == SQLITE_OK) {
        // Rows: cid, name, type, notnull, default, pk.
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string name = columnText(st, 1);
            const std::string type = columnText(st, 2);
            const int pk = sqlite3_column_int(st, 5);
            if (columns == 0) {
                layout_ok = layout_ok && name == "key" && equalsNoCase(type, "text") && pk == 1;
            } else if (columns == 1) {
                layout_ok = layout_ok && name == "value" && pk == 0;
            }
            ++columns;
        }
    }
    sqlite3_finalize(st);
    if (columns == 0 && objects > 0) {
        damage = "it has no kv table";
    } else if (columns != 0 && (columns != 2 || !layout_ok)) {
        damage = "its kv table is not (key TEXT PRIMARY KEY, value)";
    }
    return damage.empty();
}

bool KeyValueStore::prepareStatements() {
    const auto prep = [this](const char* sql, sqlite3_stmt** st) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK;
    };
    return prep("SELECT value FROM kv WHERE key = ?1", &get_) &&
           prep("INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                &set_) &&
           prep("BEGIN IMMEDIATE", &begin_) && prep("COMMIT", &commit_) && prep("ROLLBACK", &rollback_);
}

bool KeyValueStore::moveAside(const std::string& reason) {
    std::string target = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // Two damaged files in one second must not overwrite each other.
    for (int i = 2; existsNoFollow(target); ++i) {
        target = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                 std::to_string(i);
    }
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        log("store: %s is damaged (%s) and cannot be moved aside (%s); nothing will be saved", path_.c_str(),
            reason.c_str(), ec.message().c_str());
        return false;
    }
    // The journal files belong to the old file; left behind, SQLite would
    // replay them into the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string side = path_ + suffix;
        if (!existsNoFollow(side)) continue;
        fs::rename(side, target + suffix, ec);
        if (ec) {
            log("store: cannot move %s aside (%s); nothing will be saved", side.c_str(), ec.message().c_str());
            return false;
        }
    }
    log("store: %s is damaged (%s); moved aside to %s, starting a new record", path_.c_str(), reason.c_str(),
        target.c_str());
    return true;
}

bool KeyValueStore::openToRead(const std::string& dir) {
    close();
    read_error_logged_ = false;
    write_error_logged_ = false;
    rollback_logged_ = false;
    dir_ = dir;
    path_ = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + "store.db";
    if (!existsNoFollow(path_)) {
        log("store: there is no store at %s", path_.c_str());
        return false;
    }
    reader_only_ = true;
    std::string damage;
    if (!tryOpen(damage, true)) {
        if (!damage.empty()) log("store: %s is damaged (%s); it is left as it is", path_.c_str(), damage.c_str());
        close();
        return false;
    }
    read_only_ = true;
    refused_ = true;  // quietly: a reader has nothing to save
    return true;
}

std::string KeyValueStore::readerUri() {
    // Without -wal content the main file holds every commit.
    if (!hasWalContent(path_)) return readOnlyUri(path_, true);
    if (existsNoFollow(path_ + "-shm")) return readOnlyUri(path_, false, true);
    // Commits in a -wal with no -shm beside it: SQLite would make the -shm to
    // read them, so the pair is read from a copy of our own instead.
    std::string tmpl = (fs::temp_directory_path() / "slot-store-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        log("store: cannot make a folder to read %s from (%s)", path_.c_str(), std::strerror(errno));
        return readOnlyUri(path_, false, true);  // fails to open, and says so
    }
    reader_copy_dir_ = tmpl;
    std::error_code ec;
    const std::string copy = reader_copy_dir_ + "/store.db";
    fs::copy_file(path_, copy, ec);
    if (!ec) fs::copy_file(path_ + "-wal", copy + "-wal", ec);
    if (ec) log("store: cannot copy %s to read it (%s)", path_.c_str(), ec.message().c_str());
    return readOnlyUri(copy, false);
}

void KeyValueStore::close() {
    if (db_ && batch_depth_ > 0) {
        log("store: closed inside an unfinished batch; its writes are dropped");
        if (!sqlite3_get_autocommit(db_)) stepOnce(rollback_);
    }
    batch_depth_ = 0;
    batch_failed_ = false;
    if (db_ && !read_only_) checkpoint();
    read_only_ = false;
    refused_ = false;
    reader_only_ = false;
    finalizeStatements();
    closeDb();
    if (!reader_copy_dir_.empty()) {
        std::error_code ec;
        fs::remove_all(reader_copy_dir_, ec);
        reader_copy_dir_.clear();
    }
}

void KeyValueStore::finalizeStatements() {
    for (sqlite3_stmt** st : {&get_, &set_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    for (auto& [name, t] : tables_) {
        for (sqlite3_stmt* st : {t.create, t.insert, t.find, t.probe, t.trim}) sqlite3_finalize(st);
    }
    tables_.clear();
}

void KeyValueStore::closeDb() {
    // Its connection goes first, so the game's is the last and SQLite folds
    // the log into the file as it closes.
    checkpointer_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

int KeyValueStore::tableStatement(sqlite3_stmt** slot, const std::string& sql) {
    if (*slot) return SQLITE_OK;
    return sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
}

bool KeyValueStore::stepOnce(sqlite3_stmt* st, int* rc_out) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc_out) *rc_out = rc;
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// ---------------------------------------------------------------------------
// reads and writes

void KeyValueStore::readFailed(const char* what) {
    if (read_error_logged_) return;
    read_error_logged_ = true;
    log("store: cannot read %s from %s (%s)", what, path_.c_str(), sqlite3_errmsg(db_));
}

void KeyValueStore::writeFailed(const char* what) {
    if (write_error_logged_) return;
    write_error_logged_ = true;
    if (db_) {
        log("store: cannot write %s to %s (%s)", what, path_.c_str(), sqlite3_errmsg(db_));
    } else {
        log("store: no store is open; writes are dropped (first: %s)", what);
    }
}

void KeyValueStore::badValue(const std::string& key, const char* type, const std::string& fallback) {
    log("store: key %s holds %s, not %s; read as %s", key.c_str(), describeValue(get_, 0).c_str(), type,
        fallback.c_str());
}

bool KeyValueStore::seek(const std::string& key) {
    if (!db_) return false;
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        read_error_logged_ = false;
        return true;
    }
    if (rc != SQLITE_DONE) {
        ++read_failures_;
        readFailed(key.c_str());
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return false;
}

bool KeyValueStore::getBool(const std::string& key, bool fallback) {
    if (!seek(key)) return fallback;
    bool out = fallback;
    switch (sqlite3_column_type(get_, 0)) {
    case SQLITE_INTEGER: out = sqlite3_column_int64(get_, 0) != 0; break;
    case SQLITE_FLOAT: out = sqlite3_column_double(get_, 0) != 0.0; break;
    case SQLITE_TEXT:
        if (parseBool(columnText(get_, 0), out)) break;
        out = fallback;
        badValue(key, "a boolean", fallback ? "true" : "false");
        break;
    default: badValue(key, "a boolean", fallback ? "true" : "false"); break;  // NULL or a blob
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return out;
}

int64_t KeyValueStore::getInt(const std::string& key, int64_t fallback) {
    if (!seek(key)) return fallback;
    int64_t out = fallback;
    switch (sqlite3_column_type(get_, 0)) {
    case SQLITE_INTEGER: out = sqlite3_column_int64(get_, 0); break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(get_, 0);
        if (std::isfinite(d)) {
            out = clampToInt(d);
        } else {
            badValue(key, "an integer", std::to_string(fallback));
        }
        break;
    }
    case SQLITE_TEXT:
        if (parseInt(columnText(get_, 0), out)) break;
        out = fallback;
        badValue(key, "an integer", std::to_string(fallback));
        break;
    default: badValue(key, "an integer", std::to_string(fallback)); break;  // NULL or a blob
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return out;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) {
    if (!seek(key)) return fallback;
    std::string out = fallback;
    switch (sqlite3_column_type(get_, 0)) {
    case SQLITE_INTEGER: out = std::to_string(sqlite3_column_int64(get_, 0)); break;
    case SQLITE_FLOAT: out = realToText(sqlite3_column_double(get_, 0)); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: out = columnText(get_, 0); break;
    default: break;
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return out;
}

KeyValueStore::Kind KeyValueStore::kind(const std::string& key) {
    if (!seek(key)) return Kind::kMissing;
    Kind out = Kind::kNull;
    switch (sqlite3_column_type(get_, 0)) {
    case SQLITE_INTEGER: out = Kind::kInteger; break;
    case SQLITE_FLOAT: out = Kind::kReal; break;
    case SQLITE_TEXT: out = Kind::kText; break;
    case SQLITE_BLOB: out = Kind::kBlob; break;
    default: break;
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return out;
}

void KeyValueStore::write(const std::string& key, int64_t i, const std::string* s) {
    if (batch_depth_ == 0) retryWritable();
    if (!db_) {
        writeFailed(key.c_str());
        return;
    }
    // Part of the batch already failed: it rolls back as a whole at commit,
    // and SQLite may have ended the transaction, so writing on would commit
    // these keys alone.
    if (batch_depth_ > 0 && batch_failed_) return;
    const bool quick = batch_depth_ == 0 && refused_;
    if (quick) sqlite3_busy_timeout(db_, 0);

    sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (s) {
        sqlite3_bind_text(set_, 2, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    } else {
        sqlite3_bind_int64(set_, 2, i);
    }
    const int rc = sqlite3_step(set_);
    if (quick) sqlite3_busy_timeout(db_, kBusyWaitMs);
    if (rc == SQLITE_DONE) {
        write_error_logged_ = false;
        if (batch_depth_ == 0) setRefused(false, nullptr);
    } else {
        if (isRefusalCode(rc)) {
            setRefused(true, sqlite3_errmsg(db_));
        } else {
            writeFailed(key.c_str());
        }
        if (batch_depth_ > 0) batch_failed_ = true;
    }
    sqlite3_reset(set_);
    sqlite3_clear_bindings(set_);
}

void KeyValueStore::setBool(const std::string& key, bool v) {
    write(key, v ? 1 : 0, nullptr);
}

void KeyValueStore::setInt(const std::string& key, int64_t v) {
    write(key, v, nullptr);
}

void KeyValueStore::setString(const std::string& key, const std::string& v) {
    write(key, 0, &v);
}

// ---------------------------------------------------------------------------
// row tables

template <class Run>
bool KeyValueStore::rowWrite(const std::string& table, const char* what, Run&& run) {
    if (!validTableName(table)) {
        log("store: %s: \"%s\" is not a table name the store keeps", what, table.c_str());
        if (batch_depth_ > 0) batch_failed_ = true;
        return false;
    }
    if (batch_depth_ == 0) retryWritable();
    if (!db_) {
        writeFailed(what);
        return false;
    }
    if (batch_depth_ > 0 && batch_failed_) return false;
    const bool quick = batch_depth_ == 0 && refused_;
    if (quick) sqlite3_busy_timeout(db_, 0);

    // Made at every write, not once: a batch that rolls back takes a table
    // it made with it. Prepared, it costs next to nothing when it is there.
    TableStatements& t = tables_[table];
    int rc = tableStatement(&t.create, "CREATE TABLE IF NOT EXISTS " + table + "(id INTEGER PRIMARY KEY, body TEXT)");
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(t.create);
        sqlite3_reset(t.create);
        if (rc == SQLITE_DONE) rc = run(t);
    }
    const std::string why = sqlite3_errmsg(db_);
    if (quick) sqlite3_busy_timeout(db_, kBusyWaitMs);
    if (rc == SQLITE_DONE) {
        write_error_logged_ = false;
        if (batch_depth_ == 0) setRefused(false, nullptr);
        return true;
    }
    if (isRefusalCode(rc)) {
        setRefused(true, why.c_str());
    } else if ((rc & 0xff) == SQLITE_CONSTRAINT) {
        // Always logged: a row written twice is a fault of the caller.
        log("store: %s to %s refused (%s)", what, table.c_str(), why.c_str());
    } else {
        writeFailed(what);
    }
    if (batch_depth_ > 0) batch_failed_ = true;
    return false;
}

namespace {

// Steps `st` once and resets it (its bindings go with the next bind).
int stepAndReset(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc;
}

}  // namespace

bool KeyValueStore::appendRow(const std::string& table, int64_t id, const std::string& body) {
    return rowWrite(table, "a row", [&](TableStatements& t) {
        int rc = tableStatement(&t.insert, "INSERT INTO " + table + "(id, body) VALUES(?1, ?2)");
        if (rc != SQLITE_OK) return rc;
        sqlite3_bind_int64(t.insert, 1, id);
        sqlite3_bind_text(t.insert, 2, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
        rc = stepAndReset(t.insert);
        sqlite3_clear_bindings(t.insert);
        return rc;
    });
}

bool KeyValueStore::trimRows(const std::string& table, int64_t keep, int64_t slack) {
    keep = keep < 0 ? 0 : keep;
    slack = slack < 0 ? 0 : slack;
    return rowWrite(table, "a trim of rows", [&](TableStatements& t) {
        // The row just past keep + slack, counted from the newest: when there
        // is none, the table is within its bound and nothing is deleted.
        const std::string nth = "SELECT id FROM " + table + " ORDER BY id DESC LIMIT 1 OFFSET ?1";
        int rc = tableStatement(&t.probe, nth);
        if (rc != SQLITE_OK) return rc;
        sqlite3_bind_int64(t.probe, 1, keep > INT64_MAX - slack ? INT64_MAX : keep + slack);
        rc = stepAndReset(t.probe);
        if (rc == SQLITE_DONE) return rc;
        if (rc != SQLITE_ROW) return rc;
        rc = tableStatement(&t.trim, "DELETE FROM " + table + " WHERE id <= (" + nth + ")");
        if (rc != SQLITE_OK) return rc;
        sqlite3_bind_int64(t.trim, 1, keep);
        return stepAndReset(t.trim);
    });
}

std::vector<KeyValueStore::Row> KeyValueStore::loadRows(const std::string& table) {
    std::vector<Row> rows;
    if (!db_) return rows;
    if (!validTableName(table)) {
        log("store: \"%s\" is not a table name the store keeps", table.c_str());
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &st,
                                nullptr);
    bool present = false;
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) present = sqlite3_column_int(st, 0) > 0, rc = SQLITE_DONE;
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (rc == SQLITE_DONE && present) {
        const std::string sql = "SELECT id, body FROM " + table + " ORDER BY id";
        rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            rows.push_back({sqlite3_column_int64(st, 0), columnText(st, 1)});
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_DONE) {
        ++read_failures_;
        readFailed(table.c_str());
        rows.clear();
    } else {
        read_error_logged_ = false;
    }
    sqlite3_finalize(st);
    return rows;
}

bool KeyValueStore::findRow(const std::string& table, int64_t id, std::string* body) {
    if (!db_ || !validTableName(table)) return false;
    TableStatements& t = tables_[table];
    // A table not made yet fails to prepare: no row (and it is tried again).
    if (tableStatement(&t.find, "SELECT body FROM " + table + " WHERE id = ?1") != SQLITE_OK) return false;
    sqlite3_bind_int64(t.find, 1, id);
    bool found = false;
    if (sqlite3_step(t.find) == SQLITE_ROW) {
        found = true;
        if (body) *body = columnText(t.find, 0);
    }
    sqlite3_reset(t.find);
    return found;
}

// ---------------------------------------------------------------------------
// batches

void KeyValueStore::beginBatch() {
    if (batch_depth_++ > 0) return;
    batch_failed_ = false;
    retryWritable();
    if (!db_) return;  // the writes are dropped (and logged) one by one
    const bool quick = refused_;
    if (quick) sqlite3_busy_timeout(db_, 0);
    int rc = SQLITE_OK;
    if (!stepOnce(begin_, &rc)) {
        if (isRefusalCode(rc)) {
            setRefused(true, sqlite3_errstr(rc));
        } else {
            writeFailed("the start of a batch");
        }
        batch_failed_ = true;
    }
    if (quick) sqlite3_busy_timeout(db_, kBusyWaitMs);
}

bool KeyValueStore::commitBatch() {
    if (batch_depth_ == 0) {
        log("store: commitBatch without beginBatch");
        return false;
    }
    if (--batch_depth_ > 0) return !batch_failed_;
    bool ok = db_ && !batch_failed_;
    batch_failed_ = false;
    if (!db_) return false;

    int rc = SQLITE_OK;
    if (ok && !stepOnce(commit_, &rc)) {
        if (isRefusalCode(rc)) {
            setRefused(true, sqlite3_errstr(rc));
        } else {
            writeFailed("a batch");
        }
        ok = false;
    }
    if (!ok) {
        if (!sqlite3_get_autocommit(db_)) stepOnce(rollback_);
        // A refused store has said so once; its batches roll back quietly.
        if (!rollback_logged_ && !refused_) {
            log("store: a batch was rolled back; %s keeps its previous values", path_.c_str());
            rollback_logged_ = true;
        }
    } else {
        rollback_logged_ = false;
        setRefused(false, nullptr);
    }
    return ok;
}

}  // namespace eng
