// Named-node helpers, node paths and the swaying background.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/backend.h"
#include "engine/director.h"
#include "engine/log.h"
#include "scene/back.h"
#include "scene/sprite_helpers.h"

namespace {

// Exercises the helpers that create, find and change scene children by name, the slash-separated
// node paths, and the swaying background, all on a live scene drawn by a headless backend. SetUp
// goes from backend to display to resolution to running scene, and the tests hang their nodes on
// that scene's root. It also sets the view and display globals by hand, and the sway distance
// depends on them. The tests call a helper and then inspect the node tree, often comparing
// snapshots of the children taken before and after.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::Director& d = eng::Director::instance();
        d.setBackend(eng::createHeadlessBackend());
        ASSERT_TRUE(d.openDisplay("scene test"));
        d.setDesignResolution(480, 320);
        d.setContentScaleFactor(4.8f);
        d.runWithScene(eng::Scene::create());
        // Belongs to the director; this raw pointer is good until TearDown resets it.
        root = d.getRunningScene();
        ASSERT_NE(root, nullptr);
        // 2 / 4.8 is about 0.4167, which gives the background test its 12.5-point sway.
        view_ajust_w = view_ajust_h = 2.0f / 4.8f;
        // Read after the design resolution and scale factor are set, so that the globals match
        // them.
        display_size_w = d.getVisibleSize().width;
        display_size_h = d.getVisibleSize().height;
    }
    void TearDown() override {
        resetGame();
        eng::Director::instance().reset();
    }

    // Looks at direct children only. It reveals duplicates, which getChildByName would hide by
    // returning a single node.
    static int countNamed(const eng::Node* parent, const std::string& name) {
        int n = 0;
        for (const eng::Node* c : parent->getChildren()) n += c->getName() == name ? 1 : 0;
        return n;
    }

    eng::Node* root = nullptr;
};

// Everything a helper could change on a child, to compare before and after.
struct Look {
    std::string name;
    float x, y, sx, sy, rot, ax, ay;
    int opacity;
    bool visible;
    // Compares the floats exactly, which is right here: a child left alone keeps the same bits.
    bool operator==(const Look&) const = default;
};
// Goes one level deep, so a group's children need a snapshot of their own. The order of the
// children counts too.
std::vector<Look> looks(const eng::Node* parent) {
    std::vector<Look> out;
    for (const eng::Node* c : parent->getChildren()) {
        out.push_back({c->getName(), c->getPositionX(), c->getPositionY(), c->getScaleX(), c->getScaleY(),
                       c->getRotation(), c->getAnchorPoint().x, c->getAnchorPoint().y, c->getOpacity(),
                       c->isVisible()});
    }
    return out;
}

TEST_F(SceneTest, EmptyNameLeavesEveryChildAlone) {
    eng::Node* group = entryNode(root, "id_group", 10, 10, 1);
    entryNode(root, "", 5, 6, 2);  // an unnamed child: what a look-up of "" would hit
    // The unnamed sprite inside the group is what deleteSpriteNode with "" would remove.
    entrySprite(group, "a.png", "", 1, 2, 0, false, false);
    entrySprite(root, "b.png", "id_b", 3, 4, 3, false, false);
    const std::vector<Look> before = looks(root);
    const std::vector<Look> group_before = looks(group);

    // The new values differ from what the unnamed child has now, such as 99, 99 against 5, 6, so a
    // helper that did touch it would change the snapshot.
    const std::vector<std::function<void()>> calls = {
        [&] { deleteSprite(root, ""); },
        [&] { deleteSpriteNode(root, "id_group", ""); },
        [&] { setSpriteDisp(root, "", false); },
        [&] { setSpritePosXY(root, "", 99, 99); },
        [&] { setSpriteScale(root, "", 3); },
        [&] { setSpriteScale(root, "", 3, 4); },
        [&] { setSpriteRotation(root, "", 45); },
        [&] { setSpriteAlpha(root, "", 0); },
        [&] { setSpriteParam(root, "", 2, 30, 10); },
        [&] { setSpriteName(root, "", "renamed"); },
        [&] { setSpriteAnchor(root, "", 0, 1); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // ASSERT stops at the first helper that changes something, since later comparisons would
        // start from a tree already altered. The index in the message is the position in the list
        // above.
        calls[i]();
        ASSERT_EQ(looks(root), before) << "helper call " << i;
        ASSERT_EQ(looks(group), group_before) << "helper call " << i;
    }
    // getSpritePosXY has no such check: "" finds the unnamed child.
    const eng::Vec2 p = getSpritePosXY(root, "");
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 6);
}

