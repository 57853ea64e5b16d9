// The frame loop: step order, stopping and starting, tasks, resolution, log.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/backends/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/extra_nodes.h"
#include "support/headless_scene.h"

using namespace eng;

namespace {

// Adds nothing to the base fixture, which supplies scene and backend(); the derived class only
// gives these tests their own suite name.
class DirectorTest : public HeadlessSceneTest {};

// Writes its name into a shared journal on every update.
class Journal : public Node {
public:
    // The vector is borrowed and written to on every update, so no frame may run with this node
    // scheduled once the vector is gone.
    Journal(std::string tag, std::vector<std::string>* out) : Node(NodeKind::Node), tag_(std::move(tag)), out_(out) {}
    void update(float dt) override {
        // The loop steps by a fixed 1/60 second, not by measured time, which is what lets the
        // tests expect exact positions.
        EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
        out_->push_back(tag_);
    }

private:
    std::string tag_;
    std::vector<std::string>* out_;
};

TEST_F(DirectorTest, FrameRunsInputTasksActionsUpdatesInOrder) {
    std::vector<std::string> journal;
    Node* mover = scene->addChild(Node::create());
    // 60 units in one second is 1 unit per frame, so the x position tells how many frames the
    // action has run.
    mover->runAction(moveBy(1.0f, {60, 0}));
    // b gets the higher z and is scheduled first. Tree order would give a, b, so the expected b, a
    // can come only from the order of scheduling.
    Journal* b = scene->addChild(std::make_unique<Journal>("b", &journal), 1);
    Journal* a = scene->addChild(std::make_unique<Journal>("a", &journal), 0);
    b->scheduleUpdate();  // scheduling order, not tree order
    a->scheduleUpdate();
    // The task notes the position at the moment it runs: 0 means the action had not stepped yet,
    // while after the tick the mover stands at 1.
    Director::instance().post([&] {
        journal.push_back("task at x=" + std::to_string(static_cast<int>(mover->getPositionX())));
    });
    Director::instance().tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"task at x=0", "b", "a"}));
    EXPECT_FLOAT_EQ(mover->getPositionX(), 1.0f) << "actions step before updates, after tasks";
    EXPECT_EQ(backend().framesDrawn(), 1u);

    journal.clear();
    a->unscheduleUpdate();
    Director::instance().tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"b"}));

    // Paused nodes and nodes outside the running scene are not updated.
    journal.clear();
    // Scheduled but never added to the scene, so it has to be skipped for being outside the tree
    // rather than for being unscheduled.
    auto loose = std::make_unique<Journal>("loose", &journal);
    loose->scheduleUpdate();
    b->pause();
    Director::instance().tick();
    EXPECT_TRUE(journal.empty());
}

TEST_F(DirectorTest, UpdateMayRemoveAnotherScheduledNode) {
    std::vector<std::string> journal;
    struct Killer : public Node {
        Killer() : Node(NodeKind::Node) {}
        void update(float) override {
            // The check for null matters on the second tick, when the victim is already gone.
            if (Node* v = getParent()->getChildByName("victim")) v->removeFromParent();
        }
    };
    // The killer is scheduled first, so the victim is removed while the list of scheduled nodes is
    // being worked through and its own turn is still to come. The node after it must not be
    // skipped because of that.
    scene->addChild(std::make_unique<Killer>(), 0, "killer")->scheduleUpdate();
    scene->addChild(std::make_unique<Journal>("victim", &journal), 0, "victim")->scheduleUpdate();
    scene->addChild(std::make_unique<Journal>("after", &journal), 0, "after")->scheduleUpdate();
    Director::instance().tick();
    Director::instance().tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"after", "after"}));
}

TEST_F(DirectorTest, StoppedLoopFreezesEverythingButPlatformEvents) {
    std::vector<std::string> journal;
    Node* mover = scene->addChild(Node::create());
    mover->runAction(moveBy(1.0f, {60, 0}));
    scene->addChild(std::make_unique<Journal>("update", &journal))->scheduleUpdate();
    Director::instance().postEvent({PlatformEvent::Background, {}});
    Director::instance().tick();
    EXPECT_FALSE(Director::instance().isAnimating());
    // The event is handled before the frame counts as animated, so even the tick that delivers it
    // runs no actions or updates.
    EXPECT_EQ(Director::instance().getAnimatedFrames(), 0u);

    int tasks = 0;
    Director::instance().post([&] { ++tasks; });
    for (int i = 0; i < 5; ++i) Director::instance().tick();
    EXPECT_EQ(tasks, 0) << "posted tasks wait while stopped";
    EXPECT_TRUE(journal.empty());
    EXPECT_FLOAT_EQ(mover->getPositionX(), 0.0f);
    EXPECT_EQ(backend().framesDrawn(), 0u);
    // The tick that stopped the loop plus five more: stopped ticks still count in the total.
    EXPECT_EQ(Director::instance().getTotalFrames(), 6u);

    // Foreground arrives through the platform, runs the frame it came in.
    backend().queuePlatformEvent({PlatformEvent::Foreground, {}});
    Director::instance().tick();
    EXPECT_TRUE(Director::instance().isAnimating());
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(journal.size(), 1u);
    // One step only: the time spent stopped is not caught up, otherwise the mover would be further
    // along.
    EXPECT_FLOAT_EQ(mover->getPositionX(), 1.0f);
    EXPECT_EQ(Director::instance().getAnimatedFrames(), 1u);
}

