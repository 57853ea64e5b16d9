// Scenario tests of the master loop: whole runs of the game in-process,
// headless, checking the master mode and the screens' nodes frame by frame.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/globals.h"
#include "app/loading_scene.h"
#include "app/slot.h"
#include "app/title.h"
#include "app/tree_dump.h"
#include "engine/director.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "rules/game_clock.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "support/game_fixture.h"
#include "support/json_peek.h"
#include "ui/charge_menu.h"
#include "ui/ui_layer.h"

namespace {

LaunchOptions onDate(int y, int m, int d, int load_frames = 1) {
    LaunchOptions o;
    o.setDate(y, m, d);
    o.setSeed(7);
    o.load_frames = load_frames;
    return o;
}

bool hasMasterChild(const char* name) { return Slot::getSlotScene() && Slot::getSlotScene()->getChildByName(name); }

int activeFades() {
    int n = 0;
    for (const Effect& e : effect) n += (e.active_flag && e.script_no == 18) ? 1 : 0;
    return n;
}

class MasterLoop : public GameFixture {
protected:
    // Taps the title at frame 100 and runs until the lobby is up.
    void tapTitleAndReachLobby() {
        steps(99);
        ASSERT_EQ(mode(), kModeTitle);
        session.tap(10, 10);
        ASSERT_TRUE(passLoginBonusToLobby());
    }
    void openMachine(int machine) { ASSERT_TRUE(openMachineFromLobby(machine)); }
    // Every machine open: a record at level 20.
    void unlockAllMachines() {
        userdata.experience = getLevelExp1(19);
        userdata.updateExpToLevel();
    }
};

TEST_F(MasterLoop, FirstLaunchShowsTheLoginBonusAndSavesTheDay) {
    launch(onDate(2026, 12, 22));
    tapTitleAndReachLobby();
    EXPECT_TRUE(sawMode(kModeLoginStart));
    EXPECT_TRUE(sawMode(kModeLogin));
    EXPECT_EQ(userdata.login_day, dayOfYear(2026, 12, 22));
    EXPECT_TRUE(hasMasterChild("id_select_scene"));
    EXPECT_FALSE(hasMasterChild("id_title_scene"));
}

// A wait that fails says where the game got to, not a bare "false".
TEST_F(MasterLoop, FailedWaitsSayWhatTheyReached) {
    launch(onDate(2026, 12, 22));
    const ::testing::AssertionResult lobby = stepUntilMode(kModeLobby, 2000);  // the title waits for a tap
    ASSERT_FALSE(lobby);
    // 2,000 frames in the title, told once.
    EXPECT_STREQ(lobby.message(), "mode 12 after 2,000 frames, wanted 22; last modes 11, 12");
    const ::testing::AssertionResult coins = stepUntil([] { return false; }, 3, "coins");
    ASSERT_FALSE(coins);
    EXPECT_EQ(std::string(coins.message()).rfind("coins not reached after 3 frames; mode 12; last modes ", 0), 0u)
        << coins.message();
    EXPECT_TRUE(stepUntilMode(kModeTitle, 0)) << "a state already reached needs no frame";
}

TEST_F(MasterLoop, SecondLaunchOnTheSameDayGoesStraightToTheLobby) {
    launch(onDate(2026, 12, 22));
    tapTitleAndReachLobby();
    relaunch(onDate(2026, 12, 22));
    EXPECT_EQ(userdata.login_day, dayOfYear(2026, 12, 22)) << "the day was not saved at exit";
    tapTitleAndReachLobby();
    EXPECT_FALSE(sawMode(kModeLoginStart));
}

// The day of the year alone would call these the same day.
TEST_F(MasterLoop, SameDayNumberOfAnotherYearIsANewDay) {
    const struct {
        int y1, m1, d1, y2, m2, d2;
    } visits[] = {
        {2026, 3, 1, 2027, 3, 1},  // the same date a year later
        {2027, 3, 5, 2028, 3, 4},  // day 63 of a common year, then of a leap year
    };
    for (const auto& v : visits) {
        relaunch(onDate(v.y1, v.m1, v.d1));
        tapTitleAndReachLobby();
        ASSERT_EQ(dayOfYear(v.y1, v.m1, v.d1), dayOfYear(v.y2, v.m2, v.d2));
        relaunch(onDate(v.y2, v.m2, v.d2));
        tapTitleAndReachLobby();
        EXPECT_TRUE(sawMode(kModeLoginStart)) << v.y2 << "-" << v.m2 << "-" << v.d2;
        bool found = false;
        EXPECT_EQ(readStoreInt(save_dir + "/store.db", "Login_Year", found), v.y2);
    }
}

// A record written before the year was kept: the day alone decides once.
TEST_F(MasterLoop, RecordWithoutTheYearComparesTheDayOnly) {
    launch(onDate(2026, 3, 1));
    tapTitleAndReachLobby();
    session.finish();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((save_dir + "/store.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM kv WHERE key = 'Login_Year'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    relaunch(onDate(2026, 3, 1));
    EXPECT_EQ(userdata.login_year, kNewLoginYear);
    tapTitleAndReachLobby();
    EXPECT_FALSE(sawMode(kModeLoginStart));
}

TEST_F(MasterLoop, TitleTapSwitchesBehindTheFadeAfter29Frames) {
    launch(onDate(2026, 12, 22));
    steps(99);
    session.tap(200, 100);
    step();  // frame 100: the fade starts
    EXPECT_TRUE(title.start_flag);
    EXPECT_EQ(activeFades(), 1);
    steps(28);  // frame 128
    EXPECT_EQ(mode(), kModeTitle);
    EXPECT_TRUE(hasMasterChild("id_title_scene"));
    step();  // frame 129: mode_count reaches 30
    EXPECT_EQ(mode(), kModeLobbyGate);
    EXPECT_FALSE(hasMasterChild("id_title_scene"));
}

TEST_F(MasterLoop, TitleEndingBeforeTheCommonAtlasesShowsTheLoadingScreen) {
    launch(onDate(2026, 12, 22, /*load_frames=*/40));
    steps(4);
    session.tap(10, 10);
    ASSERT_TRUE(stepUntilMode(kModeLoading, 100));
    Slot* s = Slot::instance();
    EXPECT_LT(s->load_count_common, 4);
    EXPECT_EQ(s->return_mode_no, kModeLobbyGate);
    EXPECT_EQ(loading.requested_group, 0);
    eng::Node* text = findChildPath(Slot::getSlotScene(), "id_loading_scene/id_loading_text");
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(stepUntil([] { return !hasMasterChild("id_loading_scene"); }, 400));
    EXPECT_EQ(s->load_count_common, 4);
    ASSERT_TRUE(passLoginBonusToLobby());
    EXPECT_TRUE(sawMode(kModeLoginStart)) << "a fresh install still gets the login bonus after loading";
}

TEST_F(MasterLoop, MachineWaitsBehindTheLoadingScreenThenOpens) {
    launch(onDate(2026, 12, 22, /*load_frames=*/20));
    userdata.login_day = dayOfYear(2026, 12, 22);  // no roulette: machine 3 must still be loading
    userdata.login_year = 2026;
    unlockAllMachines();
    tapTitleAndReachLobby();
    Slot* s = Slot::instance();
    ASSERT_LT(s->load_count_slot3, 4) << "machine 3 should still be loading";
    session.tap(0.8f * display_size_w, 0.5f * display_size_h);
    steps(2);
    session.tap(center_pos_x + 60.0f, center_pos_y + 61.0f);  // bet row 0
    ASSERT_TRUE(stepUntilMode(kModeLoading, 100));
    EXPECT_EQ(s->return_mode_no, kModeMachine3Gate);
    EXPECT_EQ(loading.requested_group, 3);
    EXPECT_EQ(loading.load_count, s->load_count_slot3) << "shown count seeded from the machine's count";
    // The machine the player waits for jumps the queue: machine 3 finishes
    // before machine 2 gets another archive.
    const int slot2_before = s->load_count_slot2;
    ASSERT_TRUE(stepUntil([&] { return s->load_count_slot3 == 4; }, 400));
    EXPECT_LE(s->load_count_slot2, slot2_before + 1) << "only the archive in flight may finish first";
    ASSERT_TRUE(stepUntilMode(kModeMachine3, 100));
    EXPECT_EQ(slot_type_id, 3);
    EXPECT_NE(Slot::getSlotLayer(), nullptr);
    EXPECT_NE(Slot::getUILayer(), nullptr);
}

TEST_F(MasterLoop, LobbyButtonClosesTheMachineBehindTheFade) {
    launch(onDate(2026, 12, 22));
    tapTitleAndReachLobby();
    openMachine(1);
    steps(5);
    ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
    const int fades_before = activeFades();
    step();  // the press arrives and the fade starts in this frame
    EXPECT_EQ(activeFades(), fades_before + 1);
    steps(28);
    EXPECT_EQ(mode(), kModeMachine1);
    EXPECT_NE(Slot::getSlotLayer(), nullptr);
    step();  // 29 frames after the fade began
    EXPECT_EQ(mode(), kModeLobbyGate);
    EXPECT_EQ(Slot::getSlotLayer(), nullptr);
    step();
    EXPECT_EQ(mode(), kModeLobbyInit);
    step();
    EXPECT_EQ(mode(), kModeLobby);
    EXPECT_NE(Slot::getSelectLayer(), nullptr);
}

// The dump line of the machine's background, as a reviewer would read it.
std::string machineBackLine() {
    const std::string dump = dumpSceneTree(eng::Director::instance().getRunningScene(), 0);
    const size_t at = dump.find("{\"name\":\"id_back_image\",\"kind\":\"sprite\",\"parent\":\"id_ui_slot_scene/id_ui_slot\"");
    if (at == std::string::npos) return "no machine background in the dump";
    return dump.substr(at, dump.find('\n', at) - at);
}

TEST_F(MasterLoop, EachMachineShowsThePicturesOfItsOwnFolder) {
    launch(onDate(2026, 12, 22));
    unlockAllMachines();
    tapTitleAndReachLobby();
    const struct {
        int machine;
        const char* texture;
    } visits[] = {
        {1, "\"texture\":\"ld/android/kanzashi/tex_slot1.pvr.ccz\""},
        {2, "\"texture\":\"ld/android/nangoku/tex_slot1.pvr.ccz\""},
        {1, "\"texture\":\"ld/android/kanzashi/tex_slot1.pvr.ccz\""},
    };
    for (const auto& v : visits) {
        openMachine(v.machine);
        const std::string line = machineBackLine();
        EXPECT_NE(line.find("\"frame\":\"back1_1_1.png\",\"has_picture\":true"), std::string::npos) << line;
        EXPECT_NE(line.find(v.texture), std::string::npos) << "machine " << v.machine << ": " << line;
        ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
        ASSERT_TRUE(stepUntilMode(kModeLobby, 100));
    }
}

TEST_F(MasterLoop, CoinShopInterruptsAndReturnsToTheMachine) {
    launch(onDate(2026, 12, 22));
    unlockAllMachines();
    tapTitleAndReachLobby();
    openMachine(2);
    ASSERT_TRUE(session.press("id_ui_layer/id_coin_btn"));
    step();
    EXPECT_EQ(mode(), kModeShopButton);
    EXPECT_FALSE(uilayer.coin_btn_flag);
    step();
    EXPECT_EQ(mode(), kModeShop);
    ASSERT_NE(Slot::getCoinChargeLayer(), nullptr);
    session.tap(4, 4);  // the dim area around the plate
    step();
    EXPECT_EQ(mode(), kModeMachine2);
    EXPECT_EQ(Slot::getCoinChargeLayer(), nullptr);

    coin_charge_flag = true;  // a spin found too few coins
    step();
    EXPECT_EQ(mode(), kModeShopSale);
    EXPECT_TRUE(chargemenu.sale_flag);
    step();
    session.tap(4, 4);  // the dim area around the plate
    step();
    EXPECT_EQ(mode(), kModeMachine2);
    EXPECT_FALSE(coin_charge_flag);
}

// Both shop requests in one frame: one shop opens, and closing it goes back
// to the machine instead of into a shop mode again.
TEST_F(MasterLoop, BothShopRequestsInOneFrameOpenOneShopThatReturnsToTheMachine) {
    launch(onDate(2026, 12, 22));
    tapTitleAndReachLobby();
    openMachine(1);
    ASSERT_TRUE(session.press("id_ui_layer/id_coin_btn"));
    coin_charge_flag = true;  // a spin found too few coins in the same frame
    step();
    EXPECT_EQ(mode(), kModeShopButton);
    EXPECT_EQ(Slot::instance()->return_mode_no, kModeMachine1);
    step();
    EXPECT_EQ(mode(), kModeShop);
    session.tap(4, 4);  // the dim area around the plate closes the shop
    step();
    EXPECT_EQ(mode(), kModeMachine1);
    steps(5);
    EXPECT_EQ(mode(), kModeMachine1) << "the shop must not open again";
    EXPECT_FALSE(coin_charge_flag);
}

TEST_F(MasterLoop, GoingToTheBackgroundSavesTheRecord) {
    launch(onDate(2026, 12, 22));
    tapTitleAndReachLobby();
    userdata.coins = 3000000123LL;  // past 2^31, as a long session may reach
    session.background();
    step();
    bool found = false;
    EXPECT_EQ(readStoreInt(save_dir + "/store.db", "Coin1", found), 3);
    EXPECT_EQ(readStoreInt(save_dir + "/store.db", "Coin2", found), 123);
    EXPECT_FALSE(eng::Director::instance().isAnimating()) << "and the frame loop still stops";
    session.foreground();
    step();
    EXPECT_TRUE(eng::Director::instance().isAnimating());
}

TEST_F(MasterLoop, BackgroundFreezesEverythingUntilForeground) {
    launch(onDate(2026, 12, 22));
    steps(30);
    session.background();
    step();
    const int blink = title.blink_count;
    const eng::Vec2 back_pos = getSpritePosXY(Slot::getTitleLayer(), "id_back_image");
    steps(200);
    EXPECT_EQ(title.blink_count, blink);
    EXPECT_EQ(getSpritePosXY(Slot::getTitleLayer(), "id_back_image").x, back_pos.x);
    session.tap(10, 10);  // a tap while in the background reaches nobody
    step();
    EXPECT_FALSE(title.start_flag);
    session.foreground();
    step();
    EXPECT_EQ(title.blink_count, blink + 1);
}

TEST_F(MasterLoop, LockedStoreLoadsTheRecordAndTellsThePlayerItCannotSave) {
    launch(onDate(2026, 5, 1));
    step();
    EXPECT_FALSE(hasMasterChild("id_store_notice")) << "a writable store shows no notice";
    userdata.coins = 4321;
    session.finish();

    // Another program holds the write lock, as the sqlite3 shell does in BEGIN EXCLUSIVE.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((save_dir + "/store.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    relaunch(onDate(2026, 5, 1));
    EXPECT_EQ(userdata.coins, 4321) << "the record on disk, not a new one";
    steps(299);
    EXPECT_TRUE(hasMasterChild("id_store_notice")) << "shown for 300 frames";
    step();
    EXPECT_FALSE(hasMasterChild("id_store_notice"));

    // The lock goes; the next save gets through.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    userdata.coins = 5555;
    session.finish();
    bool found = false;
    EXPECT_EQ(readStoreInt(save_dir + "/store.db", "Coin2", found), 5555);
}

TEST_F(MasterLoop, TitleStartPictureBlinksEvery61Frames) {
    launch(onDate(2026, 12, 22));
    step();  // frame 1 registers the atlas, frame 2 builds the title
    step();
    eng::Node* btn = findChildPath(Slot::getSlotScene(), "id_title_scene/start_btn_id");
    ASSERT_NE(btn, nullptr);
    std::vector<int> toggles;
    bool shown = btn->isVisible();
    for (int f = 3; f <= 3 + 200; ++f) {
        step();
        if (btn->isVisible() != shown) {
            toggles.push_back(f - 2);  // frames of the title's own update
            shown = btn->isVisible();
        }
    }
    ASSERT_GE(toggles.size(), 3u);
    EXPECT_EQ(toggles[0], 62);
    EXPECT_EQ(toggles[1] - toggles[0], 61);
    EXPECT_EQ(toggles[2] - toggles[1], 61);
}

}  // namespace

// The state report's counts of what runs and stands, as the soak reads them:
// the nodes the scene dump lists, and the pool entries in use.
TEST_F(MasterLoop, StateReportCountsTheTreeAndTheRunningPoolEntries) {
    launch(onDate(2026, 12, 22));
    steps(120);
    const std::string before = session.stateJson();
    const auto lines = dumpNodeLines(dumpSceneTree(eng::Director::instance().getRunningScene(), 120));
    EXPECT_EQ(jsonNumber(before, "node_count"), static_cast<double>(lines.size()));
    const double effects = jsonNumber(before, "effects_active").value_or(-1);
    const double objects = jsonNumber(before, "objects_active").value_or(-1);
    ASSERT_GE(effects, 0);
    ASSERT_GE(objects, 0);

    // A coin burst adds its one sprite; object script 0 runs and shows nothing.
    startEffect(kEffCoinBurst, Slot::getSlotScene(), {.x = 100, .y = 100, .time_frames = 600, .z = 5});
    startObject(0, Slot::getSlotScene());
    step();
    const std::string after = session.stateJson();
    EXPECT_EQ(jsonNumber(after, "effects_active"), effects + 1);
    EXPECT_EQ(jsonNumber(after, "objects_active"), objects + 1);
    EXPECT_EQ(jsonNumber(after, "node_count"), static_cast<double>(lines.size() + 1));
    EXPECT_EQ(jsonNumber(after, "node_count"),
              static_cast<double>(dumpNodeLines(dumpSceneTree(eng::Director::instance().getRunningScene(), 121)).size()));
}
