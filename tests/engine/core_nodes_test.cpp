// Node tree: drawing order, look-up, removal rules and transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/backends/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/keys.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/touch.h"
#include "support/headless_scene.h"

using namespace eng;

namespace {

// Checks the node tree against a headless scene: child order and look-up, deferred removal,
// pausing, transforms, drawing, and the delivery of keys and wheel turns. Tests change the tree
// directly and see the result at once, but updates, actions, posted events and the destruction of
// removed nodes wait for Director's tick(). Probe nodes make update calls and destruction
// countable through integers held by the test. A tick advances time by 1/60 s, which the expected
// positions of moving nodes rely on.
class NodeTest : public HeadlessSceneTest {
protected:

    // Reads getChildren() as it stands, so the result also shows the order in which the children
    // are drawn.
    static std::vector<std::string> names(const Node* n) {
        std::vector<std::string> out;
        for (const Node* c : n->getChildren()) out.push_back(c->getName());
        return out;
    }

};

// Counts update() calls and notes its own destruction.
class Probe : public Node {
public:
    // The counters belong to the caller and must outlive their use by the node; null means not
    // counted. A probe still in the scene when the test body ends is destroyed after the test's
    // locals, so it needs null for destroyed. The constructor is private, which rules out
    // make_unique.
    static std::unique_ptr<Probe> make(int* destroyed, int* updates = nullptr) {
        std::unique_ptr<Probe> p(new Probe());
        p->destroyed_ = destroyed;
        p->updates_ = updates;
        return p;
    }
    ~Probe() override {
        if (destroyed_) ++*destroyed_;
    }
    void update(float) override {
        if (updates_) ++*updates_;
    }

private:
    Probe() : Node(NodeKind::Node) {}
    int* destroyed_ = nullptr;
    int* updates_ = nullptr;
};

// Added out of order on purpose: -1 comes first, then the two at 0 and the two at 2, with equal z
// keeping the order of insertion.
TEST_F(NodeTest, ChildrenDrawByZThenInsertionOrder) {
    scene->addChild(Node::create(), 2, "c");
    scene->addChild(Node::create(), 0, "a");
    scene->addChild(Node::create(), 2, "d");
    scene->addChild(Node::create(), -1, "below");
    scene->addChild(Node::create(), 0, "b");
    EXPECT_EQ(names(scene), (std::vector<std::string>{"below", "a", "b", "c", "d"}));

    // A re-ordered node goes behind the others of its new z.
    scene->getChildByName("a")->setLocalZOrder(2);
    EXPECT_EQ(names(scene), (std::vector<std::string>{"below", "b", "c", "d", "a"}));
    // Moving to an unused z puts the node in its sorted place, here in front of "below" at -1.
    scene->getChildByName("d")->setLocalZOrder(-5);
    EXPECT_EQ(names(scene), (std::vector<std::string>{"d", "below", "b", "c", "a"}));
}

TEST_F(NodeTest, LookUpFindsFirstDirectChildInDrawingOrder) {
    Node* late = scene->addChild(Node::create(), 5, "twin");
    // Added second but drawn first because of its lower z, so a look-up in insertion order would
    // return the wrong twin.
    Node* early = scene->addChild(Node::create(), 1, "twin");
    Node* group = scene->addChild(Node::create(), 0, "group");
    group->addChild(Node::create(), 0, "deep");

    EXPECT_EQ(scene->getChildByName("twin"), early);
    EXPECT_EQ(scene->getChildByName("deep"), nullptr) << "look-up must not descend";
    EXPECT_EQ(scene->getChildByName("nothing"), nullptr);

    // Removes "early", leaving "late" and "group" as the two children counted below.
    scene->removeChildByName("twin");  // first match only
    EXPECT_EQ(scene->getChildByName("twin"), late);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
}

// The drawing order is kept up as children come, go, change z and change
// names (no re-sort): after every operation of a long random mix it equals
// a plain stable sort by z of the children in insertion order, and a look-up
// by name finds the first of that order.
TEST_F(NodeTest, OrderAndLookUpStayRightThroughManyAddsRemovesAndChanges) {
    // The model of one child. arrival is a running number, renewed when the node changes z, so
    // that sorting by z and then arrival gives the expected drawing order.
    struct Ref {
        Node* node;
        int z;
        uint64_t arrival;
        std::string name;
    };
    std::vector<Ref> ref;
    uint64_t arrival = 0;
    uint32_t r = 12345;
    // A small generator with a fixed seed, so a failing op number can be reproduced. The lowest 8
    // bits are dropped because in this kind of generator they repeat after short cycles.
    auto next = [&r](uint32_t n) {
        r = r * 1103515245u + 12345u;
        return (r >> 8) % n;
    };
    for (int op = 0; op < 4000; ++op) {
        // With no children left only an add is possible. Otherwise, out of ten values, four add,
        // three remove, two change z and one renames.
        const uint32_t what = ref.empty() ? 0 : next(10);
        if (what < 4) {  // add, often at the top z, sometimes below
            // Gives -2 to 3. The cast comes before the subtraction, since an unsigned value below
            // 2 would wrap around.
            const int z = static_cast<int>(next(6)) - 2;
            // Only 40 names are in use, so duplicates turn up and the look-up has to choose the
            // first of them.
            const std::string name = "n" + std::to_string(next(40));
            Node* n = scene->addChild(Node::create(), z, name);
            ref.push_back({n, z, ++arrival, name});
        } else if (what < 7) {  // remove one
            const size_t i = next(static_cast<uint32_t>(ref.size()));
            scene->removeChild(ref[i].node);
            ref.erase(ref.begin() + static_cast<long>(i));
        } else if (what < 9) {  // a new z goes behind the others of that z
            const size_t i = next(static_cast<uint32_t>(ref.size()));
            const int z = static_cast<int>(next(6)) - 2;
            ref[i].node->setLocalZOrder(z);
            // Setting the z a node already has must not move it, so its arrival number changes
            // only with a real change of z.
            if (z != ref[i].z) ref[i].z = z, ref[i].arrival = ++arrival;
        } else {  // renamed in place
            const size_t i = next(static_cast<uint32_t>(ref.size()));
            ref[i].name = "n" + std::to_string(next(40));
            ref[i].node->setName(ref[i].name);
        }
        std::vector<Ref> want = ref;
        // Arrival numbers are unique, so two children never compare equal and the expected order
        // does not depend on how ref is stored.
        std::stable_sort(want.begin(), want.end(), [](const Ref& a, const Ref& b) {
            return a.z != b.z ? a.z < b.z : a.arrival < b.arrival;
        });
        const std::vector<Node*>& got = scene->getChildren();
        ASSERT_EQ(got.size(), want.size()) << "op " << op;
        for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i].node) << "op " << op << " place " << i;
        const std::string probe = "n" + std::to_string(next(40));
        // Stays null when no child has the name, which is then what the look-up must return.
        Node* first = nullptr;
        for (const Ref& w : want) {
            if (w.name == probe) {
                first = w.node;
                break;
            }
        }
        ASSERT_EQ(scene->getChildByName(probe), first) << "op " << op << " name " << probe;
        // Up to 500 operations pass between ticks, so removed nodes pile up in memory while the
        // order must already be right without them. The model has dropped their pointers before
        // they are freed.
        if (op % 500 == 0) Director::instance().tick();  // the removed ones go at frame end
    }
}

