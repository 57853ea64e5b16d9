// The three machine screens, headless from the lobby: their node tree, music
// and cells; normal play and the close back to the lobby; the cells' picture
// kinds, the lamp sequencer, reaches and lifted symbols on an open machine;
// a broken data file on opening.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/slot.h"
#include "app/tree_dump.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/textures.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/kanzashi_slot.h"
#include "machines/machine_defs.h"
#include "machines/machine_frame.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "machines/spin_cycle.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/pay_out.h"
#include "reels/picture.h"
#include "reels/reel.h"
#include "rules/sound.h"
#include "scene/sprite_helpers.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "settle/machine_table.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// Dereferences what machineFrame() gives without a check, so m must be the number of a real
// machine; for kMachineDefRows, one past the last row, that pointer is null.
MachineFrame& machine(int m) { return *machineFrame(m); }

int playMode(int m) { return kMachineModeTbl[m].play; }

// k counts reels from 0, but the clipping nodes are named from 1: cellSprite(2, 2) looks for
// id_clipping3/id_pic2_2. The result is null when no such node exists or it is not a sprite. A
// picture change may put another sprite in the cell, so look it up again after a step instead of
// keeping the pointer.
eng::Sprite* cellSprite(int k, int row) {
    return dynamic_cast<eng::Sprite*>(
        findChildPath(Slot::getSlotLayer(), "id_clipping" + std::to_string(k + 1) + "/id_pic" + std::to_string(k) +
                                                "_" + std::to_string(row)));
}

std::string cellFrame(int k, int row) {
    const eng::Sprite* s = cellSprite(k, row);
    return s ? s->getPictureName() : "<none>";
}

// Walks the whole object pool. The active flag is tested along with the script number, so an
// inactive entry that still holds the number does not count.
int activeObjects(unsigned script) {
    int n = 0;
    for (const ObjectItem& o : obj) n += o.active_flag && o.script_no == script ? 1 : 0;
    return n;
}

// The same count over the effect pool. Tests that may start with effects already running take this
// number first and compare against the difference.
int activeEffects(unsigned script) {
    int n = 0;
    for (const Effect& e : effect) n += e.active_flag && e.script_no == script ? 1 : 0;
    return n;
}

// The helpers build on each other in a fixed order: launch, lobby, open, close. A machine is
// opened from the lobby, so one that is open has to be closed before the next openMachine().
class MachineScreens : public GameFixture {
protected:
    // Date and seed are the same for each launch made here, so a test starts from the same
    // conditions on each run.
    void launchOn(const std::string& assets = "") {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(11);
        o.asset_dir = assets;
        launch(o);
    }
    // Through the title and the day's roulette to the lobby, with every
    // machine open (a record at level 20).
    void reachLobby() {
        ASSERT_TRUE(reachLobbyWithEveryMachine());
    }
    // ASSERT_TRUE in a helper returns from the helper alone. The failure is recorded, but the
    // calling test carries on with its next line.
    void openMachine(int m) { ASSERT_TRUE(openMachineFromLobby(m)); }
    // Waits until the master mode is the lobby again, since pressing the button only starts the
    // way back. A close that takes more than 100 frames is a failure.
    void closeMachine() {
        ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
        ASSERT_TRUE(stepUntilMode(kModeLobby, 100));
    }
    // Opens machine 1 and waits for normal play.
    void openForPlay(int m = 1) {
        launchOn();
        reachLobby();
        openMachine(m);
        // The machine passes through a 60-frame lead-in before normal play, so 100 frames leave
        // room for it.
        ASSERT_TRUE(stepUntil([&] { return machine(m).machine_mode == kMachineNormal; }, 100));
    }
};

// --- opening, playing, closing ------------------------------------------------------------

// Every row of the machines' table: each names its own screen, and what
// differs between the machines as behaviour is all there.
TEST(MachineDefs, EachRowRunsItsOwnMachine) {
    // Both ends of the table are refused: row 0 stands for no machine, and kMachineDefRows is the
    // first number past the last row. This test reads static tables only and needs no launch.
    EXPECT_EQ(machineDef(0), nullptr);
    EXPECT_EQ(machineDef(kMachineDefRows), nullptr);
    EXPECT_EQ(machineFrame(kMachineDefRows), nullptr);
    for (int m = 1; m < kMachineDefRows; ++m) {
        SCOPED_TRACE("row " + std::to_string(m));
        const MachineDef& def = kMachineDefs[m];
        EXPECT_EQ(def.number, m);
        ASSERT_NE(def.frame, nullptr);
        EXPECT_EQ(def.frame->machineNo(), m) << "the row's screen is another machine's";
        EXPECT_EQ(machineFrame(m), def.frame);
        // Comparing with the lower rows alone covers each pair once: row 3 is held against rows 1
        // and 2, and row 2 against row 1.
        for (int other = 1; other < m; ++other) EXPECT_NE(kMachineDefs[other].frame, def.frame) << "shared with row " << other;
        EXPECT_TRUE(def.init && def.update && def.close) << "an entry point is missing";
        EXPECT_TRUE(def.free_start && def.free_stop) << "the free-game wild feature is missing";
        EXPECT_TRUE(def.bonus_init && def.bonus_main && def.bonus_exit && def.bonus_abandon) << "the bonus game is missing";
    }
}

