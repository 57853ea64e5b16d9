// The key-value store: what goes in comes out (also for a person reading the
// file with sqlite3), batches are all-or-nothing, and broken files or folders
// are logged and survived.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <chrono>
#include <thread>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "support/game_fixture.h"
#include "support/small_disk.h"

namespace fs = std::filesystem;

namespace {

// A second connection to the file, the way the sqlite3 shell would see it.
class RawDb {
public:
    // Creates the file when it is missing, so a test can also lay down a database before the store
    // first opens it.
    explicit RawDb(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            // SQLite normally hands back a connection even when the open fails; it carries the
            // error text and is still closed by the destructor.
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
        }
        // Waits up to two seconds for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db_, 2000);
    }
    ~RawDb() { sqlite3_close(db_); }
    // A copy would close the same connection twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (err ? err : "?");
        }
        // Freeing a null pointer does nothing, so the success path needs no check.
        sqlite3_free(err);
    }
    // "typeof|value" of a key, "<none>" when absent.
    std::string typed(const std::string& key) {
        sqlite3_stmt* st = nullptr;
        std::string out = "<none>";
        if (sqlite3_prepare_v2(db_, "SELECT typeof(value), CAST(value AS TEXT) FROM kv WHERE key = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                // The length comes from SQLite instead of strlen, so text with a NUL inside is not
                // cut short. A NULL value has no text pointer and adds nothing after the bar.
                out = std::string(type ? type : "") + "|" +
                      (text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, 1))) : "");
            }
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// Looks at every line recorded since the last clearRecordedLog(), so tests clear the log just
// before the step they want to judge.
bool logHas(const std::string& part) {
    for (const std::string& line : eng::recordedLog()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

int logCount(const std::string& part) {
    int n = 0;
    // The comparison adds 0 or 1, so this counts lines, not how often the text occurs within a
    // line.
    for (const std::string& line : eng::recordedLog()) n += line.find(part) != std::string::npos;
    return n;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes as they are for the damage tests. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // caller goes on to open the store.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> damagedCopies(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // rfind from position 0 is a prefix test. Copies of the -wal and -shm files share the
        // prefix, so they are listed as well.
        if (name.rfind("store.db.damaged-", 0) == 0) out.push_back(name);
    }
    return out;
}

// Gives each test its own folder for the one store shared by the whole process. The store is left
// closed at the start, because many tests first put a file or folder in its place.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::clearRecordedLog();
        dir = makeTempDir("store");
        ASSERT_FALSE(dir.empty());
        db_path = dir + "/store.db";
    }
    void TearDown() override {
        // Closed before the folder is removed, and so that the next test does not start with this
        // test's file or an open batch.
        store.close();
        removeTree(dir);
    }
    // After a close and an open, what a test reads has to come from the file and not from anything
    // the open store held.
    bool reopen() {
        store.close();
        return store.open(dir);
    }

    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    std::string dir;
    std::string db_path;
};

// ---------------------------------------------------------------------------
// values

TEST_F(StoreTest, ValuesRoundTripAndAreStoredAsPlainSqliteValues) {
    using Value = std::variant<bool, int64_t, std::string>;
    struct Case {
        const char* key;
        Value value;
        const char* on_disk;  // typeof|text as `select typeof(value), value from kv` shows it
    };
    // The length is given because a string built from the literal alone would end at the NUL.
    const std::string nul_inside("a\0b", 3);
    const Case cases[] = {
        {"zero", int64_t{0}, "integer|0"},
        {"negative", int64_t{-1}, "integer|-1"},
        {"coins", int64_t{12345678901}, "integer|12345678901"},
        {"max", std::numeric_limits<int64_t>::max(), "integer|9223372036854775807"},
        {"min", std::numeric_limits<int64_t>::min(), "integer|-9223372036854775808"},
        {"on", true, "integer|1"},
        {"off", false, "integer|0"},
        {"empty", std::string(), "text|"},
        {"quoted", std::string("it's \"so\"; DROP TABLE kv; --"), "text|it's \"so\"; DROP TABLE kv; --"},
        {"unicode", std::string("\xe3\x81\x8b\xe3\x82\x93\xe3\x81\x96\xe3\x81\x97 \xe2\x9c\x93"),
         "text|\xe3\x81\x8b\xe3\x82\x93\xe3\x81\x96\xe3\x81\x97 \xe2\x9c\x93"},
        {"nul", nul_inside, nullptr},  // checked through the store only
        {"key with 'quote'", std::string("v"), "text|v"},
    };
    ASSERT_TRUE(store.open(dir));
    for (const Case& c : cases) {
        // A variant holds one alternative, so exactly one of these three setters runs for each
        // case.
        if (auto* b = std::get_if<bool>(&c.value)) store.setBool(c.key, *b);
        if (auto* i = std::get_if<int64_t>(&c.value)) store.setInt(c.key, *i);
        if (auto* s = std::get_if<std::string>(&c.value)) store.setString(c.key, *s);
    }
    ASSERT_TRUE(reopen());
    RawDb raw(db_path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (auto* b = std::get_if<bool>(&c.value)) {
            // The fallback is the opposite of the expected value, so a missing key cannot pass by
            // luck. The 77 and "fallback" below do the same job, as no case stores them.
            EXPECT_EQ(store.getBool(c.key, !*b), *b);
        }
        if (auto* i = std::get_if<int64_t>(&c.value)) {
            EXPECT_EQ(store.getInt(c.key, 77), *i);
        }
        if (auto* s = std::get_if<std::string>(&c.value)) {
            EXPECT_EQ(store.getString(c.key, "fallback"), *s);
        }
        if (c.on_disk) {
            EXPECT_EQ(raw.typed(c.key), c.on_disk);
        }
    }
}

