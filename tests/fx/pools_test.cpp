// The two script pools: free-entry search, dispatch, dropping on machine
// close, the screen fades and the effect sprite operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/backend.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/extra_nodes.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "scene/sprite_helpers.h"

namespace {

// Starts entries in the global effect and obj arrays, steps them with runEffectPool and
// runObjectPool, and reads the outcome from the entries and from a headless node tree. PoolTest
// builds the same small tree for each test; a fade hangs its rectangle below the entry's owner
// under a name made from the effect number, which is how the tests find it. The arrays outlive a
// test, so resetGame runs both before and after it. EffectSpriteTest reuses the tree but calls the
// sprite operations directly, without running a script.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::Director& d = eng::Director::instance();
        d.setBackend(eng::createHeadlessBackend());
        // A fatal failure here ends SetUp, and gtest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(d.openDisplay("pool test"));
        d.setDesignResolution(480, 320);
        d.setContentScaleFactor(4.8f);
        // The scene must be running before the layers are built, because they hang below
        // getRunningScene().
        d.runWithScene(eng::Scene::create());
        // The long-lived layers as the master layer names them.
        master = entryNode(d.getRunningScene(), "id_ui_slot_scene", 0, 0, 1);
        hud = entryNode(master, "id_ui_layer", 0, 0, 10);
        personal = entryNode(hud, "id_personal", 0, 0, 1);
        machine = entryNode(master, "id_ui_slot", 0, 0, 2);
        resetGame();
    }
    void TearDown() override {
        // Entries hold plain pointers to their owner nodes, so they are cleared before the
        // director is reset.
        resetGame();
        eng::Director::instance().reset();
    }

    // What a starter writes, with the fade's parameters.
    Effect& startFade(unsigned script, eng::Node* owner, int time_frames = 60) {
        // getEffectNo only finds an entry; setting active_flag claims it. Without that a second
        // startFade would get the same number. The returned reference points into the pool, so a
        // test sees what later frames change.
        const int n = getEffectNo();
        Effect& e = effect[n];
        e.active_flag = true;
        e.reserved_flag = false;
        e.effect_no = n;
        e.script_no = script;
        e.step_no = 0;
        e.owner = owner;
        e.time_frames = time_frames;
        e.z_order = 15;
        e.pos_x = 240;
        e.pos_y = 160;
        e.param_no = 0;
        // Width and height of the rectangle, here the whole 480 x 320 design screen, with pos_x
        // and pos_y at its centre.
        e.param_a = 480;
        e.param_b = 320;
        e.param_c = 255;
        e.param_d = 0;
        return e;
    }

    // Borrowed pointers into the scene tree: hud and machine are children of master, and personal
    // is a child of hud, so removing hud takes personal out of the scene too.
    eng::Node* master = nullptr;
    eng::Node* hud = nullptr;
    eng::Node* personal = nullptr;
    eng::Node* machine = nullptr;
};

TEST_F(PoolTest, FreeEntrySearch) {
    EXPECT_EQ(getEffectNo(), 0);
    EXPECT_EQ(getObjectNo(), 0);
    effect[0].active_flag = true;
    effect[1].active_flag = true;
    effect[3].active_flag = true;
    obj[0].active_flag = true;
    // The lowest free index wins: 0, 1 and 3 are busy, so the gap at 2 is used before 4.
    EXPECT_EQ(getEffectNo(), 2);
    EXPECT_EQ(getObjectNo(), 1);

    // Exhausted: the last entry is handed out again while it still runs.
    for (Effect& e : effect) e.active_flag = true;
    for (ObjectItem& o : obj) o.active_flag = true;
    // 767 and 63 are the last indexes of the two pools. A caller gets no sign that the pool was
    // full, and starting there overwrites a running entry.
    EXPECT_EQ(getEffectNo(), 767);
    EXPECT_EQ(getObjectNo(), 63);
    // A single free entry anywhere is preferred to the last-entry fallback.
    effect[500].active_flag = false;
    obj[40].active_flag = false;
    EXPECT_EQ(getEffectNo(), 500);
    EXPECT_EQ(getObjectNo(), 40);
}

