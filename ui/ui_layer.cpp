#include "ui/ui_layer.h"

#include "app/globals.h"
#include "app/slot.h"
#include "scene/sprite_helpers.h"
#include "ui/screen_button.h"


void UILayer::initUILayer() {
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    deleteSprite(layer, "id_ui_layer");
    eng::Node* root = entryNode(layer, "id_ui_layer", 0, 0, 3);
    addScreenButton(root, "id_lobby_btn", 6.0f, display_size_h - 30.0f, 50.0f, 24.0f, {90, 90, 160}, "LOBBY", 2,
                    [this] { pushLobbyBtn(); });
    addScreenButton(root, "id_coin_btn", display_size_w - 56.0f, display_size_h - 30.0f, 50.0f, 24.0f,
                    {200, 160, 40}, "COINS", 2, [this] { pushCoinBtn(); });
}

void UILayer::closeUILayer() {
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, "id_ui_layer");
}

void UILayer::disableAllbutton() {
    eng::Node* root = Slot::getUILayer();
    setScreenButtonEnabled(root, "id_lobby_btn", false);
    setScreenButtonEnabled(root, "id_coin_btn", false);
}

void UILayer::eableAllbutton() {
    eng::Node* root = Slot::getUILayer();
    setScreenButtonEnabled(root, "id_lobby_btn", true);
    setScreenButtonEnabled(root, "id_coin_btn", true);
}

void UILayer::controlDisplay() {
    if (!disp_update_flag) return;
    disp_update_flag = false;
    ++disp_update_count;
}

void UILayer::pushLobbyBtn() { slot_close_flag = true; }
void UILayer::pushCoinBtn() { coin_btn_flag = true; }