TEST_F(StoreTest, OverwriteKeepsOneRowAndTheNewType) {
    ASSERT_TRUE(store.open(dir));
    store.setInt("Coin2", 5);
    store.setInt("Coin2", 6);
    store.setString("UserName", "a");
    store.setInt("UserName", 3);
    RawDb raw(db_path);
    EXPECT_EQ(raw.typed("Coin2"), "integer|6");
    EXPECT_EQ(raw.typed("UserName"), "integer|3");
    // The integer 3 that replaced the text is turned back into text for a caller who asks for a
    // string.
    EXPECT_EQ(store.getString("UserName"), "3");
}

TEST_F(StoreTest, MissingKeysGiveTheFallback) {
    ASSERT_TRUE(store.open(dir));
    // A real key for the near misses below: "Present" differs in case, "presen" is a prefix of it.
    store.setInt("present", 1);
    EXPECT_FALSE(store.getBool("entry"));
    EXPECT_TRUE(store.getBool("entry", true));
    EXPECT_EQ(store.getInt("Coin1"), 0);
    EXPECT_EQ(store.getInt("Coin1", -5), -5);
    EXPECT_EQ(store.getString("UserName"), "");
    EXPECT_EQ(store.getString("UserName", "Kanzashi"), "Kanzashi");
    // Key match is exact, not by prefix or case.
    EXPECT_EQ(store.getInt("Present", 9), 9);
    EXPECT_EQ(store.getInt("presen", 9), 9);
}

// Values a person typed in with the sqlite3 shell, in whatever type.
TEST_F(StoreTest, ValuesOfAnotherTypeAreConvertedOrFallBack) {
    {
        // The block closes this connection before the store opens the file. The value column has
        // no declared type, so SQLite keeps each value as it was typed: '42' stays text and 42
        // stays an integer.
        RawDb raw(db_path);
        raw.exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value);"
                 "INSERT INTO kv VALUES('text42', '42'), ('spaced', ' -7 '), ('word', 'abc'),"
                 "('real', 3.9), ('negreal', -2.5), ('int', 123), ('null', NULL), ('true', 'TRUE'),"
                 "('no', 'no'), ('blob', x'00ff'), ('huge', '99999999999999999999'), ('inf', 1e300),"
                 "('textreal', '12.75'), ('partial', '12abc'), ('emptytext', '');");
    }
    ASSERT_TRUE(store.open(dir));
    struct Case {
        const char* key;
        // -1 doubles as the mark for "fell back", which the log check in the loop relies on. A new
        // case that really holds -1 would break that check.
        int64_t as_int;  // with fallback -1
        int as_bool;     // 0/1, or 2 = the fallback (asked with true and false)
        const char* as_string;
    };
    // Text counts as a number when all of it is one, spaces around it aside: ' -7 ' is -7, '12abc'
    // falls back. Fractions are cut towards zero (3.9 to 3, -2.5 to -2), and numbers too large for
    // 64 bits stop at the maximum. Some words are booleans without being integers, such as 'TRUE'
    // and 'no'.
    const Case cases[] = {
        {"text42", 42, 1, "42"},
        {"spaced", -7, 1, " -7 "},
        {"word", -1, 2, "abc"},
        {"real", 3, 1, "3.9"},
        {"negreal", -2, 1, "-2.5"},
        {"int", 123, 1, "123"},
        {"null", -1, 2, "<fb>"},
        {"true", -1, 1, "TRUE"},
        {"no", -1, 0, "no"},
        {"blob", -1, 2, nullptr},  // bytes with a NUL: checked below
        {"huge", std::numeric_limits<int64_t>::max(), 1, "99999999999999999999"},
        {"inf", std::numeric_limits<int64_t>::max(), 1, "1e+300"},
        {"textreal", 12, 1, "12.75"},
        {"partial", -1, 2, "12abc"},
        {"emptytext", -1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        eng::clearRecordedLog();
        EXPECT_EQ(store.getInt(c.key, -1), c.as_int);
        // What fell back is logged with its key; what converted is not.
        EXPECT_EQ(logHas("store: key " + std::string(c.key) + " holds "), c.as_int == -1);
        if (c.as_bool == 2) {
            // Asking with both fallbacks tells a fallback from a value: a stored boolean would
            // give the same answer twice.
            EXPECT_TRUE(store.getBool(c.key, true));
            EXPECT_FALSE(store.getBool(c.key, false));
        } else {
            // The fallback passed is the opposite of the expected answer: a case with 1 is asked
            // with false, a case with 0 with true.
            EXPECT_EQ(store.getBool(c.key, c.as_bool == 0), c.as_bool == 1);
        }
        if (c.as_string) {
            EXPECT_EQ(store.getString(c.key, "<fb>"), c.as_string);
        }
    }
    // Both bytes come back; the read does not end at the leading NUL.
    EXPECT_EQ(store.getString("blob"), std::string("\0\xff", 2));

    // Without a fallback argument the defaults 0 and false apply, and each log line must name the
    // value that was given instead.
    eng::clearRecordedLog();
    store.getInt("word");
    store.getInt("null");
    store.getBool("blob");
    EXPECT_TRUE(logHas("store: key word holds 'abc', not an integer; read as 0"));
    EXPECT_TRUE(logHas("store: key null holds NULL, not an integer; read as 0"));
    EXPECT_TRUE(logHas("store: key blob holds a blob of 2 bytes, not a boolean; read as false"));
    RawDb raw(db_path);
    EXPECT_EQ(raw.typed("word"), "text|abc") << "reading leaves the value in the file";
}

