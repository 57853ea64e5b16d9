// The game history panel over a machine: H opens it only on an idle
// machine, the list shows the kept games newest first, the selected game's
// window is drawn with its own machine's symbols and its lines over them,
// scrolling stays in bounds, and closing leaves the machine exactly as it was.
// The kept games are written into the store directly, as the record save does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/input_script.h"
#include "app/slot.h"
#include "app/tree_dump.h"
#include "engine/director.h"
#include "engine/extra_nodes.h"
#include "engine/files.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "engine/textures.h"
#include "machines/kanzashi_slot.h"
#include "machines/spin_cycle.h"
#include "reels/pay_out.h"
#include "reels/win_lamp.h"
#include "rules/game_history.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "support/game_fixture.h"
#include "ui/history_panel.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

namespace {

// Node lookups start at the slot scene, so this path begins with the panel's own name; with the
// panel closed, every path built on it finds nothing.
const std::string kBody = std::string(kHistoryPanelName) + "/id_history_body";

class HistoryPanelTest : public GameFixture {
protected:
    void openMachine1(const std::string& dir = "") {
        LaunchOptions o;
        o.setDate(2026, 12, 24);
        o.setSeed(11);
        o.save_dir = dir;
        launch(o);
        steps(99);
        session.tap(10, 10);
        ASSERT_TRUE(passLoginBonusToLobby());
        ASSERT_TRUE(openMachineFromLobby(1));
        ASSERT_TRUE(stepUntil([] { return idle(); }, 600)) << "the machine never came to rest";
    }
    // At rest with the spin button free.
    static bool idle() { return kanzashislot.machine_mode == kMachineNormal && kanzashislot.spin_state == kSpinIdle; }

    // A game of `machine` at bet `step` whose window counts up through the symbols.
    static GameRecord game(int64_t id, int machine, int step, int64_t credited, int feature = kHistoryNoFeature) {
        GameRecord g;
        g.id = id;
        g.time = 1798100000 + id * 60;
        g.machine = machine;
        g.bet_step = step;
        g.bet = getBetCoin(static_cast<unsigned>(machine), static_cast<unsigned>(step), kWinLines);
        for (int r = 0; r < kVisibleRows; ++r) {
            for (int k = 0; k < kReels; ++k) g.window[r][k] = 1 + (r * kReels + k + static_cast<int>(id)) % 12;
        }
        g.feature = feature;
        g.credited = credited;
        g.coins_after = 2500000 - g.bet + credited;
        return g;
    }
    static void keep(const std::vector<GameRecord>& games) {
        auto& store = eng::KeyValueStore::instance();
        store.beginBatch();
        for (const GameRecord& g : games) ASSERT_TRUE(appendGame(store, g));
        ASSERT_TRUE(store.commitBatch());
    }
    static std::vector<GameRecord> games(int n, int machine = 1) {
        std::vector<GameRecord> out;
        // Each game's win tells it apart: game i credited 100 x i.
        for (int i = 1; i <= n; ++i) out.push_back(game(i, machine, (i - 1) % kBetSteps, 100 * i));
        return out;
    }

