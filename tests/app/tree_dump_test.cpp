// The scene dump's content and order, on a small hand-built tree.
#include <gtest/gtest.h>

#include "app/tree_dump.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/extra_nodes.h"
#include "engine/sprite.h"
#include "support/headless_scene.h"
#include "support/json_peek.h"

namespace {

// Builds a small tree with one node of several kinds, dumps it and reads the text back node by
// node. The order of the lines is checked first, then the fields of single nodes, looked up by
// name and in places by the path of their parents. The scene passed to the dump gets no line of
// its own.
class TreeDump : public HeadlessSceneTest {};

TEST_F(TreeDump, NodesComeInDrawingOrderWithTheirPathAndKindFields) {
    eng::Node* root = scene->addChild(eng::Node::create(), 0, "root");
    root->setPosition(100, 50);
    root->setScale(2.0f);
    // Set up before it is added, because addChild takes over the pointer.
    auto rect = eng::Sprite::createRect(10, 4);
    rect->setColor({255, 0, 16});
    rect->setPosition(5, 5);
    rect->setRotation(30);
    rect->setOpacity(128);
    root->addChild(std::move(rect), 3, "rect");
    auto label = eng::Label::createWithSystemFont("He said \"hi\"", "sans", 12);
    root->addChild(std::move(label), 1, "text");
    auto draw = eng::DrawNode::create();
    draw->drawSegment({0, 0}, {10, 20}, 1.5f, {});
    root->addChild(std::move(draw), -1, "lines");
    eng::Node* hidden = root->addChild(eng::Node::create(), 2, "hidden");
    hidden->setVisible(false);
    hidden->addChild(eng::LayerColor::create({1, 2, 3, 200}, 30, 40), 0, "shade");
    auto web = eng::WebView::create();
    web->loadURL("https://example.com/a");
    scene->addChild(std::move(web), 5);  // unnamed

    const std::string dump = dumpSceneTree(scene, 77);
    EXPECT_EQ(jsonNumber(dump, "frame"), 77);
    std::vector<std::string> names;
    for (const std::string& line : dumpNodeLines(dump)) names.push_back(*jsonString(line, "name"));
    // A child with negative z is drawn before its parent, the others after it by rising z: lines
    // -1, root, text 1, hidden 2 with its child shade, rect 3. They were added in another order,
    // so z decides. The unnamed web view has z 5 beside root and comes last.
    const std::vector<std::string> expected = {"lines", "root", "text", "hidden", "shade", "rect", ""};
    EXPECT_EQ(names, expected);

    const auto r = dumpNode(dump, "rect", std::string("root"));
    ASSERT_TRUE(r);
    EXPECT_EQ(jsonString(*r, "kind"), "sprite");
    EXPECT_NE(r->find("\"color\":[255,0,16]"), std::string::npos) << *r;
    EXPECT_NE(r->find("\"rect\":[10,4]"), std::string::npos) << *r;
    // The parent's position plus the child's scaled by 2: 100 + 5 * 2 = 110 and 50 + 5 * 2 = 60.
    // The size in "rect" stays unscaled.
    EXPECT_NE(r->find("\"screen\":[110,60]"), std::string::npos) << "anchor on screen through the parent's scale: " << *r;
    EXPECT_EQ(jsonNumber(*r, "rotation"), 30);
    EXPECT_EQ(jsonNumber(*r, "opacity"), 128);
    EXPECT_EQ(jsonNumber(*r, "z"), 3);

    const auto t = dumpNode(dump, "text");
    ASSERT_TRUE(t);
    EXPECT_EQ(jsonString(*t, "kind"), "label");
    // jsonString returns the raw characters between the quotes, so the escaping backslashes are
    // still there.
    EXPECT_EQ(jsonString(*t, "text"), "He said \\\"hi\\\"");
    EXPECT_EQ(jsonString(*t, "font"), "sans");

    const auto l = dumpNode(dump, "lines");
    ASSERT_TRUE(l);
    EXPECT_EQ(jsonString(*l, "kind"), "draw");
    EXPECT_NE(l->find("\"segments\":[[0,0,10,20,1.5]]"), std::string::npos) << *l;

    const auto s = dumpNode(dump, "shade", std::string("root/hidden"));
    ASSERT_TRUE(s);
    EXPECT_EQ(jsonString(*s, "kind"), "colour layer");
    // "visible" is the node's own flag, which hiding the parent does not touch.
    EXPECT_EQ(jsonBool(*s, "visible"), true);
    EXPECT_EQ(jsonBool(*s, "shown"), false) << "its ancestor is hidden";

    // The empty name finds the web view, the only node here without one.
    const auto w = dumpNode(dump, "");
    ASSERT_TRUE(w);
    EXPECT_EQ(jsonString(*w, "url"), "https://example.com/a");
}

}  // namespace
