// The staged archive loading and the loading screen's own rules.
#include <gtest/gtest.h>

#include "app/loading_scene.h"
#include "app/slot.h"
#include "scene/sprite_helpers.h"
#include "engine/log.h"
#include "support/game_fixture.h"

namespace {

// Adds nothing to GameFixture; it only gives these tests a suite name of their own.
class Loading : public GameFixture {};

TEST_F(Loading, ArchivesArriveCommonFirstThenMachinesInOrder) {
    LaunchOptions o;
    o.load_frames = 3;
    launch(o);
    Slot* s = Slot::instance();
    std::vector<int> order;  // group of each archive as it completes
    int seen[4] = {0, 0, 0, 0};
    // Four groups of four archives at 3 frames each take 48 frames; 5 more are spare.
    for (int f = 0; f < 16 * 3 + 5; ++f) {
        step();
        const int now[4] = {s->load_count_common, s->load_count_slot1, s->load_count_slot2, s->load_count_slot3};
        // Pushes the group once for each archive counted since the last step, so two that complete
        // in one step are both recorded.
        for (int g = 0; g < 4; ++g) {
            for (; seen[g] < now[g]; ++seen[g]) order.push_back(g);
        }
    }
    const std::vector<int> expected = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    EXPECT_EQ(order, expected);
}

TEST_F(Loading, CountOfAnotherGroupIsIgnoredAndTheSpinnerTurnsEvery24Frames) {
    LaunchOptions o;
    o.load_frames = 1000;  // nothing finishes while we look
    launch(o);
    steps(2);
    // Sets up the screen by hand, as if group 2 were awaited with one archive loaded.
    loading.requested_group = 2;
    loading.load_count = 1;
    loading.initLoadSpriteCacher();
    loading.initLoading(4);
    // Group 1 is not the requested one, so its 3 is dropped and the count stays 1; the same 3 for
    // group 2 is taken.
    loading.setLoadCount(1, 3);
    EXPECT_EQ(loading.load_count, 1);
    loading.setLoadCount(2, 3);
    EXPECT_EQ(loading.load_count, 3);

    // Frames are totals since initLoading, as done carries over between rows. Each update adds 15
    // degrees: frame 24 still shows 360, and frame 25 starts again at 15.
    const struct {
        int frames;
        int angle;
    } turns[] = {{1, 15}, {23, 345}, {24, 360}, {25, 15}, {48, 360}, {49, 15}};
    int done = 0;
    for (const auto& t : turns) {
        for (; done < t.frames; ++done) loading.updateLoading();
        EXPECT_EQ(loading.spinner_angle, t.angle) << "after " << t.frames << " frames";
    }
    eng::Node* root = Slot::getSlotScene()->getChildByName("id_loading_scene");
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->getChildByName("id_load_tex")->getRotation(), 15.0f);
    EXPECT_FALSE(loading.done_flag);
    // The flag stayed false through 49 updates at count 3; with the count at 4, the next update
    // sets it.
    loading.setLoadCount(2, 4);
    loading.updateLoading();
    EXPECT_TRUE(loading.done_flag);
    loading.closeLoading();
    EXPECT_EQ(loading.requested_group, -1);
    EXPECT_EQ(loading.load_count, 0);
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_loading_scene"), nullptr);
}

TEST_F(Loading, FailedArchiveStillCountsSoTheGateNeverWaitsForEver) {
    // A pack whose first common archive is damaged: it is logged and counted.
    const std::string pack = makeTempDir("pack");
    // The trailing "/." copies the contents of the asset directory into pack, not the directory
    // itself, so only the copy gets damaged.
    const std::string copy = "cp -a '" + std::string(SLOT_TEST_ASSET_DIR) + "/.' '" + pack + "/'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    {
        FILE* f = std::fopen((pack + "/ld/android/kanzashi/tex_common1.pvr.ccz").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not an archive", f);
        std::fclose(f);
    }
    LaunchOptions o;
    o.asset_dir = pack;
    launch(o);
    steps(20);
    // The damaged archive is among the 4; left out, the count would stop at 3 and a wait for 4
    // would never end.
    EXPECT_EQ(Slot::instance()->load_count_common, 4);
    bool logged = false;
    for (const std::string& line : eng::recordedLog()) logged |= line.find("tex_common1.pvr.ccz") != std::string::npos;
    EXPECT_TRUE(logged);
    // The session runs on the files in pack, so it ends before they are deleted.
    session.finish();
    removeTree(pack);
}

}  // namespace
