// The persistent key-value store: one SQLite database file `store.db` in the
// save folder, one table kv(key TEXT PRIMARY KEY, value) holding integers,
// text and booleans (0/1) as SQLite values, so the sqlite3 command can read
// and edit it. Missing keys read as false, 0 and empty.
//
// A batch groups writes into one transaction: either every write of the batch
// is in the file afterwards or none is, even if the process dies mid-save.
// Outside a batch every set commits on its own.
//
// A file that is not a readable database is logged, renamed aside
// (store.db.damaged-<time>) and replaced by a new empty store.
//
// Beside kv, the file may hold row tables of the game's own (the game
// history): name(id INTEGER PRIMARY KEY, body TEXT), made on first write.
// Their writes join the running batch like the sets, so a row goes in with
// the record save it belongs to or not at all.
//
// A store that refuses writes (a read-only file or folder, or another program
// holding the write lock) is still read, so the player's record loads; the
// refusal is logged, readOnly() says so, and every later write tries again
// (the first that gets through ends the refusal).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class KeyValueStore {
public:
    static KeyValueStore& instance();

    // Opens (or creates) `dir`/store.db, creating `dir` as needed. Returns
    // false only when no store can be had at all (then reads give defaults
    // and writes are dropped, each failure logged once).
    bool open(const std::string& dir);
    // For a reader that must leave the save folder exactly as it finds it
    // (slot --history): no store is made, nothing is moved aside, the journal
    // mode stays, no file appears beside it, and every write is refused.
    // False (logged) when there is no store or it cannot be read.
    bool openToRead(const std::string& dir);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // Open, but writes are refused right now; the game tells the player.
    bool readOnly() const { return db_ != nullptr && refused_; }
    const std::string& path() const { return path_; }
    // Reads that failed for a reason other than a missing key (locked,
    // damaged, I/O) since the store was opened: a caller that loaded a
    // record while this grew must not save its defaults over the file.
    uint64_t readFailures() const { return read_failures_; }

    // A value that cannot be read as the type asked for is logged with its
    // key and gives the fallback; it stays in the file until overwritten.
    bool getBool(const std::string& key, bool fallback = false);
    int64_t getInt(const std::string& key, int64_t fallback = 0);
    std::string getString(const std::string& key, const std::string& fallback = "");

    // How `key` is stored: missing, or the SQLite type of its value. A
    // failed read counts in readFailures() and answers kMissing.
    enum class Kind { kMissing, kInteger, kReal, kText, kBlob, kNull };
    Kind kind(const std::string& key);

    void setBool(const std::string& key, bool v);
    void setInt(const std::string& key, int64_t v);
    void setString(const std::string& key, const std::string& v);

    // --- row tables (names: letters, digits and '_') ---------------------------
    struct Row {
        int64_t id;        // the row's key, chosen by the caller (rising)
        std::string body;  // the caller's text
    };
    // Adds a row. An id already in the table is refused (logged) and fails
    // the running batch: a row is written once, never overwritten.
    bool appendRow(const std::string& table, int64_t id, const std::string& body);
    // Whether `table` holds a row `id` (its body in `body` when given); false
    // when it does not, the table is not there or the read failed.
    bool findRow(const std::string& table, int64_t id, std::string* body = nullptr);
    // Deletes every row but the `keep` with the highest ids, once the table
    // holds more than keep + slack: with a slack the deletes come in batches
    // now and then instead of one with every row.
    bool trimRows(const std::string& table, int64_t keep, int64_t slack = 0);
    // Every row, lowest id first; none when the table is not there yet.
    // A failed read is logged and counts in readFailures().
    std::vector<Row> loadRows(const std::string& table);

    // All-or-nothing group of writes.
    void beginBatch();
    bool commitBatch();  // false (and rolled back, logged) when the commit failed
    bool inBatch() const { return batch_depth_ > 0; }

    // Copies the commits waiting in the write-ahead log into the main file
    // now (the app goes to the background, the store closes). Otherwise this
    // happens on a thread of its own once the log has grown past a bound, so
    // no save waits for it. False when it could not be done right now.
    bool checkpoint();

    ~KeyValueStore();