// Removal has two stages: the subtree leaves the scene and stops at once, but its memory is kept
// until the frame ends, so code still running in that frame can go on using its pointers.
TEST_F(NodeTest, RemovedNodeStopsAtOnceAndIsDestroyedAtFrameEnd) {
    int destroyed = 0, updates = 0, presses = 0;
    Probe* p = scene->addChild(Probe::make(&destroyed, &updates), 0, "probe");
    p->scheduleUpdate();
    Node* child = p->addChild(Node::create(), 0, "child");
    child->runAction(moveBy(1.0f, {100, 0}));
    p->runAction(delayTime(1.0f));
    addTouchListener(child, TouchHandlers{[&](Vec2) {
                                              ++presses;
                                              return true;
                                          },
                                          nullptr, nullptr});
    Director::instance().tick();
    ASSERT_EQ(updates, 1);
    // Copied now because child is freed before the last check. One tick of 1/60 s along a move of
    // 100 in one second gives 100 / 60.
    const float x_before = child->getPositionX();

    // Remove from inside a frame (a posted task runs in step 1).
    Director::instance().post([&] {
        p->removeFromParent();
        EXPECT_EQ(scene->getChildByName("probe"), nullptr);
        EXPECT_EQ(p->getParent(), nullptr);
        EXPECT_EQ(child->getNumberOfRunningActions(), 0u) << "actions of the subtree stop";
        EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
        EXPECT_FALSE(p->isUpdateScheduled());
        EXPECT_EQ(child->getName(), "child") << "pointer stays valid within the frame";
        EXPECT_EQ(destroyed, 0);
    });
    Director::instance().tick();
    EXPECT_EQ(destroyed, 1) << "destroyed at the end of the frame";
    EXPECT_EQ(updates, 1) << "no update after removal";
    // The listener had accepted touches anywhere, so a registration that survived the removal
    // would count this one.
    Director::instance().postEvent({PlatformEvent::TouchBegan, {10, 10}});
    Director::instance().tick();
    EXPECT_EQ(presses, 0) << "the touch listener of a removed child is gone";
    EXPECT_FLOAT_EQ(x_before, 100.0f / 60.0f);
}

