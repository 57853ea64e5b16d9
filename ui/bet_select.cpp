/*
 * Builds the bet panel under one root node and records which row was pressed. initBetSelect clears
 * the old result and rebuilds the rows for a machine; a row press stores the step and its rate and
 * raises select_flag, but leaves the panel standing for its caller to close. Dismissing removes
 * the root and leaves select_flag down, so the two outcomes can be told apart.
 */
#include "ui/bet_select.h"

#include "app/globals.h"
#include "app/slot.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/sound.h"
#include "scene/sprite_helpers.h"
#include "ui/menu_button.h"

namespace {

constexpr const char* kRootName = "id_bet_scene";
constexpr int kRootZ = 3;  // above the lobby and the HUD
constexpr int kRows = 5;
constexpr float kRowPitch = 44.0f;

// Rows go downwards from cy + 61 for row 0 to cy - 115 for row 4.
float rowY(int i) { return center_pos_y - (static_cast<float>(i) - 1.5f) * kRowPitch - 5.0f; }

}  // namespace

void BetSelect::initBetSelect(unsigned slot) {
    // Cleared before the layer check, so an earlier selection cannot be read as a new one even
    // when no panel can be built.
    select_flag = false;
    bet_rate = 0;
    slot_id = slot;
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    deleteSprite(layer, kRootName);  // a dismissed panel is rebuilt from scratch
    const float cx = center_pos_x, cy = center_pos_y;
    eng::Node* root = entryNode(layer, kRootName, 0, 0, kRootZ);
    entryDimButton(root, "id_spin_btn", cx, cy, display_size_w, display_size_h, 128, 0, [this] { pushClose(); });
    // The plate is a button without an action, so a press on it is not meant as a dismissal like
    // one on the dim area behind.
    entryButton(root, "play_level_plate.png", "play_level_plate.png", "id_spin_btn", cx, cy, 1, 2.3f, nullptr);
    entrySprite(root, "play_level_title.png", "id_buy_text", cx, cy * 1.69f, 3, 2.0f, 0.0f, 255, 0, true);
    for (int i = 0; i < kRows; ++i) {
        const float y = rowY(i);
        entrySprite(root, "play_level_tag.png", "", cx, y, 2, 2.3f, 0.0f, 255, 0, true);
        entryButton(root, "play_btn_off.png", "play_btn_on.png", "id_spin_btn", cx + 60.0f, y, 3, 2.3f,
                    [this, i] { pushBtn(i); });
        if (eng::Label* caption = entryTextBlack(root, "Per line bet", cx - 70.0f, y - 10.0f, 4, 2.0f)) {
            caption->setAnchorPoint({0.0f, 0.5f});
        }
        // The rate is per line, so the price shown is the rate times all win lines.
        const unsigned cost = getBetRate(slot, static_cast<unsigned>(i)) * kWinLines;
        if (eng::Label* amount = entryTextGold(root, "$ " + convertNumber(cost), cx - 60.0f, y + 10.0f, 4, 2.0f)) {
            amount->setAnchorPoint({0.0f, 0.5f});
        }
    }
}

void BetSelect::pushBtn(int level) {
    sound.onSE(1, false);
    select_flag = true;
    bet_coin_id = level;
    // Uses the slot stored by initBetSelect, so the rate matches the row's displayed cost.
    bet_rate = getBetRate(slot_id, static_cast<unsigned>(level));
}

void BetSelect::pushClose() {
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, kRootName);
}

void BetSelect::closeBetSelect() { pushClose(); }
