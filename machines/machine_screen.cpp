/*
 * Brings one machine's screen up, runs it and takes it down. The atlases load from the machine's
 * own folder, opening resets the play state and puts the layer and background on the slot scene,
 * each step moves the background, and closing deletes the layer and releases the atlas frames.
 */
#include "machines/machine_screen.h"

#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/files.h"
#include "engine/textures.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/kanzashi_slot.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "scene/back.h"
#include "scene/sprite_helpers.h"


void MachineScreen::registerAtlases() {
    // The atlas names are the same for every folder, so the path is set before the loop loads
    // them.
    eng::FileUtils::instance().setSearchPaths({folder_});
    auto& cache = eng::SpriteFrameCache::instance();
    for (int i = 1; i <= 4; ++i) {
        const std::string base = "tex_slot" + std::to_string(i);
        cache.addSpriteFramesWithFile(base + ".plist", base + ".pvr.ccz");
    }
}

void MachineScreen::open() {
    // The resets come before the scene test, so they hold even when there is no scene.
    slot_close_flag = false;
    machine_mode = 0;
    spin_state = 0;
    frame_count = 0;
    eng::Node* scene = Slot::getSlotScene();
    if (!scene) return;
    entryNode(scene, "id_ui_slot", 0, 0, 1);
    // Every machine names its background alike; the frames of its own folder show.
    back.initBack(Slot::getSlotLayer(), "back1_1_1.png", center_pos_x, center_pos_y);
}

void MachineScreen::step() {
    ++frame_count;
    back.moveBack();
}

void MachineScreen::close() {
    for (auto& e : effect) e.chackObject();
    for (auto& o : obj) o.chackObject();
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, "id_ui_slot");
    // The background was set up on the slot layer, so its owner is cleared once that layer is
    // deleted.
    back.owner = nullptr;
    // The machine's frames leave with it; the next machine registers its own.
    eng::FileUtils::instance().setSearchPaths({folder_});
    auto& cache = eng::SpriteFrameCache::instance();
    for (int i = 1; i <= 4; ++i) {
        const std::string list = "tex_slot" + std::to_string(i) + ".plist";
        if (cache.isSpriteFramesWithFileLoaded(list)) cache.removeSpriteFramesFromFile(list);
    }
}
