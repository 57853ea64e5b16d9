// The player record in the key-value store: first launch, the 64-bit split,
// partial and damaged records, and the all-or-nothing save.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <string>

#include "app/globals.h"
#include "engine/log.h"
#include "engine/store.h"
#include "rules/game_history.h"
#include "rules/user_data.h"
#include "support/game_fixture.h"

namespace {

// Runs the global player record through saves and loads against a real SQLite store in a temporary
// directory, then compares the fields in memory with the stored keys. SetUp opens a fresh store
// and resets the game, so a test decides what the file holds before it loads. The store is a
// process-wide singleton: what one test leaves open would be seen by the next, hence the close in
// TearDown. Values that the typed setters cannot write go in through a second SQLite connection.
// Read errors come from a wrapper around SQLite's default file system, installed for one test and
// removed again.
class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        // The recorded log is shared by the whole process, so lines from an earlier test would
        // satisfy logMentions here.
        eng::clearRecordedLog();
        dir = makeTempDir("userdata");
        // A fatal failure in SetUp makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(store().open(dir));
        resetGame();
    }
    void TearDown() override {
        // Close first: the database file lies inside the directory that is removed next.
        store().close();
        removeTree(dir);
        resetGame();
    }
    static eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }

    // Runs SQL on the store file through a second connection.
    void sql(const std::string& text) {
        sqlite3* db = nullptr;
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_EQ(sqlite3_open(store().path().c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err);
        // The text is copied and the connection closed before rc is checked, because a failing
        // ASSERT_EQ returns at once and would leak both.
        const std::string message = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    bool logMentions(const std::string& word) const {
        // Plain substring search, so a key name also matches inside a longer word; pass more of
        // the message where that matters.
        for (const std::string& line : eng::recordedLog()) {
            if (line.find(word) != std::string::npos) return true;
        }
        return false;
    }

    std::string dir;
};

TEST_F(UserDataTest, FirstLaunchWritesTheNewRecord) {
    // The store has no "entry" key yet, so this load both writes the new record and fills the
    // fields from the same values.
    userdata.loadUserData();

    EXPECT_TRUE(store().getBool("entry"));
    struct Key {
        const char* key;
        int64_t value;
    };
    const Key ints[] = {{"Login_Day", -1}, {"Jackpot1", 0},   {"Jackpot2", 5088825}, {"Experience1", 0},
                        {"Experience2", 0}, {"SpinCounter", 0}, {"Coin1", 0},          {"Coin2", 2500000},
                        {"FreeGame", 0},    {"BonusGame", 0},   {"HightGame", 0},      {"LongPic", 0},
                        {"ChargeMoney", 0}};
    // The fallback 12345 is none of the expected values, so a key that was not written fails
    // instead of passing as 0.
    for (const Key& k : ints) EXPECT_EQ(store().getInt(k.key, 12345), k.value) << k.key;
    EXPECT_EQ(store().getString("UserName"), "Kanzashi");
    EXPECT_TRUE(store().getBool("SoundEnable"));

    EXPECT_EQ(userdata.coins, 2500000);
    EXPECT_EQ(userdata.jackpot, 5088825);
    EXPECT_EQ(userdata.login_day, -1);
    EXPECT_EQ(userdata.level, 0);
}

// An amount is stored as two keys, the quotient and the remainder by 1,000,000,000. 12345678901
// becomes 12 and 345678901, and loading joins them as 12 * 1000000000 + 345678901.
TEST_F(UserDataTest, SixtyFourBitAmountsSplitAndJoin) {
    struct Case {
        int64_t value, high, low;
    };
    const Case cases[] = {
        {12345678901, 12, 345678901},
        {999999999, 0, 999999999},
        {1000000000, 1, 0},
        {6500000000, 6, 500000000},
        {-1234567890, -1, -234567890},  // truncating division keeps the sign on both parts
    };
    for (const Case& c : cases) {
        resetGame();
        userdata.coins = c.value;
        userdata.jackpot = c.value;
        userdata.experience = c.value;
        userdata.saveUserData();
        EXPECT_EQ(store().getInt("Coin1"), c.high) << c.value;
        EXPECT_EQ(store().getInt("Coin2"), c.low) << c.value;
        EXPECT_EQ(store().getInt("Jackpot1"), c.high) << c.value;
        EXPECT_EQ(store().getInt("Experience2"), c.low) << c.value;

        // Without this reset the fields would still hold the saved value, and the checks would
        // pass even if loading did nothing.
        resetGame();
        userdata.loadUserData();
        EXPECT_EQ(userdata.coins, c.value);
        EXPECT_EQ(userdata.jackpot, c.value);
        EXPECT_EQ(userdata.experience, c.value);
    }
}

TEST_F(UserDataTest, EveryFieldSurvivesASave) {
    // The numbers differ from each other and from a new record's values, so two swapped keys or a
    // field left out of the save show up.
    userdata.login_day = 200;
    userdata.jackpot = 7777777;
    // The quotes would break an SQL statement put together by pasting the name into it.
    userdata.user_name = "Tama 'the cat'";
    userdata.experience = 280;
    userdata.spin_counter = 42;
    userdata.coins = 3;
    userdata.free_game_count = 4;
    userdata.bonus_game_count = 5;
    userdata.high_game_count = 6;
    userdata.long_pic_count = 7;
    userdata.charge_money = 8;
    userdata.sound_enable = false;
    userdata.saveUserData();

    resetGame();
    userdata.loadUserData();
    EXPECT_EQ(userdata.login_day, 200);
    EXPECT_EQ(userdata.jackpot, 7777777);
    EXPECT_EQ(userdata.user_name, "Tama 'the cat'");
    EXPECT_EQ(userdata.experience, 280);
    EXPECT_EQ(userdata.spin_counter, 42);
    EXPECT_EQ(userdata.coins, 3);
    EXPECT_EQ(userdata.free_game_count, 4);
    EXPECT_EQ(userdata.bonus_game_count, 5);
    EXPECT_EQ(userdata.high_game_count, 6);
    EXPECT_EQ(userdata.long_pic_count, 7);
    EXPECT_EQ(userdata.charge_money, 8);
    EXPECT_FALSE(userdata.sound_enable);
    EXPECT_EQ(userdata.level, 1);  // 280 is level 2
}

// The expected level is a zero-based row worked out from the joined experience: 279 is still row 0
// and 280 is the first value of row 1. The keys are written directly, split as a save splits them,
// so 4113750385 goes in as 4 and 113750385.
TEST_F(UserDataTest, LevelFollowsLoadedExperience) {
    struct Case {
        int64_t experience;
        int row;
    };
    // Past the last row's maximum is the top level too.
    const Case cases[] = {{279, 0}, {280, 1}, {4113750385, 92}, {6500000000, 99}, {6795022938, 99}, {7000000000, 99}};
    for (const Case& c : cases) {
        // Without "entry" the load would start a new record and overwrite the experience set
        // below.
        store().setBool("entry", true);
        store().setInt("Experience1", c.experience / 1000000000);
        store().setInt("Experience2", c.experience % 1000000000);
        resetGame();
        userdata.loadUserData();
        EXPECT_EQ(userdata.level, c.row) << "experience " << c.experience;
    }
}

// "entry" alone decides that a record exists. Missing keys then read as 0, "" or false and do not
// take the new-record values: the day is 0 here, not -1, and the jackpot 0, not 5088825.
TEST_F(UserDataTest, PartialRecordReadsMissingKeysAsZero) {
    store().setBool("entry", true);
    store().setInt("Coin2", 5);
    store().setInt("SpinCounter", 9);

    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, 5);
    EXPECT_EQ(userdata.spin_counter, 9);
    EXPECT_EQ(userdata.jackpot, 0);
    EXPECT_EQ(userdata.login_day, 0);
    EXPECT_EQ(userdata.user_name, "");
    EXPECT_FALSE(userdata.sound_enable);
    // A record that exists is loaded, not replaced by a new one.
    EXPECT_EQ(store().getInt("Coin2"), 5);
    // The fallback -5 comes back only if the key is absent, which shows that loading did not fill
    // the gaps in the file.
    EXPECT_EQ(store().getInt("Jackpot2", -5), -5);
}