    // The key is given before the step, so its effect can be checked as soon as this returns.
    void pressKey(eng::Key k) {
        session.key(k);
        step();
    }
    // Looked up afresh on each call; a null result is how the tests tell that the panel is closed.
    static HistoryPanel* panel() { return HistoryPanel::find(); }
    static eng::Node* node(const std::string& path) { return findChildPath(Slot::getSlotScene(), path); }
    static std::string labelText(const std::string& path) {
        const eng::Node* n = node(path);
        return n && n->kind() == eng::NodeKind::Label ? static_cast<const eng::Label*>(n)->getString() : "<none>";
    }
    // Row and column count from 1, and the row is the place on screen, not the game: after
    // scrolling, row 1 holds whichever game is at the top of the view. Columns are time, machine,
    // bet, won and feature.
    static std::string cell(int row, int col) {
        return labelText(kBody + "/id_history_rows/id_history_row" + std::to_string(row) + "/id_col" +
                         std::to_string(col));
    }
};

TEST_F(HistoryPanelTest, HOpensItOnlyOverAnIdleMachineAndHEscapeOrBackspaceCloseIt) {
    // The steps of openMachine1 are written out here because H must also be tried in the lobby,
    // before any machine is open.
    LaunchOptions o;
    o.setDate(2026, 12, 24);
    o.setSeed(11);
    launch(o);
    steps(99);
    session.tap(10, 10);
    ASSERT_TRUE(passLoginBonusToLobby());
    pressKey(eng::Key::H);
    EXPECT_EQ(panel(), nullptr) << "no history over the lobby";
    ASSERT_TRUE(openMachineFromLobby(1));
    ASSERT_TRUE(stepUntil([] { return idle(); }, 600));

    // Each closing key closes it; none of them reaches the machine or the game.
    for (eng::Key close : {eng::Key::H, eng::Key::Escape, eng::Key::Backspace}) {
        SCOPED_TRACE(eng::keyName(close));
        pressKey(eng::Key::H);
        ASSERT_NE(panel(), nullptr);
        pressKey(close);
        EXPECT_EQ(panel(), nullptr);
        // The quit and close flags would show a key that shut the panel and was then also acted on
        // by the game or the machine.
        EXPECT_FALSE(eng::Director::instance().quitRequested());
        EXPECT_FALSE(slot_close_flag);
        EXPECT_FALSE(pending_close);
        EXPECT_EQ(mode(), kModeMachine1);
    }

    // Mid-spin: not opened, neither then nor later.
    pressKey(eng::Key::Space);
    ASSERT_TRUE(stepUntil([] { return kanzashislot.spin_state == kSpinStateReelsTurning; }, 300));
    pressKey(eng::Key::H);
    EXPECT_EQ(panel(), nullptr);
    // The second look, once the reels have stopped, shows that an H pressed during the spin is not
    // remembered and acted on later.
    ASSERT_TRUE(stepUntil([] { return idle(); }, 3000));
    EXPECT_EQ(panel(), nullptr);

    // Auto-play on: the machine never rests for it.
    pressKey(eng::Key::A);
    ASSERT_TRUE(uilayer.auto_flag);
    // H is pressed on every frame, so the short gaps between one automatic spin and the next are
    // tried as well.
    for (int i = 0; i < 120; ++i) {
        session.key(eng::Key::H);
        step();
        ASSERT_EQ(panel(), nullptr) << "frame " << i << " of auto-play";
    }
    pressKey(eng::Key::A);
    ASSERT_FALSE(uilayer.auto_flag);
    // The spin under way when auto-play is switched off has to end first, or the next check would
    // pass merely because the machine was busy.
    ASSERT_TRUE(stepUntil([] { return idle(); }, 3000));

    // Under a message box the machine hears no key.
    auto box = MessageBoxSP::create("Post your big win?", "", 2);
    // Checked before the move below, which hands the box over to the scene and leaves this pointer
    // empty.
    ASSERT_NE(box, nullptr);
    Slot::getSlotScene()->addChild(std::move(box), 100);
    pressKey(eng::Key::H);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(HistoryPanelTest, TheListShowsTheKeptGamesNewestFirstOrSaysThereAreNone) {
    openMachine1();
    pressKey(eng::Key::H);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(labelText(kBody + "/id_history_empty"), "No games yet");
    EXPECT_EQ(node(kBody + "/id_history_rows"), nullptr);
    EXPECT_EQ(panel()->selected(), -1);
    pressKey(eng::Key::Down);  // nothing to move through
    session.wheel(-3.0f);
    step();
    EXPECT_EQ(panel()->selected(), -1);
    pressKey(eng::Key::H);

    std::vector<GameRecord> kept = {game(1, 1, 0, 0), game(2, 2, 0, 1250, kHistoryFree),
                                    game(3, 3, 0, 0, kHistoryBonus), game(4, 1, 2, 30000)};
    kept[0].jackpot = true;
    kept[2].time = kept[1].time - 3600;  // an older clock does not reorder: the id does
    keep(kept);
    pressKey(eng::Key::H);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(node(kBody + "/id_history_empty"), nullptr);
    ASSERT_EQ(panel()->games().size(), 4u);
    struct Row {
        const char* machine;
        const char* bet;
        const char* won;
        const char* feature;
    };
    const Row want[] = {
        {"Kanzashi", "20,000", "30,000", "-"},
        {"Sengoku", "20,000", "0", "Bonus"},
        {"Nangoku", "10,000", "1,250", "Free"},
        {"Kanzashi", "5,000", "0", "Jackpot"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const GameRecord& g = kept[3 - static_cast<size_t>(i)];
        EXPECT_EQ(cell(i + 1, 1), HistoryPanel::timeText(g.time));
        EXPECT_EQ(cell(i + 1, 2), want[i].machine);
        EXPECT_EQ(cell(i + 1, 3), want[i].bet);
        EXPECT_EQ(cell(i + 1, 4), want[i].won);
        EXPECT_EQ(cell(i + 1, 5), want[i].feature);
        EXPECT_TRUE(node(kBody + "/id_history_rows/id_history_row" + std::to_string(i + 1))->isVisibleInTree());
    }
    for (int i = 5; i <= HistoryPanel::kRowsShown; ++i) {
        EXPECT_FALSE(node(kBody + "/id_history_rows/id_history_row" + std::to_string(i))->isVisibleInTree())
            << "row " << i << " has no game";
    }
    EXPECT_EQ(labelText(kBody + "/id_history_totals1"), "Spins 4     Bet 55,000     Won 31,250     Largest win 30,000");
    EXPECT_EQ(labelText(kBody + "/id_history_totals2"),
              "Free games 1 (0 played)     Zone 0 (0 played)     Bonus 1     Jackpot 1");
}

// A game over while the store refused its saves is listed before the kept ones.
TEST_F(HistoryPanelTest, AGameWaitingForASaveIsListedNewest) {
    openMachine1();
    keep({game(1, 1, 0, 100), game(2, 1, 0, 200)});
    userdata.unsaved_games = {game(3, 2, 1, 3000)};
    pressKey(eng::Key::H);
    ASSERT_NE(panel(), nullptr);
    ASSERT_EQ(panel()->games().size(), 3u);
    EXPECT_EQ(cell(1, 2), "Nangoku");
    EXPECT_EQ(cell(1, 4), "3,000");
    EXPECT_EQ(cell(2, 4), "200");
}

TEST_F(HistoryPanelTest, TheListTimeIsTheLocalClock) {
    const char* tz = std::getenv("TZ");
    // Copied into a string because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string old = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(HistoryPanel::timeText(1798100000), "12-24 08:13");
    // POSIX zone strings count west of Greenwich as positive, so "JST-9" is nine hours ahead of
    // UTC: 08:13 becomes 17:13.
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(HistoryPanel::timeText(1798100000), "12-24 17:13");
    // An unset TZ and an empty one are different settings, so a variable that was not there is
    // removed again. The zone belongs to the whole process and would otherwise carry over into
    // later tests.
    if (tz) {
        setenv("TZ", old.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(HistoryPanelTest, TheSelectedGameShowsItsOwnMachinesSymbolsWithItsLinesOverThem) {
    openMachine1();
    GameRecord nangoku = game(1, 2, 1, 2100, kHistoryFree);
    for (int k = 0; k < kReels; ++k) nangoku.window[kLineRows[3][k]][k] = 3;  // line 4 holds five 3s
    nangoku.window[0][1] = nangoku.window[3][2] = nangoku.window[2][4] = kPicFree;
    nangoku.lines = {{4, 3, 5, 2000}, {0, kPicFree, 3, 100}};
    GameRecord damaged = game(2, 1, 0, 0);  // a row from a damaged file: no such machine, symbol or line
    damaged.machine = 7;
    damaged.window[1][1] = 99;
    damaged.lines = {{77, 3, 3, 10}};
    keep({nangoku, damaged});
    // The store's damaged row is left out as it is read; the panel itself
    // still draws any game it is given safely (here one handed in from memory).
    damaged.id = 3;
    userdata.unsaved_games = {damaged};
    pressKey(eng::Key::H);
    ASSERT_NE(panel(), nullptr);
    ASSERT_EQ(panel()->games().size(), 2u) << "the stored damaged row is left out";
    EXPECT_EQ(cell(1, 2), "?");
    pressKey(eng::Key::Down);
    ASSERT_EQ(panel()->selected(), 1);

    const std::string win = kBody + "/id_history_game/id_history_window/";
    auto cellSprite = [&](int r, int k) -> const eng::Sprite* {
        const eng::Node* n = node(win + "id_history_cell" + std::to_string(r + 1) + "_" + std::to_string(k + 1));
        return n && n->kind() == eng::NodeKind::Sprite ? static_cast<const eng::Sprite*>(n) : nullptr;
    };
    for (int r = 0; r < kVisibleRows; ++r) {
        for (int k = 0; k < kReels; ++k) {
            SCOPED_TRACE("row " + std::to_string(r) + " reel " + std::to_string(k));
            const eng::Sprite* s = cellSprite(r, k);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getPictureName(), "pic" + std::to_string(nangoku.window[r][k]) + "_1_1.png");
            ASSERT_NE(s->getSpriteFrame(), nullptr);
            EXPECT_NE(s->getSpriteFrame()->texture_path.find("/nangoku/"), std::string::npos)
                << s->getSpriteFrame()->texture_path << ": the game's own machine, not the open one";
        }
    }
    // Line 4 in its colour through the centres of its five cells, out past both ends;
    // the scattered FREE symbols ringed.
    const eng::Node* lines = node(win + "id_history_lines");
    ASSERT_NE(lines, nullptr);
    const auto& segs = static_cast<const eng::DrawNode*>(lines)->getSegments();
    const LineColor lc = lineColor(3);
    std::vector<eng::Segment> inked;
    for (const eng::Segment& s : segs) {
        if (s.color.r == lc.r && s.color.g == lc.g && s.color.b == lc.b) inked.push_back(s);
    }
    ASSERT_EQ(inked.size(), static_cast<size_t>(kReels + 1));
    for (int k = 0; k < kReels; ++k) {
        const eng::Vec2 c = cellSprite(kLineRows[3][k], k)->getPosition();
        EXPECT_FLOAT_EQ(inked[static_cast<size_t>(k)].to.x, c.x) << "reel " << k;
        EXPECT_FLOAT_EQ(inked[static_cast<size_t>(k)].to.y, c.y) << "reel " << k;
    }
    EXPECT_LT(inked.front().from.x, cellSprite(0, 0)->getPosition().x - 16.0f);
    EXPECT_GT(inked.back().to.x, cellSprite(0, kReels - 1)->getPosition().x + 16.0f);
    size_t free_cells = 0;
    for (const auto& row : nangoku.window) free_cells += static_cast<size_t>(std::count(row, row + kReels, kPicFree));
    EXPECT_EQ(segs.size(), 2 * inked.size() + 4 * free_cells) << "an edge under each line segment, four sides a FREE cell";
    EXPECT_EQ(labelText(kBody + "/id_history_game/id_history_pay1"), "Line 4   5 x");
    EXPECT_EQ(labelText(kBody + "/id_history_game/id_history_pay_amount1"), "2,000");
    EXPECT_EQ(labelText(kBody + "/id_history_game/id_history_pay2"), "Scatter   3 x");

    // Nangoku's frame lists are registered while the panel shows, and only then.
    const auto nangokuListed = [] {
        auto& files = eng::FileUtils::instance();
        const std::vector<std::string> paths = files.getSearchPaths();
        files.setSearchPaths({"ld/android/nangoku"});
        const bool listed = eng::SpriteFrameCache::instance().isSpriteFramesWithFileLoaded("tex_slot2.plist");
        files.setSearchPaths(paths);
        return listed;
    };
    EXPECT_TRUE(nangokuListed());

    // The damaged game draws plain cells and no line, and nothing breaks.
    pressKey(eng::Key::Up);
    ASSERT_EQ(panel()->selected(), 0);
    EXPECT_EQ(cellSprite(1, 1)->getPictureName(), "");
    EXPECT_TRUE(static_cast<const eng::DrawNode*>(node(win + "id_history_lines"))->getSegments().empty());


    // Closed, the shared frame names are the open machine's again.
    pressKey(eng::Key::Escape);
    const eng::SpriteFrame* f = eng::SpriteFrameCache::instance().getSpriteFrameByName("pic3_1_1.png");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->texture_path.find("/kanzashi/"), std::string::npos) << f->texture_path;
    EXPECT_FALSE(nangokuListed());
}

TEST_F(HistoryPanelTest, KeysWheelButtonsAndClicksStayInsideTheList) {
    openMachine1();
    keep(games(30));
    pressKey(eng::Key::H);
    HistoryPanel* p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->maxTop(), 30 - HistoryPanel::kRowsShown);
    EXPECT_EQ(p->selected(), 0);
    EXPECT_EQ(cell(1, 4), "3,000") << "the newest game on top";

    pressKey(eng::Key::Up);
    EXPECT_EQ(p->selected(), 0);
    EXPECT_EQ(p->top(), 0);
    for (int i = 0; i < 40; ++i) session.key(eng::Key::Down);
    step();
    EXPECT_EQ(p->selected(), 29);
    EXPECT_EQ(p->top(), p->maxTop()) << "the selection is kept in view";
    EXPECT_EQ(cell(HistoryPanel::kRowsShown, 4), "100") << "the oldest game on the last row";

    session.wheel(3.0f);  // up, towards the newer games
    step();
    EXPECT_EQ(p->top(), p->maxTop() - 3);
    EXPECT_EQ(p->selected(), 29) << "the wheel moves the list, not the selection";
    session.wheel(500.0f);
    step();
    EXPECT_EQ(p->top(), 0);
    session.wheel(-500.0f);
    step();
    EXPECT_EQ(p->top(), p->maxTop());

    ASSERT_TRUE(session.press(kBody + "/id_history_up"));
    step();
    EXPECT_EQ(p->top(), p->maxTop() - (HistoryPanel::kRowsShown - 1));
    ASSERT_TRUE(session.press(kBody + "/id_history_rows/id_history_row3"));
    step();
    EXPECT_EQ(p->selected(), p->top() + 2);
    EXPECT_EQ(labelText(kBody + "/id_history_game/id_history_game_head").find("Game " +
                                                                            std::to_string(30 - p->selected())),
              0u);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(session.press(kBody + "/id_history_up"));
        step();
    }
    EXPECT_EQ(p->top(), 0);
    ASSERT_TRUE(session.press(kBody + "/id_history_close"));
    step();
    EXPECT_EQ(panel(), nullptr);
}

// A script file reaches the panel as a player would: H, the wheel, a click
// on a row, Escape; a dump while it shows holds it, the run goes on after.
TEST_F(HistoryPanelTest, AScriptDrivesItWithKeysTheWheelAndClicks) {
    openMachine1();
    keep(games(20));
    // Script lines and the frame limit use the session's absolute frame count, and opening the
    // machine has already used some, so both are offset from here.
    const long f = session.frame();
    const std::string shown = save_dir + "/shown.json", after = save_dir + "/after.json";
    const std::string row = kBody + "/id_history_rows/id_history_row2";
    std::string text;
    // Frame 4 has both a key and a dump. They must run in the order listed, or the dump would
    // still show the game selected before the key.
    for (const auto& [at, line] : std::vector<std::pair<long, std::string>>{
             {1, "key h"}, {2, "wheel -5"}, {3, "press " + row}, {4, "key down"}, {4, "dump " + shown},
             {5, "key escape"}, {6, "dump " + after}}) {
        text += std::to_string(f + at) + " " + line + "\n";
    }
    std::vector<ScriptEvent> script;
    std::string error;
    ASSERT_TRUE(parseInputScript(text, script, error)) << error;
    LaunchOptions o;
    o.frames = f + 10;
    ASSERT_EQ(session.run(o, script), 0);
    EXPECT_EQ(session.frame(), f + 10) << "Escape closed the panel and did not end the run";
    EXPECT_EQ(panel(), nullptr);

    // A file that cannot be opened gives an empty string, which the ASSERTs below catch before the
    // contents are searched.
    auto slurp = [](const std::string& path) {
        std::string out;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) out.append(buf, n);
            std::fclose(file);
        }
        return out;
    };
    const std::string during = slurp(shown), later = slurp(after);
    ASSERT_FALSE(during.empty());
    ASSERT_FALSE(later.empty());
    // Scrolled 5 rows down, row 2 clicked (game 20 - 6 = 14), then one down: game 13.
    EXPECT_NE(during.find("\"text\":\"Game 13 "), std::string::npos);
    EXPECT_EQ(later.find(kHistoryPanelName), std::string::npos);
}