TEST_F(SceneTest, MissingNamesAndNullParentsDoNothing) {
    entrySprite(root, "b.png", "id_b", 3, 4, 3, false, false);
    const std::vector<Look> before = looks(root);
    deleteSprite(root, "id_none");
    setSpriteAlpha(root, "id_none", 0);
    setSpritePosXY(root, "id_none", 1, 1);
    deleteSpriteNode(root, "id_no_group", "id_b");
    setSpriteAlpha(nullptr, "id_b", 0);
    EXPECT_EQ(looks(root), before);
    // A missing child gives (0, 0), which a caller cannot tell from a child that really sits at
    // the origin.
    const eng::Vec2 p = getSpritePosXY(root, "id_none");
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    // With no parent, or no group of that name, the creating helpers return null, so callers must
    // check before using the result.
    EXPECT_EQ(entrySprite(nullptr, "b.png", "id_c", 0, 0, 0, false, false), nullptr);
    EXPECT_EQ(entrySpriteNode(root, "id_no_group", "b.png", "id_c", 0, 0, 0, 1, 0, 255, true), nullptr);
    EXPECT_EQ(entrySquareNode(root, "id_no_group", "id_c", 0, 0, 4, 4, 0, 0, 0, 255, 0), nullptr);
    // Still one child: a helper that did not find its group has not attached the sprite to root
    // instead.
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(SceneTest, OpacityIsTruncatedToItsLowEightBits) {
    struct Case {
        float in;
        int out;
    };
    const Case cases[] = {{0, 0},        {25.5f, 25},   {255, 255}, {255.9f, 255}, {256, 0},
                          {300, 44},     {511.9f, 255}, {0.99f, 0}, {76.5f, 76},   {-1, 255},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    entrySprite(root, "b.png", "id_b", 0, 0, 0, false, false);
    for (const Case& c : cases) {
        EXPECT_EQ(opacityByte(c.in), c.out) << c.in;
        setSpriteAlpha(root, "id_b", c.in);
        EXPECT_EQ(root->getChildByName("id_b")->getOpacity(), c.out) << "setSpriteAlpha " << c.in;
    }
    // The creating form applies the same rule as the setter: the 300 here is its opacity argument.
    eng::Sprite* s = entrySprite(root, "b.png", "id_c", 0, 0, 0, 1, 0, 300, 0, true);
    EXPECT_EQ(s->getOpacity(), 44);
}

TEST_F(SceneTest, SettersChangeTheNamedChildOnly) {
    eng::Sprite* a = entrySprite(root, "a.png", "id_a", 1, 2, 0, false, false);
    // Serves as the control while "id_a" is changed; its own changes start at setSpriteParam.
    eng::Sprite* b = entrySprite(root, "b.png", "id_b", 3, 4, 0, false, false);
    setSpritePosXY(root, "id_a", 7, 8);
    setSpriteScale(root, "id_a", 2, 3);
    setSpriteRotation(root, "id_a", 15);
    setSpriteAnchor(root, "id_a", 0, 1);
    setSpriteDisp(root, "id_a", false);
    EXPECT_EQ(a->getPosition().x, 7);
    EXPECT_EQ(a->getPosition().y, 8);
    EXPECT_EQ(a->getScaleX(), 2);
    EXPECT_EQ(a->getScaleY(), 3);
    EXPECT_EQ(a->getRotation(), 15);
    EXPECT_EQ(a->getAnchorPoint().y, 1);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(getSpritePosXY(root, "id_a").x, 7);

    // The arguments are scale, rotation and opacity. The one scale goes to both axes, and 128.7 is
    // cut to 128.
    setSpriteParam(root, "id_b", 1.5f, 90, 128.7f);
    EXPECT_EQ(b->getScaleX(), 1.5f);
    EXPECT_EQ(b->getScaleY(), 1.5f);
    EXPECT_EQ(b->getRotation(), 90);
    EXPECT_EQ(b->getOpacity(), 128);
    setSpriteScale(root, "id_b", 0.5f);
    EXPECT_EQ(b->getScaleY(), 0.5f);

    // Renaming keeps the same node, so pointers to it stay good while look-ups by the old name
    // find nothing.
    setSpriteName(root, "id_a", "id_a2");
    EXPECT_EQ(root->getChildByName("id_a"), nullptr);
    EXPECT_EQ(root->getChildByName("id_a2"), a);
    EXPECT_EQ(b->getPosition().x, 3);  // untouched throughout
    EXPECT_TRUE(b->isVisible());

    deleteSprite(root, "id_b");
    EXPECT_EQ(root->getChildByName("id_b"), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(SceneTest, CreatedSpritesCarryTheirArguments) {
    // After the position come z-order 7, scale, rotation, opacity, blend and visibility. Blend 1
    // means additive and 0, used for the plain sprite below, means normal.
    eng::Sprite* full = entrySprite(root, "pic9_1_1.png", "id_full", 10, 20, 7, 2.0f, 30.0f, 128.0f, 1, false);
    EXPECT_EQ(full->getPictureName(), "pic9_1_1.png");
    EXPECT_EQ(full->getName(), "id_full");
    EXPECT_EQ(full->getParent(), root);
    EXPECT_EQ(full->getLocalZOrder(), 7);
    EXPECT_EQ(full->getScale(), 2.0f);
    EXPECT_EQ(full->getRotation(), 30.0f);
    EXPECT_EQ(full->getOpacity(), 128);
    EXPECT_FALSE(full->isVisible());
    EXPECT_EQ(full->getBlendFunc(), eng::kBlendAdditive);
    EXPECT_EQ(full->getAnchorPoint().x, 0.5f);  // (x, y) is the centre

    eng::Sprite* plain = entrySprite(root, "a.png", "id_plain", 0, 0, 0, 1.0f, 0.0f, 255.0f, 0, true);
    EXPECT_EQ(plain->getBlendFunc(), eng::kBlendNormal);

    // The short form: scale 1, full opacity, visible, normal blending, mirrored as asked.
    eng::Sprite* flipped = entrySprite(root, "a.png", "id_flip", 5, 6, 2, true, false);
    EXPECT_TRUE(flipped->isFlippedX());
    EXPECT_FALSE(flipped->isFlippedY());
    EXPECT_EQ(flipped->getScale(), 1.0f);
    EXPECT_EQ(flipped->getOpacity(), 255);
    EXPECT_TRUE(flipped->isVisible());
    EXPECT_EQ(flipped->getBlendFunc(), eng::kBlendNormal);
    EXPECT_TRUE(entrySprite(root, "a.png", "id_flip_y", 5, 6, 2, false, true)->isFlippedY());

    // The order is x, y, width, height, then red, green, blue, opacity and last the z-order,
    // whereas the sprite forms take the z-order right after the position.
    eng::Sprite* sq = entrySquare(root, "id_sq", 40, 50, 30, 20, 255, 128, 0, 64, 4);
    EXPECT_TRUE(sq->isRectangle());
    EXPECT_EQ(sq->getTextureRect().width, 30);
    EXPECT_EQ(sq->getTextureRect().height, 20);
    EXPECT_EQ(sq->getColor().r, 255);
    EXPECT_EQ(sq->getColor().g, 128);
    EXPECT_EQ(sq->getColor().b, 0);
    EXPECT_EQ(sq->getOpacity(), 64);
    EXPECT_EQ(sq->getLocalZOrder(), 4);
    EXPECT_EQ(sq->getPosition().x, 40);

    eng::Node* group = entryNode(root, "id_group", 100, 100, 3);
    EXPECT_EQ(group->getPosition().x, 100);
    // The group forms look up "id_group" under root and attach the sprite there. They take no
    // blend argument and use normal blending.
    eng::Sprite* in_group = entrySpriteNode(root, "id_group", "a.png", "id_in", 1, 1, 5, 1.0f, 0.0f, 200.0f, true);
    EXPECT_EQ(in_group->getParent(), group);
    EXPECT_EQ(in_group->getBlendFunc(), eng::kBlendNormal);
    EXPECT_EQ(entrySquareNode(root, "id_group", "id_sq2", 0, 0, 2, 2, 0, 0, 0, 255, 1)->getParent(), group);
}

TEST_F(SceneTest, LabelsUseTheirFontsAndStayUnnamed) {
    struct Case {
        // The four helpers share one signature, so a plain function pointer is enough to run them
        // through the same checks.
        eng::Label* (*entry)(eng::Node*, const std::string&, float, float, int, float);
        const char* font;
    };
    const Case cases[] = {{entryTextBlack, "fonts/slot_font_gyo_black.fnt"},
                          {entryTextWhite, "fonts/slot_font_gyo_white.fnt"},
                          {entryTextGold, "fonts/slot_font_gyo_gold.fnt"},
                          {entryTextNumber, "fonts/number_font_4.fnt"}};
    for (const Case& c : cases) {
        eng::Label* label = c.entry(root, "1,234", 12, 34, 6, 0.5f);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getFontName(), c.font);
        EXPECT_EQ(label->getString(), "1,234");
        // Without a name a label cannot be reached through the named setters, which ignore "". A
        // caller that wants to change it later has to keep the returned pointer.
        EXPECT_EQ(label->getName(), "");
        EXPECT_EQ(label->getScale(), 0.5f);
        EXPECT_EQ(label->getLocalZOrder(), 6);
        EXPECT_EQ(label->getParent(), root);
    }
}

TEST_F(SceneTest, ChangeSpriteNodeReplacesInPlace) {
    eng::Node* group = entryNode(root, "id_group", 0, 0, 0);
    entrySpriteNode(root, "id_group", "old.png", "id_s", 1, 1, 0, 1, 0, 255, true);
    eng::Sprite* fresh = changeSpriteNode(root, "id_group", "new.png", "id_s", 2, 3, 1, 1.5f, 0, 255, true);
    // The count matters: if the old sprite had stayed, a look-up by name could return either of
    // the two.
    EXPECT_EQ(countNamed(group, "id_s"), 1);
    EXPECT_EQ(group->getChildByName("id_s"), fresh);
    EXPECT_EQ(fresh->getPictureName(), "new.png");
    // The position comes from the arguments and is not taken over from the old sprite, which stood
    // at 1, 1.
    EXPECT_EQ(fresh->getPosition().x, 2);

    // An empty name skips only the removal: the new sprite is still made.
    changeSpriteNode(root, "id_group", "c.png", "", 0, 0, 0, 1, 0, 255, true);
    changeSpriteNode(root, "id_group", "d.png", "", 0, 0, 0, 1, 0, 255, true);
    // With no removal, repeated calls under an empty name pile up sprites: two calls, two
    // children.
    EXPECT_EQ(countNamed(group, ""), 2);
    EXPECT_EQ(countNamed(group, "id_s"), 1);
}

TEST_F(SceneTest, NodePaths) {
    eng::Node* a = entryNode(root, "a", 0, 0, 0);
    eng::Node* b = entryNode(a, "b", 0, 0, 0);
    eng::Node* c = entryNode(b, "c", 0, 0, 0);
    EXPECT_EQ(findChildPath(root, "a/b/c"), c);
    EXPECT_EQ(findChildPath(root, "a"), a);
    // Each step searches direct children only, so "c" is not found under "a" although it exists
    // one level further down.
    EXPECT_EQ(findChildPath(root, "a/c"), nullptr);

    std::string error;
    EXPECT_EQ(findChildChecked(root, "a/b/c", &error), c);
    EXPECT_TRUE(error.empty());

    // mentions lists the pieces that the error text must contain, without fixing the rest of its
    // wording.
    struct Case {
        eng::Node* root;
        const char* path;
        std::vector<std::string> mentions;
    };
    // A message names the whole path, the step that failed and how far the search got. For "a/x/c"
    // that is "x" missing under "a"; for "a/b/c/d" it is "d" missing under "a/b/c". When the first
    // step fails, the parent is called root. An empty step or path and a null root have messages
    // of their own.
    const Case failures[] = {
        {root, "a/x/c", {"a/x/c", "\"x\"", "\"a\""}},
        {root, "z", {"\"z\"", "root"}},
        {root, "a/b/c/d", {"a/b/c/d", "\"d\"", "\"a/b/c\""}},
        {root, "a//c", {"a//c", "empty"}},
        {root, "", {"empty"}},
        {nullptr, "a", {"no root"}},
    };
    for (const Case& f : failures) {
        // Cleared so that words left from the previous case cannot satisfy this one.
        error.clear();
        EXPECT_EQ(findChildChecked(f.root, f.path, &error), nullptr) << f.path;
        for (const std::string& word : f.mentions) {
            EXPECT_NE(error.find(word), std::string::npos) << "message \"" << error << "\" lacks " << word;
        }
    }
}

TEST_F(SceneTest, BackSwaysBetweenItsTurningPoints) {
    back.initBack(root, "title_back.png", 240, 160);
    eng::Node* image = root->getChildByName("id_back_image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getLocalZOrder(), 1);
    EXPECT_EQ(image->getPosition().x, 240);

    const float amplitude = view_ajust_w * 30.0f;  // 12.5 points
    // Counts the calls until the direction flips. The limit of 2000 keeps a sway that does not
    // turn from looping forever, and the -1 then fails the lower bounds below.
    auto callsUntilTurn = [&](int expect_direction_after) {
        for (int calls = 1; calls <= 2000; ++calls) {
            back.moveBack();
            if (back.sway_direction == expect_direction_after) return calls;
        }
        return -1;
    };
    // The first leg runs from the centre to +12.5 in about 481 calls, some 0.026 points each. The
    // range leaves room for rounding in the repeated additions.
    const int to_right = callsUntilTurn(-1);
    EXPECT_GE(to_right, 480);
    EXPECT_LE(to_right, 482);
    // At the turn the offset sits on the amplitude itself and not a fraction of a step beyond it,
    // so the sway does not widen over time.
    EXPECT_FLOAT_EQ(back.sway_offset_x, amplitude);
    EXPECT_FLOAT_EQ(image->getPosition().x, 240 + amplitude);
    EXPECT_FLOAT_EQ(image->getPosition().y, 160);

    // From +12.5 to -12.5 is 25 points, twice the first leg, hence about twice the calls.
    const int to_left = callsUntilTurn(1);
    EXPECT_GE(to_left, 959);
    EXPECT_LE(to_left, 962);
    EXPECT_FLOAT_EQ(back.sway_offset_x, -amplitude);
    EXPECT_FLOAT_EQ(image->getPosition().x, 240 - amplitude);

    // One more step heads right again.
    back.moveBack();
    EXPECT_GT(image->getPosition().x, 240 - amplitude);
}

TEST_F(SceneTest, ChangeBackKeepsPlaceAndSway) {
    back.initBack(root, "title_back.png", 240, 160);
    // 100 calls are well short of the first turn at about 481, so the image is off centre and
    // still moving right. A swap that reset the sway would show.
    for (int i = 0; i < 100; ++i) back.moveBack();
    const float x = root->getChildByName("id_back_image")->getPosition().x;
    const float offset = back.sway_offset_x;

    back.changeBack("slot_back2.png");
    EXPECT_EQ(countNamed(root, "id_back_image"), 1);
    // Looked up after the swap rather than before, so the test holds whether changeBack alters the
    // node or replaces it.
    auto* image = static_cast<eng::Sprite*>(root->getChildByName("id_back_image"));
    EXPECT_EQ(image->getPictureName(), "slot_back2.png");
    EXPECT_EQ(image->getPosition().x, x);
    EXPECT_EQ(image->getLocalZOrder(), 1);
    EXPECT_EQ(back.sway_offset_x, offset);
    back.moveBack();
    // The next step continues to the right from the old place, so the direction survived the swap
    // as well as the offset.
    EXPECT_GT(image->getPosition().x, x);
    EXPECT_TRUE(std::isfinite(image->getScale()));  // a frame without size must not give inf
}

}  // namespace
