// The one reset: a whole scripted run, the world reset, and the same run
// again in the same process give the same scene dump and state report. A
// global that the reset forgets (or a cache the engine keeps) shows up as a
// difference between the two runs.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/game_world.h"
#include "app/globals.h"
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

// What of the world a game leaves behind that a reset must take away: every
// plain shared value, the record, the pools, each machine's cycle, the reels'
// outcome and the screens' state and node pointers (a node pointer kept over
// a reset would point into a scene that is gone). One entry a member, under
// its name, so a difference names the member.
using WorldLines = std::map<std::string, std::string>;
WorldLines worldLines(const GameWorld& w) {
    WorldLines out;
    auto add = [&out](const std::string& name, long long v) { out[name] = std::to_string(v); };
    auto addNode = [&out](const std::string& name, const void* p) { out[name] = p ? "a node" : "none"; };
#define SLOT_WORLD_LINE(type, name, start) out[#name] = std::to_string(w.name);
    SLOT_PLAIN_GLOBALS(SLOT_WORLD_LINE)
#undef SLOT_WORLD_LINE
    const UserData& u = w.userdata;
    add("userdata.coins", u.coins);
    add("userdata.jackpot", u.jackpot);
    add("userdata.experience", u.experience);
    add("userdata.level", u.level);
    add("userdata.spin_counter", u.spin_counter);
    add("userdata.login_day", u.login_day);
    add("userdata.charge_money", u.charge_money);
    add("userdata.shop_coins", u.shop_coins);
    add("userdata.login_coins", u.login_coins);
    add("userdata.last_game_id", u.last_game_id);
    add("userdata.unsaved_games", static_cast<long long>(u.unsaved_games.size()));
    add("userdata.credited_purchases", static_cast<long long>(u.credited_purchases.size()));
    for (int i = 0; i < kEffectPoolSize; ++i) {
        const Effect& e = w.effect[i];
        if (!e.active_flag && !e.owner && e.script_no == 0) continue;  // untouched entries stay out of the list
        add("effect[" + std::to_string(i) + "].script_no", e.script_no);
        add("effect[" + std::to_string(i) + "].active_flag", e.active_flag);
        addNode("effect[" + std::to_string(i) + "].owner", e.owner);
    }
    for (int i = 0; i < kObjectPoolSize; ++i) {
        const ObjectItem& o = w.obj[i];
        if (!o.active_flag && !o.owner && o.script_no == 0) continue;
        add("obj[" + std::to_string(i) + "].script_no", o.script_no);
        add("obj[" + std::to_string(i) + "].active_flag", o.active_flag);
        addNode("obj[" + std::to_string(i) + "].owner", o.owner);
    }
    const MachineFrame* frames[] = {&w.kanzashislot, &w.nangokuslot, &w.sengokuslot};
    for (const MachineFrame* m : frames) {
        const std::string n = "machine " + std::to_string(m->machineNo());
        add(n + ".machine_mode", m->machine_mode);
        add(n + ".spin_state", m->spin_state);
        add(n + ".reel_frame", m->reel_frame);
        add(n + ".lamp_mode", m->lamp_mode);
        add(n + ".free_total", m->free_total);
    }
    for (int k = 0; k < kReels; ++k) {
        add("drawpic.draw_reel[" + std::to_string(k) + "]", w.drawpic.draw_reel[k]);
        add("reel[" + std::to_string(k) + "].reel_status", w.reel[k].reel_status);
        add("reel[" + std::to_string(k) + "].strip_pos", w.reel[k].strip_pos);
        add("action.spin_frame[" + std::to_string(k) + "]", w.action.spin_frame[k]);
    }
    add("payout.pay_total", w.payout.pay_total);
    add("numeric.pic_status", w.numeric.pic_status);
    add("uilayer.auto_flag", w.uilayer.auto_flag);
    addNode("uilayer.personal_node", w.uilayer.personal_node);
    addNode("uilayer.display_node", w.uilayer.display_node);
    addNode("loading.root", w.loading.root);
    add("title.start_flag", w.title.start_flag);
    add("slotselect.select_status", w.slotselect.select_status);
    add("loginbonus.bonus_status", w.loginbonus.bonus_status);
    add("loginbonus.bonus_coin", w.loginbonus.bonus_coin);
    add("chargemenu.charge_status", w.chargemenu.charge_status);
    add("chargemenu.buy_index", w.chargemenu.buy_index);
    add("autoplay.played", w.autoplay.played);
    add("sound.current_music", w.sound.current_music);
    add("jackpot.step_no", w.jackpot.step_no);
    out["total_coin_display"] = w.total_coin_display == showCoinsInHud ? "the HUD" : "other";
    return out;
}

// The members of `got` that differ from `want`, one a line.
std::string differences(const WorldLines& got, const WorldLines& want) {
    std::string d;
    for (const auto& [name, value] : got) {
        const auto w = want.find(name);
        if (w == want.end()) d += "\n  " + name + " = " + value + " (a fresh world has no such entry)";
        else if (w->second != value) d += "\n  " + name + " = " + value + " (a fresh world: " + w->second + ")";
    }
    for (const auto& [name, value] : want) {
        if (!got.count(name)) d += "\n  " + name + " missing (a fresh world: " + value + ")";
    }
    return d;
}

TEST(OneReset, PutsBackEveryMemberAGameDirtied) {
    // The script above up to machine 1's second opening, then auto-play on
    // from frame 1250 instead of the lobby: at frame 1400 a spin is under way.
    std::string script_text = kScript;
    script_text = script_text.substr(0, script_text.find("1390 press")) + "1250 key a\n";
    std::vector<ScriptEvent> script;
    std::string error;
    ASSERT_TRUE(parseInputScript(script_text, script, error)) << error;
    eng::setLogEcho(false);
    const auto fresh = std::make_unique<GameWorld>();
    const WorldLines want = worldLines(*fresh);

    resetWorld();
    const std::string before = differences(worldLines(game_world), want);
    ASSERT_TRUE(before.empty()) << "the world before the game:" << before;
    const RunResult run = runOnce(script);
    ASSERT_EQ(run.exit_code, 0) << run.state;
    // The game wrote through the names the code uses: they are the world's.
    EXPECT_EQ(slot_type_id, 1);
    EXPECT_EQ(game_world.bet_coin_id, 3);
    EXPECT_TRUE(game_world.uilayer.auto_flag) << "auto-play should be on";
    EXPECT_GT(game_world.userdata.spin_counter, 0) << "auto-play should have spun";
    EXPECT_GT(countActiveEffects() + countActiveObjects(), 0) << "the spin should leave scripts running";
    EXPECT_NE(game_world.uilayer.personal_node, nullptr) << "the HUD should still hold its nodes";
    EXPECT_NE(differences(worldLines(game_world), want), "") << "the game should have changed the world";

    resetWorld();
    const std::string after = differences(worldLines(game_world), want);
    EXPECT_TRUE(after.empty()) << "members the reset left as the game had them:" << after;
}

}  // namespace