private:
    // Statements of one row table, prepared the first time they are needed
    // on this connection (null until then).
    struct TableStatements {
        sqlite3_stmt* create = nullptr;
        sqlite3_stmt* insert = nullptr;
        sqlite3_stmt* find = nullptr;
        sqlite3_stmt* probe = nullptr;  // the id `slack` rows past the kept ones
        sqlite3_stmt* trim = nullptr;
    };
    class Checkpointer;

    bool openFile();
    void finalizeStatements();
    // `*slot` prepared from `sql` unless it already is; the rc of the prepare.
    int tableStatement(sqlite3_stmt** slot, const std::string& sql);
    // After a commit on a WAL store: `pages` now in the log.
    static int walCommitted(void* self, sqlite3* db, const char* name, int pages);
    // One attempt at opening path_; on failure `damage` says why the file
    // is unusable as a store (empty: the failure was not the file's fault).
    // `read_only` opens it for reading only; a read-write open that finds
    // the file read-only asks for that through `want_read_only`.
    bool tryOpen(std::string& damage, bool read_only, bool* want_read_only = nullptr);
    bool openReadOnly(const char* why);
    // The name openToRead gives SQLite for path_ (a copy's, see there).
    std::string readerUri();
    // Before a write while refused: a read-only connection is opened again
    // for writing once the folder and file allow it.
    void retryWritable();
    // Whether another program holds the write lock (checked once at open).
    bool writeLockFree();
    // Marks writes refused (logged once a run) or taken again.
    void setRefused(bool refused, const char* why);
    // Logs a value of `key` that is not `type` and the fallback given instead.
    void badValue(const std::string& key, const char* type, const std::string& fallback);
    // Whether the open file is a healthy store (or a new empty database).
    // False with `damage` set: the file is broken; with it empty: it could
    // not be checked right now (locked, unreadable), so it is left alone.
    bool checkFile(std::string& damage);
    bool prepareStatements();
    bool moveAside(const std::string& reason);
    void closeDb();
    // Steps a value-less statement (begin, commit, rollback) and resets it.
    bool stepOnce(sqlite3_stmt* st, int* rc_out = nullptr);
    // Finds `key` and leaves get_ on its row; false when missing or failed.
    bool seek(const std::string& key);
    void write(const std::string& key, int64_t i, const std::string* s);
    // One write statement of a row table (the table made first), run as the
    // sets are: retried while refused, failing the batch it is part of.
    // `bind` binds the statement's values.
    // `run` gets the table's statements and returns SQLite's rc.
    template <class Run>
    bool rowWrite(const std::string& table, const char* what, Run&& run);
    void readFailed(const char* what);
    void writeFailed(const char* what);

    std::string dir_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::map<std::string, TableStatements> tables_;
    std::unique_ptr<Checkpointer> checkpointer_;  // while a writable WAL store is open
    bool read_only_ = false;  // the connection was opened for reading only
    bool refused_ = false;    // the last write was refused (read-only or locked)
    bool reader_only_ = false;    // opened by openToRead
    std::string reader_copy_dir_;  // openToRead's private copy, removed at close
    std::string disk_error_;       // why the last open failed on the disk (full, I/O), else empty
    int batch_depth_ = 0;
    bool batch_failed_ = false;
    // One log line per run of failures, re-armed by the next success.
    bool read_error_logged_ = false;
    uint64_t read_failures_ = 0;
    bool write_error_logged_ = false;
    bool rollback_logged_ = false;
};

// RAII form of a batch.
class StoreBatch {
public:
    explicit StoreBatch(KeyValueStore& s) : store_(s) { store_.beginBatch(); }
    ~StoreBatch() { store_.commitBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

private:
    KeyValueStore& store_;
};

}  // namespace eng