// A machine is a row in each row table and its own files. Every row walked
// here must be whole: each column a machine needs is set, and every file,
// archive and frame it names is in the pack the game ships.
TEST_F(MachineScreens, EveryMachineRowIsWholeAndNamesOnlyWhatThePackHas) {
    launchOn();
    auto& files = eng::FileUtils::instance();
    auto& frames = eng::SpriteFrameCache::instance();
    // Kept because the search path is replaced below for the archive lookups; the last line of the
    // test puts this list back.
    const std::vector<std::string> paths = files.getSearchPaths();
    // The null test has to come first, since *t on a null column would be an invalid read.
    auto isText = [](const char* t) { return t && *t; };
    // The common archives, as the title registers them.
    files.setSearchPaths({"ld/android"});
    for (int i = 1; i <= kArchivesPerGroup; ++i) {
        const std::string base = "tex_common" + std::to_string(i);
        ASSERT_TRUE(files.isFileExist(base + ".plist")) << base;
        frames.addSpriteFramesWithFile(base + ".plist", base + ".pvr.ccz");
    }
    // Collected across all machines. insert().second is false when the value is already in the
    // set, which is how a second machine using the same node is caught; modes_taken below works
    // the same way.
    std::set<std::string> lobby_nodes;
    // The master modes that are no machine's: a machine given one of them would never open.
    std::set<int> modes_taken = {kModeTitleAtlas,  kModeTitleInit, kModeTitle,      kModeResumeGate,  kModeLobbyGate,
                                 kModeLobbyInit,   kModeLobby,     kModeLoadingAtlas, kModeLoadingInit, kModeLoading,
                                 kModeShopSale,    kModeShopButton, kModeShop,      kModeLoginStart,  kModeLoginInit,
                                 kModeLogin};
    for (int m = 1; m < kMachineDefRows; ++m) {
        const MachineDef& def = kMachineDefs[m];
        const MachineFrameRow& look = kMachineFrameTbl[m];
        const MachineDataRow& data = kMachineDataTbl[m];
        SCOPED_TRACE("machine " + std::to_string(m) + " (" + (def.name ? def.name : "no name") + ")");

        // The data: every file there, and more games for more symbols.
        for (const char* file : {data.normal_file, data.free_file, data.high_file, data.payout_file}) {
            ASSERT_TRUE(isText(file)) << "a data file of kMachineDataTbl is not named";
            EXPECT_TRUE(files.isFileExist(file)) << "kMachineDataTbl names " << file << ", which the pack lacks";
        }
        // Index c stands for c + 3 symbols, so the three columns are 3, 4 and 5 symbols.
        for (int c = 0; c < 3; ++c) {
            EXPECT_GT(data.free_games[c], 0) << "free games for " << c + 3 << " symbols";
            EXPECT_GT(data.hight_games[c], 0) << "zone games for " << c + 3 << " symbols";
            // Equal counts are accepted, only a drop fails: 10, 10, 15 would pass and 10, 8, 15
            // would not. The c > 0 guard keeps c - 1 inside the array.
            if (c > 0) EXPECT_GE(data.free_games[c], data.free_games[c - 1]) << "fewer games for more symbols";
        }

        // The values of the screens.
        EXPECT_TRUE(isText(def.name) && isText(def.lobby_node) && isText(def.lobby_theme[0]) && isText(def.lobby_theme[1]))
            << "the lobby card or the history's name is missing";
        EXPECT_TRUE(lobby_nodes.insert(def.lobby_node ? def.lobby_node : "").second)
            << "lobby node " << def.lobby_node << " is another machine's too";
        EXPECT_GT(def.lobby_x, 0.0f);
        EXPECT_LT(def.lobby_x, 1.0f);
        // The level is the row plus one: a machine with open_row 9 must have open_level 10.
        EXPECT_EQ(def.open_level, def.open_row + 1) << "a locked card counts to another level than it opens at";
        // The music columns are indexes into bgm_name_list, so each must stay below kBgmCount.
        EXPECT_LT(look.music_normal, kBgmCount);
        EXPECT_LT(look.music_feature, kBgmCount);
        EXPECT_NE(look.music_normal, look.music_feature);
        // This one is an ASSERT because the next line uses the number as an index; going on with a
        // number out of range would read past object_script_tbl.
        ASSERT_LT(look.gate_object, static_cast<unsigned>(kObjectScriptCount));
        EXPECT_TRUE(object_script_tbl[look.gate_object]) << "the gate's object script " << look.gate_object << " does not exist";
        EXPECT_NE(kSpinCycleTbl[m].spin_reel_object, 0u) << "kSpinCycleTbl has no row for it";
        // Its own three master modes, each leading the master loop back to it.
        const MachineModes& modes = kMachineModeTbl[m];
        for (int mode : {modes.gate, modes.init, modes.play}) {
            // Each mode goes into the set as it is checked. A number repeated among the machine's
            // own three modes therefore fails just as one used by an earlier machine or by the
            // master modes does.
            EXPECT_TRUE(modes_taken.insert(mode).second) << "kMachineModeTbl gives it mode " << mode << ", which is taken";
            EXPECT_EQ(machineOfMode(mode), m) << "mode " << mode << " leads to another machine";
        }
        EXPECT_EQ(machineOfPlayMode(modes.play), m) << "its play mode " << modes.play << " is not its play";
        // Held reels add games only where the end step keeps the holds.
        if (def.held_reels_extend_series) EXPECT_NE(def.free_end, nullptr) << "held reels extend its series, yet no free_end keeps them";
        ASSERT_TRUE(def.pic_names && def.pic_actions) << "no symbol pictures";

        // Every frame it names, among its own archives and the common ones.
        ASSERT_TRUE(isText(look.folder));
        int archives = 0;
        // Registers the machine's archives while checking them, so the frame names gathered below
        // can be looked up in the cache.
        forEachMachineArchive(look.folder, [&](const std::string& base) {
            ++archives;
            EXPECT_TRUE(files.isFileExist(base + ".plist")) << look.folder << "/" << base << ".plist is not in the pack";
            frames.addSpriteFramesWithFile(base + ".plist", base + ".pvr.ccz");
        });
        EXPECT_GT(archives, 0);
        std::vector<std::string> named = {look.logo, look.back_free, look.back_zone, def.bonus_gate, def.shutter_upper,
                                          def.shutter_lower, def.rules_win_table, def.lobby_picture};
        // A null column becomes an empty string here, which the loop over the names reports as an
        // empty picture column.
        for (const char* item : def.thrown_items) named.push_back(item ? item : "");
        for (int symbol = 0; symbol < kSymbolIds; ++symbol) {
            EXPECT_FALSE(def.pic_names[symbol].empty()) << "symbol " << symbol << " has no pictures";
            for (const char* frame : def.pic_names[symbol]) named.push_back(frame ? frame : "");
        }
        for (const std::string& frame : named) {
            EXPECT_FALSE(frame.empty()) << "a picture column is empty";
            // An empty name has already failed on the line above, so the lookup is skipped and the
            // same column is not reported twice.
            if (!frame.empty()) EXPECT_NE(frames.getSpriteFrameByName(frame), nullptr) << frame << " is in no archive";
        }
        // Taken out again before the next row; otherwise a frame that only this machine's archives
        // hold would make a wrong name in a later row look right. The common archives stay
        // registered for all rows.
        forEachMachineArchive(look.folder, [&](const std::string& base) { frames.removeSpriteFramesFromFile(base + ".plist"); });
    }
    files.setSearchPaths(paths);
}