TEST_F(PoolTest, ProgramStartEntries) {
    // The entry is dirtied first, so the checks below show that resetGame restores it and not
    // merely that it was untouched.
    effect[9] = Effect();
    effect[9].scale = 3;
    effect[9].sprite_name = "x";
    obj[2].alpha = 9;
    obj[2].owner = master;
    resetGame();
    EXPECT_EQ(effect[9].scale, 1.0f);
    EXPECT_EQ(effect[9].alpha, 255.0f);
    EXPECT_EQ(effect[9].sprite_name, "");
    EXPECT_EQ(effect[9].owner, nullptr);
    // The pools differ at rest: an effect starts at scale 1 and alpha 255, an object at 0 for
    // both.
    EXPECT_EQ(obj[2].alpha, 0.0f);
    EXPECT_EQ(obj[2].scale, 0.0f);
    EXPECT_EQ(obj[2].owner, nullptr);
}

TEST_F(PoolTest, TwoEffectsInOneFrameGetConsecutiveEntriesAndNames) {
    effect[0].active_flag = true;  // a busy entry with the do-nothing script
    Effect& first = startFade(18, master);
    Effect& second = startFade(18, master);
    EXPECT_EQ(first.effect_no, 1);
    EXPECT_EQ(second.effect_no, 2);
    // One pass creates both rectangles. They share a parent, so only the effect number in the name
    // keeps them apart.
    runEffectPool();
    // Both show in the frame they were started in.
    EXPECT_NE(master->getChildByName("id_eff1"), nullptr);
    EXPECT_NE(master->getChildByName("id_eff2"), nullptr);
    EXPECT_EQ(first.sprite_name, "id_eff1");
    EXPECT_EQ(second.sprite_name, "id_eff2");
}

TEST_F(PoolTest, ScreenFadeFrameByFrame) {
    Effect& e = startFade(18, master);
    // Frame 1 is the start frame. Expected opacity after each frame:
    // up 25.5 a frame in 2..11, opaque to 53, down 25.5 a frame in 54..63.
    auto expected = [](int frame) -> int {
        if (frame == 1) return 0;
        // The cast truncates: frame 2 gives 25, frame 4 gives 76 from 76.5, and frame 11 reaches
        // exactly 255. On the way down frame 54 gives 229 from 229.5 and frame 63 gives 0. 25.5 is
        // exact in binary, so the products carry no rounding error.
        if (frame <= 11) return static_cast<int>(25.5f * static_cast<float>(frame - 1));
        if (frame <= 53) return 255;
        if (frame <= 63) return static_cast<int>(255.0f - 25.5f * static_cast<float>(frame - 53));
        return 0;
    };
    for (int frame = 1; frame <= 64; ++frame) {
        runEffectPool();
        auto* rect = static_cast<eng::Sprite*>(master->getChildByName("id_eff0"));
        // Has to stop the test, since the next line reads through the pointer.
        ASSERT_NE(rect, nullptr) << "rectangle gone early, frame " << frame;
        ASSERT_EQ(rect->getOpacity(), expected(frame)) << "frame " << frame;
        if (frame == 1) {
            EXPECT_TRUE(rect->isRectangle());
            EXPECT_EQ(rect->getTextureRect().width, 480);
            EXPECT_EQ(rect->getTextureRect().height, 320);
            EXPECT_EQ(rect->getColor().r, 0);
            EXPECT_EQ(rect->getColor().g, 0);
            EXPECT_EQ(rect->getColor().b, 0);
            EXPECT_EQ(rect->getPosition().x, 240);
            EXPECT_EQ(rect->getPosition().y, 160);
            EXPECT_EQ(rect->getLocalZOrder(), 15);
        }
        // Still active in frame 64 although the opacity is already 0; removal takes a frame of its
        // own.
        ASSERT_TRUE(e.active_flag);
    }
    runEffectPool();  // frame 65
    EXPECT_EQ(master->getChildByName("id_eff0"), nullptr);
    EXPECT_FALSE(e.active_flag);
    // The step is back at 0 when the entry is released, so a later start finds it at the first
    // step.
    EXPECT_EQ(e.step_no, 0u);
}

