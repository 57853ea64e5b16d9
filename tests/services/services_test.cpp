// The platform services on their own: the pictures folder by the XDG rules
// and the local share bridge that saves a post there; the sandbox store's
// catalogue against the coin shop's names; the fake's frame scheduling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/director.h"
#include "services/fake_purchase.h"
#include "services/local_purchase.h"
#include "services/social_share.h"
#include "support/game_fixture.h"
#include "support/headless_scene.h"
#include "support/json_peek.h"
#include "ui/charge_menu.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, with null, removes) an environment variable for one test.
class EnvVar {
public:
    // The old value is copied into a string before setenv runs, because the pointer getenv returns
    // may stop being valid once the environment changes. had_ keeps a variable that was set to
    // nothing apart from one that was not set, so the destructor can bring back either state.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    // Runs when the scope ends, also when a failed ASSERT leaves the test early, so later tests
    // find the environment as it was.
    ~EnvVar() {
        if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object; the tests pass
    // string literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Creates the parent folders first, since an ofstream does not. The stream is a temporary that
// closes at the end of its statement, so the text is written out before the caller goes on. A file
// already there is replaced.
void writeText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

class PicturesDir : public ::testing::Test {
protected:
    void SetUp() override { home = makeTempDir("home"); }
    void TearDown() override { removeTree(home); }
    std::string home;
};

// Each row gives one combination of the settings file and the variable. The last row has both and
// expects the variable to win; the relative path falls back to the default folder.
TEST_F(PicturesDir, FollowsTheXdgRules) {
    const struct {
        const char* user_dirs;  // content of ~/.config/user-dirs.dirs, null = none
        const char* env;        // $XDG_PICTURES_DIR, null = unset
        bool in_home;           // the expected path is below the home folder
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, true, "/Pictures"},
        {"# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, true, "/Bilder"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pics\"\n", nullptr, false, "/srv/pics"},
        {"XDG_PICTURES_DIR=\"relative/path\"\n", nullptr, true, "/Pictures"},  // not valid there
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/tmp/from-env", false, "/tmp/from-env"},
    };
    EnvVar h("HOME", home.c_str());
    // Removed so that a value from the tester's own session cannot send the lookup away from the
    // .config folder under the temporary home.
    EnvVar config("XDG_CONFIG_HOME", nullptr);
    for (const auto& c : cases) {
        // Without this a row with no settings file would read the one left by the row before it.
        fs::remove_all(home + "/.config");
        if (c.user_dirs) writeText(home + "/.config/user-dirs.dirs", c.user_dirs);
        // Lives for one round of the loop, so the variable is put back before the next row sets
        // its own.
        EnvVar pics("XDG_PICTURES_DIR", c.env);
        // "/Bilder" with in_home becomes the home folder plus "/Bilder"; "/srv/pics" is compared
        // as it stands.
        const std::string want = (c.in_home ? home : std::string()) + c.expected;
        EXPECT_EQ(userPicturesDir(), want) << (c.user_dirs ? c.user_dirs : "(no user-dirs.dirs)");
    }
}

class ShareBridge : public HeadlessSceneTest {
protected:
    void SetUp() override {
        HeadlessSceneTest::SetUp();
        home = makeTempDir("share");
    }
    void TearDown() override {
        removeTree(home);
        HeadlessSceneTest::TearDown();
    }
    std::string home;
};

TEST_F(ShareBridge, LocalPostSavesThePictureAndItsCaptionThenReportsDone) {
    // The joined path is a temporary that dies after this statement; that is enough, because
    // setenv copies the value.
    EnvVar pics("XDG_PICTURES_DIR", (home + "/pics").c_str());
    const std::string shot = home + "/screenshot.png";
    writeText(shot, "PNG bytes");
    LocalSocialShare bridge;
    ASSERT_TRUE(bridge.isAvailable(kSocialFacebook));
    EXPECT_FALSE(bridge.isAvailable(7));
    // -1 stands for "no answer yet". The callback writes through a reference to this local, so it
    // has to run before the test returns.
    int result = -1;
    bridge.postMessage(kSocialFacebook, "", shot, "WIN COINS:1,234\n(second line)", [&](int r) { result = r; });
    EXPECT_EQ(result, -1) << "the result comes in a later frame";
    eng::Director::instance().tick();
    EXPECT_EQ(result, kShareDone);
    const std::string saved = bridge.lastSavedPicture();
    // rfind with position 0 can match only at the very start, so 0 means "begins with the pictures
    // folder" and anything else is npos.
    ASSERT_EQ(saved.rfind(home + "/pics/", 0), 0u) << saved;
    // The caption lies beside the picture under the same name: the last four characters, ".png",
    // are cut off and ".txt" is put in their place.
    std::ifstream png(saved), txt(saved.substr(0, saved.size() - 4) + ".txt");
    std::string a;
    std::getline(png, a);
    // Read through iterators to the end of the file, because the caption has a line break and
    // getline would stop at it.
    const std::string text((std::istreambuf_iterator<char>(txt)), std::istreambuf_iterator<char>());
    EXPECT_EQ(a, "PNG bytes");
    EXPECT_EQ(text, "WIN COINS:1,234\n(second line)\n") << "the caption whole, the empty message adds nothing";
}

TEST_F(ShareBridge, TwoGamesPostingIntoOnePicturesFolderNeverShareAName) {
    // Each game counts its posts from 1, and both post within one second.
    EnvVar pics("XDG_PICTURES_DIR", (home + "/pics").c_str());
    writeText(home + "/a.png", "first game");
    writeText(home + "/b.png", "second game");
    LocalSocialShare first, second;
    first.postMessage(kSocialFacebook, "A", home + "/a.png", "A", nullptr);
    second.postMessage(kSocialFacebook, "B", home + "/b.png", "B", nullptr);
    // No tick comes before this: the picture is already saved when postMessage returns, and only
    // the result waits for a later frame.
    const std::string a = first.lastSavedPicture(), b = second.lastSavedPicture();
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b) << "both saved as " << a;
    // Both bridges live in this one process and so share its id. The id keeps two running games
    // apart; the names differing above must come from something else in them.
    EXPECT_NE(a.find("-" + std::to_string(getpid()) + "-"), std::string::npos) << "the process id in " << a;
    EXPECT_EQ(readWholeFile(a), "first game") << a << " was written over";
    EXPECT_EQ(readWholeFile(b), "second game");
}