// The holder is never put in a scene, so its unique_ptr destroys it at the closing brace without
// waiting for a tick. Two is the count of both probes, one nested in the other; the holder itself
// is a plain node.
TEST_F(NodeTest, DestroyingNodeDestroysChildrenAndUnregistersActions) {
    int destroyed = 0;
    {
        std::unique_ptr<Node> holder = Node::create();
        Probe* kid = holder->addChild(Probe::make(&destroyed));
        kid->addChild(Probe::make(&destroyed));
        kid->runAction(moveBy(1.0f, {10, 10}));
        kid->scheduleUpdate();
    }
    EXPECT_EQ(destroyed, 2);
    // A dangling action or update would touch freed memory here (ASan).
    for (int i = 0; i < 3; ++i) Director::instance().tick();
}

TEST_F(NodeTest, RemoveAllChildrenCleansEveryChild) {
    int destroyed = 0;
    Node* a = scene->addChild(Probe::make(&destroyed), 0, "a");
    Node* b = scene->addChild(Probe::make(&destroyed), 1, "b");
    a->runAction(delayTime(1.0f));
    b->runAction(delayTime(1.0f));
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Both pointers may still be read here, as the removed nodes are kept until the tick below.
    EXPECT_EQ(a->getNumberOfRunningActions() + b->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(destroyed, 0);
    Director::instance().tick();
    EXPECT_EQ(destroyed, 2);
}

// A node's own flag and its state in the tree are separate: hiding or pausing the group leaves the
// leaf's isVisible() and isPaused() as they were and changes only the InTree answers.
TEST_F(NodeTest, VisibilityAndPauseFollowAncestors) {
    Node* group = scene->addChild(Node::create());
    Node* leaf = group->addChild(Node::create());
    EXPECT_TRUE(leaf->isVisibleInTree());
    EXPECT_TRUE(leaf->isRunning());
    group->setVisible(false);
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_FALSE(leaf->isVisibleInTree());
    group->pause();
    EXPECT_FALSE(leaf->isPaused());
    EXPECT_TRUE(leaf->isPausedInTree());
    // Never added to a scene, and so not running.
    std::unique_ptr<Node> loose = Node::create();
    EXPECT_FALSE(loose->isRunning());
}

// For the right edge midpoint (40, 10): minus the anchor (20, 10) is (20, 0), scaled is (40, 0),
// turned clockwise is (0, -40), and adding the position gives (100, 10). Turning before scaling
// would give (100, 30), so the cases also fix the order of the steps.
TEST_F(NodeTest, TransformAppliesAnchorScaleRotationThenPosition) {
    // 40 x 20 box, centre anchor, scaled 2 x 1, turned 90 degrees clockwise, at (100, 50).
    std::unique_ptr<Node> n = Node::create();
    n->setContentSize({40, 20});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setScale(2.0f, 1.0f);
    n->setRotation(90.0f);
    n->setPosition(100, 50);

    struct Case {
        Vec2 local;
        Vec2 parent;
    };
    const Case cases[] = {
        {{20, 10}, {100, 50}},  // the anchor lands on the position
        {{40, 10}, {100, 10}},  // right edge midpoint: +40 in x after scale, turned clockwise to -y
        {{20, 20}, {110, 50}},  // top edge midpoint: +10 in y, turned clockwise to +x
        {{0, 0}, {90, 90}},
    };
    const Affine m = n->nodeToParentTransform();
    for (const Case& c : cases) {
        const Vec2 p = m.apply(c.local);
        EXPECT_NEAR(p.x, c.parent.x, 1e-3) << "local (" << c.local.x << ", " << c.local.y << ")";
        EXPECT_NEAR(p.y, c.parent.y, 1e-3) << "local (" << c.local.x << ", " << c.local.y << ")";
        // Going back through the inverse must return the starting point, which touch tests and
        // convertToNodeSpace style conversions depend on.
        const Vec2 back = m.inverse().apply(p);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
    // The corners (0, 0) and (40, 20) land on (90, 90) and (110, 10), so the upright box round the
    // turned node is 20 wide and 80 high.
    const Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.x, 90, 1e-3);
    EXPECT_NEAR(box.y, 10, 1e-3);
    EXPECT_NEAR(box.width, 20, 1e-3);
    EXPECT_NEAR(box.height, 80, 1e-3);
}

TEST_F(NodeTest, WorldSpaceComposesParents) {
    Node* parent = scene->addChild(Node::create());
    parent->setPosition(200, 100);
    parent->setScale(2.0f);
    Node* child = parent->addChild(Node::create());
    child->setPosition(10, 5);
    // The child's position is added first, (1, 1) + (10, 5) = (11, 6), then doubled by the
    // parent's scale and moved by the parent's position, giving (222, 112).
    const Vec2 w = child->convertToWorldSpace({1, 1});
    EXPECT_NEAR(w.x, 200 + 2 * 11, 1e-4);
    EXPECT_NEAR(w.y, 100 + 2 * 6, 1e-4);
    const Vec2 l = child->convertToNodeSpace(w);
    EXPECT_NEAR(l.x, 1, 1e-4);
    EXPECT_NEAR(l.y, 1, 1e-4);
}

TEST_F(NodeTest, DefaultAnchorsAndSizesByKind) {
    // Set before the layer is created, because a new layer takes its size from the design
    // resolution.
    Director::instance().setDesignResolution(480, 320);
    EXPECT_EQ(Sprite::createRect(4, 4)->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(Label::createWithSystemFont("x", "Arial", 10)->getAnchorPoint().y, 0.5f);
    EXPECT_EQ(MenuItem::createArea(4, 4, nullptr)->getAnchorPoint().x, 0.5f);
    std::unique_ptr<Layer> layer = Layer::create();
    EXPECT_EQ(layer->getAnchorPoint().x, 0.0f);
    EXPECT_EQ(layer->getContentSize().width, 480.0f);
    EXPECT_EQ(layer->getContentSize().height, 320.0f);
    EXPECT_STREQ(nodeKindName(NodeKind::MenuItem), "menu item");
    EXPECT_STREQ(nodeKindName(layer->kind()), "layer");
}

TEST_F(NodeTest, HeadlessDrawListFollowsDrawingOrderAndSkipsHidden) {
    // The cast is unchecked, so it relies on the fixture having installed a HeadlessBackend.
    auto& hb = static_cast<HeadlessBackend&>(*Director::instance().getBackend());
    // Recording must be on before the tick whose draws are compared.
    hb.setRecordDraws(true);
    Node* group = scene->addChild(Node::create(), 1, "group");
    group->setPosition(100, 100);
    Sprite* top = group->addChild(Sprite::createRect(10, 10), 5, "top");
    top->setPosition(5, 5);
    top->setOpacity(128);
    group->addChild(Sprite::createRect(10, 10), -1, "under");
    Node* hidden = scene->addChild(Node::create(), 2);
    hidden->setVisible(false);
    hidden->addChild(Sprite::createRect(10, 10), 0, "hidden");
    scene->addChild(Label::createWithSystemFont("hi", "Arial", 10), 0, "label");
    // A sprite without a known frame stays in the tree but adds nothing to the draw list.
    scene->addChild(Sprite::createWithSpriteFrameName("no_such.png"), 0, "missing");

    Director::instance().tick();
    std::vector<std::string> drawn;
    for (const DrawRecord& r : hb.draws()) drawn.push_back(r.name);
    // The label at z 0 comes before the group at z 1, whose children then follow in their own z
    // order. The group is a plain node and leaves no record itself.
    EXPECT_EQ(drawn, (std::vector<std::string>{"label", "under", "top"}));
    ASSERT_EQ(hb.draws().size(), 3u);
    // The group's 100 plus the sprite's own 5; the index is valid because the size was asserted
    // just above.
    EXPECT_FLOAT_EQ(hb.draws()[2].world.x, 105.0f);
    EXPECT_FLOAT_EQ(hb.draws()[2].world.y, 105.0f);
    EXPECT_EQ(hb.draws()[2].opacity, 128);
    EXPECT_EQ(hb.framesDrawn(), 1u);
}

}  // namespace

// The message box's pause: every node below the root paused on its own, the
// root left running, and a node added afterwards (the box) fully live.
TEST_F(NodeTest, OwnPauseOfDescendantsStopsThemButNotNodesAddedLater) {
    int updates_layer = 0, updates_late = 0, presses_old = 0, presses_new = 0;
    // Destruction is not counted here because the layer stays in the scene after the test body has
    // ended.
    Node* layer = scene->addChild(Probe::make(nullptr, &updates_layer));
    layer->scheduleUpdate();
    Node* mover = layer->addChild(Node::create());
    mover->runAction(moveBy(1.0f, {60, 0}));
    auto old_item = MenuItem::createArea(20, 20, [&](Node*) { ++presses_old; });
    old_item->setPosition(10, 10);
    MenuItem* old_raw = layer->addChild(std::move(old_item));

    pauseDescendants(scene);
    EXPECT_FALSE(scene->isOwnPaused()) << "the root itself is not paused";
    EXPECT_TRUE(layer->isOwnPaused());
    // The mover counts as paused through its own mark, not through the layer above it.
    EXPECT_TRUE(mover->isPausedInTree());

    // Added after the pause, below a paused node: still runs and takes presses.
    Node* late = layer->addChild(Probe::make(nullptr, &updates_late));
    late->scheduleUpdate();
    auto new_item = MenuItem::createArea(20, 20, [&](Node*) { ++presses_new; });
    new_item->setPosition(100, 10);
    MenuItem* new_raw = layer->addChild(std::move(new_item), 1);
    EXPECT_FALSE(late->isPausedInTree());
    EXPECT_FALSE(old_raw->isPressable());
    EXPECT_TRUE(new_raw->isPressable());

    // Only queues the two events, so both taps below are handled in the first of the ten ticks.
    auto tap = [](Vec2 p) {
        Director::instance().postEvent({PlatformEvent::TouchBegan, p});
        Director::instance().postEvent({PlatformEvent::TouchEnded, p});
    };
    tap({10, 10});
    tap({100, 10});
    // Ten frames make the difference visible: ten updates for the late node, none for the paused
    // layer.
    for (int i = 0; i < 10; ++i) Director::instance().tick();
    EXPECT_EQ(updates_layer, 0);
    EXPECT_EQ(updates_late, 10);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 0.0f) << "a paused node's actions wait";
    EXPECT_EQ(presses_old, 0);
    EXPECT_EQ(presses_new, 1);

    // Resumed where it stopped.
    resumeDescendants(scene);
    Director::instance().tick();
    EXPECT_EQ(updates_layer, 1);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 1.0f);
    tap({10, 10});
    Director::instance().tick();
    EXPECT_EQ(presses_old, 1);
}