TEST_F(UserDataTest, NoEntryKeyStartsANewRecord) {
    // Keys without "entry" are leftovers: a new record replaces them.
    store().setInt("Coin2", 7);
    // The key is present but false, and loading treats that like a first launch.
    store().setBool("entry", false);
    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, 2500000);
    EXPECT_EQ(store().getInt("Coin2"), 2500000);
    EXPECT_TRUE(store().getBool("entry"));
}

// "entry" is written as the integer 1. Any other value that does not read as
// true, with the record's keys beside it, is a damaged record: this run
// plays a new record and the file keeps the player's.
TEST_F(UserDataTest, ADamagedEntryBesideTheRecordIsNeverSavedOver) {
    const char* values[] = {"'TRUE.'", "'NaN'", "'-0'", "X'01'", "NULL", "''", "'false'", "0.0"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        sql("DELETE FROM kv; INSERT INTO kv VALUES('entry', " + std::string(v) +
            "), ('Coin1', 0), ('Coin2', 777), ('SpinCounter', 12), ('UserName', 'Tama');");
        resetGame();
        eng::clearRecordedLog();
        userdata.loadUserData();
        EXPECT_TRUE(userdata.save_blocked);
        EXPECT_EQ(userdata.coins, kNewCoins) << "the run plays a new record";
        EXPECT_TRUE(logMentions("\"entry\"")) << "the log names the key";
        userdata.saveUserData();
        EXPECT_EQ(store().getInt("Coin2"), 777) << "the record on disk is whole";
        EXPECT_EQ(store().getInt("SpinCounter"), 12);
    }
    // With nothing beside it, a damaged "entry" is no record: a new one is saved.
    sql("DELETE FROM kv; INSERT INTO kv VALUES('entry', 'TRUE.'), ('MusicVolume', 40);");
    resetGame();
    userdata.loadUserData();
    EXPECT_FALSE(userdata.save_blocked);
    EXPECT_EQ(store().getInt("Coin2"), kNewCoins);
}

