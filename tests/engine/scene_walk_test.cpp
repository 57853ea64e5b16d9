// The scene walk both screens draw through: what it hands a back end for a
// tree (order, place, opacity, clip boxes), seen through a recording sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/extra_nodes.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scene_walk.h"
#include "support/headless_scene.h"

using namespace eng;

namespace {

// Quads as pixel boxes with their colour, and each change of clip.
class RecordingSink {
public:
    using Tex = int;
    // The pixel bounds of one drawn quad. Texture coordinates and corner order are dropped, so a
    // rotated quad would be recorded as the upright box around it.
    struct Quad {
        int tex;
        float x0, y0, x1, y1;  // pixels, y down
        Rgba8 c;
        bool additive;
    };
    std::vector<Quad> quads;
    std::vector<std::string> clips;  // "none" or "x,y,w,h"
    // Handed out by reference during a walk; these tests leave it empty because none of them draws
    // text.
    std::vector<FontPage<int>> pages;
    ViewMap view;

    // Fixed ids instead of real textures: 1 is the white texel, 2 is what a sprite gives, so a
    // test can tell from `tex` which one was used.
    Tex white() const { return 1; }
    static Tex spriteTexture(const Texture&) { return 2; }
    const std::vector<FontPage<int>>& fontPages(const BitmapFont&) { return pages; }
    const TextPicture<int>* text(const Label*, const std::string&, int) { return nullptr; }
    void quad(Tex tex, bool additive, const Affine& m, const Vec2 local[4], const Uv[4], Rgba8 c, bool) {
        // The bounds start inside out, so the first corner replaces all four of them.
        Quad q{tex, 1e9f, 1e9f, -1e9f, -1e9f, c, additive};
        for (int k = 0; k < 4; ++k) {
            // Each corner goes through the node's transform to design points and then through the
            // view to pixels. The view flips y, so the minimum and maximum have to be taken after
            // it.
            const Vec2 p = view.toPixel(m.apply(local[k]));
            q.x0 = std::min(q.x0, p.x);
            q.y0 = std::min(q.y0, p.y);
            q.x1 = std::max(q.x1, p.x);
            q.y1 = std::max(q.y1, p.y);
        }
        quads.push_back(q);
    }
    void setClip(const PixelBox* b) {
        clips.push_back(b ? std::to_string(b->x) + "," + std::to_string(b->y) + "," + std::to_string(b->w) + "," +
                                std::to_string(b->h)
                          : std::string("none"));
    }
};

// A 100 x 100 design area drawn into 200 x 200 pixels: two pixels a point, y down.
class SceneWalkTest : public HeadlessSceneTest {
protected:
    void walk() {
        // The view must be set before the run, because quad() converts with it while the walk is
        // going on.
        sink.view = ViewMap::fit({100, 100}, 200, 200);
        walker.run(scene, {100, 100}, 200, 200, sink);
    }
    // The red value is the box's tag: reds() later lists these tags in drawing order.
    static std::unique_ptr<LayerColor> box(uint8_t red, float w, float h, float x, float y) {
        auto l = LayerColor::create(Color4B{red, 0, 0, 255}, w, h);
        l->setPosition(x, y);
        return l;
    }
    std::vector<int> reds() const {
        std::vector<int> out;
        for (const auto& q : sink.quads) out.push_back(q.c.r);
        return out;
    }
    RecordingSink sink;
    // The name is the prefix of the walk's log lines, which the inverted clip test searches for.
    SceneWalk<RecordingSink> walker{"test"};
};

TEST_F(SceneWalkTest, DrawsChildrenBelowZeroFirstAndSkipsHiddenSubtrees) {
    Node* parent = scene->addChild(box(10, 10, 10, 0, 0));
    parent->addChild(box(20, 5, 5, 0, 0), 1);
    parent->addChild(box(30, 5, 5, 0, 0), -1);
    Node* hidden = scene->addChild(box(40, 5, 5, 0, 0));
    // This box keeps its own visible flag, so its absence shows that hiding a node drops all that
    // is below it.
    hidden->addChild(box(50, 5, 5, 0, 0));
    hidden->setVisible(false);
    walk();
    EXPECT_EQ(reds(), (std::vector<int>{30, 10, 20})) << "z < 0 child, the node, the z >= 0 child; nothing hidden";
}

TEST_F(SceneWalkTest, PlacesNodesThroughTheirParentsInOutputPixels) {
    Node* parent = scene->addChild(Node::create());
    parent->setPosition(10, 20);
    parent->setScale(2);
    parent->addChild(box(1, 5, 5, 3, 4));
    walk();
    ASSERT_EQ(sink.quads.size(), 1u);
    const auto& q = sink.quads[0];
    // Design x 10 + 2*3 = 16 .. 26, y 20 + 2*4 = 28 .. 38; pixels twice that, y from the top.
    EXPECT_FLOAT_EQ(q.x0, 32);
    // The box is 5 points wide, times the parent's scale of 2, times 2 pixels a point: 20 pixels,
    // 32 to 52.
    EXPECT_FLOAT_EQ(q.x1, 52);
    EXPECT_FLOAT_EQ(q.y0, 200 - 76);
    EXPECT_FLOAT_EQ(q.y1, 200 - 56);
}

TEST_F(SceneWalkTest, OnlyMenusPassTheirOpacityDown) {
    Node* plain = scene->addChild(Node::create());
    plain->setOpacity(128);
    plain->addChild(box(1, 5, 5, 0, 0));
    // The item is a bare touch area and adds no quad, so the list of reds holds the boxes alone.
    Menu* menu = scene->addChild(Menu::createWithItem(MenuItem::createArea(5, 5, nullptr)));
    menu->setOpacity(128);
    menu->addChild(box(2, 5, 5, 0, 0));
    Node* faded = scene->addChild(box(3, 5, 5, 0, 0));
    faded->setOpacity(0);
    walk();
    ASSERT_EQ(reds(), (std::vector<int>{1, 2})) << "a fully transparent node draws nothing";
    EXPECT_EQ(sink.quads[0].c.a, 255) << "a plain node's opacity is its own";
    EXPECT_EQ(sink.quads[1].c.a, 128) << "a menu fades what it holds";
}

TEST_F(SceneWalkTest, ClipsNestInsideEachOtherAndAnEmptyStencilHidesAll) {
    // Stencil boxes have red 0. No 0 appears in the expected reds, so a stencil sets the clip and
    // is not drawn itself.
    auto outer = ClippingNode::create(box(0, 50, 50, 0, 0));
    auto inner = ClippingNode::create(box(0, 50, 50, 25, 25));
    inner->addChild(box(1, 10, 10, 0, 0));
    outer->addChild(std::move(inner));
    outer->addChild(box(2, 10, 10, 0, 0));
    scene->addChild(std::move(outer));
    // A plain node draws nothing and gives no box to clip to. Its child 3 is skipped, and the clip
    // list gets no entry for it.
    auto empty = ClippingNode::create(Node::create());
    empty->addChild(box(3, 10, 10, 0, 0));
    scene->addChild(std::move(empty));
    // Design 0..10 is pixels 0..20 across and rows 180..200, hence "0,180,20,20". The stencil at
    // 60..70 shares nothing with it, so box 4 is skipped without a clip change of its own.
    auto apart = ClippingNode::create(box(0, 10, 10, 0, 0));
    auto away = ClippingNode::create(box(0, 10, 10, 60, 60));
    away->addChild(box(4, 10, 10, 0, 0));
    apart->addChild(std::move(away));
    scene->addChild(std::move(apart));
    walk();
    EXPECT_EQ(reds(), (std::vector<int>{1, 2})) << "an empty stencil, or clips that do not meet, show nothing";
    // Outer: design 0..50 is pixels 0..100, rows 100..200. Inner: 25..75
    // cut to the outer box. Back to the outer, then none.
    EXPECT_EQ(sink.clips, (std::vector<std::string>{"none", "0,100,100,100", "50,100,50,50", "0,100,100,100", "none",
                                                     "0,180,20,20", "none", "none"}));
}

TEST_F(SceneWalkTest, AnInvertedClipDrawsUnclippedAndSaysSoOnce) {
    for (int i = 0; i < 2; ++i) {
        auto clip = ClippingNode::create(box(0, 10, 10, 0, 0));
        clip->setInverted(true);
        clip->addChild(box(1, 30, 30, 0, 0));
        scene->addChild(std::move(clip));
    }
    walk();
    EXPECT_EQ(reds(), (std::vector<int>{1, 1}));
    // One entry from the start of the run and one from its end; the inverted nodes set no clip
    // between them.
    EXPECT_EQ(sink.clips, (std::vector<std::string>{"none", "none"}));
    const auto& lines = recordedLog();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("test: inverted clipping") != std::string::npos; }),
              1);
}

TEST_F(SceneWalkTest, LinesBecomeQuadsAsWideAsTheirRadiusTwice) {
    DrawNode* d = scene->addChild(DrawNode::create());
    d->drawSegment({10, 10}, {30, 10}, 2, Color4F{1, 0, 0, 0.5f});
    d->drawSegment({5, 5}, {5, 5}, 2, Color4F{1, 0, 0, 1});  // a dot: nothing
    walk();
    ASSERT_EQ(sink.quads.size(), 1u);
    const auto& q = sink.quads[0];
    EXPECT_EQ(q.tex, 1) << "lines are drawn with the white texel";
    // Half opacity is 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(q.c.a, 128);
    // The ends stay at design x 10 and 30, pixels 20 and 60: the radius widens the line but does
    // not lengthen it.
    EXPECT_FLOAT_EQ(q.x0, 20);
    EXPECT_FLOAT_EQ(q.x1, 60);
    EXPECT_FLOAT_EQ(q.y1 - q.y0, 8) << "4 points wide, 2 pixels a point";
}

}  // namespace