TEST_F(PoolTest, QuickFadeHasNoHold) {
    Effect& e = startFade(20, master);
    std::vector<int> opacity;
    // The limit of 40 keeps a fade that never ends from hanging the test; the check after the loop
    // then reports it.
    for (int frame = 1; frame <= 40 && e.active_flag; ++frame) {
        runEffectPool();
        eng::Node* rect = master->getChildByName("id_eff0");
        // -1 marks a frame without the rectangle, so the last value recorded is the frame that
        // removed it.
        opacity.push_back(rect ? rect->getOpacity() : -1);
    }
    ASSERT_FALSE(e.active_flag);
    // Guards the indexes below and sets the shortest run: 11 frames to become opaque, 10 to fall
    // and 1 to remove make 22. Index 10 is frame 11, as the list counts from 0.
    ASSERT_GE(opacity.size(), 22u);
    EXPECT_EQ(opacity[10], 255);  // opaque in frame 11
    // Then straight down: at most one more opaque frame before it falls.
    EXPECT_LT(opacity[12], 255);
    EXPECT_EQ(opacity.back(), -1);
    EXPECT_LE(opacity.size(), 25u);
}

// Quick spin's presentation: an entry started while fx_start_steps is 4
// runs four steps a frame, and what its script starts runs so too; the
// pools give the start speed back after each entry.
TEST_F(PoolTest, AQuickEntryRunsItsStepsBackToBackAndWhatItStartsIsQuickToo) {
    const EffectStart fade{.x = 240, .y = 160, .time_frames = 60, .z = 15, .a = 480, .b = 320, .c = 255};
    // startEffect takes the speed from this global at the moment of the start, so it is put back
    // to 1 before the plain entry is started.
    fx_start_steps = 4;
    Effect& quick = startEffect(kEffScreenFade, master, fade);
    fx_start_steps = 1;
    Effect& plain = startEffect(kEffScreenFade, hud, fade);
    int quick_frames = 0;
    while (quick.active_flag && quick_frames < 100) {
        runEffectPool();
        ++quick_frames;
        // The pool changes the global while a quick entry runs; if it leaked out, whatever is
        // started next would be quick as well.
        EXPECT_EQ(fx_start_steps, 1);
    }
    // Rounds 65 / 4 up to 17: sixteen frames cover 64 steps and the last step needs one more.
    EXPECT_EQ(quick_frames, (65 + 3) / 4) << "the 65 steps of the fade, four a frame";
    EXPECT_TRUE(plain.active_flag) << "an entry started at 1 keeps its pace";

    fx_start_steps = 4;
    ObjectItem& plate = startObject(kObjBigWinPlate, machine);
    // Set after startObject but before the first pool pass, so the script sees these values from
    // its first step.
    plate.time_frames = 230;
    plate.param_no = 0;
    fx_start_steps = 1;
    int starts_seen = 0;
    for (int f = 0; f < 30 && plate.active_flag; ++f) {
        // Objects run first, so an effect the plate starts gets its first steps in the same frame.
        runObjectPool();
        runEffectPool();
        for (const Effect& e : effect) {
            // The plain fade from above is still running, but its owner is hud, so this filter
            // leaves it out.
            if (e.active_flag && e.owner == machine) {
                // Counts sightings, not starts: an effect that lives for five frames adds five.
                ++starts_seen;
                EXPECT_EQ(e.steps, 4) << "effect " << e.script_no << " started by the quick plate";
            }
        }
    }
    // Without this the loop would pass even if the plate started nothing.
    EXPECT_GT(starts_seen, 0) << "the plate's stages start letterings and bursts";
}