// ---------------------------------------------------------------------------
// batches

// How a key is stored, as another program may have written it.
TEST_F(StoreTest, KindTellsHowAKeyIsStored) {
    ASSERT_TRUE(store.open(dir));
    store.setBool("flag", true);
    RawDb other(db_path);
    // These rows arrive over a second connection after the store has opened, so kind() has to find
    // them in the file. 'TRUE.' and '' are text whatever they look like, and a stored NULL is a
    // kind of its own, apart from a missing key.
    other.exec("INSERT INTO kv VALUES('i', -0), ('r', 0.5), ('t', 'TRUE.'), ('b', X'01'), ('n', NULL), ('e', '')");
    using Kind = eng::KeyValueStore::Kind;
    const std::pair<const char*, Kind> cases[] = {
        {"flag", Kind::kInteger}, {"i", Kind::kInteger}, {"r", Kind::kReal}, {"t", Kind::kText},
        {"b", Kind::kBlob},       {"n", Kind::kNull},    {"e", Kind::kText}, {"none", Kind::kMissing},
    };
    for (const auto& [key, kind] : cases) EXPECT_EQ(store.kind(key), kind) << key;
}

TEST_F(StoreTest, OutsideABatchEverySetIsCommittedAtOnce) {
    ASSERT_TRUE(store.open(dir));
    // Opened before the write and reading right after it, so the value can be seen here only if
    // setInt has already committed.
    RawDb other(db_path);
    store.setInt("Coin2", 11);
    EXPECT_EQ(other.typed("Coin2"), "integer|11");
}

TEST_F(StoreTest, NestedBatchCommitsOnlyWithTheOutermostCommit) {
    ASSERT_TRUE(store.open(dir));
    store.setInt("Coin1", 1);
    store.setInt("Coin2", 1);
    RawDb other(db_path);

    // The outer batch writes Coin1 and the inner one Coin2. If the inner commit ended the
    // transaction, the other connection would see the 2s too early.
    store.beginBatch();
    store.setInt("Coin1", 2);
    store.beginBatch();
    EXPECT_TRUE(store.inBatch());
    store.setInt("Coin2", 2);
    // True here means that nothing has failed so far; the batch stays open, as the next line
    // checks.
    EXPECT_TRUE(store.commitBatch());
    EXPECT_TRUE(store.inBatch());
    // Our own connection sees its writes, nobody else does yet.
    EXPECT_EQ(store.getInt("Coin2"), 2);
    EXPECT_EQ(other.typed("Coin1"), "integer|1");
    EXPECT_EQ(other.typed("Coin2"), "integer|1");

    EXPECT_TRUE(store.commitBatch());
    EXPECT_FALSE(store.inBatch());
    EXPECT_EQ(other.typed("Coin1"), "integer|2");
    EXPECT_EQ(other.typed("Coin2"), "integer|2");
}

