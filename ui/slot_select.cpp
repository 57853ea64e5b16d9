#include "ui/slot_select.h"

#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/label.h"
#include "scene/sprite_helpers.h"
#include "ui/screen_button.h"


namespace {
constexpr const char* kMachineNames[3] = {"KANZASHI", "NANGOKU", "SENGOKU"};
constexpr eng::Color3B kMachineColors[3] = {{196, 60, 90}, {40, 150, 120}, {170, 120, 40}};
}  // namespace

void SlotSelect::initSlotSelect() {
    close_flag = false;
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    eng::Node* root = entryNode(layer, "id_select_scene", 0, 0, 1);
    entrySquare(root, "id_select_back", center_pos_x, center_pos_y, display_size_w, display_size_h, 30, 24, 48,
                255, 0);
    for (int i = 0; i < 3; ++i) {
        const float x = center_pos_x + static_cast<float>(i - 1) * 140.0f;
        const int machine = i + 1;
        addScreenButton(root, "id_slot_btn" + std::to_string(machine), x - 55.0f, center_pos_y - 40.0f, 110.0f,
                        80.0f, kMachineColors[i], kMachineNames[i], 2, [this, machine] { pushSlotBtn(machine); });
    }
}

void SlotSelect::updateSlotSelect() {}

void SlotSelect::pushSlotBtn(int machine) {
    if (close_flag) return;
    slot_type_id = machine;
    close_flag = true;
}

void SlotSelect::closeSlotSelect() {
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, "id_select_scene");
}
