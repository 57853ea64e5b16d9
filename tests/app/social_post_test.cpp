// The social post of a big win: the offer's text, YES posting the screenshot
// through the bridge and rewarding 50,000 coins whatever the bridge answers,
// NO doing nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/slot.h"
#include "app/social_post.h"
#include "engine/log.h"
#include "fx/object_item.h"
#include "rules/user_data.h"
#include "scene/shared_values.h"
#include "services/social_share.h"
#include "support/game_fixture.h"
#include "ui/message_box.h"

namespace {

// Plays a launched game through the login bonus into machine 1, then raises the win offer by
// setting the shared values that the master loop picks up. openMachine installs a fake bridge and
// keeps a pointer to it, while openMachineWithBridge uses whatever bridge was installed before.
// offer then leaves a message box on the slot scene for the test to answer with a button press.
// The outcome is read from several places: the coins in memory, the stored coins, the object pool,
// the alerts and the recorded log.
TEST(SocialPost, OfferTextHasItsThreeLinesAndTheWholeWin) {
    EXPECT_EQ(createFacebooktext(1234567),
              "Let's be proud of your score to everyone on Facebook!\nWIN COINS:1,234,567\n"
              "(Earn an additional 50,000 coins by posting)");
    EXPECT_NE(createFacebooktext(6000000000LL).find("WIN COINS:6,000,000,000\n"), std::string::npos)
        << "a bonus prize past 2^32 is shown whole";
}

class SocialOffer : public GameFixture {
protected:
    // The bridge takes ownership of the fake, so the raw pointer is taken before the move and is
    // good only while that fake stays installed.
    void openMachine(bool available, int result = kShareDone) {
        auto fake = std::make_unique<FakeSocialShare>();
        fake->available = available;
        fake->result = result;
        share = fake.get();
        installSocialShare(std::move(fake));
        openMachineWithBridge();
    }
    // This helper and offer return void because the ASSERT_ macros leave the enclosing function
    // with a plain return.
    void openMachineWithBridge() {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(3);
        launch(o);
        steps(99);
        session.tap(10, 10);
        ASSERT_TRUE(passLoginBonusToLobby());
        ASSERT_TRUE(openMachineFromLobby(1));
        steps(5);
    }
    // Asks for the picture and shows the offer as the spin cycles do.
    void offer(int64_t win) {
        // The picture is asked for one step before the offer, so it has been taken without the
        // message box on it.
        screenshot_wanted = true;
        step();
        ASSERT_FALSE(screenshot_wanted) << "the master loop left the picture's request standing";
        // The amount is itself the request: the loop sets it back to 0 once it has taken it, so a
        // win passed here must not be 0.
        post_offer_win = win;
        step();
        ASSERT_EQ(post_offer_win, 0) << "the master loop left the offer's request standing";
        ASSERT_NE(Slot::getSlotScene()->getChildByName(kMessageBoxName), nullptr);
    }
    int64_t storedCoins() {
        // The total is stored in two parts, with Coin1 counting whole billions: Coin1 = 2 and
        // Coin2 = 50,000 read as 2,000,050,000. The LL factor keeps the product in 64 bits.
        bool a = false, b = false;
        const std::string db = save_dir + "/store.db";
        return readStoreInt(db, "Coin1", a) * 1000000000LL + readStoreInt(db, "Coin2", b);
    }
    static int countUps() {
        int n = 0;
        for (const ObjectItem& o : obj) n += o.active_flag && o.script_no == kObjCoinCountUp ? 1 : 0;
        return n;
    }
    static bool logged(const std::string& line) {
        // The whole line must match, so a longer line that merely contains the text does not
        // count.
        for (const std::string& l : eng::recordedLog()) {
            if (l == line) return true;
        }
        return false;
    }
    // Stays null in the desktop test, which never calls openMachine.
    FakeSocialShare* share = nullptr;
};

TEST_F(SocialOffer, YesPostsTheScreenshotAndRewardsAndSaves) {
    openMachine(true);
    // Read after the login bonus has been passed, so only the offer can account for a difference.
    const int64_t before = userdata.coins;
    offer(1250000);
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_yes_btn"));
    step();
    EXPECT_EQ(userdata.coins, before + kFacebookReward);
    EXPECT_EQ(storedCoins(), before + kFacebookReward) << "saved with the reward";
    EXPECT_EQ(countUps(), 1) << "the HUD counts the reward up";
    EXPECT_EQ(Slot::getSlotScene()->getChildByName(kMessageBoxName), nullptr);
    // The reward is checked one step after the press, but the post waits for the picture's file
    // and gets up to 10 steps.
    ASSERT_TRUE(stepUntil([&] { return !share->posts.empty(); }, 10)) << "posted once the picture is written";
    EXPECT_EQ(share->posts[0].service, kSocialFacebook);
    EXPECT_EQ(share->posts[0].message, "");
    EXPECT_EQ(share->posts[0].caption, createFacebooktext(1250000)) << "the offer's text goes with the picture";
    EXPECT_EQ(std::filesystem::path(share->posts[0].image_path).filename(), kScreenshotFile);
    EXPECT_TRUE(std::filesystem::exists(share->posts[0].image_path));
    ASSERT_TRUE(stepUntil([] { return logged("Done"); }, 10));
}

// The desktop bridge: the picture lands in the pictures folder with a text
// file of the same name holding the offer the player said YES to.
TEST_F(SocialOffer, TheDesktopPostKeepsTheOffersTextBesideThePicture) {
    // The member initialisers make the folder before the constructor body points the variable at
    // it. As a local object it puts the environment back even when an ASSERT_ ends the test early.
    struct PicturesDir {  // the pictures folder for this test only
        std::string dir = makeTempDir("post_pictures"), old;
        bool had = false;
        PicturesDir() {
            // The old value is copied before setenv, which may invalidate the pointer getenv
            // returned. The flag tells a variable that was unset from one that was set but empty.
            if (const char* v = std::getenv("XDG_PICTURES_DIR")) old = v, had = true;
            setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
        }
        ~PicturesDir() {
            if (had) setenv("XDG_PICTURES_DIR", old.c_str(), 1); else unsetenv("XDG_PICTURES_DIR");
            removeTree(dir);
        }
    } pics;
    const std::string& pictures = pics.dir;
    // Made after the variable is set and before the launch, so the bridge finds the test's folder
    // whenever it looks.
    installSocialShare(std::make_unique<LocalSocialShare>());
    openMachineWithBridge();
    offer(3000000);  // an older offer's text must not be the one kept
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_no_btn"));
    offer(1234567);
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_yes_btn"));
    ASSERT_TRUE(stepUntil([] { return logged("Done"); }, 20));
    const auto& bridge = static_cast<const LocalSocialShare&>(socialShare());
    const std::string png = bridge.lastSavedPicture();
    // rfind with position 0 can match only at the start, so a result of 0 means the path begins
    // with the folder.
    ASSERT_EQ(png.rfind(pictures + "/", 0), 0u) << png;
    std::ifstream in(png.substr(0, png.size() - 4) + ".txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, createFacebooktext(1234567) + "\n");
}

TEST_F(SocialOffer, WithoutTheServiceAnAlertSaysSoAndTheRewardStays) {
    openMachine(false);
    const int64_t before = userdata.coins;
    // The recorded alerts outlive a single test, so they are emptied for the count of one below to
    // mean this offer's alert.
    eng::clearRecordedAlerts();
    offer(900000);
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_yes_btn"));
    steps(5);
    ASSERT_EQ(eng::recordedAlerts().size(), 1u);
    EXPECT_EQ(eng::recordedAlerts()[0].message, "Facebook was not found.");
    EXPECT_EQ(eng::recordedAlerts()[0].title, "");
    EXPECT_TRUE(share->posts.empty());
    EXPECT_EQ(userdata.coins, before + kFacebookReward);
    EXPECT_EQ(storedCoins(), before + kFacebookReward);
}

TEST_F(SocialOffer, ACanceledPostKeepsTheRewardAndNoDoesNothing) {
    openMachine(true, kShareCanceled);
    const int64_t before = userdata.coins;
    offer(600000);
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_no_btn"));
    steps(5);
    EXPECT_EQ(userdata.coins, before);
    EXPECT_TRUE(share->posts.empty());
    EXPECT_EQ(countUps(), 0);

    // The NO above left the coins as they were, so the same starting amount serves for this second
    // offer.
    offer(600000);
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_yes_btn"));
    ASSERT_TRUE(stepUntil([] { return logged("Canceled"); }, 20));
    EXPECT_EQ(userdata.coins, before + kFacebookReward);
}

}  // namespace
