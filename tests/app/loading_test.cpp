// The staged archive loading and the loading screen's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/loading_scene.h"
#include "app/slot.h"
#include "scene/sprite_helpers.h"
#include "engine/backends/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/textures.h"
#include "support/game_fixture.h"

namespace {

class Loading : public GameFixture {};

TEST_F(Loading, ArchivesArriveCommonFirstThenMachinesInOrder) {
    LaunchOptions o;
    o.load_frames = 3;
    launch(o);
    Slot* s = Slot::instance();
    std::vector<int> order;  // group of each archive as it completes
    int seen[4] = {0, 0, 0, 0};
    // Sixteen archives, four to each of the four groups, at 3 frames apiece take 48 frames; the
    // other 5 are slack.
    for (int f = 0; f < 16 * 3 + 5; ++f) {
        step();
        const int now[4] = {s->load_count_common, s->load_count_slot1, s->load_count_slot2, s->load_count_slot3};
        for (int g = 0; g < 4; ++g) {
            // seen trails the live counters, so a counter that rises by two in one frame still
            // records its group twice. Groups that rise in the same frame are recorded in index
            // order.
            for (; seen[g] < now[g]; ++seen[g]) order.push_back(g);
        }
    }
    const std::vector<int> expected = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    EXPECT_EQ(order, expected);
}

// Keeps pixels as the desktop does, and notes what it was handed and let go.
class PixelKeeper : public eng::HeadlessBackend {
public:
    bool needsPixels() const override { return true; }
    // A null image is noted as "size": the texture was announced but no pixels came with it.
    void textureLoaded(eng::Texture& t, eng::DecodedImage* image) override {
        events.push_back((image ? "pixels " : "size ") + name(t));
    }
    void textureReleased(eng::Texture& t) override { events.push_back("release " + name(t)); }
    int count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    // Grows for the whole test and is not cleared, so every count is a running total since the
    // backend was installed.
    std::vector<std::string> events;

private:
    // Keeps only the last folder and the file name: ld/android/kanzashi/tex_slot1.pvr.ccz becomes
    // kanzashi/tex_slot1.pvr.ccz.
    static std::string name(const eng::Texture& t) {
        const std::filesystem::path p(t.path);
        return p.parent_path().filename().string() + "/" + p.filename().string();
    }
};

TEST_F(Loading, AMachinesPicturesComeWhenItOpensAndGoWhenItCloses) {
    launch();
    auto owned = std::make_unique<PixelKeeper>();
    // Taken before the move below empties owned; the pointer is good only while the director keeps
    // this backend.
    PixelKeeper* keeper = owned.get();
    eng::Director::instance().setBackend(std::move(owned));
    eng::setTextureReduction(8);  // the smallest pixels: the test is about which, not how sharp
    steps(99);
    session.tap(10, 10);  // the title
    ASSERT_TRUE(passLoginBonusToLobby()) << "stuck in mode " << mode();
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(keeper->count("pixels kanzashi/tex_common" + n + ".pvr.ccz"), 1) << "common " << n;
        EXPECT_EQ(keeper->count("size kanzashi/tex_slot" + n + ".pvr.ccz"), 1) << "machine 1, archive " << n;
        EXPECT_EQ(keeper->count("pixels kanzashi/tex_slot" + n + ".pvr.ccz"), 0) << "machine 1, archive " << n;
    }
    // The picture may come from either folder, so the two counts are added and exactly one release
    // is expected in total.
    EXPECT_EQ(keeper->count("release android/tex_base.png") + keeper->count("release ld/tex_base.png"), 1)
        << "the title's picture goes with the title";

    ASSERT_TRUE(openMachineFromLobby(1));
    for (const char* m : {"nangoku", "sengoku"}) {
        for (int i = 1; i <= 4; ++i) {
            const std::string file = std::string(m) + "/tex_slot" + std::to_string(i) + ".pvr.ccz";
            EXPECT_EQ(keeper->count("size " + file), 1) << file;
            EXPECT_EQ(keeper->count("pixels " + file), 0) << file << ": no screen shows it";
        }
    }
    for (int i = 1; i <= 4; ++i) {
        const std::string file = "kanzashi/tex_slot" + std::to_string(i) + ".pvr.ccz";
        EXPECT_EQ(keeper->count("pixels " + file), 1) << file << " when its machine opens";
    }

    ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
    ASSERT_TRUE(stepUntilMode(kModeLobby, 300));
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(keeper->count("release kanzashi/tex_slot" + n + ".pvr.ccz"), 1) << "machine 1, archive " << n;
        EXPECT_EQ(keeper->count("release kanzashi/tex_common" + n + ".pvr.ccz"), 0) << "the lobby shows common " << n;
    }

    ASSERT_TRUE(openMachineFromLobby(1));
    for (int i = 1; i <= 4; ++i) {
        // Two in total: one from the first opening and one from this one, which shows that the
        // release in between really dropped the pixels.
        EXPECT_EQ(keeper->count("pixels kanzashi/tex_slot" + std::to_string(i) + ".pvr.ccz"), 2)
            << "back with the machine, archive " << i;
    }
    // Undoes the reduction of 8 set at the start, so that it does not carry over into later tests
    // in the same process.
    eng::setTextureReduction(1);
}