TEST_F(StoreTest, AFailedWriteRollsTheWholeBatchBack) {
    ASSERT_TRUE(store.open(dir));
    store.setInt("Coin1", 1);
    store.setInt("Coin2", 1);
    store.setString("UserName", "old");
    {
        // Any write of this key fails, the way a full disk would fail one.
        RawDb raw(db_path);
        // ABORT undoes the one refused statement and leaves the transaction open. The earlier
        // write of Coin1 would therefore survive unless the store itself rolls the batch back.
        raw.exec("CREATE TRIGGER poison BEFORE INSERT ON kv WHEN NEW.key = 'poison' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    eng::clearRecordedLog();
    {
        // The guard ends the outer batch when the block is left, which is why no commit is written
        // for it and why inBatch() is false afterwards.
        eng::StoreBatch batch(store);
        store.setInt("Coin1", 2);
        store.beginBatch();
        store.setInt("poison", 1);
        EXPECT_FALSE(store.commitBatch()) << "the inner commit already knows the batch failed";
        // Writes made after the failure belong to the same failed batch and must be dropped with
        // it.
        store.setInt("Coin2", 2);
        store.setString("UserName", "new");
    }
    EXPECT_FALSE(store.inBatch());
    EXPECT_TRUE(logHas("rolled back")) << "no rollback line in the log";

    // Reopened so that the old values are read from the file, not from what the connection
    // remembers.
    ASSERT_TRUE(reopen());
    EXPECT_EQ(store.getInt("Coin1"), 1);
    EXPECT_EQ(store.getInt("Coin2"), 1);
    EXPECT_EQ(store.getString("UserName"), "old");
    EXPECT_EQ(store.getInt("poison", -1), -1);

    // The store is fine afterwards.
    store.beginBatch();
    // The trigger is still in the file, but it refuses the key "poison" alone, so this batch can
    // go through.
    store.setInt("Coin1", 3);
    EXPECT_TRUE(store.commitBatch());
    ASSERT_TRUE(reopen());
    EXPECT_EQ(store.getInt("Coin1"), 3);
}

TEST_F(StoreTest, ClosingInsideABatchDropsItsWrites) {
    ASSERT_TRUE(store.open(dir));
    store.setInt("Coin2", 1);
    store.beginBatch();
    store.setInt("Coin2", 2);
    store.setBool("entry", true);
    // Closing with a batch open must neither commit it nor leave its depth behind for the next
    // open.
    store.close();
    EXPECT_FALSE(store.inBatch());
    ASSERT_TRUE(store.open(dir));
    EXPECT_EQ(store.getInt("Coin2"), 1);
    EXPECT_FALSE(store.getBool("entry"));
}

TEST_F(StoreTest, CommitWithoutBeginIsRefusedAndLogged) {
    ASSERT_TRUE(store.open(dir));
    EXPECT_FALSE(store.commitBatch());
    EXPECT_TRUE(logHas("commitBatch without beginBatch"));
    // The refused commit must not leave the store believing it is in a batch; otherwise this write
    // would stay invisible to the second connection.
    store.setInt("after", 4);  // still an ordinary autocommit write
    RawDb other(db_path);
    EXPECT_EQ(other.typed("after"), "integer|4");
}

// ---------------------------------------------------------------------------
// refused writes

// Another program holding the write lock, as the sqlite3 shell does inside
// BEGIN EXCLUSIVE.
TEST_F(StoreTest, LockedStoreIsReadAndSavesOnceTheLockIsGone) {
    ASSERT_TRUE(store.open(dir));
    store.setInt("Coin2", 77);
    // Closed first, so the store holds nothing that could keep the other connection from taking
    // the exclusive lock.
    store.close();
    RawDb other(db_path);
    other.exec("BEGIN EXCLUSIVE");
    eng::clearRecordedLog();

    // Opening succeeds in spite of the lock: the player's values can be read, and the single
    // warning comes now and not at the first save.
    ASSERT_TRUE(store.open(dir));
    EXPECT_TRUE(store.readOnly());
    EXPECT_EQ(store.getInt("Coin2"), 77);
    EXPECT_EQ(logCount("progress will not be saved"), 1);

    store.beginBatch();
    store.setInt("Coin2", 5);
    EXPECT_FALSE(store.commitBatch());
    // A single write outside a batch is refused as well, and adds no second warning to the log.
    store.setInt("Coin1", 1);
    EXPECT_TRUE(store.readOnly());
    EXPECT_EQ(logCount("progress will not be saved"), 1) << "one line for the refusal, not one per save";

    other.exec("COMMIT");
    store.beginBatch();
    store.setInt("Coin2", 6);
    // The same open store recovers with the next save; nobody has to reopen it after the lock is
    // gone.
    EXPECT_TRUE(store.commitBatch());
    EXPECT_FALSE(store.readOnly());
    EXPECT_TRUE(logHas("takes writes again"));
    EXPECT_EQ(other.typed("Coin2"), "integer|6");
    EXPECT_EQ(other.typed("Coin1"), "<none>") << "a refused write is not kept for later";
}

TEST_F(StoreTest, AFullDiskFailsSavesWithOneLineUntilASaveGetsThrough) {
    const std::string mnt = dir + "/mnt";
    fs::create_directories(mnt);
    // The report lies outside the small mount, so it can still be written while that disk is full.
    const std::string report = dir + "/report";
    std::string why_not;
    // The child reports what it saw, a line each; the checks are made here.
    const int rc = runOnSmallDisk(mnt, 512 * 1024, [&] {
        std::ofstream out(report);
        const std::string save = mnt + "/s";
        // At 40000 bytes the value fills about ten pages of 4096 bytes, so a save cannot squeeze
        // into space left in pages the file already has.
        const std::string big(40000, 'c');  // every save needs new pages
        if (!store.open(save)) return 1;
        store.setString("Big", big + "0");
        // Filled after a first save has gone through, so the failures that follow come from the
        // lack of space and not from creating the store.
        fillDisk(mnt);
        eng::clearRecordedLog();
        int committed = 0;
        for (int i = 1; i <= 5; ++i) {
            store.beginBatch();
            store.setInt("Save", i);
            // The number at the end makes every value different, so each save has something new to
            // write.
            store.setString("Big", big + std::to_string(i));
            committed += store.commitBatch();
        }
        out << "committed while full " << committed << "\n";
        // Counts every recorded line, not just the warning, so five failed saves may leave one
        // line in all.
        out << "lines while full " << eng::recordedLog().size() << "\n";
        for (const std::string& l : eng::recordedLog()) out << "log " << l << "\n";
        // Frees the space again. The same open store must then commit by itself and say once that
        // it is back.
        fs::remove(mnt + "/fill");
        store.beginBatch();
        store.setInt("Save", 6);
        store.setString("Big", big + "6");
        out << "committed with room " << store.commitBatch() << "\n";
        out << "back " << logCount("takes writes again") << "\n";
        store.close();
        // The last value is read after a reopen, to show that the commit reached the disk and was
        // not merely reported.
        if (!store.open(save)) return 2;
        out << "saved " << store.getInt("Save") << "\n";
        store.close();
        return 0;
    }, why_not);
    if (rc == -1) GTEST_SKIP() << why_not;
    ASSERT_EQ(rc, 0) << readFile(report);
    const std::string r = readFile(report);
    EXPECT_NE(r.find("committed while full 0\n"), std::string::npos) << r;
    EXPECT_NE(r.find("lines while full 1\n"), std::string::npos) << "one line for the whole time the disk is full:\n" << r;
    EXPECT_NE(r.find("progress will not be saved"), std::string::npos) << r;
    EXPECT_NE(r.find("committed with room 1\n"), std::string::npos) << r;
    EXPECT_NE(r.find("back 1\n"), std::string::npos) << r;
    EXPECT_NE(r.find("saved 6\n"), std::string::npos) << r;
}

TEST_F(StoreTest, ReadOnlyFolderOrFileIsReadAndSavesOnceWritable) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes through read-only modes; the locked case covers root";
    struct Case {
        const char* what;
        std::string path;
        fs::perms perms;
        const char* why;
    };
    // A folder without write permission still lets existing files be opened but no new ones be
    // made beside them. A read-only file in a writable folder is the opposite case, and the log
    // must tell the two apart.
    const Case cases[] = {
        {"folder", dir, fs::perms::owner_read | fs::perms::owner_exec, "the folder is not writable"},
        {"file", db_path, fs::perms::owner_read, "the file is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.open(dir));
        store.setInt("Coin2", 77);
        store.close();
        // The old mode is remembered because the second half of the test, and the removal of the
        // folder afterwards, need it back.
        const fs::perms writable = fs::status(c.path).permissions();
        fs::permissions(c.path, c.perms);
        eng::clearRecordedLog();

        ASSERT_TRUE(store.open(dir));
        EXPECT_TRUE(store.readOnly());
        EXPECT_EQ(store.getInt("Coin2"), 77);
        EXPECT_TRUE(logHas(c.why));
        store.beginBatch();
        store.setInt("Coin2", 5);
        EXPECT_FALSE(store.commitBatch());
        // A -shm made while read-only would carry the read-only mode and
        // refuse writes for good.
        EXPECT_FALSE(fs::exists(db_path + "-shm"));

        fs::permissions(c.path, writable);
        // No reopen in between: the store has to notice by itself, at the next save, that it may
        // write again.
        store.beginBatch();
        store.setInt("Coin2", 6);
        EXPECT_TRUE(store.commitBatch());
        EXPECT_FALSE(store.readOnly());
        ASSERT_TRUE(reopen());
        EXPECT_EQ(store.getInt("Coin2"), 6);
        // Each round ends closed, so the next one can open the store in a writable folder, put 77
        // back and start over.
        store.close();
    }
}

// ---------------------------------------------------------------------------
// broken files and folders

struct DamageCase {
    const char* name;
    // Builds the damage at the store's path. It runs in a new folder with the store closed, so
    // nothing else has the file open.
    void (*make)(const std::string& db_path);
};

// Names the case in failure messages and test lists.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

void makeRandomBytes(const std::string& p) {
    // A fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    writeFile(p, bytes);
}

// A real store whose pages after the header were overwritten.
void makeTornPages(const std::string& p) {
    {
        RawDb raw(p);
        raw.exec("CREATE TABLE kv(key TEXT PRIMARY KEY, value);");
        // 200 rows of 300 random bytes are some 60000 bytes, well past the first page, so there is
        // plenty to overwrite.
        for (int i = 0; i < 200; ++i) raw.exec("INSERT INTO kv VALUES('k" + std::to_string(i) + "', randomblob(300));");
    }
    std::string bytes = readFile(p);
    // 4096 is SQLite's usual page size. The first page, with the header and the table definitions,
    // stays whole, so the file still looks like a store until its later pages are read.
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    writeFile(p, bytes);
}

void makeWrongTable(const std::string& p) {
    // The table has the right name but no `key` column, so a check for the name alone would accept
    // it.
    RawDb raw(p);
    raw.exec("CREATE TABLE kv(id INTEGER PRIMARY KEY, name TEXT, value);");
}

void makeOtherDatabase(const std::string& p) {
    // A sound database that belongs to something else. It has no kv table and must be kept, not
    // taken over and written into.
    RawDb raw(p);
    raw.exec("CREATE TABLE photos(id INTEGER PRIMARY KEY, data BLOB); INSERT INTO photos VALUES(1, x'00');");
}

void makeFolder(const std::string& p) {
    // The folder is not empty, so it cannot be got rid of as an empty one; it has to be renamed
    // with what it holds.
    fs::create_directories(p + "/inside");
}

// Garbage main file plus leftover journal files that belong to it.
void makeGarbageWithWal(const std::string& p) {
    writeFile(p, std::string(3000, 'x'));
    writeFile(p + "-wal", std::string(5000, 'w'));
    writeFile(p + "-shm", std::string(32768, 's'));
}

class StoreDamageTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StoreDamageTest, DamagedFileIsMovedAsideAndANewStoreWorks) {
    GetParam().make(db_path);
    const bool was_file = fs::is_regular_file(db_path);
    // Read before the store opens, since the open moves the file away. A folder has no bytes to
    // compare, so that case checks the move alone.
    const std::string original = was_file ? readFile(db_path) : std::string();
    const bool had_wal = fs::exists(db_path + "-wal");
    const std::string wal = had_wal ? readFile(db_path + "-wal") : std::string();
    eng::clearRecordedLog();

    ASSERT_TRUE(store.open(dir));
    EXPECT_TRUE(store.isOpen());

    const std::vector<std::string> copies = damagedCopies(dir);
    std::string main_copy;
    for (const std::string& c : copies) {
        // Looks for a dash after the prefix: a name ending in "-wal" or "-shm" has one and is
        // passed over, which leaves the copy of the main file.
        if (c.find('-', std::string("store.db.damaged-").size()) == std::string::npos) main_copy = c;
    }
    ASSERT_FALSE(main_copy.empty()) << "nothing moved aside";
    const std::string moved = dir + "/" + main_copy;
    EXPECT_TRUE(logHas("store: " + db_path + " is damaged (")) << "log lacks the damage line";
    EXPECT_TRUE(logHas("); moved aside to " + moved + ", starting a new record")) << "log lacks the new name";
    if (was_file) {
        EXPECT_EQ(readFile(moved), original) << "the damaged file must be kept byte for byte";
    }
    if (had_wal) {
        // The journal files must move along with their main file. Left behind under the old names,
        // they would lie beside the new store.db as if they were its own.
        EXPECT_EQ(readFile(moved + "-wal"), wal);
        EXPECT_TRUE(fs::exists(moved + "-shm"));
    }

    store.setInt("Coin2", 2500000);
    store.setBool("entry", true);
    // The reopen checks that the replacement is itself a sound store: its values are there, and no
    // further copy has been moved aside.
    ASSERT_TRUE(reopen());
    EXPECT_EQ(store.getInt("Coin2"), 2500000);
    EXPECT_TRUE(store.getBool("entry"));
    EXPECT_EQ(damagedCopies(dir).size(), copies.size()) << "the new store was taken for damaged";
}

// The last argument names each case after its `name` field. These names must be unique and made of
// letters, digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Files, StoreDamageTest,
                         ::testing::Values(DamageCase{"RandomBytes", makeRandomBytes},
                                           DamageCase{"TornPages", makeTornPages},
                                           DamageCase{"WrongTable", makeWrongTable},
                                           DamageCase{"OtherDatabase", makeOtherDatabase},
                                           DamageCase{"Folder", makeFolder},
                                           DamageCase{"GarbageWithWal", makeGarbageWithWal}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, EmptyFileAndMissingFolderAreNewStores) {
    // SQLite takes a file of zero bytes for a new, empty database, so it must not be set aside as
    // damaged.
    writeFile(db_path, "");
    ASSERT_TRUE(store.open(dir));
    store.setInt("a", 1);
    EXPECT_TRUE(damagedCopies(dir).empty());

    const std::string nested = dir + "/not/yet/there";
    // Opened while the first store is still open: open() switches to the new folder and makes the
    // missing levels on the way.
    ASSERT_TRUE(store.open(nested));
    EXPECT_EQ(store.path(), nested + "/store.db");
    store.setInt("b", 2);
    ASSERT_TRUE(store.open(nested));
    EXPECT_EQ(store.getInt("b"), 2);
    // "a" was written to the first folder's store, so finding it here would mean the two were
    // mixed up.
    EXPECT_EQ(store.getInt("a", -1), -1);
}

TEST_F(StoreTest, UnusableFolderGivesFallbacksAndOneLogLineForWrites) {
    // Under a plain file no folder can be made, whoever runs the test.
    writeFile(dir + "/plain", "x");
    const std::string bad = dir + "/plain/save";
    EXPECT_FALSE(store.open(bad));
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(logHas(bad)) << "the log must name the folder";

    eng::clearRecordedLog();
    // Three writes and a failed batch follow with no store behind them. They must all be harmless,
    // and together leave one "dropped" line in the log.
    store.setInt("Coin1", 1);
    store.setString("UserName", "x");
    store.beginBatch();
    store.setBool("entry", true);
    EXPECT_FALSE(store.commitBatch());
    EXPECT_EQ(logCount("dropped"), 1);
    EXPECT_EQ(store.getInt("Coin1", 8), 8);
    EXPECT_EQ(store.getString("UserName", "fb"), "fb");
    EXPECT_FALSE(store.getBool("entry"));
    EXPECT_FALSE(fs::exists(bad));
}

// ---------------------------------------------------------------------------
// row tables

TEST_F(StoreTest, RowsGoInWithTheirBatchOrNotAtAll) {
    ASSERT_TRUE(store.open(dir));
    EXPECT_TRUE(store.loadRows("history").empty()) << "a missing table reads as no rows";
    store.beginBatch();
    store.setInt("Coin2", 10);
    // The first append makes the table, inside the batch that is already open.
    EXPECT_TRUE(store.appendRow("history", 1, "one"));
    EXPECT_TRUE(store.appendRow("history", 2, "two"));
    EXPECT_TRUE(store.commitBatch());

    // A second write of a kept id fails the whole batch: the coins of a
    // credit made twice do not land either.
    eng::clearRecordedLog();
    store.beginBatch();
    store.setInt("Coin2", 20);
    // Id 2 is already kept. The append fails instead of replacing the row, and that failure also
    // dooms the Coin2 write made before it.
    EXPECT_FALSE(store.appendRow("history", 2, "again"));
    EXPECT_FALSE(store.commitBatch());
    EXPECT_TRUE(logHas("refused")) << "the refused row is not logged";

    ASSERT_TRUE(reopen());
    // 10 and not 20: the coins and the rows were committed together the first time and refused
    // together the second time.
    EXPECT_EQ(store.getInt("Coin2"), 10);
    const auto rows = store.loadRows("history");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].body, "one");
    EXPECT_EQ(rows[1].body, "two");
    // The file keeps its kv table as it was, so older builds still read it.
    RawDb other(db_path);
    EXPECT_EQ(other.typed("Coin2"), "integer|10");
}

