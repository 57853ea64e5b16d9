// Menus and touch listeners: who gets a touch, and presses that survive
// their own menu being removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/touch.h"
#include "support/headless_scene.h"

using namespace eng;

namespace {

class MenuTest : public HeadlessSceneTest {
protected:

    // A 40 x 20 pressable area centred at (x, y), recording its presses by name.
    MenuItem* addButton(Node* parent, const std::string& name, float x, float y, int z = 0) {
        // The press handler holds its own copy of the name but reaches presses through the
        // fixture. The menu gets the same name, so a test can find it in the tree.
        Menu* menu = parent->addChild(
            Menu::createWithItem(MenuItem::createArea(40, 20, [this, name](Node*) { presses.push_back(name); })), z,
            name);
        // Only the menu is placed; the area lies centred on it, covering x - 20 to x + 20 and y -
        // 10 to y + 10.
        menu->setPosition(x, y);
        // The tree owns the item, so this pointer is good only until the menu is removed.
        return menu->getItem();
    }

    static void tap(Vec2 p) { tap(p, p); }
    static void tap(Vec2 down, Vec2 up) {
        // Both events are queued before a single tick, so a whole tap is handled in one frame, in
        // the order posted.
        Director::instance().postEvent({PlatformEvent::TouchBegan, down});
        Director::instance().postEvent({PlatformEvent::TouchEnded, up});
        Director::instance().tick();
    }

