// The program as a user or a script runs it: options, the state report, the
// save folder, scripted input and the scene dump.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "rules/game_history.h"
#include "support/game_fixture.h"
#include "support/small_disk.h"
#include "support/json_peek.h"

namespace {

// Gives each test a temporary folder of its own, removed again in TearDown. The helpers below
// start the game program with that folder as workspace, and `out` and `err` hold what the latest
// run printed, so check them before starting the next one.
class Program : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("prog"); }
    void TearDown() override { removeTree(dir); }

    // The stream is a temporary that is destroyed at the end of its statement, so the text is
    // flushed and the file closed before the path is handed back. The game can therefore open the
    // script at once.
    std::string writeScript(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Puts two fixed options ahead of the caller's and returns the result of runGameProgram, which
    // the tests compare with exit codes. Tests that look for notices in the log of a run that
    // succeeds call runGameProgram directly, without --quiet.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--quiet"});
        return runGameProgram(args, out, err);
    }

    std::string dir;
    std::string out, err;
};

TEST_F(Program, FreshRunReportsTheNewRecordAndSavesIt) {
    const std::string save = dir + "/save";
    ASSERT_EQ(run({"--frames", "300", "--save-dir", save, "--state-json"}), 0) << err;
    EXPECT_EQ(jsonNumber(out, "frame"), 300);
    EXPECT_EQ(jsonNumber(out, "mode_no"), 12);
    EXPECT_EQ(jsonNumber(out, "coins"), 2500000);
    EXPECT_EQ(jsonNumber(out, "jackpot"), 5088825);
    EXPECT_EQ(jsonNumber(out, "login_day"), -1);
    EXPECT_EQ(jsonNumber(out, "level"), 0);
    EXPECT_EQ(jsonBool(out, "sound_enable"), true);
    EXPECT_NE(out.find("\"nodes\":["), std::string::npos);
    EXPECT_NE(out.find("\"id_title_scene\""), std::string::npos);

    bool found = false;
    // The expected value is itself -1, so the number alone is weak evidence of a stored row. The
    // `found` flag is what shows that the key was written.
    EXPECT_EQ(readStoreInt(save + "/store.db", "Login_Day", found), -1);
    EXPECT_TRUE(found);
    // Amounts are kept in two halves, with the second holding what is below 1,000,000,000. Both
    // starting amounts are smaller than that, so the second half equals the number in the report.
    EXPECT_EQ(readStoreInt(save + "/store.db", "Coin2", found), 2500000);
    EXPECT_EQ(readStoreInt(save + "/store.db", "Jackpot2", found), 5088825);
}

TEST_F(Program, DamagedSaveIsMovedAsideAndANewRecordStarts) {
    const std::string save = dir + "/save";
    // An ofstream creates a file but not its folder, so the folder has to be there before the
    // garbage is written.
    std::filesystem::create_directories(save);
    std::ofstream(save + "/store.db") << "this is not a database, just some words of garbage";
    ASSERT_EQ(runGameProgram({"--headless", "--frames", "10", "--save-dir", save, "--state-json"}, out, err), 0);
    EXPECT_EQ(jsonNumber(out, "coins"), 2500000);
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    // The end of the new name is not fixed, so the file is recognised by its prefix: rfind with
    // start position 0 can match nowhere but at the beginning. The count must be exactly 1, which
    // catches both a lost file and a second copy.
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(save)) {
        if (e.path().filename().string().rfind("store.db.damaged-", 0) == 0) {
            ++aside;
            EXPECT_NE(readWholeFile(e.path().string()).find("garbage"), std::string::npos) << "kept as it was";
        }
    }
    EXPECT_EQ(aside, 1);
    bool found = false;
    EXPECT_EQ(readStoreInt(save + "/store.db", "Coin2", found), 2500000);
    EXPECT_TRUE(found);
}