// One launch carries all the machines in turn, so each opens in the state the one before left
// behind. What a close leaves running is checked at the end of each round, before the next machine
// can add entries of its own.
TEST_F(MachineScreens, EachMachineOpensPlaysAThousandFramesAndClosesWithoutATrace) {
    launchOn();
    reachLobby();
    for (const MachineDef& def : kMachineDefs) {
        if (!def.frame) continue;  // row 0: no machine
        const int m = def.number;
        SCOPED_TRACE("machine " + std::to_string(m));
        const MachineFrameRow& row = kMachineFrameTbl[m];
        openMachine(m);
        eng::Node* layer = Slot::getSlotLayer();
        ASSERT_NE(layer, nullptr);

        // The tree: five windows of seven cells, showing the window that was drawn.
        for (int k = 0; k < kReels; ++k) {
            ASSERT_NE(layer->getChildByName("id_clipping" + std::to_string(k + 1)), nullptr);
            for (int r = 0; r < kVisibleRows; ++r) {
                // Visible row r sits in cell r + 1, so the top row of the first reel is id_pic0_1.
                // The same offset holds wherever this file moves between draw_pic_tbl[row][reel]
                // and pic[reel][cell].
                EXPECT_EQ(cellFrame(k, r + 1), picFrameName(m, drawpic.draw_pic_tbl[r][k], 0))
                    << "reel " << k << " row " << r;
            }
        }
        const std::string dump = dumpSceneTree(eng::Director::instance().getRunningScene(), 0);
        std::istringstream lines(dump);
        int clips = 0, cells = 0, lamps = 0, segments = 0;
        for (std::string line; std::getline(lines, line);) {
            // The dump holds the whole scene, one node to a line. Only nodes whose parent path
            // lies under the machine's own layer are counted, so the HUD's nodes do not disturb
            // the totals.
            if (line.find("\"parent\":\"id_ui_slot_scene/id_ui_slot") == std::string::npos) continue;
            clips += line.find("\"kind\":\"clipping\"") != std::string::npos;
            // The gates are left out by name, which leaves the symbol cells alone: 5 reels of 7
            // cells make the 35 expected below.
            cells += line.find("\"name\":\"id_pic") != std::string::npos && line.find("\"kind\":\"sprite\"") != std::string::npos &&
                     line.find("gate") == std::string::npos;
            lamps += line.find("\"name\":\"Winlamp") != std::string::npos && line.find("\"visible\":false") != std::string::npos;
            segments += line.find("\"name\":\"id_winLine") != std::string::npos;
            EXPECT_EQ(line.find("\"has_picture\":false"), std::string::npos) << "a picture the pack lacks: " << line;
        }
        EXPECT_EQ(clips, 5);
        EXPECT_EQ(cells, 35);
        EXPECT_EQ(lamps, 50) << "every lamp starts hidden";
        // 300 segments against 50 lamps makes six segments to a lamp.
        EXPECT_EQ(segments, 300);
        eng::Node* logo = layer->getChildByName("id_title_label");
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(static_cast<eng::Sprite*>(logo)->getPictureName(), row.logo);
        eng::Node* backing = findChildPath(layer, "id_reel_frame0/id_reel_frame5");
        ASSERT_NE(backing, nullptr);
        EXPECT_EQ(backing->getColor().r, row.backing_rgb[0]);
        EXPECT_EQ(backing->getOpacity(), static_cast<int>(row.backing_opacity));
        // The state report tells the same window.
        std::string window = "\"window\":[";
        for (int r = 0; r < kVisibleRows; ++r) {
            window += r ? ",[" : "[";
            for (int k = 0; k < kReels; ++k) window += (k ? "," : "") + std::to_string(drawpic.draw_pic_tbl[r][k]);
            window += "]";
        }
        EXPECT_NE(session.stateJson().find(window + "]"), std::string::npos) << session.stateJson();

        // Music: silent through the 60-frame lead-in, then the machine's own track.
        step();
        EXPECT_FALSE(eng::Audio::instance().isBackgroundMusicPlaying());
        // One frame of the lead-in is already spent by the step above, so 70 more are enough to
        // reach the end of the 60 while still catching a lead-in that runs much too long.
        ASSERT_TRUE(stepUntil([&] { return machine(m).machine_mode == kMachineNormal; }, 70));
        EXPECT_EQ(eng::Audio::instance().currentMusic(), bgm_name_list[row.music_normal]);

        // Lamp mode 10 starts a line light only where the machine has one
        // (and once the light's script exists: an entry without one never frees itself).
        payout.line_pay[4].pay = 10;
        machine(m).setWinLampStatus(kLampAllOn, 180);
        step();
        EXPECT_EQ(activeObjects(9), row.lamp_line_object && object_script_tbl[9] ? 1 : 0);
        payout.initBetLine();

        // No button is pressed during these frames: an idle machine has to stay in normal play and
        // the master loop in this machine's play mode.
        steps(1000);
        EXPECT_EQ(machine(m).machine_mode, kMachineNormal);
        EXPECT_EQ(mode(), playMode(m));

        closeMachine();
        EXPECT_EQ(Slot::getSlotLayer(), nullptr);
        EXPECT_EQ(dumpSceneTree(eng::Director::instance().getRunningScene(), 0).find("id_clipping"), std::string::npos);
        eng::Node* master = Slot::getSlotScene();
        eng::Node* hud = Slot::getUILayer();
        // What still runs belongs to the master layer or the HUD (its panels included).
        auto outlivesTheMachine = [&](const eng::Node* owner) {
            if (owner == master) return true;
            for (const eng::Node* n = owner; n; n = n->getParent()) {
                if (n == hud) return true;
            }
            return false;
        };
        for (const ObjectItem& o : obj) {
            // Inactive entries are passed over; whatever owner they still hold is not followed.
            if (o.active_flag) {
                EXPECT_TRUE(outlivesTheMachine(o.owner)) << "object script " << o.script_no;
            }
        }
        for (const Effect& e : effect) {
            if (e.active_flag) {
                EXPECT_TRUE(outlivesTheMachine(e.owner)) << "effect script " << e.script_no;
            }
        }
    }
}

