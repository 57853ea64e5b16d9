#include "ui/charge_menu.h"

#include "app/globals.h"
#include "app/slot.h"
#include "scene/sprite_helpers.h"
#include "services/purchase.h"
#include "ui/screen_button.h"


void ChargeMenu::initIAP() { PurchaseService::instance().setListenerRegistered(true); }

void ChargeMenu::initChargeMenu() {
    close_flag = false;
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    eng::Node* root = entryNode(layer, "id_coin_charge", 0, 0, 10);
    entrySquare(root, "id_charge_back", center_pos_x, center_pos_y, display_size_w, display_size_h, 20, 20, 20, 200,
                0);
    addScreenButton(root, "id_close_btn", display_size_w - 70.0f, display_size_h - 40.0f, 60.0f, 30.0f,
                    {120, 120, 120}, "CLOSE", 2, [this] { close_flag = true; });
}

void ChargeMenu::updateChargeMenu() {}

void ChargeMenu::closeChargeMenu() {
    sale_flag = false;
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, "id_coin_charge");
}
