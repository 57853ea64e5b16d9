#include "ui/ui_layer.h"

#include <algorithm>
#include <string_view>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/touch.h"
#include "fx/object_item.h"
#include "rules/desktop_settings.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "ui/auto_play.h"
#include "ui/how_to_play.h"

namespace {

constexpr const char* kRootName = "id_ui_layer";
constexpr int kRootZ = 2;  // above the lobby and the machine layers (1)

constexpr const char* kGoodLuck = "GOOD LUCK !";
constexpr float kButtonWidth = 45.0f;       // every button is scaled to this width
constexpr float kSoundButtonWidth = 30.0f;  // the sound buttons are narrower
constexpr eng::Color3B kLockedTint{128, 128, 128};

// Sound effects of the presses.
constexpr int kSeButton = 1;
constexpr int kSeSpin = 2;

// Jackpot label: a 12-character field, each missing character half a
// character width (37.5 layout units) to the right.
constexpr int kJackpotField = 12;
constexpr float kJackpotCharWidth = 37.5f;
constexpr int kJackpotZ = 4;
constexpr const char* kJackpotFont = "fonts/number_font_2.fnt";

// One button of the HUD: a one-item menu at (x, y) in layout units from the
// anchor the row names; see buildButtons.
enum class Anchor { Top, Bottom };  // cy + y·ah, or y·ah from the bottom edge

struct ButtonRow {
    const char* name;
    const char* normal;
    const char* pressed;
    float x;         // layout units right of cx
    float y;         // layout units, from cy (Top) or the bottom edge (Bottom)
    Anchor anchor;
    float width;     // shown width in points (scale = width / picture width)
    bool squeezed;   // sound buttons: width / w across, 45 / w down
    void (UILayer::*push)();
};

constexpr ButtonRow kButtons[] = {
    {"id_coin_btn", "btn8_2.png", "btn8_1.png", 410, 338, Anchor::Top, kButtonWidth, false, &UILayer::pushBuyCoinBtn},
    {"id_lobby_btn", "btn6_2.png", "btn6_1.png", 520, 338, Anchor::Top, kButtonWidth, false, &UILayer::pushLobbyBtn},
    {"id_sound_btn", "btn9_4.png", "btn9_3.png", -535, 338, Anchor::Top, kSoundButtonWidth, true,
     &UILayer::pushSoundBtn},  // shown while sound is off
    {"id_sound_btn_off", "btn9_2.png", "btn9_1.png", -535, 338, Anchor::Top, kSoundButtonWidth, true,
     &UILayer::pushSoundBtn},  // shown while sound is on
};

// The bottom-right row, built after the plates and panels, each with its
// grey copy where it has one.
struct PlayButtonRow {
    const char* name;
    const char* normal;
    const char* pressed;
    float x;               // layout units right of cx; y is 85·ah from the bottom
    const char* off_name;  // the grey copy, or null
    bool shown;            // visible when built
    bool scale_as_prev;    // sized by the row before (the auto pair shares one scale)
    void (UILayer::*push)();
};

constexpr float kPlayRowY = 85.0f;
constexpr PlayButtonRow kPlayButtons[] = {
    {"id_spin_btn", "btn1_1.png", "btn1_2.png", 500, "id_spin_btn_off", true, false, &UILayer::pushSpinBtn},
    {"id_auto_btn", "btn3_1.png", "btn3_2.png", 380, nullptr, true, false, &UILayer::pushAutoBtn},
    {"id_auto_btn_on", "btn3_2.png", "btn3_1.png", 380, nullptr, false, true, &UILayer::pushAutoBtn},
    {"id_bet_btn", "btn2_1.png", "btn2_2.png", 260, "id_bet_btn_off", true, false, &UILayer::pushBetBtn},
};

// Every button and plate the lobby hides.
constexpr const char* kLobbyHidden[] = {
    "id_lobby_btn", "id_coin_btn",     "id_sound_btn", "id_sound_btn_off", "id_spin_btn", "id_spin_btn_off",
    "id_auto_btn",  "id_auto_btn_on", "id_bet_btn",   "id_bet_btn_off",   "id_bet_plate",
};

// The two small tags on the top edge of the play buttons (design points
// from the button's centre): the quick-spin switch over SPIN, the auto-play
// counter over AUTO. The pictures are 192 x 56 at the 4.8 content scale.
// The switch is a pair of buttons, as AUTO is: dim while quick spin is off,
// gold while it is on; either press does what Q does.
constexpr const char* kQuickSwitch = "id_quick_btn";
constexpr const char* kQuickSwitchOn = "id_quick_btn_on";
constexpr const char* kQuickSwitchPicture = "quick_off.png";
constexpr const char* kQuickSwitchOnPicture = "quick_cue.png";
constexpr const char* kAutoTag = "id_auto_count";
constexpr const char* kAutoTagPicture = "auto_count.png";
constexpr const char* kAutoTagText = "id_auto_count_text";
constexpr float kTagRise = 16.0f;
constexpr float kTagTextScale = 1.6f;
constexpr int kTagZ = 4;

// The button a key stands for; the auto key takes whichever auto button shows.
struct KeyRow {
    eng::Key key;
    const char* buttons[2];
};
constexpr KeyRow kKeyButtons[] = {
    {eng::Key::Space, {"id_spin_btn", nullptr}},
    {eng::Key::A, {"id_auto_btn", "id_auto_btn_on"}},
    {eng::Key::B, {"id_bet_btn", nullptr}},
    {eng::Key::Backspace, {"id_lobby_btn", nullptr}},
};

// The item of the HUD's button `name`, or null.
eng::MenuItem* hudButtonItem(const char* name) {
    eng::Node* root = Slot::getUILayer();
    eng::Node* menu = root ? root->getChildByName(name) : nullptr;
    if (!menu || menu->kind() != eng::NodeKind::Menu) return nullptr;
    return static_cast<eng::Menu*>(menu)->getItem();
}

float pictureWidth(const eng::MenuItem* item) {
    const eng::Sprite* normal = item->getNormalImage();
    return normal ? normal->getContentSize().width : 0.0f;
}

// The menu `name` at (x, y) whose item shows normal / pressed and calls push.
eng::MenuItem* entryButton(eng::Node* parent, const char* name, const char* normal, const char* pressed, float x,
                           float y, int z, void (UILayer::*push)()) {
    auto item = eng::MenuItem::createWithFrames(normal, pressed, [push](eng::Node*) { (uilayer.*push)(); });
    eng::MenuItem* raw = item.get();
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(x, y);
    parent->addChild(std::move(menu), z, name);
    return raw;
}

// Scale that shows a picture `width` wide at `shown` points; 1 for a picture
// that is missing from the pack (logged by the sprite).
float widthScale(float shown, float width) { return width > 0.0f ? shown / width : 1.0f; }

// The texts that change, with their scale and the room they have: a text
// wider than its room (a 64-bit coin count, a long rank title) is shown
// smaller rather than spilling out of its panel.
struct TextRow {
    const char* name;
    const char* font;
    float scale;
    float room;  // widest the text may show, points
};
constexpr TextRow kTexts[] = {
    {"id_display_message", kFontWhite, 2.4f, 142.0f},
    {"id_display_coin", kFontWhite, 2.4f, 110.0f},  // from the coin icon to the right end
    {"id_title_name", kFontBlack, 1.6f, 88.0f},
    {"id_player_name", kFontBlack, 1.6f, 88.0f},
    {"id_display_bet", kFontBlack, 1.6f, 66.0f},
    {"id_display_total", kFontBlack, 1.6f, 76.0f},
};

const TextRow& textRow(const char* name) {
    for (const TextRow& row : kTexts) {
        if (std::string_view(row.name) == name) return row;
    }
    return kTexts[0];
}

void fitText(eng::Label* label, const TextRow& row) {
    const float width = label->getContentSize().width * row.scale;
    label->setScale(width > row.room ? row.scale * row.room / width : row.scale);
}

// A new label `name` of its row under parent.
eng::Label* entryHudText(eng::Node* parent, const char* name, const std::string& text, float x, float y) {
    const TextRow& row = textRow(name);
    eng::Label* label =
        row.font == kFontBlack ? entryTextBlack(parent, text, x, y, 1, row.scale) : entryTextWhite(parent, text, x, y, 1, row.scale);
    if (!label) return nullptr;
    label->setName(name);
    fitText(label, row);
    return label;
}

// Replaces the label `name` under parent by one with `text`, keeping its
// place, z and anchor; the font decides the colour.
void replaceText(eng::Node* parent, const char* name, const std::string& text) {
    if (!parent) return;
    eng::Node* old = parent->getChildByName(name);
    if (!old) return;
    const TextRow& row = textRow(name);
    const eng::Vec2 pos = old->getPosition();
    const int z = old->getLocalZOrder();
    const eng::Vec2 anchor = old->getAnchorPoint();
    parent->removeChild(old);
    auto label = eng::Label::createWithBMFont(row.font, text);
    label->setPosition(pos);
    label->setAnchorPoint(anchor);
    fitText(label.get(), row);
    parent->addChild(std::move(label), z, name);
}

}  // namespace

