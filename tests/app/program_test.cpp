// The program as a user or a script runs it: options, the state report, the
// save folder, scripted input and the scene dump.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/game_fixture.h"
#include "support/json_peek.h"

namespace {

class Program : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("prog"); }
    void TearDown() override { removeTree(dir); }

    std::string writeScript(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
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
    EXPECT_EQ(readStoreInt(save + "/store.db", "Login_Day", found), -1);
    EXPECT_TRUE(found);
    EXPECT_EQ(readStoreInt(save + "/store.db", "Coin2", found), 2500000);
    EXPECT_EQ(readStoreInt(save + "/store.db", "Jackpot2", found), 5088825);
}

TEST_F(Program, DamagedSaveIsMovedAsideAndANewRecordStarts) {
    const std::string save = dir + "/save";
    std::filesystem::create_directories(save);
    std::ofstream(save + "/store.db") << "this is not a database, just some words of garbage";
    ASSERT_EQ(runGameProgram({"--headless", "--frames", "10", "--save-dir", save, "--state-json"}, out, err), 0);
    EXPECT_EQ(jsonNumber(out, "coins"), 2500000);
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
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
    const std::string long_line = writeScript("long.txt", "1 tap 1 2\n2 tap 1 2" + std::string(5000, ' ') + "\n");
    const std::vector<Case> cases = {
        {{"--script", bad_script}, "line 3"},
        {{"--script", bad_frame}, "line 1"},
        {{"--frames", "ten"}, "--frames"},
        {{"--date", "2026-02-30"}, "--date"},
        {{"--seed", "-1"}, "--seed"},
        {{"--bogus"}, "unknown option"},
        {{"--script", dir + "/missing.txt"}, "cannot read script"},
        {{"--script", dir}, "is not a regular file"},
        {{"--script", "/dev/zero"}, "is not a regular file"},
        {{"--script", long_line}, "line 2: longer than 4096 characters"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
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
    const std::string missing = dir + "/no/such/folder/d.json";
    const std::vector<Case> cases = {
        {{"--dump-tree", missing}, "", "dump: cannot write " + missing},
        {{"--dump-tree", "/dev/full"}, "", "dump: cannot write /dev/full"},
        {{"--script", writeScript("d.txt", "3 dump /dev/full\n")}, "", "dump: cannot write /dev/full"},
        {{"--state-json"}, "/dev/full", "state report: cannot write"},
        {{"--state-json"}, "&-", "state report: cannot write"},
    };
    for (const Case& c : cases) {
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
    ASSERT_EQ(run({"--frames", "2", "--save-dir", save}), 0) << err;
    // 1,000,000,123,456,789 coins and a jackpot near the largest amount.
    writeStoreInt(save + "/store.db", "Coin1", 1000000);
    writeStoreInt(save + "/store.db", "Coin2", 123456789);
    writeStoreInt(save + "/store.db", "Jackpot1", 9223372035);
    writeStoreInt(save + "/store.db", "Jackpot2", 999999999);
    ASSERT_EQ(run({"--frames", "2", "--save-dir", save, "--state-json"}), 0) << err;
    EXPECT_NE(out.find("\"coins\":1000000123456789,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"jackpot\":9223372035999999999,"), std::string::npos) << out;
}

TEST_F(Program, WithoutADisplayTheGameRunsAShortWhileHeadlessAndStops) {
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
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            std::vector<char*> argv{const_cast<char*>(SLOT_TEST_GAME_BIN)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(SLOT_TEST_GAME_BIN, argv.data());
            _exit(127);
        }
    }
    ~RunningGame() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // Still running (an ended game is left for stop() to reap).
    bool running() const {
        siginfo_t info{};
        return pid_ > 0 && waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }
    // Sends `sig` and waits for the end; the wait status.
    int stop(int sig) {
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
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
        sqlite3_close(db);
        // The dump at frame 5 says the frame loop, and so the signal handling, runs.
        const std::string ready = dir + "/ready-" + c.name + ".json";
        const std::string script = writeScript(std::string("s-") + c.name + ".txt", "5 dump " + ready + "\n");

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
        EXPECT_EQ(readStoreInt(save + "/store.db", "SpinCounter", found), 0);
        EXPECT_TRUE(found) << "the record was not saved on the way out";
        EXPECT_EQ(readStoreInt(save + "/store.db", "Coin2", found), 4321);
    }
}

TEST_F(Program, HelpListsEveryOption) {
    ASSERT_EQ(runGameProgram({"--help"}, out, err), 0);
    for (const char* opt : {"--headless", "--frames", "--save-dir", "--seed", "--date", "--script", "--state-json",
                            "--dump-tree", "--load-frames", "--unpaced", "--quick"}) {
        EXPECT_NE(out.find(opt), std::string::npos) << opt;
    }
}

TEST_F(Program, TitleDumpShowsItsPicturesAndTheBlinkingStart) {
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
    EXPECT_NE(jsonBool(*start_a, "visible"), jsonBool(*start_b, "visible"));

    // 61 frames apart, only the start picture and the swaying background differ.
    const auto la = dumpNodeLines(a);
    const auto lb = dumpNodeLines(b);
    ASSERT_EQ(la.size(), lb.size());
    for (size_t i = 0; i < la.size(); ++i) {
        if (la[i] == lb[i]) continue;
        const auto name = jsonString(la[i], "name");
        EXPECT_TRUE(name == "start_btn_id" || name == "id_back_image") << "unexpected change: " << la[i];
    }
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
        ASSERT_EQ(run({"--frames", "300", "--save-dir", dir + "/" + name, "--seed", "42", "--date", "2026-05-05",
                       "--script", script, "--dump-tree", dir + "/" + name + ".json"}),
                  0)
            << err;
        std::rename((dir + "/mid.json").c_str(), (dir + "/" + name + "-mid.json").c_str());
    }
    const std::string one = readWholeFile(dir + "/one.json");
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, readWholeFile(dir + "/two.json"));
    EXPECT_EQ(readWholeFile(dir + "/one-mid.json"), readWholeFile(dir + "/two-mid.json"));
}

}  // namespace