// --- cells ------------------------------------------------------------------------------------

TEST_F(MachineScreens, PictureKindsShowWhatTheMachinesActionTableSays) {
    openForPlay(1);
    // The third reel's cell for visible row 1. Each part below posts a symbol and a kind on it and
    // steps once; the step that handles the kind shows the picture and sets pending_kind back to
    // 0.
    Picture& cell = pic[2][2];
    const std::string before = cellFrame(2, 2);

    // Landing: nothing on an ordinary symbol, the landing animation on machine 1's long symbol.
    cell.cell_symbol = 3;
    cell.pending_kind = kPicKindLanded;
    // Taken before the step, so that the pointer comparison afterwards shows whether the cell
    // still has the same sprite.
    eng::Sprite* same = cellSprite(2, 2);
    step();
    EXPECT_EQ(cell.pending_kind, 0);
    EXPECT_EQ(cellSprite(2, 2), same) << "the sprite was not replaced";
    cell.cell_symbol = 13;
    cell.pending_kind = kPicKindLanded;
    step();
    EXPECT_EQ(cellFrame(2, 2), "pic13_3_1.png");
    // Frames enough for the animation to run out; a looping one would be likely to show some other
    // frame by now.
    steps(90);
    EXPECT_EQ(cellFrame(2, 2), "pic13_3_14.png") << "played once and kept its last frame";

    // A win on an ordinary symbol of reel 2: the plain picture and a highlight gone after 0.3 s.
    cell.cell_symbol = 4;
    cell.pending_kind = kPicKindWin;
    step();
    EXPECT_EQ(cellFrame(2, 2), "pic4_1_1.png");
    // The highlight is a child of the cell's sprite and is looked up after the step that creates
    // it. The pointer is used across the next twenty steps, during which no new kind is posted to
    // this cell.
    eng::Node* mask = cellSprite(2, 2)->getChildByName(cell.pic_mask_name);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(static_cast<eng::Sprite*>(mask)->getPictureName(), "pic4_8_1.png");
    // At 60 frames a second the 0.2 s wait is 12 frames and the end at 0.3 s is frame 18. Ten
    // steps fall inside the wait, and ten more go past the end of the fade.
    steps(10);
    EXPECT_EQ(mask->getOpacity(), 255) << "reel 2 waits 0.2 s";
    steps(10);
    EXPECT_EQ(mask->getOpacity(), 0);

    // A win on machine 1's long symbol loops its frames.
    cell.cell_symbol = 13;
    cell.pending_kind = kPicKindWin;
    step();
    EXPECT_EQ(cellFrame(2, 2), "pic13_5_18.png");
    steps(300);
    // An animation played once would have finished within 300 frames and left no running action.
    EXPECT_EQ(cellSprite(2, 2)->getNumberOfRunningActions(), 1u) << "still looping";

    // The high-chance text starts once until another kind is shown.
    const int texts = activeEffects(kEffZoneText);
    for (int i = 0; i < 2; ++i) {
        cell.cell_symbol = 10;
        cell.pending_kind = kPicKindHightStart;
        step();
    }
    EXPECT_EQ(activeEffects(kEffZoneText), texts + 1);
    cell.pending_kind = kPicKindSpin;
    step();
    cell.pending_kind = kPicKindHightStart;
    step();
    EXPECT_EQ(activeEffects(kEffZoneText), texts + 2);

    // An unknown kind stays posted; an unknown symbol shows nothing new.
    const std::string shown = cellFrame(2, 2);
    cell.pending_kind = 20;
    step();
    EXPECT_EQ(cell.pending_kind, 20);
    EXPECT_EQ(cellFrame(2, 2), shown);
    // Overwrites the kind left posted above by hand. This time the kind is a known one, so the
    // check is about symbol 14 alone.
    cell.pending_kind = kPicKindSpin;
    cell.cell_symbol = 14;
    step();
    EXPECT_EQ(cellFrame(2, 2), shown);
    (void)before;
}

