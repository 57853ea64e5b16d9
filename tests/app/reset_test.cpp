// The one reset: a whole scripted run, the world reset, and the same run
// again in the same process give the same scene dump and state report. A
// global that the reset forgets (or a cache the engine keeps) shows up as a
// difference between the two runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/input_script.h"
#include "app/tree_dump.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "support/game_fixture.h"

namespace {

// Title, the login roulette (spun and collected), lobby, bet panel, machine
// 1, the coin shop with a purchase, back to the lobby, the more-games view,
// machine 1 again: every screen the game has so far and a background pause;
// the run ends in the middle of the fade back to the lobby, so pools and
// screens are left busy for the reset to clear.
constexpr const char* kScript =
    "100 tap 240 160\n"
    "200 tap 240 160\n"
    "700 tap 240 160\n"
    "800 tap 96 160\n"
    "802 tap 300 221\n"
    "900 press id_ui_layer/id_coin_btn\n"
    "910 tap 300 133\n"
    "1000 press id_ui_layer/id_lobby_btn\n"
    "1100 background\n"
    "1130 foreground\n"
    "1150 tap 422 300\n"
    "1160 tap 422 300\n"
    "1200 tap 96 160\n"
    "1202 tap 300 89\n"
    "1390 press id_ui_layer/id_lobby_btn\n";

struct RunResult {
    std::string state;
    std::string dump;
    std::vector<std::string> log;
    int exit_code = -1;
};

RunResult runOnce(const std::vector<ScriptEvent>& script) {
    RunResult r;
    const std::string dir = makeTempDir("reset");
    LaunchOptions opt;
    opt.headless = true;
    opt.quiet = true;
    opt.asset_dir = SLOT_TEST_ASSET_DIR;
    opt.save_dir = dir;
    opt.frames = 1400;
    opt.setSeed(99);
    opt.setDate(2026, 12, 24);
    eng::clearRecordedLog();
    {
        GameSession session;
        std::string error;
        if (!session.start(opt, error)) {
            r.state = "could not start: " + error;
            return r;
        }
        r.exit_code = session.run(opt, script);
        r.state = session.stateJson();
        r.dump = dumpSceneTree(eng::Director::instance().getRunningScene(), session.frame());
        session.finish();
    }
    for (const std::string& line : eng::recordedLog()) {
        if (line.find(dir) == std::string::npos) r.log.push_back(line);  // the folders differ
    }
    removeTree(dir);
    return r;
}

TEST(OneReset, ASecondRunAfterTheResetIsTheSameAsTheFirst) {
    std::vector<ScriptEvent> script;
    std::string error;
    ASSERT_TRUE(parseInputScript(kScript, script, error)) << error;
    eng::setLogEcho(false);

    resetWorld();
    const RunResult first = runOnce(script);
    resetWorld();
    const RunResult second = runOnce(script);
    resetWorld();

    ASSERT_EQ(first.exit_code, 0) << first.state;
    EXPECT_NE(first.state.find("\"mode_no\":32"), std::string::npos) << "the script should end in machine 1: " << first.state;
    EXPECT_NE(first.state.find("\"bet_coin_id\":3"), std::string::npos) << "the second bet panel chose row 3: " << first.state;
    EXPECT_NE(first.state.find("\"charge_money\":10"), std::string::npos) << "pack 3 was bought: " << first.state;
    EXPECT_EQ(first.state, second.state);
    EXPECT_EQ(first.dump, second.dump);
    EXPECT_EQ(first.log, second.log);
}

}  // namespace