TEST_F(Loading, CountOfAnotherGroupIsIgnoredAndTheSpinnerTurnsEvery24Frames) {
    LaunchOptions o;
    o.load_frames = 1000;  // nothing finishes while we look
    launch(o);
    steps(2);
    // The request is set by hand, with no machine opened: the screen waits for group 2, with one
    // archive already counted.
    loading.requested_group = 2;
    loading.load_count = 1;
    loading.initLoadSpriteCacher();
    loading.initLoading(4);
    // Group 1 is not the requested group, so the count stays at 1; the same call for group 2 moves
    // it to 3.
    loading.setLoadCount(1, 3);
    EXPECT_EQ(loading.load_count, 1);
    loading.setLoadCount(2, 3);
    EXPECT_EQ(loading.load_count, 3);

    // Each update adds 15 degrees. Update 24 shows 24 x 15 = 360, not 0, and update 25 starts
    // again at 15, so the angle runs from 15 to 360.
    const struct {
        int frames;
        int angle;
    } turns[] = {{1, 15}, {23, 345}, {24, 360}, {25, 15}, {48, 360}, {49, 15}};
    // Carries over between rows, so frames is a total: the second row runs only 22 more updates to
    // reach 23.
    int done = 0;
    for (const auto& t : turns) {
        for (; done < t.frames; ++done) loading.updateLoading();
        EXPECT_EQ(loading.spinner_angle, t.angle) << "after " << t.frames << " frames";
    }
    eng::Node* root = Slot::getSlotScene()->getChildByName("id_loading_scene");
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->getChildByName("id_load_tex")->getRotation(), 15.0f);
    EXPECT_FALSE(loading.done_flag);
    // With the count at 3, done_flag stayed clear through all 49 updates; with 4 it is set by the
    // next one.
    loading.setLoadCount(2, 4);
    loading.updateLoading();
    EXPECT_TRUE(loading.done_flag);
    loading.closeLoading();
    // Groups are numbered 0 to 3, so -1 matches none of them once the screen is closed.
    EXPECT_EQ(loading.requested_group, -1);
    EXPECT_EQ(loading.load_count, 0);
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_loading_scene"), nullptr);
}

TEST_F(Loading, FailedArchiveStillCountsSoTheGateNeverWaitsForEver) {
    // A pack whose first common archive is damaged: it is logged and counted.
    const std::string pack = makeTempDir("pack");
    // The damage is done to a copy, which leaves the shared test assets as they were. The trailing
    // /. copies the folder's contents straight into pack, not into a subfolder.
    const std::string copy = "cp -a '" + std::string(SLOT_TEST_ASSET_DIR) + "/.' '" + pack + "/'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    {
        // Mode "wb" empties the file first, so the archive still exists and can be opened but
        // holds only 14 bytes of plain text. This tests unreadable content, not a missing file.
        FILE* f = std::fopen((pack + "/ld/android/kanzashi/tex_common1.pvr.ccz").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not an archive", f);
        std::fclose(f);
    }
    LaunchOptions o;
    o.asset_dir = pack;
    launch(o);
    steps(20);
    // All four must be counted, the damaged one included, since a count stuck at 3 would keep the
    // loading screen up.
    EXPECT_EQ(Slot::instance()->load_count_common, 4);
    bool logged = false;
    // Any recorded line that names the file is enough; the wording of the message is not checked.
    for (const std::string& line : eng::recordedLog()) logged |= line.find("tex_common1.pvr.ccz") != std::string::npos;
    EXPECT_TRUE(logged);
    // The game runs with pack as its asset folder, so it is ended before the folder is deleted.
    session.finish();
    removeTree(pack);
}

}  // namespace