TEST_F(StoreTest, FindRowTellsWhetherAnIdIsKept) {
    ASSERT_TRUE(store.open(dir));
    std::string body = "untouched";
    // The body is an output that is written when a row is found and left alone otherwise; a caller
    // who just wants a yes or no may leave it out.
    EXPECT_FALSE(store.findRow("games", 1, &body)) << "no table yet";
    EXPECT_EQ(body, "untouched");
    ASSERT_TRUE(store.appendRow("games", 4, "four"));
    EXPECT_TRUE(store.findRow("games", 4, &body));
    EXPECT_EQ(body, "four");
    EXPECT_FALSE(store.findRow("games", 5));
    // Id 4 does exist in "games", so the false comes from refusing the name and not from a missing
    // row.
    EXPECT_FALSE(store.findRow("games; DROP TABLE kv", 4)) << "only plain table names";
}

TEST_F(StoreTest, TrimKeepsTheHighestIds) {
    ASSERT_TRUE(store.open(dir));
    // The ids go in out of order. Keeping the last three written would leave 9, 3 and 7, while
    // keeping the highest leaves 5, 7 and 9, which loadRows lists in ascending order.
    for (int64_t id : {5, 1, 9, 3, 7}) ASSERT_TRUE(store.appendRow("history", id, std::to_string(id)));
    EXPECT_TRUE(store.trimRows("history", 3));
    std::vector<int64_t> ids;
    for (const auto& r : store.loadRows("history")) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<int64_t>{5, 7, 9}));
}

