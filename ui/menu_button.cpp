/*
 * Builds each button as a menu item inside its own menu, then adds that menu to the parent under
 * the given name. The three entry functions differ only in the pictures they make; addButton does
 * the placing for all of them. Each returns null without a parent, otherwise a pointer to a menu
 * the parent owns.
 */
#include "ui/menu_button.h"

#include <memory>

#include "engine/sprite.h"
#include "engine/textures.h"
#include "scene/sprite_helpers.h"

namespace {

eng::Menu* addButton(eng::Node* parent, std::unique_ptr<eng::MenuItem> item, const std::string& name, float x,
                     float y, int z, float scale) {
    item->setScale(scale);
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(x, y);
    return parent->addChild(std::move(menu), z, name);
}

// Keeps an empty press as a null callback; wrapped in the lambda it would look set and throw when
// called.
eng::MenuItem::Callback wrap(std::function<void()> press) {
    if (!press) return nullptr;
    return [press = std::move(press)](eng::Node*) { press(); };
}

}  // namespace

eng::Menu* entryButton(eng::Node* parent, const std::string& normal, const std::string& pressed,
                       const std::string& name, float x, float y, int z, float scale, std::function<void()> press) {
    if (!parent) return nullptr;
    return addButton(parent, eng::MenuItem::createWithFrames(normal, pressed, wrap(std::move(press))), name, x, y, z,
                     scale);
}

eng::Menu* entryShrinkButton(eng::Node* parent, const std::string& picture, const std::string& name, float x,
                             float y, int z, float scale, std::function<void()> press) {
    if (!parent) return nullptr;
    auto item = eng::MenuItem::createWithFrames(picture, picture, wrap(std::move(press)));
    if (eng::Sprite* p = item->getPressedImage()) {
        const eng::Size s = p->getContentSize();
        p->setScale(0.95f);
        // Shifting by half of the missing 5 percent keeps the picture centred: a width of 200
        // shrinks to 190 and moves by 5, leaving 5 on either side.
        p->setPosition(0.025f * s.width, 0.025f * s.height);
    }
    return addButton(parent, std::move(item), name, x, y, z, scale);
}

eng::Menu* entryDimButton(eng::Node* parent, const std::string& name, float x, float y, float w, float h,
                          float opacity, int z, std::function<void()> press) {
    if (!parent) return nullptr;
    // Called twice, because each state needs a rectangle of its own to own.
    auto rect = [&] {
        auto r = eng::Sprite::createRect(w, h);
        r->setColor({0, 0, 0});
        r->setOpacity(opacityByte(opacity));
        return r;
    };
    return addButton(parent, eng::MenuItem::createWithSprites(rect(), rect(), wrap(std::move(press))), name, x, y, z,
                     1.0f);
}

eng::Size frameSize(const std::string& picture) {
    const eng::SpriteFrame* f = eng::SpriteFrameCache::instance().getSpriteFrameByName(picture);
    return f ? f->size_points : eng::Size{};
}
