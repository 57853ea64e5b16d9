/*
 * Builds pressable items whose pictures are child sprites, and menus that hold one such item. An
 * item owns its sprites through the node tree and keeps raw pointers to them for swapping
 * pictures. The touch side asks isPressable, shows the press with setPressed and fires the
 * callback through activate, which checks the enabled flag again.
 */
#include "engine/menu.h"

#include "engine/sprite.h"

namespace eng {

MenuItem::MenuItem() : Node(NodeKind::MenuItem) { setDefaultAnchor({0.5f, 0.5f}); }

std::unique_ptr<MenuItem> MenuItem::createWithSprites(std::unique_ptr<Sprite> normal, std::unique_ptr<Sprite> pressed,
                                                      Callback cb) {
    std::unique_ptr<MenuItem> item(new MenuItem());
    item->callback_ = std::move(cb);
    // The pictures fill the item from its bottom-left corner, so the item's
    // box is the normal picture's box.
    if (normal) {
        // Must be read before the sprite moves into the tree, which leaves the pointer null.
        item->setContentSize(normal->getContentSize());
        normal->setAnchorPoint({0, 0});
        normal->setPosition(0, 0);
        item->normal_ = item->addChild(std::move(normal));
    }
    if (pressed) {
        pressed->setAnchorPoint({0, 0});
        pressed->setPosition(0, 0);
        pressed->setVisible(false);
        item->pressed_image_ = item->addChild(std::move(pressed));
    }
    return item;
}

std::unique_ptr<MenuItem> MenuItem::createWithFrames(const std::string& normal_frame, const std::string& pressed_frame,
                                                     Callback cb) {
    std::unique_ptr<Sprite> pressed;
    // With an empty name the pointer stays null, and setPressed then leaves the normal picture
    // showing.
    if (!pressed_frame.empty()) pressed = Sprite::createWithSpriteFrameName(pressed_frame);
    return createWithSprites(Sprite::createWithSpriteFrameName(normal_frame), std::move(pressed), std::move(cb));
}

std::unique_ptr<MenuItem> MenuItem::createArea(float width, float height, Callback cb) {
    std::unique_ptr<MenuItem> item(new MenuItem());
    item->callback_ = std::move(cb);
    item->setContentSize(Size{width, height});
    return item;
}

bool MenuItem::isPressable() const { return isRunning() && isVisibleInTree() && enabled_ && !isPausedInTree(); }

void MenuItem::setPressed(bool p) {
    pressed_ = p;
    // Swaps only when both pictures exist; hiding a lone normal picture would leave the item
    // blank.
    if (normal_ && pressed_image_) {
        normal_->setVisible(!p);
        pressed_image_->setVisible(p);
    }
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // A copy: the callback may drop this item's menu or the whole screen.
    Callback cb = callback_;
    cb(this);
}

Menu::Menu() : Node(NodeKind::Menu) {}

std::unique_ptr<Menu> Menu::createWithItem(std::unique_ptr<MenuItem> item) {
    std::unique_ptr<Menu> menu(new Menu());
    if (item) {
        // The item's anchor is its centre, so a 100 x 40 item spans (-50, -20) to (50, 20) around
        // the menu's origin.
        item->setPosition(0, 0);
        menu->item_ = menu->addChild(std::move(item));
    }
    return menu;
}

}  // namespace eng