// With a slack the table grows to keep + slack rows and the trim after that
// takes it back to the newest `keep` at once.
TEST_F(StoreTest, TrimWithASlackDeletesInBatches) {
    ASSERT_TRUE(store.open(dir));
    std::vector<size_t> sizes;
    for (int64_t id = 1; id <= 16; ++id) {
        store.beginBatch();
        ASSERT_TRUE(store.appendRow("history", id, std::to_string(id)));
        // Keep 4 with slack 3 allows up to 7 rows. The eighth append makes 8, and the trim cuts
        // that back to 4; the same happens at ids 12 and 16, so the last four ids remain.
        ASSERT_TRUE(store.trimRows("history", 4, 3));
        ASSERT_TRUE(store.commitBatch());
        sizes.push_back(store.loadRows("history").size());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 4}));
    std::vector<int64_t> ids;
    for (const auto& r : store.loadRows("history")) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<int64_t>{13, 14, 15, 16}));
}

// The row statements are kept from one write to the next: a batch that made
// the table and rolled back takes the table with it, and the next write
// makes it again instead of failing on statements of a table that is gone.
TEST_F(StoreTest, RowWritesWorkAfterABatchThatMadeTheTableRolledBack) {
    ASSERT_TRUE(store.open(dir));
    store.beginBatch();
    ASSERT_TRUE(store.appendRow("history", 1, "one"));
    // Trimming and finding run here as well as appending, so that each kind of row statement has
    // been used on the table before the rollback removes it.
    ASSERT_TRUE(store.trimRows("history", 1, 0));
    EXPECT_TRUE(store.findRow("history", 1));
    EXPECT_FALSE(store.appendRow("history", 1, "twice"));  // fails the batch
    EXPECT_FALSE(store.commitBatch());
    EXPECT_FALSE(store.findRow("history", 1)) << "the table went with the batch";

    ASSERT_TRUE(store.appendRow("history", 2, "two"));
    ASSERT_TRUE(store.appendRow("history", 3, "three"));
    // Keeping one row with no slack drops id 2 and leaves 3, which shows that the trim works on
    // the new table too.
    EXPECT_TRUE(store.trimRows("history", 1, 0));
    std::string body;
    EXPECT_TRUE(store.findRow("history", 3, &body));
    EXPECT_EQ(body, "three");
    EXPECT_FALSE(store.findRow("history", 2));
    // An edit from outside (the sqlite3 shell) between two writes.
    {
        RawDb other(db_path);
        other.exec("DROP TABLE history");
    }
    // Another connection has removed the table, so the append has to make it again. Row 3 went
    // with the old table, which leaves row 4 alone.
    EXPECT_TRUE(store.appendRow("history", 4, "four"));
    ASSERT_EQ(store.loadRows("history").size(), 1u);
    EXPECT_EQ(store.loadRows("history")[0].body, "four");
}