TEST_F(ShareBridge, APictureThatCannotBeSavedReportsFailure) {
    EnvVar pics("XDG_PICTURES_DIR", (home + "/pics").c_str());
    LocalSocialShare bridge;
    int result = -1;
    // The source picture was never written, so the copy has nothing to read. The failure still
    // arrives through the callback, after a tick, and no saved path is left behind.
    bridge.postMessage(kSocialFacebook, "", home + "/missing.png", "caption", [&](int r) { result = r; });
    eng::Director::instance().tick();
    EXPECT_EQ(result, kShareFailed);
    EXPECT_EQ(bridge.lastSavedPicture(), "");
}

TEST(SandboxStore, KnowsExactlyTheShopsTenProducts) {
    std::vector<std::string> shop;
    // Each pack has two names, the regular one and the sale one. Equal sizes together with every
    // shop name being listed leave no room for an extra product in the catalogue.
    for (int i = 1; i <= kChargePacks; ++i) {
        for (bool sale : {false, true}) shop.push_back(chargeProductName(i, sale));
    }
    ASSERT_EQ(sandboxCatalogue().size(), shop.size());
    for (const std::string& name : shop) {
        // The round trip from name to pack and sale flag and back must give the same name, which
        // shows that the lookup picked the right pair.
        int index = 0;
        bool sale = false;
        ASSERT_TRUE(findChargeProduct(name, index, sale)) << name;
        EXPECT_EQ(chargeProductName(index, sale), name);
        bool listed = false;
        for (const PurchaseProduct& p : sandboxCatalogue()) listed = listed || p.name == name;
        EXPECT_TRUE(listed) << name;
    }
    // 7 is a marker to show whether a failed lookup writes to its output. The names below are near
    // misses, such as a missing comma or a space at either side of "Coins", so only an exact match
    // may pass.
    int index = 7;
    bool sale = true;
    for (const char* other : {"", "150000Coins", "150,000 Coins", "150,000Coins ", "300,000Coins"}) {
        EXPECT_FALSE(findChargeProduct(other, index, sale)) << other;
    }
    EXPECT_EQ(index, 7) << "outputs untouched";
}

TEST(SandboxAnswer, OnlyTheFourWordsAreAnswers) {
    // Starts on an answer that neither accepted word gives, so each assignment shows. The two
    // refused words must then leave the last answer, Decline, in place.
    SandboxAnswer a = SandboxAnswer::Fail;
    EXPECT_TRUE(parseSandboxAnswer("ask", a));
    EXPECT_EQ(a, SandboxAnswer::Ask);
    EXPECT_TRUE(parseSandboxAnswer("decline", a));
    EXPECT_EQ(a, SandboxAnswer::Decline);
    EXPECT_FALSE(parseSandboxAnswer("yes", a));
    EXPECT_FALSE(parseSandboxAnswer("", a));
    EXPECT_EQ(a, SandboxAnswer::Decline);
}

// Turns each purchase answer into one line of text, in order of arrival, so a test can compare
// kind, product and detail together: "success A 1" is product A with transaction id 1. The other
// callbacks are ignored.
class Recorder : public PurchaseListener {
public:
    void onSuccess(const PurchaseProduct& p) override { log.push_back("success " + p.name + " " + p.transaction_id); }
    void onFailure(const PurchaseProduct& p, const std::string& m) override { log.push_back("failure " + p.name + " " + m); }
    void onCanceled(const PurchaseProduct& p) override { log.push_back("cancel " + p.name); }
    void onRestored(const PurchaseProduct&) override {}
    void onProductRequestSuccess(const std::vector<PurchaseProduct>&) override {}
    void onProductRequestFailure(const std::string&) override {}
    void onInitialized(bool) override {}
    void onRestoreComplete(bool, const std::string&) override {}
    std::vector<std::string> log;
    std::vector<uint64_t> frames;
};