TEST_F(UserDataTest, DamagedValuesAreClampedAndLogged) {
    store().setBool("entry", true);
    // 1000000000 times this high part does not fit in 64 bits, so the joined amount stops at
    // INT64_MAX; Experience1 below does the same at the lower end.
    store().setInt("Coin1", INT64_MAX);
    store().setInt("Coin2", 1);
    store().setInt("Experience1", INT64_MIN);
    // 2^40 is 1099511627776, far past INT_MAX (2147483647). The int fields stop at the nearest
    // limit instead of keeping the low 32 bits, which here would be 0.
    store().setInt("SpinCounter", int64_t{1} << 40);
    store().setInt("Login_Day", -(int64_t{1} << 40));

    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, INT64_MAX);
    EXPECT_EQ(userdata.experience, INT64_MIN);
    EXPECT_EQ(userdata.spin_counter, INT_MAX);
    EXPECT_EQ(userdata.login_day, INT_MIN);
    EXPECT_TRUE(logMentions("Coin1"));
    EXPECT_TRUE(logMentions("SpinCounter"));
    EXPECT_TRUE(logMentions("Login_Day"));
}

// Found by fuzzing: a year past int wrapped silently into another year.
TEST_F(UserDataTest, AYearOutsideIntIsLoggedAndReadAsNotKnown) {
    // Unlike the spin counter, a year out of range is not clamped but replaced by kNewLoginYear.
    // Cut down to 32 bits these three would read as -1, 0 and INT_MIN, which look like ordinary
    // values.
    for (const int64_t year : {int64_t{INT64_MAX}, -(int64_t{1} << 40), int64_t{INT_MAX} + 1}) {
        store().setBool("entry", true);
        store().setInt("Login_Year", year);
        // Cleared in each round so that the line logged for the previous year cannot satisfy the
        // check.
        eng::clearRecordedLog();
        userdata.loadUserData();
        EXPECT_EQ(userdata.login_year, kNewLoginYear) << year;
        EXPECT_TRUE(logMentions("\"Login_Year\" holds " + std::to_string(year))) << year;
    }
    store().setInt("Login_Year", 2031);
    userdata.loadUserData();
    EXPECT_EQ(userdata.login_year, 2031);
}

