/*
 * Builds the lobby below one named root node and turns a card press into a chosen machine, then a
 * bet. A press on an open card stores the machine number and a status; updateSlotSelect sees that
 * status on its next call, opens the bet panel, and on a later call raises close_flag once the
 * panel reports a selection. initSlotSelect has to come first, because locked cards and the web
 * view are added to the select layer. Closing drops the root with all that hangs on it, then
 * closes the bet panel separately.
 */
#include "ui/slot_select.h"

#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/extra_nodes.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "machines/machine_defs.h"
#include "reels/machine_data.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "services/web_page.h"
#include "ui/menu_button.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kRootName = "id_select_scene";
constexpr const char* kWebViewName = "id_web_view";
constexpr int kRootZ = 1;
constexpr int kMachineZ = 11;
constexpr int kWebViewZ = 20;  // a web view lies over the machines, as a phone's native view does
constexpr int kBackTiles = 5;
constexpr float kMachineScale = 2.0f;
constexpr uint8_t kLockTint = 128;
constexpr int kRefusalBoxZ = 100;
constexpr const char* kRefusalText = "This machine cannot open:\nits pay table is broken.";

// Each machine's card (picture, node, place, the level it opens at, its
// theme lines) is in its row of kMachineDefs.

// The theme lines of an open card: picture-local shares of its size, in the
// space the stars of a locked card take.
constexpr float kThemeLineY[2] = {0.38f, 0.31f};
constexpr float kThemeScale = 0.9f;
constexpr const char* kThemeLineName[2] = {"id_theme_line1", "id_theme_line2"};

// Stars of a locked machine, rows of five, picture-local shares of its size.
constexpr int kStarsPerRow = 5;
constexpr float kStarPitch = 0.14f;  // of the picture's width
constexpr float kStarScale = 0.25f;

}  // namespace

// The three state fields are reset before the layer check, so a close_flag left from the last
// visit is cleared even when nothing can be built.
void SlotSelect::initSlotSelect() {
    close_flag = false;
    web_flag = false;
    select_status = kSelectWaiting;
    eng::Node* layer = Slot::getSlotScene();
    if (!layer) return;
    const float W = display_size_w, H = display_size_h, cx = center_pos_x, cy = center_pos_y;
    eng::Node* root = entryNode(layer, kRootName, 0, 0, kRootZ);

    // Tiles are scaled to the screen height and laid side by side, each one point further left
    // than an exact fit, so neighbours overlap and no seam shows. At a shown width of 400 the
    // centres are 200, 599, 998.
    for (int k = 0; k < kBackTiles; ++k) {
        eng::Sprite* tile = entrySprite(root, "select_slot_back.png", "", 0, cy, 0, 1.0f, 0.0f, 255, 0, true);
        const eng::Size s = tile->getContentSize();
        const float scale = s.height > 0 ? H / s.height : 1.0f;
        tile->setScale(scale);
        tile->setPosition(s.width * scale * (static_cast<float>(k) + 0.5f) - static_cast<float>(k), cy);
    }
    // The strip is 3.4 tag heights tall and placed at half that, 1.7, below the top edge; change
    // these factors together. A missing picture gives height 0, and the strip collapses.
    const float tag_h = frameSize("select_slot_tag.png").height;
    entrySquare(root, "", cx, H - 1.7f * tag_h, W, 3.4f * tag_h, 0, 0, 0, 128, 1);
    entrySprite(root, "select_slot_tag.png", "", cx, H - 1.7f * tag_h, 2, 1.7f, 0.0f, 255, 0, true);
    if (eng::Menu* more = entryShrinkButton(root, "more_btn.png", "id_spin_btn", 0, H - 1.7f * tag_h, kMachineZ, 2.0f,
                                            [this] { pushMoreBtn(); })) {
        // The final x depends on the item's width, which is known only once the button exists,
        // hence the 0 passed above.
        more->setPosition(W - more->getItem()->getContentSize().width - 10.0f, H - 1.7f * tag_h);
    }

    // The level counts from 0, so it is compared with open_row; the text on a locked card adds 1
    // before showing it beside open_level.
    const int row = userdata.level;
    for (int m = 1; m < kMachineDefRows; ++m) {
        const MachineDef& r = kMachineDefs[m];
        const float x = r.lobby_x * W, y = 0.5f * H;
        if (row >= r.open_row) {
            // The lambda copies m, so each card keeps its own machine number after the loop has
            // moved on.
            eng::Menu* card =
                entryButton(root, r.lobby_picture, r.lobby_picture, r.lobby_node, x, y, kMachineZ, kMachineScale, [this, m] { pushMachine(m); });
            if (eng::MenuItem* item = card ? card->getItem() : nullptr) {
                const eng::Size s = item->getContentSize();
                for (int k = 0; k < 2; ++k) {
                    if (eng::Label* l = entryTextWhite(item, r.lobby_theme[k], 0.5f * s.width, kThemeLineY[k] * s.height, 2,
                                                       kThemeScale)) {
                        l->setName(kThemeLineName[k]);
                    }
                }
            }
        } else {
            entryLockedMachine(m, x, y);
        }
    }
}