// --- building and closing ------------------------------------------------------------

void UILayer::initUILayer() {
    eng::Node* master = Slot::getSlotScene();
    if (!master || master->getChildByName(kRootName)) return;
    win_coin = 0;
    disp_update_flag = false;
    exp_object_no = -1;
    spin_flag = false;
    spin_lock_flag = false;
    bet_flag = false;
    bet_lock_flag = false;
    auto_flag = false;
    stop_offer_flag = false;

    const float cx = center_pos_x, cy = center_pos_y, aw = view_ajust_w, ah = view_ajust_h;
    eng::Node* root = entryNode(master, kRootName, 0, 0, kRootZ);

    for (const ButtonRow& b : kButtons) {
        const float y = b.anchor == Anchor::Top ? cy + b.y * ah : b.y * ah;
        eng::MenuItem* item = entryButton(root, b.name, b.normal, b.pressed, cx + b.x * aw, y, 3, b.push);
        const float w = pictureWidth(item);
        if (b.squeezed) {
            item->setScale(widthScale(b.width, w), widthScale(kButtonWidth, w));
        } else {
            item->setScale(widthScale(b.width, w));
        }
    }

    // The two halves of the bottom plate, the right one mirrored.
    for (int side = 0; side < 2; ++side) {
        eng::Sprite* plate = entrySprite(root, "plate1_1.png", side == 0 ? "id_slot_plate1" : "id_slot_plate2", 0, 0,
                                         -1, side == 1, false);
        if (!plate) continue;
        const eng::Size s = plate->getContentSize();
        plate->setPosition(side == 0 ? cx - s.width : cx + s.width, s.height);
        plate->setScale(2.0f);
    }

    // Player panel.
    userdata.updateExpToLevel();
    personal_node = entryNode(root, "id_personal", cx - 385 * aw, cy - 320 * ah, 1);
    entrySprite(personal_node, "kanban_b.png", "", 0, 0, 0, 0.95f, 0, 255, 0, true);
    entryTextBlack(personal_node, "Name", -110 * aw, 8, 1, 1.6f);
    entryTextBlack(personal_node, "Title", -110 * aw, -4, 1, 1.6f);
    entryTextBlack(personal_node, "EXP", -110 * aw, -16, 1, 1.6f);
    entryHudText(personal_node, "id_player_name", userdata.user_name, 40 * aw, 8);
    entryHudText(personal_node, "id_title_name", getLevelRankTitle(userdata.level), 40 * aw, -4);
    startExpMeter();

    // Message window.
    display_node = entryNode(root, "id_display_win", cx, cy - 335 * ah, 1);
    entrySprite(display_node, "display_s_4.png", "", 0, 0, 0, 1.0f, 0, 255, 0, true);
    entryHudText(display_node, "id_display_message", kGoodLuck, 0, 30 * ah);
    entrySprite(display_node, "icon1_1.png", "", -150 * aw, -7, 1, 1.0f, 0, 255, 0, true);
    if (eng::Label* c = entryHudText(display_node, "id_display_coin", convertNumber(userdata.coins), 65, -7)) {
        c->setAnchorPoint({1.0f, 0.5f});  // the number grows to the left
    }

    // Spin, auto and bet, a fixed height above the bottom edge.
    float scale = 1.0f;
    for (const PlayButtonRow& b : kPlayButtons) {
        const float x = cx + b.x * aw, y = kPlayRowY * ah;
        eng::MenuItem* item = entryButton(root, b.name, b.normal, b.pressed, x, y, 3, b.push);
        if (!b.scale_as_prev) scale = widthScale(kButtonWidth, pictureWidth(item));
        item->setScale(scale);
        item->getParent()->setVisible(b.shown);
        if (b.off_name) {
            if (eng::Sprite* off = entrySprite(root, b.pressed, b.off_name, x, y, 3, scale, 0, 255, 0, false)) {
                off->setColor(kLockedTint);
            }
        }
    }

    // The tags, hidden until they have something to say.
    const float tag_y = kPlayRowY * ah + kTagRise;
    for (const char* name : {kQuickSwitch, kQuickSwitchOn}) {
        const char* picture = name == kQuickSwitch ? kQuickSwitchPicture : kQuickSwitchOnPicture;
        entryButton(root, name, picture, picture, cx + 500 * aw, tag_y, kTagZ, &UILayer::pushQuickBtn)
            ->getParent()
            ->setVisible(false);
    }
    if (eng::Sprite* tag = entrySprite(root, kAutoTagPicture, kAutoTag, cx + 380 * aw, tag_y, kTagZ, 1.0f, 0, 255, 0,
                                       false)) {
        const eng::Size s = tag->getContentSize();
        if (eng::Label* t = entryTextWhite(tag, "", s.width * 0.5f, s.height * 0.5f, 1, kTagTextScale)) {
            t->setName(kAutoTagText);
        }
    }
    auto_count_text.clear();

    // Bet plate.
    bet_plate_node = entryNode(root, "id_bet_plate", cx + 380 * aw, cy - 365 * ah, 1);
    entrySprite(bet_plate_node, "kanban_6.png", "", 0, 0, 0, 1.0f, 0, 255, 0, true);
    entryHudText(bet_plate_node, "id_display_bet", "BET:", -90 * aw, 0);
    entryHudText(bet_plate_node, "id_display_total", "TOTAL:", 70 * aw, 0);
    dispBetMessage();

    eng::addKeyListener(root, [this](eng::Key key, uint8_t mods) { pushKey(key, mods); });
}