TEST_F(UserDataTest, UnreadableValuesAreLoggedAndReadAsZero) {
    // Raw SQL is needed because setInt and setBool take typed values and cannot store text or NULL
    // under these keys. FreeGame is sound, to show that its damaged neighbours do not affect it.
    sql("INSERT INTO kv VALUES('entry', 1), ('Coin1', 0), ('Coin2', 'abc'), ('SpinCounter', NULL),"
        "('SoundEnable', 'loud'), ('FreeGame', 3);");

    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, 0);
    EXPECT_EQ(userdata.spin_counter, 0);
    EXPECT_FALSE(userdata.sound_enable);
    EXPECT_EQ(userdata.free_game_count, 3);
    EXPECT_TRUE(logMentions("key Coin2 holds 'abc', not an integer; read as 0"));
    EXPECT_TRUE(logMentions("key SpinCounter holds NULL, not an integer; read as 0"));
    EXPECT_TRUE(logMentions("key SoundEnable holds 'loud', not a boolean; read as false"));
    // A missing key is a partial record, not damage.
    EXPECT_FALSE(logMentions("Jackpot1"));
    EXPECT_FALSE(logMentions("FreeGame"));
}

TEST_F(UserDataTest, FailedSaveLeavesThePreviousRecordWhole) {
    userdata.coins = 1000000001;  // Coin1 1, Coin2 1
    userdata.jackpot = 2000000002;
    userdata.spin_counter = 1;
    // This save creates the rows, so the next one updates them; the trigger below fires on UPDATE
    // only.
    userdata.saveUserData();

    // Make the write of "Coin2" fail halfway through the next save: saved
    // key by key, the file would pair the new "Coin1" with the old "Coin2".
    sql("CREATE TRIGGER cut_save BEFORE UPDATE ON kv WHEN NEW.key = 'Coin2' "
        "BEGIN SELECT RAISE(ABORT, 'cut'); END;");
    // Both halves change, from 1 and 1 to 3 and 3, so a mix of old and new keys cannot look like
    // either record.
    userdata.coins = 3000000003;
    userdata.jackpot = 4000000004;
    userdata.spin_counter = 2;
    userdata.saveUserData();
    // The trigger lives in the database file, not in the connection that created it. That is why
    // it reached the store's own connection, and why it has to be dropped explicitly.
    sql("DROP TRIGGER cut_save;");

    EXPECT_EQ(store().getInt("Coin1"), 1);
    EXPECT_EQ(store().getInt("Coin2"), 1);
    EXPECT_EQ(store().getInt("Jackpot1"), 2);
    EXPECT_EQ(store().getInt("Jackpot2"), 2);
    EXPECT_EQ(store().getInt("SpinCounter"), 1);
    EXPECT_TRUE(logMentions("save failed"));

    resetGame();
    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, 1000000001);
}

// A game's row already in the table (a save reported failed that got in
// after all) does not fail the saves that follow: the row is written once.
TEST_F(UserDataTest, AGameRowAlreadyKeptDoesNotFailTheSave) {
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "the same row" : "another row under its id");
        resetGame();
        eng::clearRecordedLog();
        GameRecord spin;
        spin.id = same ? 7 : 8;
        spin.machine = 1;
        spin.bet = 5000;
        userdata.coins = same ? 4242 : 4343;
        userdata.game.start(spin, 0, 0, false, 100);  // nothing to credit: over at the next save
        GameRecord row = spin;
        row.coins_after = same ? userdata.coins : 1;
        ASSERT_TRUE(store().appendRow(kHistoryTable, spin.id, encodeGameRecord(row)));
        userdata.saveUserData();
        EXPECT_EQ(store().getInt("Coin2"), userdata.coins) << "the save got through";
        EXPECT_TRUE(userdata.unsaved_games.empty());
        EXPECT_EQ(logMentions("kept already"), !same);
    }
}

