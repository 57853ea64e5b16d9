// Actions: exact frame counts, sequences, frame animations and pausing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/textures.h"

#include "support/game_fixture.h"  // makeTempDir: one folder per test process
#include "support/headless_scene.h"

using namespace eng;

namespace {

// Length of one tick in seconds. Durations below are written as multiples of it, so each expected
// value can be counted in frames.
constexpr float kFrame = 1.0f / 60.0f;

class ActionTest : public HeadlessSceneTest {
protected:
    // The frame cache is shared by the whole process, so it is emptied before the scene is built,
    // and again in TearDown once the scene is gone and its sprites no longer need it.
    void SetUp() override {
        SpriteFrameCache::instance().removeAll();
        HeadlessSceneTest::SetUp();
    }
    void TearDown() override {
        HeadlessSceneTest::TearDown();
        SpriteFrameCache::instance().removeAll();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().tick();
    }
};

TEST_F(ActionTest, MoveByFinishesOnExactlyTheTenthFrame) {
    Node* n = scene->addChild(Node::create());
    n->setPosition(10, 20);
    n->runAction(moveBy(10 * kFrame, {30, -60}));
    for (int f = 1; f <= 9; ++f) {
        frames(1);
        // Each frame adds 3, a tenth of 30, so frame 9 stands at 37. The tolerance absorbs
        // rounding in the summed frame times; the end position is compared more strictly because
        // the action must land on its target.
        EXPECT_NEAR(n->getPositionX(), 10 + 3.0f * f, 1e-3) << "frame " << f;
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "frame " << f;
    }
    frames(1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 40.0f);
    EXPECT_FLOAT_EQ(n->getPositionY(), -40.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "expected the move to end on frame 10";
}

TEST_F(ActionTest, IntervalActionsReachTheirTargets) {
    Node* n = scene->addChild(Node::create());
    n->setScale(1.0f);
    n->setOpacity(255);
    // The three actions run side by side on one node with different lengths. After two of four
    // frames the scale is halfway: 1 to 3 gives 2, and 1 to 0.5 gives 0.75, while the two-frame
    // move has already arrived.
    n->runAction(scaleTo(4 * kFrame, 3.0f, 0.5f));
    n->runAction(fadeTo(5 * kFrame, 55));
    n->runAction(moveTo(2 * kFrame, {50, 50}));
    frames(2);
    EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.75f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50.0f);
    // Five frames in total: the scale ended on the fourth and the fade on this last one, so no
    // action is left.
    frames(3);
    EXPECT_FLOAT_EQ(n->getScaleX(), 3.0f);
    EXPECT_EQ(n->getOpacity(), 55);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    n->runAction(fadeOut(3 * kFrame));
    frames(3);
    EXPECT_EQ(n->getOpacity(), 0);
}

TEST_F(ActionTest, SequenceRunsStepsBackToBackAndCallsInTheFrameTheyAreDue) {
    Node* n = scene->addChild(Node::create());
    std::vector<int> calls;  // frame numbers at which the calls ran
    // The counter already includes the frame being run, so a call made in the first tick notes 1.
    auto now = [] { return static_cast<int>(Director::instance().getAnimatedFrames()); };
    std::vector<std::unique_ptr<Action>> steps;
    steps.push_back(callFunc([&] { calls.push_back(now()); }));
    steps.push_back(moveBy(10 * kFrame, {10, 0}));
    steps.push_back(delayTime(5 * kFrame));
    steps.push_back(callFunc([&] { calls.push_back(now()); }));
    steps.push_back(callFunc([&] { calls.push_back(now()); }));
    steps.push_back(moveBy(10 * kFrame, {0, 10}));
    n->runAction(sequence(std::move(steps)));

    frames(10);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(n->getPositionY(), 0.0f);
    frames(15);
    // A call takes no time, so the first one and the start of the move share frame 1. The move
    // ends on frame 10 and the delay on 15, where both waiting calls run at once; the last move
    // then fills frames 16 to 25.
    EXPECT_EQ(calls, (std::vector<int>{1, 15, 15}));
    EXPECT_FLOAT_EQ(n->getPositionY(), 10.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "10 + 5 + 10 frames";
}

TEST_F(ActionTest, RepeatForeverRestartsWithoutLosingFrames) {
    Node* n = scene->addChild(Node::create());
    std::vector<std::unique_ptr<Action>> there_and_back;
    there_and_back.push_back(moveBy(2 * kFrame, {10, 0}));
    there_and_back.push_back(moveBy(2 * kFrame, {-10, 0}));
    n->runAction(repeatForever(sequence(std::move(there_and_back))));
    // Ten units over two frames is 5 a frame. The fourth frame is back at 0 and the fifth is
    // already at 5, so the restart costs no idle frame.
    const float expected[] = {5, 10, 5, 0, 5, 10, 5, 0};
    for (float x : expected) {
        frames(1);
        EXPECT_NEAR(n->getPositionX(), x, 1e-3);
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, PausedSubtreeSkipsActionsAndUpdates) {
    Node* group = scene->addChild(Node::create());
    Node* n = group->addChild(Node::create());
    n->runAction(moveBy(4 * kFrame, {4, 0}));
    frames(1);
    // Pausing the parent has to hold the child's action too. The move makes 1 unit a frame, stays
    // at 1 for five frames, then needs exactly three more to reach 4.
    group->pause();
    frames(5);
    EXPECT_FLOAT_EQ(n->getPositionX(), 1.0f);
    group->resume();
    frames(3);
    EXPECT_FLOAT_EQ(n->getPositionX(), 4.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallThatRemovesItsOwnNodeIsSafe) {
    Node* n = scene->addChild(Node::create(), 0, "n");
    std::vector<std::unique_ptr<Action>> steps;
    steps.push_back(delayTime(2 * kFrame));
    // This destroys the node whose sequence is being stepped, while a further step and a second
    // action are still pending; neither may run afterwards.
    steps.push_back(callFunc([n] { n->removeFromParent(); }));
    steps.push_back(moveBy(1.0f, {1, 1}));
    n->runAction(sequence(std::move(steps)));
    n->runAction(moveBy(1.0f, {5, 5}));
    frames(2);
    EXPECT_EQ(scene->getChildByName("n"), nullptr);
    frames(3);  // the node is gone; nothing may step it
}

// Frames "f0".."f3" in a small atlas; the sprite starts on "start".
class AnimateTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        dir = makeTempDir("core-anim");
        std::filesystem::create_directories(dir);
        writeFile(dir + "/anim.plist",
                  "texture anim.png 64 16\n"
                  "frame start 0 0 8 8\nframe f0 8 0 8 8\nframe f1 16 0 8 8\nframe f2 24 0 8 8\n");
        // A PNG header is all the headless loader reads.
        const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0,    0,   0,   64,  0,    0,    0,    16,   8, 6, 0, 0,  0,   0,   0,   0};
        // The length is passed explicitly because the header contains zero bytes, which would cut
        // the string short.
        writeFile(dir + "/anim.png", std::string(reinterpret_cast<const char*>(png), sizeof png));
        SpriteFrameCache::instance().addSpriteFramesWithFile(dir + "/anim.plist", dir + "/anim.png");
        sprite = scene->addChild(Sprite::createWithSpriteFrameName("start"));
    }
    static void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Reads the picture after each tick, so element 0 is what shows after one frame, not what
    // showed when the action was started.
    std::vector<std::string> shownEachFrame(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            frames(1);
            out.push_back(sprite->getPictureName());
        }
        return out;
    }
    std::string dir;
    // Owned by the scene; it is valid only until the base TearDown.
    Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, PlaysEachFrameForItsDelayThenKeepsTheLast) {
    ASSERT_TRUE(sprite->hasPicture());
    sprite->runAction(animate(Animation{{"f0", "f1", "f2"}, 2 * kFrame, 1, false}));
    EXPECT_EQ(sprite->getPictureName(), "f0") << "the first frame shows at once";
    // Each picture lasts two frames, and the first of f0's is already under way when the action
    // starts. So f1 appears on tick 2 and f2 on tick 4; the animation ends on tick 6 and, with
    // restoring off, f2 stays.
    EXPECT_EQ(shownEachFrame(7), (std::vector<std::string>{"f0", "f1", "f1", "f2", "f2", "f2", "f2"}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, LoopsThenRestoresTheOriginalFrame) {
    sprite->runAction(animate(Animation{{"f0", "f1"}, kFrame, 3, true}));
    // Three rounds of two pictures take six frames. The first f0 shows before any tick, leaving
    // five changes, and the sixth tick ends the action and brings back "start".
    EXPECT_EQ(shownEachFrame(7), (std::vector<std::string>{"f1", "f0", "f1", "f0", "f1", "start", "start"}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, StoppingAnEndlessAnimationRestoresWhenAsked) {
    // A loop count of -1 never finishes by itself, so the original picture can return only when
    // the action is stopped.
    sprite->runAction(animate(Animation{{"f0", "f1", "f2"}, kFrame, -1, true}));
    EXPECT_EQ(shownEachFrame(4), (std::vector<std::string>{"f1", "f2", "f0", "f1"}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    sprite->stopAllActions();
    EXPECT_EQ(sprite->getPictureName(), "start");
}

}  // namespace
