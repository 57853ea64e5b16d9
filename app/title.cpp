/*
 * Builds, animates and tears down the title screen, and manages the base atlas. The atlas has to
 * be registered before initTitle creates its sprites. initTitle hangs the menu, pictures and
 * notice under one named root, which updateTitle looks up again on each call. A tap only raises
 * start_flag; closeTitle does the removal.
 */
#include "app/title.h"

#include "build_settings.h"

#include "app/globals.h"
#include "app/slot.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/textures.h"
#include "rules/sound.h"
#include "scene/back.h"
#include "scene/sprite_helpers.h"


namespace {
constexpr int kBlinkFrames = 60;  // the start picture toggles after 61 frames
constexpr const char* kTitleNode = "id_title_scene";
}  // namespace

void registerBaseAtlas() {
    // Replaces the whole search list and leaves it at "ld" for whatever is loaded next, unlike
    // releaseBaseAtlas, which restores it.
    eng::FileUtils::instance().setSearchPaths({"ld"});
    auto& cache = eng::SpriteFrameCache::instance();
    if (!cache.isSpriteFramesWithFileLoaded("tex_base.plist")) {
        cache.addSpriteFramesWithFile("tex_base.plist", "tex_base.png");
    }
}

// Only the title and the loading screen show the base atlas: its pixels go
// with them and come back with the next one.
void releaseBaseAtlas() {
    eng::FileUtils& files = eng::FileUtils::instance();
    // The atlas is looked up under the same "ld" path it was registered with; the caller's list is
    // saved here and put back at the end.
    const std::vector<std::string> paths = files.getSearchPaths();
    files.setSearchPaths({"ld"});
    auto& cache = eng::SpriteFrameCache::instance();
    if (cache.isSpriteFramesWithFileLoaded("tex_base.plist")) cache.removeSpriteFramesFromFile("tex_base.plist");
    files.setSearchPaths(paths);
}

void Title::initLoadSpriteCacher() { registerBaseAtlas(); }

void Title::initTitle() {
    // Cleared on each build, or a tap from an earlier title would still count as a start.
    start_flag = false;
    blink_count = 0;
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    eng::Node* root = entryNode(layer, kTitleNode, 0, 0, 1);

    // The whole screen is the start button.
    auto item = eng::MenuItem::createArea(display_size_w, display_size_h, [this](eng::Node* s) { pushBtn(s); });
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(center_pos_x, center_pos_y);
    root->addChild(std::move(menu), 2, "id_start_menu");

    back.initBack(root, "title_back.png", center_pos_x, center_pos_y);

    eng::Sprite* chara = entrySprite(root, "title_kanzashi.png", "id_title_chara", center_pos_x * 0.5f, 0.0f, 1,
                                     2.4f, 0.0f, 255.0f, 0, true);
    // The y depends on the picture's height, known only once the sprite exists, so it is created
    // at 0 and then moved. The factor 1.2 is half the 2.4 passed above: a height of 100 gives y =
    // 120.
    if (chara) chara->setPosition(center_pos_x * 0.5f, 1.2f * chara->getContentSize().height);
    entrySprite(root, "title_logo1.png", "id_title_logo1", center_pos_x * 1.4f, center_pos_y * 1.7f, 1, 1.7f, 0.0f,
                255.0f, 0, true);
    entrySprite(root, "title_logo_kanzashi.png", "id_title_logo2", center_pos_x * 1.4f, center_pos_y * 1.2f, 1,
                2.0f, 0.0f, 255.0f, 0, true);
    entrySprite(root, "title_start_btn.png", "start_btn_id", center_pos_x * 1.4f, center_pos_y * 0.5f, 1, 1.4f,
                0.0f, 255.0f, 0, true);
    if (eng::Label* notice = entryTextWhite(root, build_settings::kTitleNotice, center_pos_x, center_pos_y * 0.1f, 1, 2.0f)) {
        notice->setName("id_title_notice");
    }
}

void Title::updateTitle() {
    eng::Node* root = Slot::getTitleLayer();
    // Tested before the increment below: from 0, the 62nd call is the first to see 61 and toggle.
    // The counter then leaves that call at 1, so later toggles come every 61 calls.
    if (blink_count > kBlinkFrames) {
        if (eng::Node* btn = root ? root->getChildByName("start_btn_id") : nullptr) {
            btn->setVisible(!btn->isVisible());
        }
        blink_count = 0;
    }
    back.moveBack();
    ++blink_count;
}

void Title::pushBtn(eng::Node*) {
    sound.onSE(1, false);
    start_flag = true;
}

void Title::closeTitle() {
    // The nodes showing the atlas's frames go first, then the atlas itself.
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, kTitleNode);
    releaseBaseAtlas();
}
