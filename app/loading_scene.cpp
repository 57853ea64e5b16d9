/*
 * Builds, animates and removes the loading overlay under the master layer. initLoading resets the
 * progress state and adds the nodes, updateLoading advances them until done_flag rises, and
 * closeLoading removes them and clears the group and count. Updates find the nodes by name, while
 * load_count changes from outside.
 */
#include "app/loading_scene.h"

#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "app/title.h"
#include "engine/label.h"
#include "scene/sprite_helpers.h"


namespace {
constexpr const char* kRootName = "id_loading_scene";
constexpr const char* kTextName = "id_loading_text";
constexpr int kSpinStep = 15;  // degrees per frame: a turn every 24 frames

std::string countText(int count, int total) { return std::to_string(count) + " / " + std::to_string(total); }
}  // namespace

void LoadingScene::initLoadSpriteCacher() { registerBaseAtlas(); }

void LoadingScene::initLoading(int total_archives) {
    // load_count is not reset here: it may already hold archives that arrived before the screen
    // opened.
    total = total_archives;
    spinner_angle = 0;
    done_flag = false;
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    root = entryNode(layer, kRootName, center_pos_x, center_pos_y, 20);
    entrySquare(root, "id_back", 0, 0, display_size_w, display_size_h, 0, 0, 0, 128, 0);
    entrySprite(root, "loading.png", "id_load_tex", center_pos_x - 40.0f, 40.0f - center_pos_y, 1, 1.0f, 0.0f,
                255.0f, 0, true);
    if (eng::Label* text =
            entryTextWhite(root, countText(load_count, total), center_pos_x - 120.0f, 30.0f - center_pos_y, 1, 2.5f)) {
        text->setName(kTextName);
    }
}

void LoadingScene::updateLoading() {
    eng::Node* r = Slot::getSlotScene() ? Slot::getSlotScene()->getChildByName(kRootName) : nullptr;
    // 345 is 360 less kSpinStep, so the two change together: 345 steps to 360, then 360 wraps to
    // 15.
    spinner_angle = (spinner_angle + kSpinStep > 360) ? spinner_angle - 345 : spinner_angle + kSpinStep;
    if (r) {
        setSpriteRotation(r, "id_load_tex", static_cast<float>(spinner_angle));
        if (eng::Node* old = r->getChildByName(kTextName)) {
            // Read before the old label is deleted, since its replacement takes over place, scale
            // and order.
            const eng::Vec2 pos = old->getPosition();
            const float scale = old->getScale();
            const int z = old->getLocalZOrder();
            deleteSprite(r, kTextName);
            if (eng::Label* text = entryTextWhite(r, countText(load_count, total), pos.x, pos.y, z, scale)) {
                text->setName(kTextName);
            }
        }
    }
    // Outside the node check, so the wait ends even with no overlay to draw.
    if (load_count >= total) done_flag = true;
}

void LoadingScene::setLoadCount(int group, int count) {
    // Other groups' counts are dropped, as is a late one after closeLoading sets the group to -1.
    if (group == requested_group) load_count = count;
}

void LoadingScene::closeLoading() {
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, kRootName);
    root = nullptr;
    requested_group = -1;
    load_count = 0;
    releaseBaseAtlas();
}
