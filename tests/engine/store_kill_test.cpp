// A save cut short by SIGKILL at any moment leaves one whole record: the
// saver (store_saver_main.cpp) writes records in batches until it is killed,
// then the store must hold every key of one record, never a mix of two.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "store_saver_record.h"
#include "support/game_fixture.h"

// Declared by hand because POSIX does not promise a header for it; posix_spawn passes it on so the
// saver runs in this process's environment.
extern char** environ;

namespace {

// Removes the folders a test made, however it ends.
struct TempDirs {
    std::vector<std::string> dirs;
    // Returns a copy of the new entry, so the caller's path stays good when the vector grows.
    std::string make(const std::string& tag) { return dirs.emplace_back(makeTempDir(tag)); }
    ~TempDirs() {
        // The store outlives the test and may still be open after a failed ASSERT, so it is closed
        // before its files go.
        eng::KeyValueStore::instance().close();
        for (const std::string& d : dirs) removeTree(d);
    }
};

// The checker must see a single foreign key, or the kill test proves nothing.
TEST(StoreSaverRecord, AnyOneKeyFromAnotherRecordIsCaught) {
    eng::setLogEcho(false);
    TempDirs temp;
    const std::string dir = temp.make("record");
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    ASSERT_TRUE(store.open(dir));
    // Record 6 is the donor: the table `other` made below keeps its values while kv goes back to
    // record 5.
    store_saver::save(store, 6);
    ASSERT_TRUE(store_saver::mismatches(store).empty());

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/store.db").c_str(), &raw), SQLITE_OK);
    // Declared before the statement's closer, so it is destroyed after it: sqlite3_close refuses a
    // connection that still has an unfinalized statement.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> raw_closer(raw, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE other AS SELECT * FROM kv", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* graft = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "UPDATE kv SET value = (SELECT value FROM other WHERE key = ?1) WHERE key = ?1",
                                 -1, &graft, nullptr),
              SQLITE_OK);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> graft_closer(graft, sqlite3_finalize);

    const char* keys[] = {"entry", "Login_Day", "Jackpot1", "Jackpot2", "UserName", "Experience1",
                          "Experience2", "Coin1", "Coin2", "FreeGame", "BonusGame", "HightGame",
                          "LongPic", "ChargeMoney", "SoundEnable", "SpinCounter"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        // Writes all of record 5 again, which undoes the last graft. The pair 5 and 6 differs in
        // both booleans too: 5 is odd and no multiple of 3, 6 is neither odd nor free of 3.
        store_saver::save(store, 5);
        sqlite3_bind_text(graft, 1, key, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(graft), SQLITE_DONE);
        // Ends the statement, so that it holds no lock when the store saves again.
        sqlite3_reset(graft);
        const std::vector<std::string> bad = store_saver::mismatches(store);
        if (std::string(key) == "SpinCounter") {
            // mismatches() takes n from SpinCounter, so grafting that key turns the check round:
            // the other 15 keys are now the foreign ones.
            EXPECT_EQ(bad.size(), 15u) << "record 6's number over record 5's keys";
        } else {
            ASSERT_EQ(bad.size(), 1u);
            EXPECT_EQ(bad[0], key);
        }
    }
}

// A pid of -1 means nothing was started. Whoever gets the struct must reap the process and close
// `out`.
struct Saver {
    pid_t pid = -1;
    int out = -1;  // read end of its stdout
};

Saver startSaver(const std::string& dir) {
    Saver s;
    int fds[2];
    if (pipe(fds) != 0) return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the read end is closed, the write end becomes stdout, and the spare descriptor
    // for it is closed last.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string prog = SLOT_STORE_SAVER;
    std::vector<char*> argv{prog.data(), const_cast<char*>(dir.c_str()), nullptr};
    if (posix_spawn(&s.pid, prog.c_str(), &actions, nullptr, argv.data(), environ) != 0) s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read() would never report the end of the pipe after
    // the saver dies and waitReady would hang.
    close(fds[1]);
    s.out = fds[0];
    return s;
}

// The saver's "ready <n>" line; false when it died first (its end closes
// the pipe). No deadline: a loaded machine only makes the wait longer.
bool waitReady(int fd, long long& first_record) {
    std::string got;
    // A read may bring part of a line, so the pieces are gathered until the newline is there.
    while (got.find('\n') == std::string::npos) {
        char buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        got.append(buf, static_cast<size_t>(n));
    }
    return std::sscanf(got.c_str(), "ready %lld", &first_record) == 1;
}

TEST(StoreKill, RecordStaysWholeWhenTheSaverIsKilledMidSave) {
    eng::setLogEcho(false);
    unsigned seed = std::random_device{}();
    // A seed from the environment replays the same folders and delays, though not the exact moment
    // of each kill.
    if (const char* s = std::getenv("SLOT_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with SLOT_KILL_SEED=" + std::to_string(seed) + ")");
    std::mt19937 rng(seed);

    // A few folders are reused so records pile up over many kills, the rest
    // start from nothing.
    TempDirs temp;
    std::vector<std::string> reused;
    for (int i = 0; i < 3; ++i) reused.push_back(temp.make("kill"));
    eng::KeyValueStore& store = eng::KeyValueStore::instance();

    constexpr int kRuns = 200;
    for (int run = 0; run < kRuns; ++run) {
        std::string dir;
        // About one run in four gets a fresh folder; the others draw one of the three shared ones.
        if (rng() % 4 == 0) {
            dir = temp.make("kill");
        } else {
            dir = reused[rng() % reused.size()];
        }
        ASSERT_FALSE(dir.empty());
        const int delay_us = static_cast<int>(rng() % 30001);
        SCOPED_TRACE("run " + std::to_string(run) + ", killed " + std::to_string(delay_us) + " us after ready, " + dir);

        Saver saver = startSaver(dir);
        ASSERT_GT(saver.pid, 0) << "cannot start " << SLOT_STORE_SAVER;
        long long first = 0;
        const bool ready = waitReady(saver.out, first);
        if (ready) std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        // Killing, reaping and closing come before the checks, so a failed ASSERT leaves no
        // process or descriptor behind. The wait also makes sure the saver is gone before the
        // store opens its file.
        kill(saver.pid, SIGKILL);
        int status = 0;
        waitpid(saver.pid, &status, 0);
        close(saver.out);
        ASSERT_TRUE(ready) << "the saver never reported its first save";
        // The saver loops until killed and exits by itself when an open or commit fails, so any
        // other ending means no save was interrupted.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver stopped on its own (status " << status << ")";

        eng::clearRecordedLog();
        ASSERT_TRUE(store.open(dir));
        for (const std::string& line : eng::recordedLog()) {
            // A file judged damaged would be moved aside for an empty store, which is a loss and
            // not a whole record.
            ASSERT_EQ(line.find("damaged"), std::string::npos) << line;
        }
        const long long n = store.getInt("SpinCounter", -1);
        // "ready" is printed after the commit. With ready 41 and a kill during record 57, finding
        // 56 is fine and finding 40 is a lost commit.
        EXPECT_GE(n, first) << "the first committed record was lost";
        const std::vector<std::string> bad = store_saver::mismatches(store);
        std::string list;
        for (const std::string& k : bad) list += " " + k;
        ASSERT_TRUE(bad.empty()) << "record " << n << " mixed with another in:" << list;
        store.close();
    }
}

}  // namespace