// Whether the main file alone (the log beside it ignored) holds `key`.
bool mainFileHolds(const std::string& db_path, const std::string& key) {
    sqlite3* db = nullptr;
    // With immutable=1 SQLite takes the file as unchanging and reads it without locks and without
    // the -wal file, so commits that are still in the log stay out of sight.
    const std::string uri = "file:" + db_path + "?mode=ro&immutable=1";
    bool found = false;
    // The URI flag is needed for the parameters in the name to count. Any failure, including a kv
    // table that is not in the main file yet, is answered as "not held".
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM kv WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            found = sqlite3_step(st) == SQLITE_ROW;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return found;
}

// Commits stay in the write-ahead log (no checkpoint inside a save) until
// checkpoint() is called, or the log grows past its bound and the store's
// own thread copies them into the file.
TEST_F(StoreTest, CommitsReachTheMainFileByCheckpointNotBySaves) {
    ASSERT_TRUE(store.open(dir));
    store.setInt("First", 1);
    // Twenty saves of 2000 bytes fill some pages of the log but stay far below its bound, so
    // nothing should be copied yet.
    for (int i = 0; i < 20; ++i) store.setString("Body", std::string(2000, static_cast<char>('a' + i)));
    EXPECT_FALSE(mainFileHolds(db_path, "First")) << "a save checkpointed on the game's thread";
    EXPECT_TRUE(store.checkpoint());
    EXPECT_TRUE(mainFileHolds(db_path, "First"));

    // Past the bound (some thousand pages of the log): the thread does it
    // while saves go on; each commit here writes a few pages.
    const std::string big(3 * 4096, 'x');
    store.setInt("Second", 2);
    bool copied = false;
    // Each value is longer than three pages of 4096 bytes, so 4000 saves would put over 12000
    // pages in the log, well past the bound. The loop ends early once the copy has been seen.
    for (int i = 0; i < 4000 && !copied; ++i) {
        store.setString("Big", big + std::to_string(i));
        // Looks once in a hundred saves, since each look opens the database file anew.
        if (i % 100 == 99) copied = mainFileHolds(db_path, "Second");
    }
    // Gives the store's thread up to five more seconds (500 waits of 10 ms) to finish after the
    // last save.
    for (int wait = 0; wait < 500 && !copied; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        copied = mainFileHolds(db_path, "Second");
    }
    EXPECT_TRUE(copied) << "the log grew past its bound and nothing was checkpointed";
    EXPECT_EQ(store.getInt("Second"), 2);

    // Closing leaves every commit in the main file.
    store.setInt("Third", 3);
    // "Third" may still be in the log alone at this point, so finding it in the main file
    // afterwards is the work of close().
    store.close();
    EXPECT_TRUE(mainFileHolds(db_path, "Third"));
}

