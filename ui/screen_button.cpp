/*
 * Builds a pressable area with a coloured rectangle and a centred label inside, and later switches
 * it on or off by name. The second function finds the item again through "id_item", so that name
 * must match the one given while building.
 */
#include "ui/screen_button.h"

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "rules/sound.h"

eng::Node* addScreenButton(eng::Node* parent, const std::string& name, float x, float y, float w, float h,
                           eng::Color3B color, const std::string& text, int z,
                           std::function<void()> on_press) {
    if (!parent) return nullptr;
    // The sound plays before the callback runs, and an empty callback still gives the sound.
    auto item = eng::MenuItem::createArea(w, h, [cb = std::move(on_press)](eng::Node*) {
        sound.onSE(1, false);
        if (cb) cb();
    });
    auto back = eng::Sprite::createRect(w, h);
    back->setColor(color);
    back->setPosition(w * 0.5f, h * 0.5f);
    item->addChild(std::move(back), 0, "id_back");
    auto label = eng::Label::createWithSystemFont(text, "sans", 10.0f);
    label->setPosition(w * 0.5f, h * 0.5f);
    item->addChild(std::move(label), 1, "id_text");
    item->setName("id_item");
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(x + w * 0.5f, y + h * 0.5f);  // the item is centred on the menu
    return parent->addChild(std::move(menu), z, name);
}

void setScreenButtonEnabled(eng::Node* parent, const std::string& name, bool enabled) {
    if (!parent) return;
    auto* menu = parent->getChildByName(name);
    if (!menu) return;
    // Visibility is set on the menu, presses on its item; an unknown name changes nothing.
    menu->setVisible(enabled);
    if (auto* item = dynamic_cast<eng::MenuItem*>(menu->getChildByName("id_item"))) item->setEnabled(enabled);
}