// The second round posts the close while the gates already stand closed. The slide must set its
// start from base_x and not from where the gate is, or the second round would begin at the closed
// position.
TEST_F(MachineScreens, ClosingTheGatesTwiceSlidesFromTheSameStart) {
    openForPlay(1);
    Picture& cell = pic[0][1];
    eng::Node* clip = Slot::getSlotLayer()->getChildByName(cell.clip_node_name);
    eng::Node* left = clip->getChildByName(cell.gate_l_name);
    eng::Node* right = clip->getChildByName(cell.gate_r_name);
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->isVisible());
    for (int round = 0; round < 2; ++round) {
        cell.pending_kind = kPicKindGateClose;
        step();
        EXPECT_TRUE(cell.gate_closed);
        EXPECT_TRUE(left->isVisible() && right->isVisible());
        // The step that takes the kind puts the gate at its start and does not yet move it, so the
        // exact start can be compared here.
        EXPECT_FLOAT_EQ(left->getPositionX(), cell.base_x - 120.0f * view_ajust_w) << "round " << round;
        // Twenty frames cover the slide from 120 to 40 units off the centre, both scaled by
        // view_ajust_w. The right gate mirrors the left.
        steps(20);
        EXPECT_NEAR(left->getPositionX(), cell.base_x - 40.0f * view_ajust_w, 1e-3f);
        EXPECT_NEAR(right->getPositionX(), cell.base_x + 40.0f * view_ajust_w, 1e-3f);
    }
    cell.pending_kind = kPicKindGateOpen;
    step();
    steps(15);
    // The opening slide is over within 15 frames, and the gate is back where the closing slide
    // starts, 120 units out.
    EXPECT_FALSE(cell.gate_closed);
    EXPECT_NEAR(left->getPositionX(), cell.base_x - 120.0f * view_ajust_w, 1e-3f);
    reel[0].changeGateTexture(0, 2);
    EXPECT_EQ(static_cast<eng::Sprite*>(left)->getPictureName(), "gate3_2.png");
}

// --- lamps ---------------------------------------------------------------------------------------

TEST_F(MachineScreens, LampsLightTogetherThenOneByOne) {
    openForPlay(1);
    MachineFrame& m = kanzashislot;
    eng::Node* layer = Slot::getSlotLayer();
    // l counts lines from 0, and the two names differ: shown(6) reads Winlamp7 and id_winLine6_3.
    // Each call also checks that the lamp and that segment agree, so a use inside any expectation
    // tests both.
    auto shown = [&](int l) {
        const bool lamp = layer->getChildByName("Winlamp" + std::to_string(l + 1))->isVisible();
        const bool seg = layer->getChildByName("id_winLine" + std::to_string(l) + "_3")->isVisible();
        EXPECT_EQ(lamp, seg) << "lamp and line of line " << l + 1 << " go together";
        return lamp;
    };

    // One paying line: 10 -> 11 -> 12 -> 20 -> 30 -> 50, and it stays lit.
    payout.line_pay[6].pay = 40;
    m.setWinLampStatus(kLampAllOn, 180);
    step();
    EXPECT_EQ(m.lamp_mode, kLampAllHold);
    EXPECT_EQ(m.lamp_lines, 1u);
    EXPECT_TRUE(shown(6));
    EXPECT_FALSE(shown(5));
    // The hold lasts the 180 frames given to setWinLampStatus(). Switching on and switching off
    // each take a step of their own, which is why single steps stand between the long waits.
    steps(180);
    EXPECT_EQ(m.lamp_mode, kLampAllOff);
    step();
    EXPECT_EQ(m.lamp_mode, kLampDark);
    EXPECT_FALSE(shown(6));
    steps(180);
    EXPECT_EQ(m.lamp_mode, kLampOneOn);
    step();
    EXPECT_EQ(m.lamp_mode, kLampDone);
    // More than two holds of 180 frames, so a sequence that still cycled would have changed by
    // now. A single line has nothing to alternate with and stays lit.
    steps(400);
    EXPECT_TRUE(shown(6));

    // Two lines cycle every 180 frames, in line order, back to the first.
    payout.line_pay[2].pay = 10;
    m.setWinLampStatus(kLampAllOn, 180);
    step();
    EXPECT_TRUE(shown(2) && shown(6));
    // From here it takes 180 frames lit, 1 to switch off, 180 dark and 1 to light the first line:
    // 362 steps, inside the 400 allowed.
    ASSERT_TRUE(stepUntil([&] { return m.lamp_mode == kLampOneHold; }, 400));
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(6));
    steps(180);
    // The last frame of the hold moves lamp_line on, but the lamps themselves change in the next
    // step. That is why the number is checked first and the picture one step later.
    EXPECT_EQ(m.lamp_line, 6u);
    step();
    EXPECT_TRUE(shown(6));
    EXPECT_FALSE(shown(2));
    steps(181);
    EXPECT_EQ(m.lamp_line, 2u) << "after the last line the first";

    // The spin start puts everything out.
    m.setWinLampStatus(kLampOff, 0);
    step();
    EXPECT_EQ(m.lamp_mode, kLampIdle);
    for (int l = 0; l < kLines; ++l) EXPECT_FALSE(shown(l)) << l;

    // The delay before a long picture's lines.
    m.setWinLampStatus(kLampDelay, 180);
    steps(59);
    EXPECT_EQ(m.lamp_mode, kLampDelay);
    step();
    EXPECT_EQ(m.lamp_mode, kLampAllOn);
}