TEST_F(PoolTest, CommandStepsEndAnEffect) {
    Effect& now = startFade(18, master);
    Effect& later = startFade(18, master, 5);
    // Runs the start frame so that both rectangles exist before they are told to end.
    runEffectPool();
    now.step_no = kEffectStepEnd;  // end at once
    later.step_no = kEffectStepWaitOut;
    // The wait counts up from here, so a count left by the fade would shorten it.
    later.frame_count = 0;
    runEffectPool();
    EXPECT_EQ(master->getChildByName("id_eff0"), nullptr);
    EXPECT_FALSE(now.active_flag);
    // The wait counts to time_frames (one frame counted above), then turns to 99 ...
    for (int i = 1; i < 5; ++i) runEffectPool();
    EXPECT_NE(master->getChildByName("id_eff1"), nullptr);
    runEffectPool();  // ... which removes it in the next frame
    EXPECT_EQ(master->getChildByName("id_eff1"), nullptr);
    EXPECT_FALSE(later.active_flag);
}

TEST_F(PoolTest, NumbersWithoutAScriptStayActiveAndDoNothing) {
    Effect& e = startFade(200, master);  // past the table
    // Copies the owner and active flag along with everything else; only the script number is then
    // changed.
    effect[1] = effect[0];
    effect[1].script_no = 500;
    obj[0].active_flag = true;
    obj[0].script_no = 7;  // a number without a script
    obj[0].owner = master;
    obj[1] = obj[0];
    obj[1].script_no = 99;
    for (int i = 0; i < 3; ++i) {
        runObjectPool();
        runEffectPool();
    }
    // Such an entry finishes nothing and so keeps its place in the pool until something else
    // clears it.
    EXPECT_TRUE(e.active_flag);
    EXPECT_TRUE(effect[1].active_flag);
    EXPECT_EQ(e.step_no, 0u);
    EXPECT_TRUE(obj[0].active_flag);
    EXPECT_TRUE(obj[1].active_flag);
    EXPECT_EQ(master->getChildrenCount(), 2u);  // the HUD and the machine layer only
}

TEST_F(PoolTest, MachineCloseDropsOnlyEntriesOfOtherOwners) {
    struct Case {
        eng::Node* owner;
        bool effect_kept;
        bool object_kept;
    };
    const Case cases[] = {
        {master, true, true},
        {hud, true, true},
        {personal, false, true},  // the HUD's player panel outlives machines for objects only
        {machine, false, false},
        {nullptr, false, false},
    };
    // Row i uses entry i in both pools, so an owner can be kept in one and dropped in the other.
    for (size_t i = 0; i < std::size(cases); ++i) {
        effect[i].active_flag = true;
        effect[i].owner = cases[i].owner;
        obj[i].active_flag = true;
        obj[i].owner = cases[i].owner;
    }
    Effect& idle = effect[10];  // inactive entries are left as they are
    idle.owner = machine;
    // Named like the sprite of entry 3, which machine owns and which is dropped below; the last
    // check relies on this node.
    entrySprite(machine, "a.png", "id_eff3", 0, 0, 0, false, false);

    for (Effect& e : effect) e.chackObject();
    for (ObjectItem& o : obj) o.chackObject();

    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(effect[i].active_flag, cases[i].effect_kept) << "effect owner " << i;
        EXPECT_EQ(obj[i].active_flag, cases[i].object_kept) << "object owner " << i;
        if (!cases[i].effect_kept) {
            EXPECT_EQ(effect[i].owner, nullptr);
        } else {
            EXPECT_EQ(effect[i].owner, cases[i].owner);
        }
        if (!cases[i].object_kept) {
            EXPECT_EQ(obj[i].owner, nullptr);
        }
    }
    EXPECT_EQ(idle.owner, machine);
    // Dropped entries leave their nodes for the closing layer to take away.
    EXPECT_NE(machine->getChildByName("id_eff3"), nullptr);
}