    std::vector<std::string> presses;
};

TEST_F(MenuTest, TapInsideBoxPressesOnlyThatItem) {
    addButton(scene, "left", 100, 100);
    addButton(scene, "right", 300, 100);
    tap({100, 100});
    // The left area covers 80 to 120 by 90 to 110, so 119, 109 is just inside and 121 just
    // outside. The right one starts at 280 and its lower edge is at 90.
    tap({119, 109});  // inside the corner
    tap({121, 100});  // just outside
    tap({300, 91});
    EXPECT_EQ(presses, (std::vector<std::string>{"left", "left", "right"}));
}

TEST_F(MenuTest, TouchThatEndsOutsideTheItemDoesNotPress) {
    MenuItem* item = addButton(scene, "b", 100, 100);
    Director::instance().postEvent({PlatformEvent::TouchBegan, {100, 100}});
    // A tick between the events makes the held state visible; posted together, the press would be
    // over before it could be checked.
    Director::instance().tick();
    EXPECT_TRUE(item->isPressed());
    Director::instance().postEvent({PlatformEvent::TouchMoved, {200, 200}});
    Director::instance().postEvent({PlatformEvent::TouchEnded, {200, 200}});
    Director::instance().tick();
    EXPECT_FALSE(item->isPressed());
    EXPECT_TRUE(presses.empty());
}

TEST_F(MenuTest, TopMostItemTakesOverlappingTouch) {
    addButton(scene, "under", 100, 100, 1);
    addButton(scene, "over", 110, 100, 2);
    Node* group = scene->addChild(Node::create(), 0);
    // A z value counts only among siblings: this item's 10 cannot lift it above the group's own 0,
    // while under and over stand at 1 and 2.
    addButton(group, "low_group", 100, 100, 10);  // high z, but inside a group drawn first
    // x = 105 lies in all three areas: 80 to 120, 90 to 130 and 80 to 120.
    tap({105, 100});
    EXPECT_EQ(presses, (std::vector<std::string>{"over"}));
}

TEST_F(MenuTest, HiddenDisabledOrPausedItemsGetNoPress) {
    struct Case {
        const char* what;
        void (*spoil)(MenuItem* item);
    };
    const Case cases[] = {
        {"item hidden", [](MenuItem* i) { i->setVisible(false); }},
        {"menu hidden", [](MenuItem* i) { i->getParent()->setVisible(false); }},
        {"disabled", [](MenuItem* i) { i->setEnabled(false); }},
        {"menu paused", [](MenuItem* i) { i->getParent()->pause(); }},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        presses.clear();
        addButton(scene, "under", 100, 100, 1);
        // The spoilt item lies on top with z 2, so the lower one is pressed only if the spoilt one
        // is passed over and does not swallow the touch.
        c.spoil(addButton(scene, "spoilt", 100, 100, 2));
        tap({100, 100});
        EXPECT_EQ(presses, (std::vector<std::string>{"under"})) << c.what << ": the touch goes through";
    }
}

// What a key may press: only an item a tap at its centre would reach.
TEST_F(MenuTest, ItemReachesATouchOnlyWhenNothingPressableCoversItsCentre) {
    MenuItem* button = addButton(scene, "button", 100, 100, 1);
    EXPECT_TRUE(touchReaches(button));
    // Its area runs from 119 to 159 and the button's from 80 to 120. They share one unit at the
    // edge, while the centres at 100 and 139 stay clear of each other.
    MenuItem* beside = addButton(scene, "beside", 139, 100, 2);  // overlaps its edge, not its centre
    EXPECT_TRUE(touchReaches(button));
    EXPECT_TRUE(touchReaches(beside));
    // A whole-screen blocker without a callback, as a dialog lays over the game.
    Menu* cover = scene->addChild(Menu::createWithItem(MenuItem::createArea(480, 320, nullptr)), 3, "cover");
    cover->setPosition(240, 160);
    EXPECT_FALSE(touchReaches(button)) << "covered";
    EXPECT_FALSE(touchReaches(beside));
    EXPECT_TRUE(touchReaches(cover->getItem()));
    tap({100, 100});
    EXPECT_TRUE(presses.empty()) << "a tap agrees: the cover takes it";
    cover->setVisible(false);
    EXPECT_TRUE(touchReaches(button)) << "a hidden cover covers nothing";
    button->setEnabled(false);
    EXPECT_FALSE(touchReaches(button)) << "not pressable itself";
    EXPECT_FALSE(touchReaches(nullptr));
}

TEST_F(MenuTest, RotatedScaledItemHitsItsTurnedBox) {
    MenuItem* item = addButton(scene, "b", 200, 150);  // 40 x 20
    item->getParent()->setRotation(90.0f);             // now 20 wide, 40 high
    item->setScale(1.5f);                              // 30 wide, 60 high
    // The 40 x 20 area becomes 60 x 30 by scaling and then 30 wide and 60 high by the turn,
    // covering 185 to 215 by 120 to 180. So 178 and 214 are inside and 218 is not, though unturned
    // the box would reach to 230.
    tap({200, 178});                                   // inside only when turned and scaled
    tap({214, 150});
    tap({218, 150});  // outside the turned box though inside the unturned one
    EXPECT_EQ(presses, (std::vector<std::string>{"b", "b"}));
}

TEST_F(MenuTest, CallbackMayRemoveItsOwnMenuOrTheWholeScreen) {
    Node* screen = scene->addChild(Node::create(), 0, "screen");
    // Captured by reference and set only after the menu exists, so the callback sees the final
    // pointer when it is pressed.
    MenuItem* item = nullptr;
    Menu* menu = screen->addChild(Menu::createWithItem(MenuItem::createArea(40, 20, [&](Node* sender) {
                                      EXPECT_EQ(sender, item);
                                      // The callback removes its own item and goes on using its
                                      // captures, so the touch code has to keep the callback alive
                                      // until it returns. Nothing is read through sender after
                                      // this line.
                                      sender->getParent()->removeFromParent();
                                      scene->removeChildByName("screen");
                                      presses.push_back("gone");
                                  })),
                                  0, "menu");
    item = menu->getItem();
    menu->setPosition(100, 100);
    tap({100, 100});
    EXPECT_EQ(presses, (std::vector<std::string>{"gone"}));
    EXPECT_EQ(scene->getChildByName("screen"), nullptr);
    tap({100, 100});  // nothing left to press; must not touch freed nodes
    EXPECT_EQ(presses.size(), 1u);
}

TEST_F(MenuTest, ListenerGetsTouchWhenNoItemTakesIt) {
    Node* owner = scene->addChild(Node::create(), 5);
    std::vector<std::string> seen;
    // The return value decides who owns the touch: only after true do moved and ended follow.
    addTouchListener(owner, TouchHandlers{[&](Vec2 p) {
                                              seen.push_back("began");
                                              return p.x < 240;  // takes the left half only
                                          },
                                          [&](Vec2) { seen.push_back("moved"); },
                                          [&](Vec2) { seen.push_back("ended"); }});
    // The button is a child of the listening node, so it is drawn above it and has to be asked
    // first.
    addButton(owner, "over", 100, 100, 0);

    tap({100, 100});  // the owner's own child draws above it
    EXPECT_EQ(presses, (std::vector<std::string>{"over"}));
    EXPECT_TRUE(seen.empty());

    // The point 50, 50 lies outside the button, which covers 80 to 120, so the touch falls through
    // to the listener.
    Director::instance().postEvent({PlatformEvent::TouchBegan, {50, 50}});
    Director::instance().postEvent({PlatformEvent::TouchMoved, {60, 50}});
    Director::instance().postEvent({PlatformEvent::TouchEnded, {70, 50}});
    Director::instance().tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "moved", "ended"}));

    seen.clear();
    // x = 300 is not below 240, so the listener declines.
    tap({300, 50});  // refused at began: no moved or ended
    EXPECT_EQ(seen, (std::vector<std::string>{"began"}));

    seen.clear();
    owner->pause();
    tap({50, 50});
    EXPECT_TRUE(seen.empty()) << "a paused owner gets no touches";
}

TEST_F(MenuTest, PressedPictureShowsWhileHeld) {
    auto normal = Sprite::createRect(40, 20);
    auto pressed = Sprite::createRect(40, 20);
    Menu* menu = scene->addChild(
        Menu::createWithItem(MenuItem::createWithSprites(std::move(normal), std::move(pressed), nullptr)));
    menu->setPosition(100, 100);
    MenuItem* item = menu->getItem();
    EXPECT_EQ(item->getContentSize().width, 40.0f);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getPressedImage()->isVisible());
    // Only the start of the touch is sent, so the item stays held while the pictures are compared.
    Director::instance().postEvent({PlatformEvent::TouchBegan, {100, 100}});
    Director::instance().tick();
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(item->getPressedImage()->isVisible());
    Director::instance().postEvent({PlatformEvent::TouchEnded, {100, 100}});
    Director::instance().tick();
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

}  // namespace