TEST_F(StoreTest, TableNamesThatAreNotPlainAreRefused) {
    ASSERT_TRUE(store.open(dir));
    // Covers the empty name, the store's own table in both cases (SQLite ignores case in table
    // names), SQLite's reserved prefix, a space, a second statement and a leading digit.
    for (const char* name : {"", "kv", "KV", "sqlite_master", "a b", "x;DROP TABLE kv", "1st"}) {
        eng::clearRecordedLog();
        EXPECT_FALSE(store.appendRow(name, 1, "x")) << name;
        EXPECT_TRUE(logHas("not a table name")) << name;
        // Reading with a refused name gives no rows instead of an error, the same answer as for a
        // missing table.
        EXPECT_TRUE(store.loadRows(name).empty()) << name;
    }
    store.setInt("Coin1", 4);
    EXPECT_EQ(store.getInt("Coin1"), 4) << "kv is untouched";
}

TEST_F(StoreTest, RowsOfAReadOnlyStoreLoadAndWritesAreRefused) {
    ASSERT_TRUE(store.open(dir));
    ASSERT_TRUE(store.appendRow("history", 1, "kept"));
    store.close();
    fs::permissions(db_path, fs::perms::owner_read, fs::perm_options::replace);
    // Some users, root among them, may write in spite of the mode. The store would then not be
    // read-only, and there would be nothing to test.
    if (::access(db_path.c_str(), W_OK) == 0) GTEST_SKIP() << "running as a user who may write any file";
    ASSERT_TRUE(store.open(dir));
    ASSERT_TRUE(store.readOnly());
    const auto rows = store.loadRows("history");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].body, "kept");
    EXPECT_FALSE(store.appendRow("history", 2, "new"));
    store.close();
    // Gives the owner write permission back once the store is closed.
    fs::permissions(db_path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

}  // namespace