TEST_F(PoolTest, HudClosedIsNoExcuseForANullOwner) {
    // With the HUD gone, comparing an owner with getUILayer() would match null with null and keep
    // the entry. A null owner must be dropped regardless.
    hud->removeFromParent();  // getUILayer() is null now
    effect[0].active_flag = true;
    effect[0].owner = nullptr;
    obj[0].active_flag = true;
    obj[0].owner = nullptr;
    effect[0].chackObject();
    obj[0].chackObject();
    EXPECT_FALSE(effect[0].active_flag);
    EXPECT_FALSE(obj[0].active_flag);
}

class EffectSpriteTest : public PoolTest {
protected:
    // Not part of the pool, so no frame runs it; the operations get their parent and node name as
    // arguments.
    Effect e;
};

TEST_F(EffectSpriteTest, BlendModesAndFlips) {
    EXPECT_EQ(e.entryEffectSprite(master, "a.png", "n0", true, 0, 0, 1, 0)->getBlendFunc(), eng::kBlendNormal);
    EXPECT_EQ(e.entryEffectSprite(master, "a.png", "n1", true, 0, 0, 1, 1)->getBlendFunc(), eng::kBlendAdditive);
    // Mode 2 uses the source alpha as both the source and the destination factor.
    const eng::BlendFunc both{eng::kBlendSrcAlpha, eng::kBlendSrcAlpha};
    EXPECT_EQ(e.entryEffectSprite(master, "a.png", "n2", true, 0, 0, 1, 2)->getBlendFunc(), both);

    eng::Sprite* full = e.entryEffectSprite(master, "a.png", "n3", false, 4, 5, 6, true, 2.5f, 45, 300);
    EXPECT_EQ(full->getBlendFunc(), eng::kBlendAdditive);
    EXPECT_FALSE(full->isVisible());
    EXPECT_EQ(full->getScale(), 2.5f);
    EXPECT_EQ(full->getRotation(), 45);
    // Opacity is kept in eight bits and wraps instead of clamping: 300 - 256 = 44.
    EXPECT_EQ(full->getOpacity(), 44);
    EXPECT_EQ(full->getLocalZOrder(), 6);

    eng::Sprite* flipped = e.entryEffectSprite(master, "a.png", "n4", true, 0, 0, 1, false, 1, 0, 255, false, true);
    EXPECT_FALSE(flipped->isFlippedX());
    EXPECT_TRUE(flipped->isFlippedY());
}

TEST_F(EffectSpriteTest, AnimatedSpriteStartsOnItsFirstFrame) {
    static constexpr const char* kFrames[] = {"win1_1_0.png", "win1_1_1.png", "win1_1_2.png"};
    eng::Sprite* s = e.entryEffectSprite(master, kFrames, "id_eff7", 2, true, 1, 2, 3, false, 0.5f, 0, 255, 0.05f);
    ASSERT_NE(s, nullptr);
    // No frame has run yet, so the first picture must be set on creation and not by the
    // animation's first tick.
    EXPECT_EQ(s->getPictureName(), "win1_1_0.png");
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(s->getScale(), 0.5f);
}