TEST_F(DirectorTest, LifecycleHandlersReplaceTheDefaults) {
    std::vector<std::string> seen;
    Director::instance().on_background = [&] { seen.push_back("bg"); };
    Director::instance().on_foreground = [&] { seen.push_back("fg"); };
    Director::instance().postEvent({PlatformEvent::Background, {}});
    Director::instance().postEvent({PlatformEvent::Foreground, {}});
    Director::instance().postEvent({PlatformEvent::Quit, {}});
    // All three events are delivered in this one tick, in the order they were posted. Quit sets a
    // flag that can be asked for afterwards.
    Director::instance().tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"bg", "fg"}));
    EXPECT_TRUE(Director::instance().isAnimating());
    EXPECT_TRUE(Director::instance().quitRequested());
}

TEST_F(DirectorTest, FixedHeightFollowsDisplayAspect) {
    struct Case {
        int px_w, px_h;
        float visible_w;
    };
    // The height stays at 320 and the width follows the display: 2048 x 1536 gives about 426.67
    // and 2340 x 1080 about 693.33.
    const Case cases[] = {{480, 320, 480}, {2048, 1536, 320.0f * 2048 / 1536}, {2340, 1080, 320.0f * 2340 / 1080}};
    for (const Case& c : cases) {
        // The reset also drops the running scene, so the fixture's scene pointer must not be used
        // from here on.
        Director::instance().reset();
        auto hb = std::make_unique<HeadlessBackend>();
        // The size has to be set before openDisplay, which gets the width and height from the
        // backend.
        hb->setDisplaySize(c.px_w, c.px_h);
        Director::instance().setBackend(std::move(hb));
        ASSERT_TRUE(Director::instance().openDisplay("t"));
        Director::instance().setDesignResolution(480, 320);
        EXPECT_FLOAT_EQ(Director::instance().getVisibleSize().height, 320.0f) << c.px_w << "x" << c.px_h;
        EXPECT_NEAR(Director::instance().getVisibleSize().width, c.visible_w, 1e-3) << c.px_w << "x" << c.px_h;
    }
}

TEST_F(DirectorTest, ResetDropsSceneQueuesAndCounters) {
    int tasks = 0;
    scene->addChild(Node::create())->runAction(delayTime(1.0f));
    Director::instance().post([&] { ++tasks; });
    Director::instance().postEvent({PlatformEvent::Background, {}});
    Director::instance().setContentScaleFactor(4.8f);
    // The Background event stops the loop in this tick, so the posted task is still waiting in the
    // queue when reset is called. The tick after the reset would run it if the queue had been
    // kept.
    Director::instance().tick();
    Director::instance().reset();
    EXPECT_EQ(Director::instance().getRunningScene(), nullptr);
    EXPECT_TRUE(Director::instance().isAnimating());
    EXPECT_EQ(Director::instance().getTotalFrames(), 0u);
    EXPECT_FLOAT_EQ(Director::instance().getContentScaleFactor(), 1.0f);
    // The loop is animating again but has no scene, so this also checks that a tick copes with
    // that.
    Director::instance().tick();
    EXPECT_EQ(tasks, 0);
}

TEST_F(DirectorTest, LogRecordsFormattedLinesAndAlertsReachTheBackend) {
    log("xml:fail:%d", 3);
    log("%s", std::string(700, 'x').c_str());  // longer than the stack buffer
    ASSERT_EQ(recordedLog().size(), 2u);
    EXPECT_EQ(recordedLog()[0], "xml:fail:3");
    EXPECT_EQ(recordedLog()[1].size(), 700u);
    clearRecordedLog();
    EXPECT_TRUE(recordedLog().empty());

    // The message comes first and the title second. The alert is both recorded and passed on to
    // the backend.
    messageBox("Done", "Share");
    ASSERT_EQ(recordedAlerts().size(), 1u);
    EXPECT_EQ(recordedAlerts()[0].message, "Done");
    ASSERT_EQ(backend().alerts().size(), 1u);
    EXPECT_EQ(backend().alerts()[0].title, "Share");
}