void UILayer::closeUILayer() {
    endExpMeter();
    if (eng::Node* master = Slot::getSlotScene()) deleteSprite(master, kRootName);
    personal_node = display_node = bet_plate_node = nullptr;
}

void UILayer::findNodes() {
    eng::Node* root = Slot::getUILayer();
    personal_node = root ? root->getChildByName("id_personal") : nullptr;
    display_node = root ? root->getChildByName("id_display_win") : nullptr;
    bet_plate_node = root ? root->getChildByName("id_bet_plate") : nullptr;
}

void UILayer::startExpMeter() {
    ObjectItem& o = startObject(kExpMeterScript, personal_node);
    exp_object_no = static_cast<int>(&o - obj);
    o.pos_x = 40 * view_ajust_w;
    o.pos_y = -16;
    o.time_frames = 0;
    o.param_no = 0;
    o.param_c = 0;
    o.param_d = 0;
    o.value = std::clamp(userdata.level, 0, kTopLevelRow);
    o.param_a = static_cast<float>(userdata.experience) - 1.0f;
    o.param_b = static_cast<float>(userdata.experience);
}

ObjectItem* UILayer::expMeter() const {
    if (exp_object_no < 0 || exp_object_no >= kObjectPoolSize) return nullptr;
    ObjectItem& o = obj[exp_object_no];
    // The entry may have been dropped and taken by another script since.
    if (!o.active_flag || o.script_no != kExpMeterScript || !o.owner || o.owner != personal_node) return nullptr;
    return &o;
}