// --- reaches and lifted symbols ------------------------------------------------------------------

TEST_F(MachineScreens, LiftedSymbolsShowAboveTheFrameAndEndWhenTheyReturn) {
    openForPlay(1);
    // Reel 1 shows free-game symbols in rows 0 and 2 and a high-chance symbol in row 1.
    drawpic.draw_pic_tbl[0][0] = kPicFree;
    drawpic.draw_pic_tbl[1][0] = kPicHight;
    drawpic.draw_pic_tbl[2][0] = kPicFree;
    drawpic.draw_pic_tbl[3][0] = 2;
    const int lifted_before = activeEffects(kEffLiftedSymbol);
    // A third argument of 0 lifts the cells showing the symbol for the given number of frames, and
    // 1 puts them back. Two free-game symbols and one high-chance symbol make the three copies
    // expected.
    reel[0].changeSpinPicPriority(0, kPicFree, 0, 50);
    reel[0].changeSpinPicPriority(0, kPicHight, 0, 50);
    EXPECT_EQ(activeEffects(kEffLiftedSymbol), lifted_before + 3);
    EXPECT_EQ(activeObjects(kObjCellLightFrame), 3);
    // lift_effect_no is the index in the effect pool of the copy standing in for this cell. The
    // reference is to the pool entry itself, so it has to be read before that entry is changed or
    // reused.
    const Effect& copy = effect[pic[0][1].lift_effect_no];
    EXPECT_EQ(copy.param_no, kPicFree);
    EXPECT_EQ(copy.time_frames, 50);
    EXPECT_EQ(copy.owner, Slot::getSlotLayer());
    // The first reel lies two columns left of the middle one, hence minus two cell widths. The
    // vertical offsets of -27 and 7 add up to 20 below the centre, with two cell heights above
    // that for the top row.
    EXPECT_FLOAT_EQ(copy.pos_x, center_pos_x - 2.0f * pic_ajust_w);
    EXPECT_FLOAT_EQ(copy.pos_y, center_pos_y - 27.0f + 7.0f + 2.0f * pic_ajust_h);
    for (int row = 1; row <= 3; ++row) EXPECT_FALSE(cellSprite(0, row)->isVisible()) << row;
    EXPECT_TRUE(cellSprite(0, 4)->isVisible());

    // Returning symbol 9 touches only its own two rows, and ends their copies.
    const int first = pic[0][1].lift_effect_no, third = pic[0][3].lift_effect_no;
    reel[0].changeSpinPicPriority(0, kPicFree, 1, 0);
    EXPECT_TRUE(cellSprite(0, 1)->isVisible());
    EXPECT_TRUE(cellSprite(0, 3)->isVisible());
    EXPECT_FALSE(cellSprite(0, 2)->isVisible()) << "the high-chance symbol stays lifted";
    // No step runs between the return and this check, so the entry is still seen in its end step
    // before the effect loop handles it.
    EXPECT_EQ(effect[first].step_no, kEffectStepEnd);
    EXPECT_EQ(effect[third].step_no, kEffectStepEnd);
    EXPECT_NE(effect[pic[0][2].lift_effect_no].step_no, kEffectStepEnd);

    // An entry that ended by its time and went to another effect is left alone.
    const int second = pic[0][2].lift_effect_no;
    // Plays out a reused entry: the cell keeps its old index while the entry now belongs to script
    // 20. Ending it by index alone would cut off another effect. The cell must still become
    // visible again.
    effect[second].script_no = 20;
    effect[second].step_no = 3;
    pic[0][2].returnReelPicPriority();
    EXPECT_EQ(effect[second].step_no, 3u);
    EXPECT_TRUE(cellSprite(0, 2)->isVisible());
}