TEST_F(EffectSpriteTest, ClippedPictures) {
    const std::string clip = "id_eff_clip3";
    eng::Sprite* pic = e.entryEffectSprite(master, "a.png", "id_eff3", clip, true, 100, 50, 4, true, 60, 40);
    // The cast gives null both when the node is missing and when it is of another type, so the
    // next check covers both.
    auto* window = dynamic_cast<eng::ClippingNode*>(master->getChildByName(clip));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(pic->getParent(), window);
    EXPECT_EQ(window->getPosition().x, 100);
    EXPECT_EQ(window->getPosition().y, 50);
    EXPECT_EQ(window->getLocalZOrder(), 4);
    // The window carries the position and z order; the picture sits at its origin.
    EXPECT_EQ(pic->getPosition().x, 0);
    EXPECT_FALSE(window->isInverted());
    EXPECT_EQ(window->getAlphaThreshold(), 0.0f);
    ASSERT_NE(window->getStencil(), nullptr);
    EXPECT_EQ(window->getStencil()->getContentSize().width, 60);
    EXPECT_EQ(window->getStencil()->getContentSize().height, 40);

    // The window moves while the picture keeps its place on screen.
    e.setEffectSpritePosXY(master, "id_eff3", clip, 100, 50, 10, -5);
    // The offset is taken from the window and given to the picture: 100 - 10 = 90 and 50 - (-5) =
    // 55. Added together they are still 100, 50, so only the visible cut-out moves.
    EXPECT_EQ(window->getPosition().x, 90);
    EXPECT_EQ(window->getPosition().y, 55);
    EXPECT_EQ(pic->getPosition().x, 10);
    EXPECT_EQ(pic->getPosition().y, -5);

    e.setEffectSpriteAlpha(master, "id_eff3", clip, 25.5f);
    e.setEffectSpriteScale(master, "id_eff3", clip, 2);
    e.setEffectSpriteRotation(master, "id_eff3", clip, 90);
    e.setEffectSpriteDisp(master, "id_eff3", clip, false);
    // The setters act on the picture inside the window, and 25.5 is truncated to 25.
    EXPECT_EQ(pic->getOpacity(), 25);
    EXPECT_EQ(pic->getScale(), 2);
    EXPECT_EQ(pic->getRotation(), 90);
    EXPECT_FALSE(pic->isVisible());

    eng::Sprite* again = e.changeEffectSprite(master, "b.png", "id_eff3", clip, true, 0, 0, 4, false, 1, 0, 255);
    // The change swaps the picture within the existing window, so exactly one child remains.
    EXPECT_EQ(again->getParent(), window);
    EXPECT_EQ(window->getChildrenCount(), 1u);

    e.deleteEffectSprite(master, "id_eff3", clip);
    // Deleting the picture takes its window along, so no empty clipping node stays behind.
    EXPECT_EQ(master->getChildByName(clip), nullptr);
}

TEST_F(EffectSpriteTest, SettersSkipEmptyNamesAndLeaveZ) {
    eng::Sprite* s = e.entryEffectSprite(master, "a.png", "id_eff1", true, 0, 0, 3, 0);
    // A child whose name really is empty: a lookup by "" could find it, so the operations must
    // turn the empty name away themselves.
    entryNode(master, "", 0, 0, 0);
    const size_t children = master->getChildrenCount();
    e.setEffectSprite(master, "id_eff1", false, 7, 8, 99, 2, 30, 128);
    EXPECT_EQ(s->getPosition().x, 7);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getScale(), 2);
    EXPECT_EQ(s->getRotation(), 30);
    EXPECT_EQ(s->getOpacity(), 128);
    EXPECT_EQ(s->getLocalZOrder(), 3);  // z is not applied

    e.deleteEffectSprite(master, "");
    e.setEffectSpriteAlpha(master, "", 0);
    e.setEffectSpriteName(master, "", "x");
    EXPECT_EQ(master->getChildrenCount(), children);

    eng::Sprite* changed = e.changeEffectSprite(master, "b.png", "id_eff1", true, 1, 1, 3, 1, 1, 0, 255);
    EXPECT_EQ(changed->getBlendFunc(), eng::kBlendAdditive);
    // The new sprite replaces the old one under the same name, so the count holds and s is no
    // longer a child of master; use changed from here on.
    EXPECT_EQ(master->getChildrenCount(), children);
    EXPECT_EQ(master->getChildByName("id_eff1"), changed);

    eng::Sprite* white = e.createEffectSquareWhite(master, "id_w", true, 0, 0, 2, 1, 0, 64, 10, 10);
    EXPECT_EQ(white->getColor().r, 255);
    EXPECT_EQ(white->getOpacity(), 64);
}

}  // namespace