void UILayer::endExpMeter() {
    // The meter's nodes go with the panel; the entry must not outlive them,
    // or it would draw into a removed node and hold a pool entry for ever.
    if (ObjectItem* o = expMeter()) {
        o->active_flag = false;
        o->owner = nullptr;
    }
    exp_object_no = -1;
}

// --- per-frame refresh ----------------------------------------------------------------

void UILayer::controlDisplay() {
    if (disp_update_flag) {
        dispWinMessage(win_coin != 0 ? "WIN: " + convertNumber(win_coin) : std::string(kGoodLuck));
        dispBetMessage();
        // A count-up started with the credit shows the coins rising, not the sum at once.
        if (!coinCountUpRunning()) dispTotalCoin(userdata.coins);
        if (Slot::getSlotLayer()) {
            dispJackPotCoin("id_reel_frame0", "id_display_jackpot", userdata.jackpot, 380 * view_ajust_w,
                            37 * view_ajust_h);
        }
    }
    disp_update_flag = false;
    spin_flag = false;
    bet_flag = false;
    autoplay.follow();
    showTags();
}

void UILayer::showTags() {
    eng::Node* root = Slot::getUILayer();
    if (!root) return;
    const bool in_machine = Slot::getSlotLayer() != nullptr;
    const bool quick = quickSpinOn();
    // The rules board slides over the switch's left half; a half-covered
    // switch is a trap, so it steps aside while the board is out (Q still works).
    const bool switch_shown = in_machine && !howtoplay.onScreen();
    setSpriteDisp(root, kQuickSwitch, switch_shown && !quick);
    setSpriteDisp(root, kQuickSwitchOn, switch_shown && quick);
    const std::string count = in_machine && auto_flag ? autoplay.counterText() : std::string();
    if (count == auto_count_text) return;
    auto_count_text = count;
    eng::Node* tag = root->getChildByName(kAutoTag);
    if (!tag) return;
    tag->setVisible(!count.empty());
    if (eng::Node* t = tag->getChildByName(kAutoTagText); t && t->kind() == eng::NodeKind::Label) {
        static_cast<eng::Label*>(t)->setString(count);
    }
}