// Three launches share one save folder and one date, and their order matters. The first stops with
// the bonus open (mode 110), the second taps once more at frame 200 and gets to 112, and the
// third, with the same script as the first, passes straight on to the select scene. Each launch
// depends on what the one before it left in the store.
TEST_F(Program, TitleTapReachesTheLoginBonusOnlyOnTheFirstLaunchOfTheDay) {
    const std::string save = dir + "/save";
    const std::string script = writeScript("s.txt", "# tap the title\n100 tap 240 160\n");
    ASSERT_EQ(run({"--frames", "130", "--save-dir", save, "--date", "2026-02-03", "--script", script,
                   "--state-json"}),
              0)
        << err;
    EXPECT_EQ(jsonNumber(out, "mode_no"), 110) << out;
    // Left before the roulette was spun: the bonus is still due.
    const std::string spin = writeScript("spin.txt", "100 tap 240 160\n200 tap 240 160\n");
    ASSERT_EQ(run({"--frames", "300", "--save-dir", save, "--date", "2026-02-03", "--script", spin,
                   "--state-json"}),
              0)
        << err;
    EXPECT_EQ(jsonNumber(out, "mode_no"), 112) << out;
    ASSERT_EQ(run({"--frames", "400", "--save-dir", save, "--date", "2026-02-03", "--script", script,
                   "--state-json"}),
              0)
        << err;
    EXPECT_EQ(jsonNumber(out, "mode_no"), 22) << out;
    // 33 is the number of days from January 1 to February 3: 31 for January plus 2. A change of
    // the --date value above needs a new number here.
    EXPECT_EQ(jsonNumber(out, "login_day"), 33);
    EXPECT_NE(out.find("\"id_select_scene\""), std::string::npos);
}