// Sets up the spin by hand instead of pressing the button, so that the window stays the one
// written here. The reach has to be judged after the window is filled and before the reels start,
// because the stopping times come from that judgement.
TEST_F(MachineScreens, AReachSlowsTheNextReelAndLiftsTheSymbolsBeforeIt) {
    openForPlay(1);
    MachineFrame& m = kanzashislot;
    // Free-game symbols on reels 1 and 2: reels 3..5 get the reach.
    for (auto& row : drawpic.draw_pic_tbl)
        for (int& c : row) c = 1;
    // Row 1 of the first reel and row 2 of the second; the latter is cell pic[1][3], whose copy is
    // examined below. All other places hold symbol 1.
    drawpic.draw_pic_tbl[1][0] = kPicFree;
    drawpic.draw_pic_tbl[2][1] = kPicFree;
    action.judgeReelAction(52);
    for (int k = 0; k < kReels; ++k) reel[k].initSpinReel(k, pic_ajust_h / kReelStartSpeedDiv);
    m.reel_frame = 0;
    m.stopped_reels = 0;
    m.spin_state = kSpinStateReelsTurning;
    m.spin_count = 0;
    m.spin_wait = 1000000;  // the spin cycle waits in the turning state while the test looks
    // Drops the sounds made while opening, so a reach sound found below belongs to this spin.
    eng::Audio::instance().clearEvents();
    ASSERT_TRUE(stepUntil([&] { return m.stopped_reels == 2; }, 400));
    EXPECT_EQ(m.reel_frame, static_cast<uint32_t>(action.getSpinFrame(1) + 46));
    EXPECT_EQ(reel[2].reel_status, kReelRunReach);
    // The reach lights hand over to the spotlight in their first frame.
    EXPECT_EQ(activeObjects(kObjReachLights) + activeObjects(kObjSpotlight), 1);
    EXPECT_EQ(activeEffects(kEffLiftedSymbol), 2) << "the free-game symbols of reels 1 and 2";
    // The copy on reel 2 lives for the gap between the second and third reels' spin frames: with
    // 200 and 320, for example, 120 frames.
    EXPECT_EQ(effect[pic[1][3].lift_effect_no].time_frames, action.getSpinFrame(2) - action.getSpinFrame(1));
    bool reach_sound = false;
    for (const auto& e : eng::Audio::instance().events()) reach_sound |= e.path == se_name_list[kReachSe];
    EXPECT_TRUE(reach_sound);

    // Past the fifth reel nothing more is examined (a sixth reel would be read).
    ASSERT_TRUE(stepUntil([&] { return m.stopped_reels == 5; }, 2000));
    auto reachPresentations = [] { return activeObjects(kObjReachLights) + activeObjects(kObjSpotlight); };
    // A baseline taken as the last reel stops. The check in the loop allows the number to fall,
    // since a presentation may end, but not to rise.
    const int reaches = reachPresentations();
    for (int i = 0; i < 300; ++i) {
        step();
        ASSERT_LE(reachPresentations(), reaches) << "a reach started after the last reel, frame " << i;
    }
    EXPECT_EQ(m.stopped_reels, 5u);
    for (const Reel& r : reel) EXPECT_EQ(r.reel_status, kReelLanded);
}

// The window and the paying line are written by hand and setWinPicAction() is called directly. No
// step follows, so the kinds are read while still posted.
TEST_F(MachineScreens, WinPicturesGoToThePayingCellsAndLongPicturesPerMachine) {
    openForPlay(3);
    MachineFrame& m = sengokuslot;
    // A column of three wilds on reel 2 and two on reel 4 (rows 2, 3): machine 3's long pictures.
    for (auto& row : drawpic.draw_pic_tbl)
        for (int& c : row) c = 5;
    for (int r : {0, 1, 2}) drawpic.draw_pic_tbl[r][1] = kPicWild;
    for (int r : {2, 3}) drawpic.draw_pic_tbl[r][3] = kPicWild;
    drawpic.draw_pic_tbl[0][4] = kPicWild;  // a lone wild is no run
    payout.initBetLine();
    // Symbol 5 on three reels paying 30. The line is filled in after initBetLine(), which makes it
    // the one win of this test.
    payout.line_pay[0] = {5, 3, 30};  // line 1, top row, reels 1..3
    for (int k = 0; k < kReels; ++k)
        for (int r = 0; r < kStopRows; ++r) reel[k].cell_pic[r] = r >= 1 && r <= 4 ? drawpic.draw_pic_tbl[r - 1][k] : 1;
    // Differs on purpose from the table, which still has 5 in this place. The check on cell_symbol
    // below therefore shows that the posted symbol comes from the reel's cells and not from the
    // drawn window.
    reel[2].cell_pic[1] = kPicLong;  // machine 3 shows the kind on long symbols too
    const int before = activeEffects(33);
    m.setWinPicAction(kPicKindWin);
    EXPECT_TRUE(long_pic_flag);
    EXPECT_EQ(activeEffects(33), before + 2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pic[k][1].pending_kind, kPicKindWin) << k;
    EXPECT_EQ(pic[2][1].cell_symbol, kPicLong);
    EXPECT_EQ(pic[3][1].pending_kind, 0) << "reel 4 is not on the paying part of the line";
    // Each row of runs is reel, first row and length, all counted from 0 except the length. The
    // expected rows are 1, 0, 3 for the second reel and 3, 2, 2 for the fourth, in pool order; n <
    // 2 keeps a further effect from writing past the array.
    int runs[2][3] = {}, n = 0;
    for (const Effect& e : effect) {
        if (e.active_flag && e.script_no == 33 && n < 2) {
            runs[n][0] = static_cast<int>(e.param_b), runs[n][1] = e.param_no, runs[n][2] = static_cast<int>(e.param_a);
            ++n;
        }
    }
    EXPECT_EQ(runs[0][0], 1);
    EXPECT_EQ(runs[0][1], 0);
    EXPECT_EQ(runs[0][2], 3);
    EXPECT_EQ(runs[1][0], 3);
    EXPECT_EQ(runs[1][1], 2);
    EXPECT_EQ(runs[1][2], 2);
    m.resetWinPicAction(kPicKindSpin);
    EXPECT_TRUE(long_pic_flag) << "machine 3 keeps it until the next win display";
    // The last reel's cell 6 lies outside the visible rows, so this shows that the reset reaches
    // beyond the window and gives the cell its own reel symbol.
    EXPECT_EQ(pic[4][6].pending_kind, kPicKindSpin);
    EXPECT_EQ(pic[4][6].cell_symbol, reel[4].cell_pic[6]);
}