// A file system under the store whose reads can be made to fail: SQLite's
// default VFS with every file's xRead wrapped.
namespace failing_vfs {

// Looked at on each read, so it can be switched while files are open.
bool fail_reads = false;
sqlite3_vfs* base = nullptr;
// SQLite keeps the pointer it is given at registration, so this must outlive the registration;
// hence static storage.
sqlite3_vfs vfs;
sqlite3_io_methods methods;
// Null until the first successful open, which fills the shared method table once.
const sqlite3_io_methods* base_methods = nullptr;

// SQLite allocates szOsFile bytes and hands them over as a sqlite3_file*, so head must stay the
// first member for the casts to hold.
struct File {
    sqlite3_file head;   // our methods
    sqlite3_file* real;  // the base VFS's file, right after us
};

int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    if (fail_reads) return SQLITE_IOERR_READ;
    File* w = reinterpret_cast<File*>(f);
    return w->real->pMethods->xRead(w->real, buf, n, at);
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    File* w = reinterpret_cast<File*>(f);
    // install() asks for sizeof(File) plus the base VFS's own size, so the real file fits in the
    // same block behind this header.
    w->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
    const int rc = base->xOpen(base, name, w->real, flags, out_flags);
    if (rc != SQLITE_OK || !w->real->pMethods) {
        // SQLite calls xClose even after a failed open if pMethods is set, so it must be null
        // here.
        f->pMethods = nullptr;
        return rc;
    }
    if (!base_methods) {
        base_methods = w->real->pMethods;
        methods = *base_methods;
        // Every method but xRead forwards to the real file.
        methods.xClose = [](sqlite3_file* g) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xClose(x->real); };
        methods.xRead = read;
        methods.xWrite = [](sqlite3_file* g, const void* b, int n, sqlite3_int64 o) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xWrite(x->real, b, n, o); };
        methods.xTruncate = [](sqlite3_file* g, sqlite3_int64 s) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xTruncate(x->real, s); };
        methods.xSync = [](sqlite3_file* g, int fl) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xSync(x->real, fl); };
        methods.xFileSize = [](sqlite3_file* g, sqlite3_int64* s) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xFileSize(x->real, s); };
        methods.xLock = [](sqlite3_file* g, int l) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xLock(x->real, l); };
        methods.xUnlock = [](sqlite3_file* g, int l) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xUnlock(x->real, l); };
        methods.xCheckReservedLock = [](sqlite3_file* g, int* r) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xCheckReservedLock(x->real, r); };
        methods.xFileControl = [](sqlite3_file* g, int op, void* a) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xFileControl(x->real, op, a); };
        methods.xSectorSize = [](sqlite3_file* g) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xSectorSize(x->real); };
        methods.xDeviceCharacteristics = [](sqlite3_file* g) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xDeviceCharacteristics(x->real); };
        methods.xShmMap = [](sqlite3_file* g, int i, int sz, int e, void volatile** p) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xShmMap(x->real, i, sz, e, p); };
        methods.xShmLock = [](sqlite3_file* g, int o, int n, int fl) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xShmLock(x->real, o, n, fl); };
        methods.xShmBarrier = [](sqlite3_file* g) { auto* x = reinterpret_cast<File*>(g); x->real->pMethods->xShmBarrier(x->real); };
        methods.xShmUnmap = [](sqlite3_file* g, int d) { auto* x = reinterpret_cast<File*>(g); return x->real->pMethods->xShmUnmap(x->real, d); };
        methods.xFetch = nullptr;  // no memory mapping: every read goes through xRead
        methods.xUnfetch = nullptr;
        // Version 2 covers the shared-memory methods but not xFetch and xUnfetch, which belong to
        // version 3.
        methods.iVersion = 2;
    }
    f->pMethods = &methods;
    return SQLITE_OK;
}

void install() {
    // Must come before registering the wrapper, or the default found here could be the wrapper
    // itself.
    base = sqlite3_vfs_find(nullptr);
    // Copying the base keeps its other entries, such as delete and access, working unchanged.
    vfs = *base;
    vfs.zName = "failing-reads";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs.xOpen = open;
    // The 1 makes it the default VFS, so the store picks it up without naming it.
    sqlite3_vfs_register(&vfs, 1);
}
// Call this after closing the connections opened through the wrapper, since they still use it.
// Registering base again with 1 makes it the default once more.
void remove() {
    sqlite3_vfs_unregister(&vfs);
    sqlite3_vfs_register(base, 1);
    fail_reads = false;
}

}  // namespace failing_vfs