class FakeStore : public HeadlessSceneTest {
protected:
    void TearDown() override {
        // The recorder is a local of the test body and is gone by now, while the service may still
        // point to it. The service is therefore taken out before the base class tears down, and no
        // frame may run in between.
        installPurchaseService(nullptr);
        HeadlessSceneTest::TearDown();
    }
};

TEST_F(FakeStore, DeliversEachEventInItsFrameToTheListenerOfThatMoment) {
    auto owned = std::make_unique<FakePurchaseService>();
    // The raw pointer is taken before the move hands ownership over; it is good only while this
    // service stays installed.
    FakePurchaseService* fake = owned.get();
    installPurchaseService(std::move(owned));
    Recorder rec;
    fake->setListener(&rec);
    // Two events share frame 3 and must come out in the order they were scheduled.
    fake->successAt(3, "A", "1");
    fake->cancelAt(3, "B");
    fake->failureAt(5, "C", "why");
    fake->successAt(6, "D", "2");
    auto& d = eng::Director::instance();
    d.tick();
    d.tick();
    EXPECT_TRUE(rec.log.empty());
    d.tick();  // frame 3
    EXPECT_EQ(rec.log, (std::vector<std::string>{"success A 1", "cancel B"}));
    d.tick();
    d.tick();  // frame 5
    EXPECT_EQ(rec.log.back(), "failure C why");
    // D was scheduled while the recorder was listening, but the listener is looked up at delivery.
    // With none set, the event is counted as undelivered and the log stays at three lines.
    fake->setListener(nullptr);
    d.tick();  // frame 6: nobody listens
    EXPECT_EQ(rec.log.size(), 3u);
    EXPECT_EQ(fake->undelivered, 1);
}

TEST_F(FakeStore, LocalStoreAnswersInTheNextFrameWithFreshTransactions) {
    auto owned = std::make_unique<LocalPurchaseService>(SandboxAnswer::Approve);
    LocalPurchaseService* local = owned.get();
    installPurchaseService(std::move(owned));
    Recorder rec;
    local->setListener(&rec);
    local->purchase("150,000Coins");
    local->purchase("150,000Coins");
    // Not in the catalogue. The refusal waits for the next frame like the approvals and keeps its
    // place in the order of the calls.
    local->purchase("1,000Coins");
    EXPECT_TRUE(rec.log.empty());
    eng::Director::instance().tick();
    ASSERT_EQ(rec.log.size(), 3u);
    EXPECT_EQ(rec.log[2], "failure 1,000Coins unknown product");
    EXPECT_EQ(rec.log[0].rfind("success 150,000Coins sandbox-", 0), 0u) << rec.log[0];
    EXPECT_EQ(rec.log[1].rfind("success 150,000Coins sandbox-", 0), 0u) << rec.log[1];
    EXPECT_NE(rec.log[0], rec.log[1]) << "each purchase its own transaction";
}

// A purchase the game never finished comes again in the next run, as a real
// store's does; a finished one never does, and no later run reuses an id.
TEST_F(FakeStore, LocalStoreDeliversAnUnfinishedPurchaseAgainAtTheNextLaunch) {
    const std::string dir = makeTempDir("sandbox");
    // One call plays one launch: a new service replaces the last, is given the folder, gets its
    // listener and purchases, and runs a single frame. What passes between launches does so
    // through the folder.
    auto run = [&](std::vector<std::string> buys, bool finish_all) {
        auto owned = std::make_unique<LocalPurchaseService>(SandboxAnswer::Approve);
        LocalPurchaseService* local = owned.get();
        installPurchaseService(std::move(owned));
        local->keepPurchasesIn(dir);
        Recorder rec;
        local->setListener(&rec);
        for (const std::string& b : buys) local->purchase(b);
        eng::Director::instance().tick();
        if (finish_all) {
            // Loops over a copy, because finishing a purchase may change the list that
            // unfinished() refers to.
            for (PurchaseProduct p : std::vector<PurchaseProduct>(local->unfinished())) local->finish(p);
        }
        return rec.log;
    };
    const std::vector<std::string> first = run({"150,000Coins"}, false);
    ASSERT_EQ(first.size(), 1u);
    const std::vector<std::string> second = run({"562,500Coins"}, false);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], first[0]) << "the unfinished purchase, delivered again with its own id";
    EXPECT_EQ(second[1].rfind("success 562,500Coins sandbox-", 0), 0u) << second[1];
    // The id is cut out of the first log line from "sandbox-" to its end, then searched for in the
    // new line.
    EXPECT_EQ(second[1].find(first[0].substr(first[0].find("sandbox-"))), std::string::npos)
        << "a later run's id is never an earlier one's";
    // Buys nothing: the two lines are old purchases delivered again, and they are finished only
    // after that frame. The fourth run must therefore be silent.
    const std::vector<std::string> third = run({}, true);
    EXPECT_EQ(third.size(), 2u) << "both, still unfinished, came again";
    EXPECT_TRUE(run({}, false).empty()) << "finished purchases never come again";
    removeTree(dir);
}

}  // namespace