// The log of a long run keeps its latest lines, not every line since launch.
TEST_F(DirectorTest, LogRecordKeepsTheLatestLinesWithinItsLimit) {
    clearRecordedLog();
    // More than twice the limit, so older lines must have been dropped by the end.
    const int lines = 2 * static_cast<int>(kLogRecordLimit) + 5;
    for (int i = 0; i < lines; ++i) log("line %d", i);
    ASSERT_LE(recordedLog().size(), kLogRecordLimit);
    ASSERT_GE(recordedLog().size(), kLogRecordLimit / 2);
    const size_t n = recordedLog().size();
    EXPECT_EQ(recordedLog().back(), "line " + std::to_string(lines - 1));
    EXPECT_EQ(recordedLog().front(), "line " + std::to_string(lines - static_cast<int>(n))) << "in order, none skipped";
    clearRecordedLog();
}

// Standard error as a pipe nobody reads (for now): logging goes on, and once
// the pipe is read every line is there or counted as dropped.
TEST_F(DirectorTest, ABlockedStandardErrorNeverHoldsTheLoggerUp) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // Shrinks the pipe to 4096 bytes, a Linux call, so that it fills up after a small part of the
    // output.
    fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
    ::flushLog(std::chrono::milliseconds(1000));
    // The flush above lets earlier lines go to the real standard error, so the pipe starts with
    // this test's first line. The copy made here is what brings that stream back later.
    const int saved_err = dup(STDERR_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[1]);
    setLogEcho(true);

    constexpr int kLines = 5000;  // some 300 KB, far beyond the pipe and the log's buffer
    std::atomic<bool> done{false};
    // Logging runs on its own thread so that a blocked logger cannot hang the test: the reads
    // below would empty the pipe and let join return.
    std::thread logger([&] {
        for (int i = 0; i < kLines; ++i) log("blocked-stderr line %d of a run that logs a lot", i);
        done = true;
    });
    // Waits for up to 1000 * 10 ms, about ten seconds, and leaves as soon as the logger is done.
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before anything is read, because emptying the pipe would free a blocked logger and set
    // done anyway.
    const bool went_on = done;

    // Now read it all, until the logger is done and has nothing left to write.
    std::string got;
    // Standard error keeps the write end open, so an empty pipe gives no end of file; without this
    // flag read would wait forever.
    fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (int i = 0; i < 2000; ++i) {
        const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
        if (n > 0) {
            // Reached only when the pipe was empty just now. The logger has to be done first,
            // otherwise a successful flush could be followed by more lines.
            got.append(buf, static_cast<size_t>(n));
        } else if (done && ::flushLog(std::chrono::milliseconds(20))) {
            // All handed over; what is still in the pipe comes with the last reads.
            for (ssize_t m; (m = read(pipe_fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(m));
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    logger.join();
    setLogEcho(false);
    // The real standard error returns before the read end is closed, since writing to a pipe
    // without a reader raises SIGPIPE.
    dup2(saved_err, STDERR_FILENO);
    close(saved_err);
    close(pipe_fds[0]);
    clearRecordedLog();

    EXPECT_TRUE(went_on) << "logging stopped while standard error was blocked";
    int seen = 0;
    for (size_t at = got.find("blocked-stderr line"); at != std::string::npos; at = got.find("blocked-stderr line", at + 1)) {
        ++seen;
    }
    // A note for each stretch of dropped lines, where they were dropped.
    long dropped = 0;
    for (size_t note = got.find("log: "); note != std::string::npos; note = got.find("log: ", note + 1)) {
        // Skips the five characters of "log: " and reads the number after them; strtol stops at
        // the first character that is not a digit. The test's own lines say "logs a lot", without
        // the colon, and so do not match.
        dropped += std::strtol(got.c_str() + note + 5, nullptr, 10);
    }
    EXPECT_GT(dropped, 0) << "no line told how many were dropped";
    EXPECT_EQ(seen + dropped, kLines) << seen << " lines written, " << dropped << " said dropped";
    EXPECT_EQ(got.rfind("blocked-stderr line 0 ", 0), 0u) << "the first lines go out first";
}

TEST_F(DirectorTest, WebViewAsksTheBackendToOpenItsAddress) {
    WebView* w = scene->addChild(WebView::create());
    w->loadURL("https://example.com/more");
    EXPECT_EQ(w->getURL(), "https://example.com/more");
    // No tick has run since loadURL, so the request reaches the backend at once.
    EXPECT_EQ(backend().webPages(), (std::vector<std::string>{"https://example.com/more"}));
}

}  // namespace