// The same seeded play with and without the panel: once it closes, the
// machine plays on as if it had never opened, whatever was looked at.
TEST_F(HistoryPanelTest, AfterClosingTheMachinePlaysOnExactlyAsWithoutIt) {
    const auto strip = [](std::string s) { return std::regex_replace(s, std::regex("\"frame\":[0-9]+"), ""); };
    std::vector<GameRecord> kept = games(12);
    kept[4] = game(5, 3, 4, 500);  // a Sengoku game to draw over Kanzashi
    kept[7] = game(8, 2, 2, 800);
    std::string plain_state, plain_tree;
    std::vector<std::string> dirs;
    for (const bool with_panel : {false, true}) {
        SCOPED_TRACE(with_panel ? "with the panel" : "without");
        const std::string dir = makeTempDir("history-run");
        dirs.push_back(dir);
        if (with_panel) {
            session.finish();
            resetWorld();
            modes.clear();
        }
        openMachine1(dir);
        keep(kept);
        const int spins_before = userdata.spin_counter;
        if (with_panel) {
            pressKey(eng::Key::H);
            ASSERT_NE(panel(), nullptr);
            for (int i = 0; i < 8; ++i) pressKey(eng::Key::Down);  // through both foreign games
            session.wheel(-2.0f);
            step();
            pressKey(eng::Key::Escape);
            ASSERT_EQ(panel(), nullptr);
        } else {
            step();  // the frame the other run's Escape closes the panel in, which plays on
        }
        // Two spins, then the machine comes to rest: the same frames of play in both runs.
        pressKey(eng::Key::Space);
        steps(900);
        pressKey(eng::Key::Space);
        steps(900);
        EXPECT_EQ(userdata.spin_counter, spins_before + 2) << "both spins were played";
        const std::string state = strip(session.stateJson());
        const std::string tree = strip(dumpSceneTree(eng::Director::instance().getRunningScene(), 0));
        if (!with_panel) {
            plain_state = state;
            plain_tree = tree;
        } else {
            EXPECT_EQ(state, plain_state);
            EXPECT_TRUE(tree == plain_tree) << "the scene differs from the run without the panel";
        }
    }
    session.finish();
    for (const std::string& d : dirs) removeTree(d);
}

}  // namespace