TEST_F(NodeTest, KeysReachListenersOfRunningUnpausedOwnersUntilRemoved) {
    std::vector<std::string> heard;
    Node* a = scene->addChild(Node::create());
    Node* b = scene->addChild(Node::create());
    addKeyListener(a, [&](Key k) { heard.push_back(std::string("a:") + keyName(k)); });
    addKeyListener(b, [&](Key k) { heard.push_back(std::string("b:") + keyName(k)); });
    // The empty braces fill the position, which a key event does not use here.
    auto key = [](Key k) { Director::instance().postEvent({PlatformEvent::KeyDown, {}, k}); };

    key(Key::Space);
    Director::instance().tick();
    EXPECT_EQ(heard, (std::vector<std::string>{"a:space", "b:space"}));

    heard.clear();
    // Only b is paused, so a must still hear the key; one silent owner does not stop the delivery
    // to others.
    b->setOwnPaused(true);
    key(Key::B);
    Director::instance().tick();
    EXPECT_EQ(heard, (std::vector<std::string>{"a:b"})) << "a paused owner hears nothing";

    heard.clear();
    b->setOwnPaused(false);
    a->removeFromParent();
    // Events are handled in the order posted, so the app already counts as being in the background
    // when the key arrives in the same tick.
    Director::instance().postEvent({PlatformEvent::Background, {}});
    key(Key::A);  // the app is in the background: dropped
    Director::instance().tick();
    Director::instance().postEvent({PlatformEvent::Foreground, {}});
    key(Key::Backspace);
    Director::instance().tick();
    EXPECT_EQ(heard, (std::vector<std::string>{"b:backspace"}));

    // Names are turned back into keys, and an unknown name gives Key::None rather than an error.
    EXPECT_EQ(keyFromName("backspace"), Key::Backspace);
    EXPECT_EQ(keyFromName("enter"), Key::Enter);
    EXPECT_EQ(keyFromName("f13"), Key::None);
}

