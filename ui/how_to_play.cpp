// The rules board. Sections: the node tree (tables of its pieces), the
// slide, the tab presses, closing.
#include "ui/how_to_play.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "machines/machine_defs.h"
#include "scene/sprite_helpers.h"
#include "ui/menu_button.h"

namespace {

constexpr const char* kRootName = "id_how_to_play";
constexpr int kRootZ = 5;  // above the HUD (2)
constexpr float kRootLift = 8.0f;
constexpr const char* kNextTab = "id_next_btn";
constexpr const char* kBackTab = "id_back_btn";
constexpr const char* kBoard = "slide_board";
constexpr const char* kTitle = "id_title";
constexpr const char* kPanel = "id_title_panel";  // every page's picture, as the layout names them
constexpr const char* kTabPicture = "exp_tab.png";
constexpr float kTabInset = 8.0f;      // the tab's centre from the screen edge
constexpr float kTabScale = 1.5f;
constexpr float kTabPressScale = 0.95f;
constexpr float kTabPressX = 1.0f;     // the pressed picture's offset inside the button
constexpr float kTabPressY = 2.0f;
constexpr float kTitleInset = 162.0f;  // the title's x from the board's page edge
constexpr float kTitleScale = 2.0f;
constexpr float kTitleGap = 4.0f;    // kept between the title and page 1
constexpr float kPageX = 53.0f;        // each page's x past its page edge
constexpr float kPictureY = -4.0f;     // the win table and win-line pictures
constexpr float kPictureScale = 1.7f;

// The slide: one unit per frame per frame toward rest, braking by 5 when
// it was moving away.
constexpr float kSlideAccel = 1.0f;
constexpr float kSlideBrake = 5.0f;

constexpr const char* kWinLines = "exp_winlines.png";

// Page 1: a dark panel with the features' headings and texts.
constexpr float kFeaturesW = 324.7f;
constexpr float kFeaturesH = 229.0f;
constexpr float kFeaturesOpacity = 196.0f;
constexpr float kFeatureLinePitch = 13.0f;  // the page's line pitch at text scale 1.8

enum class Ink { kWhite, kGold };
struct BoardText {
    Ink ink;
    const char* text;
    float x, y, scale;
    bool left;  // anchored at its left middle; else centred
};
// Eight blanks in a text leave room for the symbol drawn over them.
constexpr BoardText kFeatureTexts[] = {
    {Ink::kWhite, "FEATURES", 162.3f, 220.0f, 2.2f, false},
    {Ink::kGold, "FREE GAMES", 5.0f, 213.0f, 2.2f, true},
    {Ink::kWhite,
     "By aligning 3 or more        symbols, you get 10G Free Games.\n"
     "By aligning 3 or more        symbols during a Free Game,\n"
     "your Free Games increase by 10.Aligning 3 or more        symbols\n"
     "during a Free Game makes a High Chance Zone appear after\n"
     "the Free Game ends.",
     162.3f, 174.0f, 1.8f, false},
    {Ink::kGold, "HIGHT CHANCE ZONE", 5.0f, 129.0f, 2.2f, true},
    {Ink::kWhite,
     "By aligning 3 or more        symbols, you get 5G High Chance\n"
     "Zones. Aligning 3 or more        symbols during a High Chance\n"
     "Zone extends it by 5G\n"
     "By aligning 3 or more        symbols during a High Chance Zone,\n"
     "you stock a Free Game, which will begin after the High Chance\n"
     "Zone ends.",
     162.3f, 83.0f, 1.8f, false},
    {Ink::kGold, "BONUS", 5.0f, 33.0f, 2.2f, true},
    {Ink::kWhite, "By aligning 3 or more        symbols, you get Bonus, where you\n"
     "can earn more coins.", 157.0f, 14.0f, 1.8f, false},
};

struct BoardSymbol {
    const char* picture;  // the open machine's own symbol picture
    float x, y;
};
constexpr float kSymbolScale = 0.26f;
constexpr BoardSymbol kFeatureSymbols[] = {
    {"pic9_1_1.png", 125.0f, 201.0f},   // free games, line 1
    {"pic9_1_1.png", 125.0f, 186.0f},   // free games, line 2
    {"pic10_1_1.png", 269.0f, 174.0f},  // free games, line 3
    {"pic10_1_1.png", 127.0f, 116.0f},  // high chance zone, line 1
    {"pic10_1_1.png", 149.0f, 102.0f},  // high chance zone, line 2
    {"pic9_1_1.png", 127.0f, 76.0f},    // high chance zone, line 4
    {"pic11_1_1.png", 126.0f, 20.0f},   // bonus
};

eng::Node* root() {
    eng::Node* master = Slot::getSlotScene();
    return master ? master->getChildByName(kRootName) : nullptr;
}

// A tab: one picture for both states, the pressed one a little smaller and
// offset inside the button.
eng::Menu* entryTab(eng::Node* parent, const char* name, float x, void (HowToPlay::*push)()) {
    auto item = eng::MenuItem::createWithFrames(kTabPicture, kTabPicture, [push](eng::Node*) { (howtoplay.*push)(); });
    if (eng::Sprite* pressed = item->getPressedImage()) {
        pressed->setScale(kTabPressScale);
        pressed->setPosition(kTabPressX, kTabPressY);
    }
    item->setScale(kTabScale);
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(x, 0.0f);
    return parent->addChild(std::move(menu), 1, name);
}

// A text of several lines: one label a line, left-aligned in a block
// centred on (cx, cy). The bitmap font's own line height is tighter than the
// page's, and the symbols drawn into the texts' gaps sit on the page's lines.
void entryTextBlock(eng::Node* panel, const BoardText& t) {
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        const size_t end = std::string_view(t.text).find('\n', at);
        lines.emplace_back(std::string_view(t.text).substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    std::vector<eng::Label*> labels;
    float block_w = 0.0f;
    const float top = t.y + 0.5f * kFeatureLinePitch * static_cast<float>(lines.size() - 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        eng::Label* l = t.ink == Ink::kGold
                            ? entryTextGold(panel, lines[i], t.x, top - kFeatureLinePitch * static_cast<float>(i), 1, t.scale)
                            : entryTextWhite(panel, lines[i], t.x, top - kFeatureLinePitch * static_cast<float>(i), 1, t.scale);
        if (!l) return;
        l->setAnchorPoint({0.0f, 0.5f});
        labels.push_back(l);
        block_w = std::max(block_w, l->getContentSize().width * t.scale);
    }
    const float left = t.left ? t.x : t.x - 0.5f * block_w;
    for (eng::Label* l : labels) l->setPosition(left, l->getPositionY());
}

void buildFeaturesPage(eng::Node* board, float x) {
    eng::Sprite* panel =
        entrySquare(board, kPanel, x, 0.0f, kFeaturesW, kFeaturesH, 0, 0, 0, kFeaturesOpacity, 1);
    if (!panel) return;
    for (const BoardText& t : kFeatureTexts) entryTextBlock(panel, t);
    for (const BoardSymbol& s : kFeatureSymbols) {
        entrySprite(panel, s.picture, "", s.x, s.y, 1, kSymbolScale, 0.0f, 255.0f, 0, true);
    }
}

}  // namespace

// --- the node tree ------------------------------------------------------------------------

void HowToPlay::initHowToPlay() {
    page_no = 0;
    page_x = slide_x = slide_speed = 0.0f;
    eng::Node* master = Slot::getSlotScene();
    if (!master) return;
    deleteSprite(master, kRootName);  // a machine opened again starts from a fresh board
    const float W = display_size_w, cx = center_pos_x;
    eng::Node* top = entryNode(master, kRootName, 0.5f * W, center_pos_y + kRootLift, kRootZ);
    entryTab(top, kNextTab, cx - kTabInset, &HowToPlay::pushNextBtn);
    if (eng::Menu* back = entryTab(top, kBackTab, kTabInset - cx, &HowToPlay::pushBackBtn)) {
        back->setRotation(180.0f);
        back->setVisible(false);
    }
    eng::Node* board = entryNode(top, kBoard, 0.0f, 0.0f, 1);
    // The open machine's heading and pay table are in its row.
    const MachineDef* m = machineDef(slot_type_id);
    if (m) {
        // At rest the title stands left of page 1; a picture too wide for
        // that space is shown smaller, so it never covers the page's text.
        const float room = 2.0f * (kTitleInset + kPageX - 0.5f * kFeaturesW - kTitleGap);
        const float w = frameSize(m->lobby_picture).width;
        const float scale = w > 0.0f ? std::min(kTitleScale, room / w) : kTitleScale;
        entrySprite(top, m->lobby_picture, kTitle, W - kTitleInset, 0.0f, 2, scale, 0.0f, 255.0f, 0, true);
    }
    buildFeaturesPage(board, W + kPageX);
    if (m) {
        entrySprite(board, m->rules_win_table, kPanel, 2.0f * W + kPageX, kPictureY, 1, kPictureScale, 0.0f, 255.0f, 0,
                    true);
    }
    entrySprite(board, kWinLines, kPanel, 3.0f * W + kPageX, kPictureY, 1, kPictureScale, 0.0f, 255.0f, 0, true);
}

// --- the slide ------------------------------------------------------------------------------

void HowToPlay::updateHowToPlay() {
    if (slide_x > 0.0f) {
        slide_speed -= slide_speed > 0.0f ? kSlideBrake : kSlideAccel;
        slide_x += slide_speed;
        // Arriving exactly at rest stops the speed too, so the next slide starts from still.
        if (slide_x <= 0.0f) slide_x = slide_speed = 0.0f;
    } else if (slide_x < 0.0f) {
        slide_speed += slide_speed < 0.0f ? kSlideBrake : kSlideAccel;
        slide_x += slide_speed;
        if (slide_x >= 0.0f) slide_x = slide_speed = 0.0f;
    } else {
        // The tabs come back only at rest, so no press lands during a slide.
        eng::Node* top = root();
        setSpriteDisp(top, kNextTab, page_no != kHowToPlayLastPage);
        setSpriteDisp(top, kBackTab, page_no != 0);
    }
    eng::Node* top = root();
    const float W = display_size_w;
    const float board_x = page_x + slide_x;
    setSpritePosXY(top, kBoard, board_x, 0.0f);
    // The title slides in with page 1 and stays while pages 2 and 3 pass.
    setSpritePosXY(top, kTitle, board_x <= -W ? -kTitleInset : board_x + W - kTitleInset, 0.0f);
}

// --- the tab presses ------------------------------------------------------------------------

void HowToPlay::pushNextBtn() { turnToPage(page_no + 1 > kHowToPlayLastPage ? kHowToPlayLastPage : page_no + 1); }

void HowToPlay::pushBackBtn() { turnToPage(page_no - 1 < 0 ? 0 : page_no - 1); }

void HowToPlay::turnToPage(int32_t page) {
    const float W = display_size_w;
    // The board keeps its place on screen and slides from there to the new page.
    if (page != page_no) slide_x += page > page_no ? W : -W;
    page_no = page;
    page_x = -W * static_cast<float>(page);
    eng::Node* top = root();
    setSpriteDisp(top, kNextTab, false);
    setSpriteDisp(top, kBackTab, false);
}

// --- closing --------------------------------------------------------------------------------

void HowToPlay::closeHowToPlay() {
    if (eng::Node* master = Slot::getSlotScene()) deleteSprite(master, kRootName);
}
