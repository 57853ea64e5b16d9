#include "ui/login_bonus.h"

#include "app/slot.h"
#include "scene/sprite_helpers.h"


void LoginBonus::initLoginBonus() {
    close_flag = false;
    if (eng::Node* layer = Slot::getSlotScene()) entryNode(layer, "id_login_bonus", 0, 0, 5);
}

void LoginBonus::updateLoginBonus() { close_flag = true; }

void LoginBonus::closeLoginBonus() {
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, "id_login_bonus");
}