// A record that is there but cannot be read is not replaced by a new record:
// saves stay off for the run and the file keeps the player's record.
TEST_F(UserDataTest, ARecordThatCannotBeReadIsNeverSavedOver) {
    // 777 is below 1000000000, so it lands entirely in Coin2, the key read back at the end.
    userdata.coins = 777;
    userdata.saveUserData();
    // An open connection keeps the VFS it was opened with, so the store has to be reopened to go
    // through the wrapper.
    store().close();
    failing_vfs::install();
    ASSERT_TRUE(store().open(dir));
    // Another program changes the file, so the store must read it again, and
    // from now on the disk answers with errors.
    sql("UPDATE kv SET value = 'Someone' WHERE key = 'UserName'");
    failing_vfs::fail_reads = true;

    resetGame();
    userdata.loadUserData();
    EXPECT_GT(store().readFailures(), 0u);
    EXPECT_TRUE(userdata.save_blocked);
    EXPECT_EQ(userdata.coins, kNewCoins) << "the run plays a new record";
    EXPECT_TRUE(logMentions("could not be read"));
    // Reads work again, yet the save must still be refused: the block lasts for the run, not for
    // as long as the error does.
    failing_vfs::fail_reads = false;
    userdata.saveUserData();  // must not write the new record over the old one
    store().close();
    failing_vfs::remove();

    bool found = false;
    // Read while the store is closed and the default VFS is back, so the value comes from the file
    // and not from the store's state.
    EXPECT_EQ(readStoreInt(dir + "/store.db", "Coin2", found), 777) << "the record on disk is whole";
    ASSERT_TRUE(store().open(dir));
}

}  // namespace

// --- credited purchases ---------------------------------------------------------------------------

namespace {

class CreditedPurchases : public UserDataTest {
protected:
    int64_t rowCount() {
        int64_t n = -1;
        for (const auto& row : store().loadRows(kPurchaseTable)) n = (n < 0 ? 0 : n) + (row.body.empty() ? 0 : 1);
        return n < 0 ? 0 : n;
    }
    // What a relaunch reads.
    void reload() {
        resetGame();
        userdata.loadUserData();
    }
};

TEST_F(CreditedPurchases, AreKeptAcrossALaunchAndTrimmedToTheLastThousand) {
    userdata.loadUserData();
    for (int i = 1; i <= 1005; ++i) userdata.notePurchase("t-" + std::to_string(i));
    userdata.saveUserData();
    EXPECT_TRUE(userdata.purchaseSaved("t-1005"));
    EXPECT_EQ(rowCount(), 1000);
    reload();
    ASSERT_EQ(userdata.credited_purchases.size(), 1000u);
    EXPECT_EQ(userdata.credited_purchases.front(), "t-6") << "the oldest five went";
    EXPECT_FALSE(userdata.purchaseCredited("t-5"));
    EXPECT_TRUE(userdata.purchaseCredited("t-6"));
    EXPECT_TRUE(userdata.purchaseSaved("t-1005"));
    userdata.notePurchase("t-new");
    EXPECT_FALSE(userdata.purchaseSaved("t-new")) << "credited, not yet in the store";
    userdata.saveUserData();
    reload();
    EXPECT_EQ(userdata.credited_purchases.back(), "t-new") << "a new row goes after the kept ones";
    EXPECT_FALSE(userdata.purchaseCredited("t-6"));
    EXPECT_EQ(rowCount(), 1000);
}

// The coins of a purchase and its id go into the store together or not at all.
TEST_F(CreditedPurchases, AFailedSaveWritesNeitherTheCoinsNorTheId) {
    userdata.loadUserData();
    const int64_t coins = userdata.coins;
    sql("CREATE TABLE purchases(id INTEGER PRIMARY KEY, body TEXT);"
        "CREATE TRIGGER no_rows BEFORE INSERT ON purchases BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
    userdata.coins += 150000;
    userdata.notePurchase("t-1");
    userdata.saveUserData();
    EXPECT_FALSE(userdata.purchaseSaved("t-1"));
    EXPECT_TRUE(userdata.purchaseCredited("t-1")) << "still known this run";
    sql("DROP TRIGGER no_rows");
    {
        resetGame();
        userdata.loadUserData();
        EXPECT_EQ(userdata.coins, coins) << "the credit did not go in without its id";
        EXPECT_FALSE(userdata.purchaseCredited("t-1"));
    }
    userdata.coins += 150000;
    userdata.notePurchase("t-1");
    userdata.saveUserData();
    EXPECT_TRUE(userdata.purchaseSaved("t-1"));
    reload();
    EXPECT_EQ(userdata.coins, coins + 150000);
    EXPECT_TRUE(userdata.purchaseCredited("t-1"));
}

TEST_F(CreditedPurchases, AnUnreadableTableIsReported) {
    userdata.loadUserData();
    sql("CREATE TABLE purchases(body TEXT)");  // no id column: the store cannot read it
    reload();
    EXPECT_TRUE(userdata.purchases_unread);
    EXPECT_TRUE(logMentions("credited purchases"));
}

}  // namespace