// --- texts -------------------------------------------------------------------------------

void UILayer::dispTotalCoin(int64_t coin) {
    findNodes();
    replaceText(display_node, "id_display_coin", convertNumber(coin));
}

void UILayer::dispWinMessage(const std::string& text) {
    findNodes();
    replaceText(display_node, "id_display_message", text);
}

void UILayer::dispBetMessage() {
    findNodes();
    if (!bet_plate_node) return;
    const unsigned machine = static_cast<unsigned>(slot_type_id), step = static_cast<unsigned>(bet_coin_id);
    replaceText(bet_plate_node, "id_display_bet", "BET:" + convertNumber(getBetCoin(machine, step, 1)));
    replaceText(bet_plate_node, "id_display_total", "TOTAL:" + convertNumber(getBetCoin(machine, step, kWinLines)));
}

void UILayer::dispJackPotCoin(const std::string& frameName, const std::string& name, int64_t amount, float x,
                              float y) {
    eng::Node* frame = findChildPath(Slot::getSlotLayer(), frameName + "/id_jackpot_frame");
    if (!frame) return;
    deleteSprite(frame, name);
    const std::string text = convertNumber(amount);
    const int chars = static_cast<int>(text.size());
    const float shift = view_ajust_w * kJackpotCharWidth * 0.5f * static_cast<float>(kJackpotField - chars);
    auto label = eng::Label::createWithBMFont(kJackpotFont, text);
    label->setPosition(x + shift, y);
    label->setScale(1.0f);
    frame->addChild(std::move(label), kJackpotZ, name);
}

void UILayer::dispTitleName() {
    findNodes();
    replaceText(personal_node, "id_title_name", getLevelRankTitle(userdata.level));
}

void UILayer::updateGameLevel() {
    if (ObjectItem* meter = expMeter()) {
        ObjectItem& o = *meter;
        o.value = std::clamp(userdata.level, 0, kTopLevelRow);
        o.param_a = o.param_b;
        o.param_b = static_cast<float>(userdata.experience);
        o.param_c = 0;
        o.param_d = 0;
    }
    dispTitleName();
    userdata.updateExpToLevel();
}

// --- button states ----------------------------------------------------------------------

void UILayer::switchBtnOnOff(const std::string& nameA, const std::string& nameB, bool flag) {
    eng::Node* root = Slot::getUILayer();
    setSpriteDisp(root, nameA, !flag);
    setSpriteDisp(root, nameB, flag);
}

void UILayer::lockSpinButton() {
    spin_lock_flag = true;
    switchBtnOnOff("id_spin_btn", "id_spin_btn_off", true);
}