// A locked card is a plain sprite without a press handler, under the same node name an open card
// would have. It hangs on the select layer, so the root must already be in place.
void SlotSelect::entryLockedMachine(int machine, float x, float y) {
    const MachineDef& r = kMachineDefs[machine];
    eng::Sprite* pic =
        entrySprite(Slot::getSelectLayer(), r.lobby_picture, r.lobby_node, x, y, kMachineZ, kMachineScale, 0.0f, 255, 0, true);
    if (!pic) return;
    pic->setColor({kLockTint, kLockTint, kLockTint});
    const float w = pic->getContentSize().width, h = pic->getContentSize().height;
    const int row = userdata.level;
    entrySprite(pic, "key.png", "", 0.3f * w, 0.6f * h, 2, 0.5f, 0.0f, 255, 0, true);
    entryTextWhite(pic, std::to_string(row + 1) + " / " + std::to_string(r.open_level), 0.65f * w, 0.58f * h, 2, 1.0f);
    // One star per level needed, lit up to and including the current row, which matches the count
    // in the text: row 3 of 10 shows "4 / 10" and lights stars 0 to 3. Columns run from -2 to 2
    // around the middle; star 7 falls in the middle column of the second line.
    for (int j = 0; j < r.open_level; ++j) {
        const float sx = 0.5f * w + kStarPitch * w * static_cast<float>(j % kStarsPerRow - 2);
        const float sy = 0.45f * h - kStarPitch * w * static_cast<float>(j / kStarsPerRow);
        entrySprite(pic, j <= row ? "level_star1_1.png" : "level_star1_2.png", "", sx, sy, 2, kStarScale, 0.0f, 255,
                    0, true);
    }
}

// One step is taken per call, so the panel's select_flag is first read in the call after
// initBetSelect. The status stays at kSelectBetOpen if the panel is dismissed, and another card
// press sets kSelectPressed and opens it anew.
void SlotSelect::updateSlotSelect() {
    if (select_status == kSelectPressed) {
        betselect.initBetSelect(static_cast<unsigned>(slot_type_id));
        select_status = kSelectBetOpen;
    } else if (select_status == kSelectBetOpen && betselect.select_flag) {
        close_flag = true;
    }
}

void SlotSelect::pushMachine(int machine) {
    sound.onSE(1, false);
    // Data the game cannot pay out stays shut: no bet panel, nothing charged.
    if (!machineDataRefusal(machine).empty()) {
        // A refusal leaves select_status and slot_type_id untouched, so the lobby carries on as
        // before. If the box cannot be built, the press just ends here.
        if (eng::Node* master = Slot::getSlotScene()) {
            if (auto box = MessageBoxSP::create(kRefusalText, "", 0)) master->addChild(std::move(box), kRefusalBoxZ);
        }
        return;
    }
    select_status = kSelectPressed;
    slot_type_id = machine;
}

void SlotSelect::pushKanzashiBtn() { pushMachine(1); }
void SlotSelect::pushNangokuBtn() { pushMachine(2); }
void SlotSelect::pushSengokuBtn() { pushMachine(3); }

void SlotSelect::pushMoreBtn() {
    eng::Node* root = Slot::getSelectLayer();
    if (!root) return;
    // Flipped only after the root is found, so the flag cannot change without a node to add the
    // view to or remove it from.
    web_flag = !web_flag;
    if (!web_flag) {
        root->removeChildByName(kWebViewName);
        return;
    }
    const float W = display_size_w, H = display_size_h;
    auto view = eng::WebView::create();
    view->setContentSize({W, 0.9f * H});
    view->setAnchorPoint({0.5f, 0.5f});
    // With center_pos_y at half of H, the view covers the lower nine tenths: for H = 600 it is 540
    // tall, centred at 270, and leaves the top 60 points free.
    view->setPosition(center_pos_x, 0.9f * center_pos_y);
    WebPages& pages = webPages();
    const std::string address = pages.moreGamesAddress();
    // The result only selects the text; the view is added either way, so the next press has
    // something to remove.
    const bool loaded = pages.load(*view, address);

    // What the view shows in this window: the page opens in the browser, so
    // the view says where it went. Taps on it reach nothing below.
    auto shade = eng::Sprite::createRect(W, 0.9f * H);
    shade->setColor({31, 26, 58});
    shade->setOpacity(235);
    auto blocker = eng::MenuItem::createWithSprites(std::move(shade), nullptr, nullptr);
    auto menu = eng::Menu::createWithItem(std::move(blocker));
    // Positions from here on are local to the view, so 0.45 H is the middle of its 0.9 H height.
    menu->setPosition(0.5f * W, 0.45f * H);
    view->addChild(std::move(menu), 0, "id_web_back");
    if (eng::Label* title = entryTextGold(view.get(), "MORE GAMES", 0.5f * W, 0.62f * H, 1, 3.0f)) {
        title->setName("id_web_title");
    }
    const std::string line = loaded ? "Opened in your browser:" : "No more-games page in this build";
    entryTextWhite(view.get(), line, 0.5f * W, 0.47f * H, 1, 1.8f);
    if (loaded) entryTextWhite(view.get(), address, 0.5f * W, 0.38f * H, 1, 1.8f);
    entryTextWhite(view.get(), "MORE again to close", 0.5f * W, 0.2f * H, 1, 1.4f);
    // Ownership passes to the root here, so the texts are added beforehand through view.get(). The
    // name is what the next press uses to remove it.
    root->addChild(std::move(view), kWebViewZ, kWebViewName);
}

// An open web view goes with the root, while web_flag keeps its value until initSlotSelect clears
// it.
void SlotSelect::closeSlotSelect() {
    if (eng::Node* layer = Slot::getSlotScene()) deleteSprite(layer, kRootName);
    betselect.closeBetSelect();
}