TEST_F(Program, BadInputStopsWithCode2AndSaysWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string bad_script = writeScript("bad.txt", "10 tap 1 2\n\n20 jump 3 4\n");
    const std::string bad_frame = writeScript("bad2.txt", "0 tap 1 2\n");
    // The second line is 9 characters of valid command followed by 5000 blanks, 5009 in all.
    // Trailing blanks therefore count towards the limit of 4096, and the line is refused although
    // its command would be fine.
    const std::string long_line = writeScript("long.txt", "1 tap 1 2\n2 tap 1 2" + std::string(5000, ' ') + "\n");
    const std::vector<Case> cases = {
        {{"--script", bad_script}, "line 3"},
        {{"--script", bad_frame}, "line 1"},
        {{"--frames", "ten"}, "--frames"},
        {{"--date", "2026-02-30"}, "--date"},
        {{"--seed", "-1"}, "--seed"},
        {{"--bogus"}, "unknown option"},
        {{"--save-dir", ""}, "--save-dir needs a folder"},
        {{"--history", "--save-dir", ""}, "--save-dir needs a folder"},
        {{"--script", dir + "/missing.txt"}, "cannot read script"},
        {{"--script", dir}, "is not a regular file"},
        {{"--script", "/dev/zero"}, "is not a regular file"},
        {{"--script", long_line}, "line 2: longer than 4096 characters"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The valid options come after the bad ones, so some cases give an option twice, such as
        // "--frames ten --frames 5". The run must still end with code 2: a later good value does
        // not cancel an earlier bad one.
        args.insert(args.end(), {"--frames", "5", "--save-dir", dir + "/s"});
        EXPECT_EQ(run(args), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (c.message.find("longer") != std::string::npos) {
            EXPECT_LT(err.size(), 300u) << "echo only the line's start";
        }
    }
}

TEST_F(Program, OutputThatCannotBeWrittenIsLoggedAndFailsTheRun) {
    struct Case {
        std::vector<std::string> args;
        std::string stdout_to;  // where standard output goes ("" = a file)
        std::string message;
    };
    // None of the folders in between exist, so the dump file cannot be created. /dev/full is the
    // other kind of failure: it can be opened, but writes to it fail as on a full disk, so the
    // error may not show until buffered output is flushed.
    const std::string missing = dir + "/no/such/folder/d.json";
    const std::vector<Case> cases = {
        {{"--dump-tree", missing}, "", "dump: cannot write " + missing},
        {{"--dump-tree", "/dev/full"}, "", "dump: cannot write /dev/full"},
        {{"--script", writeScript("d.txt", "3 dump /dev/full\n")}, "", "dump: cannot write /dev/full"},
        {{"--state-json"}, "/dev/full", "state report: cannot write"},
        {{"--state-json"}, "&-", "state report: cannot write"},
    };
    for (const Case& c : cases) {
        // Built by hand because run() has no parameter for where standard output goes. A failed
        // output gives exit code 1, which keeps it apart from the code 2 for bad input.
        std::vector<std::string> args = {"--headless", "--frames", "5", "--save-dir", dir + "/s"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(runGameProgram(args, out, err, c.stdout_to), 1) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // The same outputs into a writable place succeed.
    ASSERT_EQ(run({"--frames", "5", "--save-dir", dir + "/s", "--dump-tree", dir + "/d.json", "--state-json"}), 0)
        << err;
    EXPECT_EQ(jsonNumber(out, "frame"), 5);
}

TEST_F(Program, StateReportPrintsLargeAmountsWhole) {
    const std::string save = dir + "/save";
    // This run is there to create the store, which the writes below then change. The second run
    // has to load those values and report them.
    ASSERT_EQ(run({"--frames", "2", "--save-dir", save}), 0) << err;
    // 1,000,000,123,456,789 coins and a jackpot near the largest amount.
    writeStoreInt(save + "/store.db", "Coin1", 1000000);
    writeStoreInt(save + "/store.db", "Coin2", 123456789);
    // The amount is first half * 1,000,000,000 + second half, here 9223372035999999999. The
    // largest signed 64-bit number is 9223372036854775807, so a first half of 9223372036 would fit
    // only with a second half of at most 854775807.
    writeStoreInt(save + "/store.db", "Jackpot1", 9223372035);
    writeStoreInt(save + "/store.db", "Jackpot2", 999999999);
    ASSERT_EQ(run({"--frames", "2", "--save-dir", save, "--state-json"}), 0) << err;
    // Compared as text, digit by digit. The jackpot is far above 2^53, beyond which a double
    // cannot hold each whole number, so a comparison through floating point could miss a wrong
    // last digit. The comma at the end makes sure the number stops there.
    EXPECT_NE(out.find("\"coins\":1000000123456789,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"jackpot\":9223372035999999999,"), std::string::npos) << out;
}

TEST_F(Program, WithoutADisplayTheGameRunsAShortWhileHeadlessAndStops) {
    // Both display variables are removed and SDL is held to its x11 driver, so no window can be
    // opened. Neither --headless nor --frames is given: the program has to fall back by itself and
    // stop by itself, at frame 600.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 '" + std::string(SLOT_TEST_GAME_BIN) +
                            "' --save-dir '" + dir + "/s' --state-json > '" + dir + "/o' 2> '" + dir + "/e'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string o = readWholeFile(dir + "/o");
    EXPECT_EQ(jsonNumber(o, "frame"), 600) << o;
    EXPECT_NE(readWholeFile(dir + "/e").find("running headless"), std::string::npos);
}

// The game started in the background, killed at the end if still running.
class RunningGame {
public:
    explicit RunningGame(const std::vector<std::string>& args) {
        // fork succeeds even when the program cannot be started, so started() says only that there
        // is a child. A failed execv shows up as an early end with code 127, which running()
        // notices. The child leaves through _exit so that it does not run the test program's exit
        // handlers or flush its copied buffers.
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            // execv wants a null-terminated array of non-const pointers. They point into the
            // strings of `args`, which stay alive until execv replaces the process image.
            std::vector<char*> argv{const_cast<char*>(SLOT_TEST_GAME_BIN)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(SLOT_TEST_GAME_BIN, argv.data());
            _exit(127);
        }
    }
    ~RunningGame() {
        // The test on pid_ matters: after stop() it is -1, and kill(-1, SIGKILL) would go to every
        // process the user may signal. The waitpid reaps the child so that no zombie is left.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // Still running (an ended game is left for stop() to reap).
    bool running() const {
        // WNOWAIT leaves an ended child waitable, so stop() can still collect its status. With
        // WNOHANG, waitid also returns 0 when nothing has ended yet; si_pid tells the two apart,
        // and it is 0 for a running game because `info` starts zeroed.
        siginfo_t info{};
        return pid_ > 0 && waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }
    // Sends `sig` and waits for the end; the wait status.
    int stop(int sig) {
        // Needs a started game and may be called once per object, since pid_ is -1 afterwards and
        // kill would then address far more than the game. The wait has no time limit, so a game
        // that ignores `sig` blocks the test here.
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        // The process is reaped and its number may be given to another one, so the destructor must
        // not signal it any more.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

TEST_F(Program, StopSignalsSaveTheRecordBeforeTheGameEnds) {
    struct Case {
        int sig;
        const char* name;
    };
    const Case cases[] = {{SIGHUP, "hup"}, {SIGTERM, "term"}, {SIGINT, "int"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A record without "SpinCounter": loading writes nothing, so the key
        // is there afterwards only if the game saved on its way out.
        const std::string save = dir + "/save-" + c.name;
        std::filesystem::create_directories(save);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((save + "/store.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, value);"
                                   "INSERT INTO kv VALUES('entry', 1), ('Coin2', 4321);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the game is started, so that the test holds no connection to the store
        // while the game uses it.
        sqlite3_close(db);
        // The dump at frame 5 says the frame loop, and so the signal handling, runs.
        const std::string ready = dir + "/ready-" + c.name + ".json";
        const std::string script = writeScript(std::string("s-") + c.name + ".txt", "5 dump " + ready + "\n");

        // The frame count is far beyond what the test waits for, so the run ends through the
        // signal and not by reaching its last frame.
        RunningGame game({"--headless", "--quiet", "--frames", "100000000", "--save-dir", save, "--script", script});
        ASSERT_TRUE(game.started());
        // However slow the machine: the game either gets to frame 5 or ends.
        while (!std::filesystem::exists(ready) && game.running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(std::filesystem::exists(ready)) << "the game ended before frame 5";
        const int status = game.stop(c.sig);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "expected exit code 0, got "
            << (WIFSIGNALED(status) ? "death by signal " + std::to_string(WTERMSIG(status))
                                    : "exit code " + std::to_string(WEXITSTATUS(status)));

        bool found = false;
        // No spin was made, so the counter is 0. That value alone proves little, and the `found`
        // check on the next line is the real evidence of a save. Coin2 then shows that the record
        // loaded from the store was saved, not a new one, which would have 2500000.
        EXPECT_EQ(readStoreInt(save + "/store.db", "SpinCounter", found), 0);
        EXPECT_TRUE(found) << "the record was not saved on the way out";
        EXPECT_EQ(readStoreInt(save + "/store.db", "Coin2", found), 4321);
    }
}

TEST_F(Program, ASecondGameOnTheSameSaveFolderIsTurnedAway) {
    const std::string save = dir + "/save";
    const std::string ready = dir + "/ready.json";
    const std::string script = writeScript("s.txt", "5 dump " + ready + "\n");
    auto first = std::make_unique<RunningGame>(
        std::vector<std::string>{"--headless", "--quiet", "--frames", "100000000", "--save-dir", save, "--script", script});
    // Waits at most 3000 * 10 ms, about 30 seconds, for the dump of frame 5. By then the first
    // game is in its frame loop and has the save folder open, so the launches below really meet a
    // running game.
    for (int i = 0; i < 3000 && !std::filesystem::exists(ready); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the first game never reached frame 5";

    // Headless, and a window asked for (no display here: it says so and stops the same way).
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "desktop");
        std::vector<std::string> args = {"--frames", "30", "--save-dir", save, "--state-json"};
        if (headless) args.insert(args.begin(), "--headless");
        const std::string cmd_env = headless ? "" : "env -u DISPLAY -u WAYLAND_DISPLAY ";
        std::string cmd = cmd_env + "'" + std::string(SLOT_TEST_GAME_BIN) + "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " > '" + dir + "/o' 2> '" + dir + "/e'";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "expected exit code 1";
        const std::string e = readWholeFile(dir + "/e");
        EXPECT_NE(e.find("another game is already running on the save folder " + save), std::string::npos) << e;
        EXPECT_EQ(readWholeFile(dir + "/o"), "") << "the second game reported a state: it ran";
    }
    // The first plays on and saves on its way out.
    EXPECT_EQ(first->stop(SIGTERM), 0) << "the first game's wait status";
    bool found = false;
    EXPECT_EQ(readStoreInt(save + "/store.db", "Coin2", found), 2500000);

    // A game killed outright leaves no lock behind.
    std::filesystem::remove(ready);
    first = std::make_unique<RunningGame>(
        std::vector<std::string>{"--headless", "--quiet", "--frames", "100000000", "--save-dir", save, "--script", script});
    for (int i = 0; i < 3000 && !std::filesystem::exists(ready); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the game to kill never reached frame 5";
    // SIGKILL cannot be caught, so the game gets no chance to tidy up. The status is not checked,
    // as it is expected to be a death by signal. The next launch must get the folder all the same.
    first->stop(SIGKILL);
    ASSERT_EQ(run({"--frames", "5", "--save-dir", save, "--state-json"}), 0) << err;
    EXPECT_EQ(jsonNumber(out, "frame"), 5);
}

// Every file of a folder with its size and a hash of its bytes: what a
// reader must leave as it was.
std::map<std::string, std::string> folderFiles(const std::string& dir) {
    // The map is sorted by file name, so two snapshots compare equal whatever order the folder is
    // listed in. A file that was added or removed, such as a journal, also makes them differ. The
    // hashes are meant for comparison within one test process, not for keeping.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string bytes = readWholeFile(e.path().string());
        files[e.path().filename().string()] =
            std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

// A store with two kept games in `mode` ("delete" or "wal"); with `killed`
// the writer ends without closing, so the commits stay in the -wal.
void makeHistoryStore(const std::string& dir, const char* mode, bool killed) {
    std::filesystem::create_directories(dir);
    // The store is written in a child process so that the writer can end without closing its
    // connection, just as a killed game does, and leaves no open handle in the test process.
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open((dir + "/store.db").c_str(), &db) != SQLITE_OK) _exit(1);
        std::string sql = std::string("PRAGMA journal_mode=") + mode +
                          "; CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('entry', 1);"
                          "CREATE TABLE history(id INTEGER PRIMARY KEY, body TEXT);";
        for (int id : {7, 9}) {
            GameRecord g;
            g.id = id;
            g.machine = 1;
            g.bet = 5000;
            g.credited = 1000 * id;
            // The encoded record is pasted between single quotes, which works as long as the
            // encoding contains none. The ids 7 and 9 are the ones the history test looks for in
            // the output.
            sql += "INSERT INTO history VALUES(" + std::to_string(id) + ", '" + encodeGameRecord(g) + "');";
        }
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(1);
        // Closing the last connection to a WAL database copies the commits into the main file and
        // removes the -wal and -shm files. Skipping the close keeps both, which is the state a
        // killed game leaves.
        if (!killed) sqlite3_close(db);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A fatal check in a helper leaves only the helper. The calling test goes on, with this
    // failure recorded.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the store could not be made";
}

TEST_F(Program, HistoryOnlyReadsTheStoreAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        int exit_code;
        const char* message;  // in the log when it fails
    };
    const std::vector<Case> cases = {
        {"rollback journal", [](const std::string& d) { makeHistoryStore(d, "delete", false); }, 0, ""},
        {"closed WAL store", [](const std::string& d) { makeHistoryStore(d, "wal", false); }, 0, ""},
        {"WAL with commits left by a killed game",
         [](const std::string& d) { makeHistoryStore(d, "wal", true); }, 0, ""},
        {"WAL commits without their -shm",
         [](const std::string& d) {
             makeHistoryStore(d, "wal", true);
             // SQLite normally rebuilds a missing -shm from the -wal, which would put a new file
             // into the folder. The snapshot comparison below fails if reading the history does
             // that.
             std::filesystem::remove(d + "/store.db-shm");
         },
         0, ""},
        {"not a database",
         [](const std::string& d) {
             std::filesystem::create_directories(d);
             std::ofstream(d + "/store.db") << "some words of garbage, nothing like a database";
         },
         1, "not an SQLite database"},
        {"damaged pages",
         [](const std::string& d) {
             makeHistoryStore(d, "delete", false);
             // Opened for reading and writing, because an output stream without `in` would
             // truncate the file. The write starts at 4096 + 8 = 4104, inside the second page at
             // SQLite's default page size. The first page with the file header stays intact, so
             // the file still passes as a database and the damage shows up on reading.
             std::fstream f(d + "/store.db", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096 + 8);
             f << std::string(600, '\x5a');
         },
         1, "damaged"},
        {"another program's database",
         [](const std::string& d) {
             std::filesystem::create_directories(d);
             sqlite3* db = nullptr;
             sqlite3_open((d + "/store.db").c_str(), &db);
             // A sound SQLite file that lacks the game's own table. It must be refused with a
             // message of its own, and without the table being created in it.
             sqlite3_exec(db, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         1, "no kv table"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case (h0, h1, ...), so that no case finds files of the one before.
        const std::string save = dir + "/h" + std::to_string(n++);
        c.make(save);
        const auto before = folderFiles(save);
        const int code = runGameProgram({"--history", "--save-dir", save}, out, err);
        EXPECT_EQ(code, c.exit_code) << err;
        EXPECT_EQ(folderFiles(save), before) << "the save folder changed";
        if (c.exit_code == 0) {
            // One line for each kept game, so the two records give two line ends. In the order
            // check below, a missing id 7 fails as well, because npos is not less than any
            // position.
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
            EXPECT_NE(out.find("\"id\":9,"), std::string::npos) << out;
            EXPECT_LT(out.find("\"id\":7,"), out.find("\"id\":9,")) << "oldest first";
        } else {
            EXPECT_EQ(out, "");
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_NE(err.find("history: cannot read the store in " + save), std::string::npos) << err;
        }
    }
}

// Counts the lines of `text` that hold `what`.
int linesWith(const std::string& text, const std::string& what) {
    // Counts occurrences that do not overlap, which equals the number of lines as long as a line
    // holds `what` once. `what` must not be empty: the search would then never move forward and
    // the loop would not end.
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST_F(Program, AFullDiskAtLaunchPlaysTheRecordOnDiskAndSavesNothing) {
    const std::string mnt = dir + "/mnt";
    std::filesystem::create_directories(mnt);
    std::string why_not;
    // The disk is 1 << 20 bytes, 1 MiB. The callback makes no gtest checks itself: it reports
    // through its return value and through files in `dir`, outside the small disk, where there is
    // still room. Its own codes 10 and 11 stay clear of the game's 0, 1 and 2.
    const int rc = runOnSmallDisk(mnt, 1 << 20, [&] {
        const std::string save = mnt + "/s";
        std::string o, e;
        if (runGameProgram({"--headless", "--quiet", "--frames", "5", "--save-dir", save}, o, e) != 0) return 10;
        // Differs from the 2500000 of a new record, so the report shows which of the two was
        // played.
        writeStoreInt(save + "/store.db", "Coin2", 1234567);
        fillDisk(mnt);
        // Taken after the disk was filled and right before the launch under test, so any
        // difference afterwards comes from that launch.
        const std::string before = readWholeFile(save + "/store.db");
        const int code = runGameProgram({"--headless", "--frames", "30", "--save-dir", save, "--state-json"}, o, e);
        std::ofstream(dir + "/o") << o;
        std::ofstream(dir + "/e") << e;
        if (readWholeFile(save + "/store.db") != before) return 11;
        std::filesystem::remove(mnt + "/fill");
        // With room again, the record on disk is the one it was.
        bool found = false;
        std::ofstream(dir + "/coins") << readStoreInt(save + "/store.db", "Coin2", found);
        return code;
    }, why_not);
    // -1 means the small disk could not be set up here, and `why_not` says why. This has to come
    // before the files are read, since the callback may not have written them.
    if (rc == -1) GTEST_SKIP() << why_not;
    ASSERT_NE(rc, 10) << "the first launch could not make a record";
    EXPECT_NE(rc, 11) << "the store was changed on the full disk";
    EXPECT_EQ(rc, 0) << "expected exit code 0";
    const std::string o = readWholeFile(dir + "/o"), e = readWholeFile(dir + "/e");
    EXPECT_EQ(jsonNumber(o, "coins"), 1234567) << "a new record was played instead of the one on disk: " << o;
    EXPECT_NE(o.find("\"id_store_notice\""), std::string::npos) << "no notice on screen: " << o;
    EXPECT_EQ(linesWith(e, "progress will not be saved"), 1) << e;
    EXPECT_EQ(readWholeFile(dir + "/coins"), "1234567");
}

TEST_F(Program, AFileSizeLimitMakesSavesFailInsteadOfKillingTheGame) {
    const std::string save = dir + "/save";
    // Title, login roulette, machine 1, auto-play: a save at every spin.
    const std::string script = writeScript("auto.txt",
                                           "100 tap 10 10\n200 press id_login_bonus/id_tap_area\n"
                                           "420 press id_login_bonus/id_tap_area\n500 press id_login_bonus/id_tap_area\n"
                                           "700 tap 96 160\n702 tap 300 221\n900 key a\n");
    const pid_t pid = fork();
    if (pid == 0) {
        // ulimit -f: the store's files may not grow past 48 KiB.
        const rlimit limit{48 * 1024, 48 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string o, e;
        const int code = runGameProgram({"--headless", "--frames", "6000", "--save-dir", save, "--date", "2026-12-20",
                                         "--seed", "3", "--script", script, "--state-json"},
                                        o, e);
        std::ofstream(dir + "/o") << o;
        std::ofstream(dir + "/e") << e;
        // An exit status carries just 8 bits, so a negative result would arrive as a large number,
        // -1 as 255. It is mapped to 99 to be recognisable in the parent.
        _exit(code < 0 ? 99 : code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "expected exit code 0 (99: the game died of a signal)";
    const std::string o = readWholeFile(dir + "/o"), e = readWholeFile(dir + "/e");
    const auto spins = jsonNumber(o, "spin_counter");
    ASSERT_TRUE(spins.has_value()) << "no state report: " << o << e;
    EXPECT_EQ(linesWith(e, "progress will not be saved"), 1) << e;
    // The store is whole, at an earlier spin than the game reached.
    bool found = false;
    // The stored counter must lie strictly between 0 and the reported one. 0 would mean that the
    // limit hit before any spin was saved, and an equal value that no save failed, so the test
    // would have shown nothing.
    const long long saved = readStoreInt(save + "/store.db", "SpinCounter", found);
    EXPECT_TRUE(found);
    EXPECT_LT(saved, *spins) << "the limit never stopped a save";
    EXPECT_GT(saved, 0) << "nothing was saved before the limit";
}

TEST_F(Program, AGameWhoseStandardErrorNobodyReadsPlaysOnAndStops) {
    // A line in the log every frame (a node that is not there), far more than a pipe holds.
    std::string text;
    for (int f = 1; f <= 3000; ++f) text += std::to_string(f) + " press id_no_such_layer/id_no_such_button\n";
    const std::string ready = dir + "/ready.json";
    text += "3100 dump " + ready + "\n";
    const std::string script = writeScript("noisy.txt", text);
    // The read end stays open in this process but is never read. The pipe therefore fills up and
    // stays full, which is not the same as a closed reader: that would give the game a broken
    // pipe.
    int err_pipe[2];
    ASSERT_EQ(pipe(err_pipe), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err_pipe[1], STDERR_FILENO);
        // Standard error now refers to the write end, so both original descriptors are closed. If
        // the child kept the read end, the pipe would have a reader even after the test closed its
        // own.
        close(err_pipe[0]);
        close(err_pipe[1]);
        std::freopen("/dev/null", "w", stdout);
        execl(SLOT_TEST_GAME_BIN, SLOT_TEST_GAME_BIN, "--headless", "--frames", "100000000", "--save-dir",
              (dir + "/save").c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err_pipe[1]);
    for (int i = 0; i < 3000 && !std::filesystem::exists(ready); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool reached = std::filesystem::exists(ready);
    kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    // Polls for about 30 seconds where a plain waitpid could hang for good if the game were stuck
    // writing its log. The result is kept in `ended`, so a game that had to be killed below is
    // still reported as a failure.
    for (int i = 0; i < 3000 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Closed only after the game has ended, because closing it earlier would turn the full pipe
    // into a broken one and change what is tested.
    close(err_pipe[0]);
    EXPECT_TRUE(reached) << "the game stopped before frame 3100 while its log could not be written";
    EXPECT_TRUE(ended) << "the game did not end on SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

TEST_F(Program, AStopSignalAtTheVeryStartEndsTheGameSaved) {
    // The signal is already waiting when the program starts (blocked by the
    // launcher), the earliest a signal can come: it must end the run at its
    // start, saved, never kill it or be left unheard.
    const std::string save = dir + "/save";
    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        // Both the signal mask and a pending signal survive exec. Blocking SIGTERM first makes the
        // raise below leave it pending instead of ending this child, and the game starts with it
        // already waiting.
        sigprocmask(SIG_BLOCK, &term, nullptr);
        raise(SIGTERM);
        std::freopen((dir + "/o").c_str(), "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(SLOT_TEST_GAME_BIN, SLOT_TEST_GAME_BIN, "--headless", "--frames", "100000", "--save-dir", save.c_str(),
              "--state-json", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string o = readWholeFile(dir + "/o");
    // Frame 0 shows that the run ended before its first frame. If the signal went unheard, the
    // game would play all 100000 frames and report that number instead, so the test still ends.
    EXPECT_EQ(jsonNumber(o, "frame"), 0) << "the signal was not heard: " << o;
    bool found = false;
    // The returned value does not matter here: the call is made for `found`, which shows that a
    // record was written although no frame was played.
    readStoreInt(save + "/store.db", "SpinCounter", found);
    EXPECT_TRUE(found) << "no record saved";
}

TEST_F(Program, HelpListsEveryOption) {
    ASSERT_EQ(runGameProgram({"--help"}, out, err), 0);
    for (const char* opt : {"--headless", "--frames", "--save-dir", "--seed", "--date", "--script", "--state-json",
                            "--dump-tree", "--load-frames", "--unpaced", "--quick"}) {
        EXPECT_NE(out.find(opt), std::string::npos) << opt;
    }
}

TEST_F(Program, TitleDumpShowsItsPicturesAndTheBlinkingStart) {
    // Both dumps come from one run, which ends on frame 361 so that the second one is still taken.
    const std::string script = writeScript("d.txt", "300 dump " + dir + "/a.json\n361 dump " + dir + "/b.json\n");
    ASSERT_EQ(run({"--frames", "361", "--save-dir", dir + "/s", "--seed", "3", "--script", script}), 0) << err;
    const std::string a = readWholeFile(dir + "/a.json");
    const std::string b = readWholeFile(dir + "/b.json");
    EXPECT_EQ(jsonNumber(a, "frame"), 300);

    const auto title = dumpNode(a, "id_title_scene", std::string("id_ui_slot_scene"));
    ASSERT_TRUE(title) << a;
    const auto back = dumpNode(a, "id_back_image", std::string("id_ui_slot_scene/id_title_scene"));
    ASSERT_TRUE(back);
    EXPECT_EQ(jsonString(*back, "frame"), "title_back.png");
    EXPECT_EQ(jsonBool(*back, "has_picture"), true);
    for (const char* pic : {"title_kanzashi.png", "title_logo1.png", "title_logo_kanzashi.png"}) {
        EXPECT_NE(a.find(std::string("\"frame\":\"") + pic + "\""), std::string::npos) << pic;
    }
    const auto start_a = dumpNode(a, "start_btn_id");
    const auto start_b = dumpNode(b, "start_btn_id");
    ASSERT_TRUE(start_a && start_b);
    EXPECT_EQ(jsonString(*start_a, "frame"), "title_start_btn.png");
    // The start picture blinks, and the two frames are chosen so that it is shown in one and
    // hidden in the other. A change of the blink timing needs other frame numbers here.
    EXPECT_NE(jsonBool(*start_a, "visible"), jsonBool(*start_b, "visible"));

    // 61 frames apart, only the start picture and the swaying background differ.
    const auto la = dumpNodeLines(a);
    const auto lb = dumpNodeLines(b);
    // Fatal because the loop uses the same index for both lists. Equal length also means that no
    // node appeared or vanished between the two dumps.
    ASSERT_EQ(la.size(), lb.size());
    for (size_t i = 0; i < la.size(); ++i) {
        if (la[i] == lb[i]) continue;
        const auto name = jsonString(la[i], "name");
        EXPECT_TRUE(name == "start_btn_id" || name == "id_back_image") << "unexpected change: " << la[i];
    }
    // The background has to differ; otherwise the loop above would also accept an animation that
    // stands still.
    EXPECT_NE(*back, *dumpNode(b, "id_back_image"));
}

TEST_F(Program, LoadingScreenDumpShowsTheCountOutOfFour) {
    const std::string script = writeScript("l.txt", "5 tap 100 100\n60 dump " + dir + "/l.json\n");
    ASSERT_EQ(run({"--frames", "60", "--save-dir", dir + "/s", "--load-frames", "30", "--script", script,
                   "--state-json"}),
              0)
        << err;
    EXPECT_EQ(jsonNumber(out, "mode_no"), 92) << out;
    const std::string d = readWholeFile(dir + "/l.json");
    const auto text = dumpNode(d, "id_loading_text", std::string("id_ui_slot_scene/id_loading_scene"));
    ASSERT_TRUE(text) << d;
    const auto shown = jsonString(*text, "text");
    ASSERT_TRUE(shown);
    // One digit followed by " / 4" makes five characters, for example "1 / 4". The digit is
    // compared with the count in the state report, which is possible because the dump and the end
    // of the run fall on the same frame, 60.
    EXPECT_EQ(shown->size(), 5u);
    EXPECT_EQ(shown->substr(1), " / 4");
    EXPECT_EQ(std::to_string(static_cast<int>(*jsonNumber(out, "load_count_common"))), shown->substr(0, 1));
    EXPECT_EQ(jsonString(*text, "font"), "fonts/slot_font_gyo_white.fnt");
    EXPECT_TRUE(dumpNode(d, "id_load_tex"));
}

TEST_F(Program, SameSeedScriptAndDateGiveIdenticalDumps) {
    const std::string script =
        writeScript("r.txt", "50 tap 240 160\n140 dump " + dir + "/mid.json\n200 tap 96 160\n");
    for (const char* name : {"one", "two"}) {
        // Each run has its own save folder. With a shared one the second run would load the record
        // of the first and not start from the same state.
        ASSERT_EQ(run({"--frames", "300", "--save-dir", dir + "/" + name, "--seed", "42", "--date", "2026-05-05",
                       "--script", script, "--dump-tree", dir + "/" + name + ".json"}),
                  0)
            << err;
        // Both runs use the same script and so write the same mid.json. It is renamed after each
        // run, before the next one overwrites it.
        std::rename((dir + "/mid.json").c_str(), (dir + "/" + name + "-mid.json").c_str());
    }
    const std::string one = readWholeFile(dir + "/one.json");
    // Two empty dumps would compare equal, so this check makes sure that there is something to
    // compare.
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, readWholeFile(dir + "/two.json"));
    EXPECT_EQ(readWholeFile(dir + "/one-mid.json"), readWholeFile(dir + "/two-mid.json"));
}

}  // namespace