void UILayer::unlockSpinButton() {
    if (auto_flag) return;
    spin_lock_flag = false;
    switchBtnOnOff("id_spin_btn", "id_spin_btn_off", false);
}

void UILayer::lockBetButton() {
    bet_lock_flag = true;
    switchBtnOnOff("id_bet_btn", "id_bet_btn_off", true);
}

void UILayer::unlockBetButton() {
    if (auto_flag) return;
    bet_lock_flag = false;
    switchBtnOnOff("id_bet_btn", "id_bet_btn_off", false);
}

void UILayer::unlockAutoButton() {
    auto_flag = false;
    switchBtnOnOff("id_auto_btn", "id_auto_btn_on", false);
}

void UILayer::startAutoPlay() {
    auto_flag = true;
    switchBtnOnOff("id_auto_btn", "id_auto_btn_on", true);
}

void UILayer::disableAllbutton() {
    auto_flag = false;
    eng::Node* root = Slot::getUILayer();
    for (const char* name : kLobbyHidden) setSpriteDisp(root, name, false);
    dispWinMessage("");
}

void UILayer::eableAllbutton() {
    auto_flag = false;
    stop_offer_flag = false;
    lockSpinButton();
    lockBetButton();
    eng::Node* root = Slot::getUILayer();
    setSpriteDisp(root, "id_lobby_btn", true);
    setSpriteDisp(root, "id_coin_btn", true);
    switchBtnOnOff("id_sound_btn", "id_sound_btn_off", userdata.sound_enable);
    switchBtnOnOff("id_auto_btn", "id_auto_btn_on", false);
    setSpriteDisp(root, "id_auto_btn", true);
    setSpriteDisp(root, "id_bet_plate", true);
    dispWinMessage(kGoodLuck);
}

// --- presses and keys ---------------------------------------------------------------------

void UILayer::pushLobbyBtn() {
    sound.onSE(kSeButton, false);
    slot_close_flag = true;
}

void UILayer::pushBuyCoinBtn() {
    sound.onSE(kSeButton, false);
    coin_btn_flag = true;
}

void UILayer::pushSpinBtn() {
    if (spin_flag) return;
    sound.onSE(kSeSpin, false);
    spin_flag = true;
}

void UILayer::pushBetBtn() {
    if (bet_flag) return;
    sound.onSE(kSeButton, false);
    bet_coin_id = bet_coin_id + 1 > kBetSteps - 1 ? 0 : bet_coin_id + 1;
    disp_update_flag = true;
    bet_flag = true;
}

void UILayer::pushAutoBtn() {
    sound.onSE(kSeButton, false);
    auto_flag = !auto_flag;
    switchBtnOnOff("id_auto_btn", "id_auto_btn_on", auto_flag);
}

void UILayer::pushQuickBtn() {
    sound.onSE(kSeButton, false);
    desktop_settings.toggleQuickSpin();
}

void UILayer::pushSoundBtn() {
    userdata.sound_enable = !userdata.sound_enable;
    sound.onSE(kSeButton, false);  // heard only when sound was just switched on
    sound.setSoundEnable(userdata.sound_enable);
    switchBtnOnOff("id_sound_btn", "id_sound_btn_off", userdata.sound_enable);
}

void UILayer::pushKey(eng::Key key, uint8_t mods) {
    // A key reaches only what a click could: never a button under the coin
    // shop or the store's confirm panel.
    if (key == eng::Key::A && (mods & eng::kModShift)) {
        // The panel comes before auto-play starts, while the machine waits for
        // a spin; a running auto-play stops as with A.
        eng::MenuItem* start = hudButtonItem("id_auto_btn");
        if (start && eng::touchReaches(start)) {
            eng::MenuItem* spin = hudButtonItem("id_spin_btn");
            // SPIN as the stop of turning reels is no wait for a spin.
            if (spin && eng::touchReaches(spin) && !stop_offer_flag) AutoPlayPanel::open();
            return;
        }
    }
    for (const KeyRow& row : kKeyButtons) {
        if (row.key != key) continue;
        for (const char* name : row.buttons) {
            eng::MenuItem* item = name ? hudButtonItem(name) : nullptr;
            if (!item || !eng::touchReaches(item)) continue;
            item->activate();
            return;
        }
    }
}