TEST_F(NodeTest, ShiftReachesListenersThatAskForItAndIsDroppedForTheOthers) {
    std::vector<std::string> heard;
    Node* a = scene->addChild(Node::create());
    addKeyListener(a, [&](Key k) { heard.push_back(std::string("bare:") + keyName(k)); });
    // A listener may take the modifiers as a second argument. They are a set of bits, so shift is
    // tested with & and not by comparing the whole value.
    addKeyListener(a, [&](Key k, uint8_t mods) {
        heard.push_back(std::string((mods & kModShift) ? "shift+" : "") + keyName(k));
    });
    Director::instance().postEvent({PlatformEvent::KeyDown, {}, Key::A, kModShift});
    Director::instance().postEvent({PlatformEvent::KeyDown, {}, Key::A});
    Director::instance().tick();
    // Both listeners hear the first event before the second event starts. The one without
    // modifiers cannot tell the two apart and reports a plain "a" twice.
    EXPECT_EQ(heard, (std::vector<std::string>{"bare:a", "shift+a", "bare:a", "a"}));
}

// Escape quits unless a listener takes it (a panel closing on it); the wheel
// reaches wheel listeners under the same rules as keys.
TEST_F(NodeTest, EscapeQuitsUnlessTakenAndTheWheelReachesItsListeners) {
    auto& director = Director::instance();
    Scene* scene = director.getRunningScene();
    Node* panel = scene->addChild(Node::create());
    Node* other = scene->addChild(Node::create());
    bool panel_open = true;
    int plain_heard = 0;
    // Returns nothing and so cannot claim a key; it adds one for an Escape and zero for other
    // keys.
    addKeyListener(other, [&](Key k) { plain_heard += k == Key::Escape; });
    // The return value says whether the key was taken. It takes Escape only while the panel is
    // open and closes it in doing so, which leaves the next Escape free to quit.
    addKeyTaker(panel, [&](Key k) {
        if (k != Key::Escape || !panel_open) return false;
        panel_open = false;
        return true;
    });
    std::vector<float> turned;
    addWheelListener(panel, [&](float n, Vec2 at) {
        turned.push_back(n);
        EXPECT_FLOAT_EQ(at.x, 12.0f);
    });
    auto escape = [&] { director.postEvent({PlatformEvent::KeyDown, {}, Key::Escape}); };
    auto wheel = [&](float n) {
        // The turn amount is set separately after the event has been given its kind and position;
        // the listener checks that the position arrives with it.
        PlatformEvent e{PlatformEvent::Wheel, {12.0f, 30.0f}};
        e.wheel = n;
        director.postEvent(e);
    };

    escape();
    wheel(-2.0f);
    director.tick();
    EXPECT_FALSE(panel_open);
    EXPECT_FALSE(director.quitRequested()) << "the panel took Escape";
    EXPECT_EQ(plain_heard, 1) << "a listener that does not take keys still hears it";

    panel->setOwnPaused(true);
    wheel(3.0f);  // a paused owner hears nothing
    director.tick();
    // Still only the first turn: the one of 3 was sent while the panel was paused.
    EXPECT_EQ(turned, std::vector<float>{-2.0f});

    // The panel is closed and still paused, so its taker cannot claim the key. The plain listener
    // does not count as taking it, and the quit request goes through.
    escape();  // nobody takes it now
    director.tick();
    EXPECT_TRUE(director.quitRequested());
}
