// One-item menus: a pressable item with a normal and a pressed picture.
// A press is a touch that begins and ends on the item. Items that are hidden
// (themselves or through an ancestor), disabled, or below a paused node get
// no presses. The callback runs on the main thread during the frame's input
// delivery (step 1).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"

namespace eng {

class Sprite;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;

    // Pictures are atlas frame names; the pressed one may be empty (then the
    // normal picture is shown while pressed).
    static std::unique_ptr<MenuItem> createWithFrames(const std::string& normal_frame,
                                                      const std::string& pressed_frame, Callback cb);
    // Pictures given as sprites the item takes over.
    static std::unique_ptr<MenuItem> createWithSprites(std::unique_ptr<Sprite> normal,
                                                       std::unique_ptr<Sprite> pressed, Callback cb);
    // An invisible item: only a pressable area of the given size.
    static std::unique_ptr<MenuItem> createArea(float width, float height, Callback cb);

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isPressed() const { return pressed_; }
    // True when a touch on it would press it now: in the running scene,
    // visible in tree, enabled and not paused in tree. Touch dispatch and
    // the HUD's keys ask this.
    bool isPressable() const;

    Sprite* getNormalImage() const { return normal_; }
    Sprite* getPressedImage() const { return pressed_image_; }

    // Called by the menu's touch handling.
    void setPressed(bool p);
    void activate();

protected:
    MenuItem();

private:
    Callback callback_;
    Sprite* normal_ = nullptr;
    Sprite* pressed_image_ = nullptr;
    bool enabled_ = true;
    bool pressed_ = false;
};

class Menu : public Node {
public:
    // A menu holding one item at the menu's origin (item position (0, 0)).
    static std::unique_ptr<Menu> createWithItem(std::unique_ptr<MenuItem> item);
    MenuItem* getItem() const { return item_; }

protected:
    Menu();

private:
    MenuItem* item_ = nullptr;
};

}  // namespace eng