TEST_F(MachineScreens, LongSymbolRunsOnMachineOneLeaveTheirCellsToThePicture) {
    openForPlay(1);
    for (auto& row : drawpic.draw_pic_tbl)
        for (int& c : row) c = 2;
    // The first reel has the long symbol in rows 1 and 2, the second in row 1 only, and the third
    // a wild in row 1. The line through row 1 therefore pays on three reels, of which two show the
    // long symbol itself.
    drawpic.draw_pic_tbl[1][0] = drawpic.draw_pic_tbl[2][0] = kPicLong;
    drawpic.draw_pic_tbl[1][1] = kPicLong;
    drawpic.draw_pic_tbl[1][2] = kPicWild;
    for (int k = 0; k < kReels; ++k)
        for (int r = 1; r <= 4; ++r) reel[k].cell_pic[r] = drawpic.draw_pic_tbl[r - 1][k];
    payout.initBetLine();
    payout.line_pay[12] = {kPicLong, 3, 90};  // line 13: row 1 across
    const int before = activeEffects(33);
    kanzashislot.setWinPicAction(kPicKindWin);
    EXPECT_TRUE(long_pic_flag);
    EXPECT_EQ(activeEffects(33), before + 2) << "one per reel of the paying run that shows the symbol (reel 3 holds a wild)";
    EXPECT_EQ(pic[0][2].pending_kind, 0) << "the long picture shows it";
    EXPECT_EQ(pic[2][2].pending_kind, kPicKindWin);
    // Machine 1 drops the flag with the reset, where machine 3 keeps it.
    kanzashislot.resetWinPicAction(kPicKindSpin);
    EXPECT_FALSE(long_pic_flag);
}

// --- a broken data file -----------------------------------------------------------------------

TEST_F(MachineScreens, ABrokenDataFileKeepsThePreviousTableAndTheMachineOpens) {
    const fs::path pack = SLOT_TEST_ASSET_DIR;
    std::string valid_strip;
    {
        std::ifstream in(pack / "data/kanzashi/pic_nomal_1.xml", std::ios::binary);
        valid_strip.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Cuts out the last rank element whole. The search for its opening tag runs backwards from the
    // closing one, and 7 is the length of "</rank>", so the remaining text is still well formed.
    auto without_last_rank = [&] {
        std::string s = valid_strip;
        const size_t end = s.rfind("</rank>");
        const size_t start = s.rfind("<rank", end);
        return s.erase(start, end + 7 - start);
    };
    std::string pic14 = valid_strip;
    // Replaces what stands between the first pair of tags; 5 is the length of "<pic>". In
    // "<pic>3</pic>" the closing tag is at 6, so 6 - 0 - 5 = 1 character is replaced.
    pic14.replace(pic14.find("<pic>") + 5, pic14.find("</pic>") - pic14.find("<pic>") - 5, "14");
    std::string pay;
    {
        std::ifstream in(pack / "data/kanzashi/payout_1.xml", std::ios::binary);
        pay.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The same replacement with the 6 characters of "<coin>", giving the first pay a negative
    // value.
    pay.replace(pay.find("<coin>") + 6, pay.find("</coin>") - pay.find("<coin>") - 6, "-1");
    struct Case {
        const char* file;
        std::string text;
        bool payout;
    };
    // Four kinds of damage: a file cut off in the middle, a symbol number that does not exist, a
    // negative pay and a missing rank. The payout flag selects which table is compared afterwards.
    const Case cases[] = {
        {"data/kanzashi/pic_nomal_1.xml", valid_strip.substr(0, valid_strip.size() / 2), false},
        {"data/kanzashi/pic_nomal_1.xml", pic14, false},
        {"data/kanzashi/payout_1.xml", pay, true},
        {"data/kanzashi/pic_nomal_1.xml", without_last_rank(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The pack as built, with one file replaced.
        const std::string dir = makeTempDir("broken_pack");
        for (const auto& entry : fs::directory_iterator(pack)) {
            if (entry.path().filename() != "data") fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
        }
        // The data folder is really copied while the other entries are links. Writing through a
        // link would change the pack that the other tests read.
        fs::copy(pack / "data", fs::path(dir) / "data", fs::copy_options::recursive);
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the launch reads it.
        std::ofstream(fs::path(dir) / c.file, std::ios::binary | std::ios::trunc) << c.text;

        session.finish();
        resetWorld();
        modes.clear();
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(5);
        o.asset_dir = dir;
        launch(o);
        reachLobby();
        // Machine 2 goes first to fill the tables with its own data. If machine 1 then replaced
        // them in spite of its broken file, the comparison with the copies taken below would show
        // it.
        openMachine(2);
        closeMachine();
        StripSet previous;
        std::memcpy(previous, drawpic.normal_pic_data, sizeof previous);
        PayTable previous_pay;
        std::memcpy(previous_pay, payout.pay_tbl, sizeof previous_pay);
        // Cleared just before machine 1 opens, so the count covers the messages of that opening
        // alone.
        eng::clearRecordedLog();
        openMachine(1);
        int naming = 0;
        for (const std::string& line : eng::recordedLog()) naming += line.find(c.file) != std::string::npos ? 1 : 0;
        EXPECT_EQ(naming, 1) << "one line names the file";
        if (c.payout) {
            EXPECT_EQ(std::memcmp(previous_pay, payout.pay_tbl, sizeof previous_pay), 0);
        } else {
            EXPECT_EQ(std::memcmp(previous, drawpic.normal_pic_data, sizeof previous), 0);
        }
        // Longer than the 60-frame lead-in, so the machine must have come through to normal play
        // with the table it kept.
        steps(200);
        EXPECT_EQ(mode(), kModeMachine1);
        EXPECT_EQ(kanzashislot.machine_mode, kMachineNormal);
        // The session ends before its asset folder is removed, so nothing it runs can still ask
        // for a file there.
        session.finish();
        removeTree(dir);
    }
}

}  // namespace
