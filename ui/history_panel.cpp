// The game history panel. Sections: layout, opening and closing, input,
// the list, the selected game, the totals.
#include "ui/history_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/director.h"
#include "engine/extra_nodes.h"
#include "engine/files.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "engine/textures.h"
#include "engine/touch.h"
#include "machines/machine_defs.h"
#include "machines/machine_frame.h"
#include "reels/pay_out.h"
#include "reels/picture.h"
#include "reels/win_lamp.h"
#include "rules/number_text.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"

namespace {

// --- layout: points from the panel's centre; the whole body is scaled down on
// a screen narrower than the panel.
constexpr int kPanelZ = 95;                // over the HUD and effects, under a message box (100)
// Unscaled size of the body, which build fits to the screen. The positions below are measured in
// the same units from the centre, so x runs from -232 to 232 and y from -152 to 152.
constexpr float kPanelW = 464.0f;
constexpr float kPanelH = 304.0f;
constexpr float kScreenMargin = 8.0f;
constexpr float kPanelPictureScale = 2.0f;  // the panel's pictures are drawn at half the content scale
constexpr float kShadeOpacity = 170.0f;

constexpr const char* kFont = "fonts/arial.ttf";
constexpr eng::Color4B kInk{255, 255, 255, 255};
constexpr eng::Color4B kGoldInk{242, 193, 78, 255};
constexpr eng::Color4B kMutedInk{185, 176, 224, 255};
constexpr eng::Color4B kCoralInk{240, 128, 116, 255};

// TrueType labels are laid out at an estimated width (engine/label.h) and
// drawn from their left edge, so the panel's sentences start at a left edge
// rather than centre on a width they do not have.
constexpr float kTextLeft = -218.0f;
constexpr float kEmptyLeft = -100.0f;
constexpr float kTitleY = 137.0f;
constexpr float kTitleSize = 13.0f;
constexpr float kHintY = 137.0f;
constexpr float kHintX = 196.0f;           // right edge of the key hint, left of the close button
constexpr float kSmallSize = 7.0f;
constexpr float kCloseX = 214.0f;
constexpr float kCloseY = 137.0f;

// The list.
constexpr float kListX = -95.0f;           // centre of a row
constexpr float kListHeadY = 113.0f;
constexpr float kFirstRowY = 97.0f;
constexpr float kRowStep = 24.5f;
constexpr float kRowSize = 8.5f;
struct Column {
    const char* head;
    float x;      // from the row's centre
    float anchor; // 0 left-aligned, 1 right-aligned
};
// The order is shared with refreshRows, which fills its cells in this sequence and picks colours
// by index 3 (WON) and 4 (FEATURE). x is where the anchored edge of the text sits: BET ends at 30,
// WON ends at 82 and FEATURE starts at 91.
constexpr Column kColumns[] = {
    {"TIME", -123.0f, 0.0f},      // 0
    {"MACHINE", -64.0f, 0.0f},    // 1
    {"BET", 30.0f, 1.0f},         // 2
    {"WON", 82.0f, 1.0f},         // 3
    {"FEATURE", 91.0f, 0.0f},     // 4
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// The scroll buttons and bar right of the list.
constexpr float kScrollX = 46.0f;
constexpr float kScrollUpY = 97.0f;
constexpr float kScrollDownY = -74.5f;
constexpr float kScrollBarW = 3.0f;
// 97 + 74.5 - 26 = 145.5 points, which leaves 13 points at each end for the button there.
constexpr float kTrackH = kScrollUpY - kScrollDownY - 26.0f;  // between the two buttons
constexpr float kTrackMidY = (kScrollUpY + kScrollDownY) * 0.5f;

// The selected game.
constexpr float kGameX = 142.0f;            // centre of its column
constexpr float kGameHeadY = 113.0f;
constexpr float kCellW = 32.0f;
// 32 * 256 / 332 is about 24.7 points. showGame stretches each symbol to this cell, so the ratio
// decides whether the pictures look squashed.
constexpr float kCellH = kCellW * 256.0f / 332.0f;  // a reel cell's shape
constexpr float kWindowY = 52.0f;          // centre of the window
constexpr float kWindowPad = 4.0f;
constexpr float kLineOverhang = 5.0f;      // lines reach past the outer reels
constexpr float kGameLineRadius = 1.4f;
constexpr float kGameLineEdge = 0.9f;      // a dark edge each side keeps a line clear of the symbols
constexpr float kDividerX = 56.0f;
constexpr float kDividerTop = 118.0f;
constexpr float kDividerBottom = -102.0f;
constexpr float kPayFirstY = -14.0f;
constexpr float kPayStep = 12.0f;
// Four pays stand at y -14, -26, -38 and -50, and the "and N more" line takes -62. A fifth pay
// would push that line to -74, onto the sum at kSumY.
constexpr int kPaysShown = 4;
constexpr float kPaySymbolScale = 0.21f;
constexpr float kSumY = -78.0f;

// The totals band.
constexpr float kTotalsY1 = -121.0f;
constexpr float kTotalsY2 = -136.0f;
constexpr float kTotalsSize = 8.5f;


constexpr const char* kRowPicture = "history_row.png";
constexpr const char* kRowSelectedPicture = "history_row_sel.png";
constexpr const char* kRowPressedPicture = "history_row_on.png";
constexpr int kSeButtonIndex = 1;  // the button sound

// Names count from 1 while indexes count from 0. build names the rows with this and refreshRows
// finds them again with it, so both must go through here.
std::string rowName(int i) { return "id_history_row" + std::to_string(i + 1); }

// The parent takes ownership of the label; the returned pointer is only a way to reach it.
// anchor_x picks which edge sits at x (0 left, 1 right), while y is the vertical middle.
eng::Label* text(eng::Node* parent, const std::string& name, const std::string& s, float x, float y, float size,
                 eng::Color4B ink, float anchor_x = 0.5f, int z = 2) {
    auto label = eng::Label::createWithTTF(s, kFont, size);
    label->setTextColor(ink);
    label->setAnchorPoint({anchor_x, 0.5f});
    label->setPosition(x, y);
    return parent->addChild(std::move(label), z, name);
}

// Checks the node's kind before the cast, so a missing parent, a missing child or a node of
// another kind all give nullptr.
eng::Label* labelOf(eng::Node* parent, const std::string& name) {
    eng::Node* n = parent ? parent->getChildByName(name) : nullptr;
    return n && n->kind() == eng::NodeKind::Label ? static_cast<eng::Label*>(n) : nullptr;
}

// The sound comes before push because push may be close(), which takes the panel and this button
// out of the scene; nothing in the callback runs after it. The scale is set on the item, not on
// the menu, so the menu's position stays in panel points.
eng::Node* button(eng::Node* parent, const std::string& name, const char* normal, const char* pressed, float x,
                  float y, std::function<void()> push) {
    auto item = eng::MenuItem::createWithFrames(normal, pressed, [push = std::move(push)](eng::Node*) {
        sound.onSE(kSeButtonIndex, false);
        push();
    });
    item->setScale(kPanelPictureScale);
    auto menu = eng::Menu::createWithItem(std::move(item));
    menu->setPosition(x, y);
    return parent->addChild(std::move(menu), 3, name);
}

// The machine folders' frame lists, as the machine frame registers them.
template <typename Fn>
void forEachFrameList(int machine, Fn fn) {
    // The search paths are saved here and put back after the walk, so no change made to them on
    // the way outlasts the call. machine indexes kMachineFrameTbl unchecked: callers must pass one
    // that validMachine accepts.
    auto& files = eng::FileUtils::instance();
    const std::vector<std::string> paths = files.getSearchPaths();
    forEachMachineArchive(kMachineFrameTbl[machine].folder, fn);
    files.setSearchPaths(paths);
}

// Records come from the store and may name a machine that has no definition. This test stands
// before the uses of a machine number as a table index and before symbol lookups.
bool validMachine(int m) { return machineDef(m) != nullptr; }

}  // namespace

// --- opening and closing ---------------------------------------------------------------

HistoryPanel::HistoryPanel() : eng::Layer() {}

// The cast rests on the name alone, so no other child of the master may be called
// kHistoryPanelName.
HistoryPanel* HistoryPanel::find() {
    eng::Node* master = Slot::getSlotScene();
    eng::Node* n = master ? master->getChildByName(kHistoryPanelName) : nullptr;
    return static_cast<HistoryPanel*>(n);
}

// Gives nullptr, with nothing paused, when there is no master scene, when a panel is already open
// or when the layer fails to start. Otherwise the master owns the panel and the caller gets a
// plain pointer that is good until close().
HistoryPanel* HistoryPanel::open() {
    eng::Node* master = Slot::getSlotScene();
    if (!master || find()) return nullptr;
    std::unique_ptr<HistoryPanel> panel(new HistoryPanel());
    if (!panel->eng::Layer::init()) return nullptr;
    panel->setName(kHistoryPanelName);
    // Must come before addChild: the panel is not yet in the scene, so it is not paused with the
    // rest and can still hear input. It also follows the init check, so a failed start does not
    // leave the game paused.
    eng::pauseDescendants(eng::Director::instance().getRunningScene());
    HistoryPanel* raw = master->addChild(std::move(panel), kPanelZ);
    std::vector<GameRecord> games = loadGames(eng::KeyValueStore::instance());
    // Games over whose rows still wait for a save the store refused are the newest.
    for (const GameRecord& g : userdata.unsaved_games) games.insert(games.begin(), g);
    // The list runs newest first, so the cut falls on the oldest games. With a full list from the
    // store and two unsaved games put in front, the last two rows drop off.
    if (games.size() > static_cast<size_t>(kHistoryKeep)) games.resize(static_cast<size_t>(kHistoryKeep));
    raw->build(std::move(games));
    return raw;
}

// The order matters. Frames are put back while foreign_frames_ still exists, the scene is resumed,
// and the removal comes last because it can end this object's life; no member is read after it.
void HistoryPanel::close() {
    restoreMachineFrames();
    eng::resumeDescendants(eng::Director::instance().getRunningScene());
    if (eng::Node* parent = getParent()) parent->removeChildByName(kHistoryPanelName);
}

// Registers a machine's frame lists so that its symbol pictures can be found by name, and notes in
// foreign_frames_ which machines the panel itself brought in. Machines share frame names, so
// whichever was registered last supplies the picture. An unknown machine changes nothing.
void HistoryPanel::useMachineFrames(int machine) {
    if (!validMachine(machine)) return;
    // Lists someone else registered stay theirs: only the panel's own go at closing.
    if (machine != slot_type_id && !foreign_frames_[machine]) {
        // One list already loaded is enough to count the whole machine as someone else's. The
        // check is skipped once the machine is marked: on a second showing it would find the
        // panel's own lists, clear the mark, and they would stay loaded after closing.
        bool listed = false;
        forEachFrameList(machine, [&listed](const std::string& base) {
            listed = listed || eng::SpriteFrameCache::instance().isSpriteFramesWithFileLoaded(base + ".plist");
        });
        foreign_frames_[machine] = !listed;
    }
    // Runs on every call, even for lists registered before, because callers count on this
    // machine's pictures winning the shared names.
    forEachFrameList(machine, [](const std::string& base) {
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile(base + ".plist", base + ".pvr.ccz");
    });
}

// Undoes what useMachineFrames marked. Each mark is cleared as it is handled, so a second call
// finds nothing to do. The closing call for the open machine adds no new mark, since
// useMachineFrames skips the marking for slot_type_id.
void HistoryPanel::restoreMachineFrames() {
    bool any = false;
    for (int m = 1; m < kMachineDefRows; ++m) {
        if (!foreign_frames_[m]) continue;
        any = true;
        foreign_frames_[m] = false;
        forEachFrameList(m, [](const std::string& base) {
            auto& cache = eng::SpriteFrameCache::instance();
            if (cache.isSpriteFramesWithFileLoaded(base + ".plist")) cache.removeSpriteFramesFromFile(base + ".plist");
        });
    }
    // The open machine's frames win again for every name the others shared.
    if (any && validMachine(slot_type_id)) useMachineFrames(slot_type_id);
}

// Creates the fixed nodes once; later scrolling only refills them. With no games it stops early,
// so the rows, the scroll bar and game_ are not created, and the methods that use them check for
// that.
bool HistoryPanel::build(std::vector<GameRecord> games) {
    games_ = std::move(games);
    const eng::Size vis = eng::Director::instance().getVisibleSize();
    // The shade hangs on the layer and not on body_, so the fit below does not shrink it and it
    // covers the whole visible area.
    entrySquare(this, "id_history_shade", vis.width * 0.5f, vis.height * 0.5f, vis.width, vis.height, 0, 0, 0,
                kShadeOpacity, 0);
    body_ = entryNode(this, "id_history_body", vis.width * 0.5f, vis.height * 0.5f, 1);
    // Shrinks but does not enlarge. From 480 by 320 points upwards the scale is 1; at 400 points
    // wide it is (400 - 16) / 464, about 0.83, unless the height asks for less.
    const float fit = std::min({1.0f, (vis.width - 2.0f * kScreenMargin) / kPanelW,
                                (vis.height - 2.0f * kScreenMargin) / kPanelH});
    body_->setScale(fit);
    entrySprite(body_, "history_panel.png", "id_history_frame", 0.0f, 0.0f, 0, kPanelPictureScale, 0.0f, 255.0f, 0,
                true);
    text(body_, "id_history_title", "GAME HISTORY", kTextLeft, kTitleY, kTitleSize, kGoldInk, 0.0f);
    text(body_, "id_history_hint", games_.empty() ? "H or Esc closes" : "Up/Down select   wheel scrolls   H or Esc closes",
         kHintX, kHintY, kSmallSize, kMutedInk, 1.0f);
    button(body_, "id_history_close", "history_close.png", "history_close_on.png", kCloseX, kCloseY,
           [this] { close(); });

    // Input: the panel is the only thing not paused, so it hears every key.
    eng::addKeyTaker(this, [this](eng::Key k) { return onKey(k); });
    // The pointer's position is ignored, so the wheel scrolls the list wherever the pointer is.
    eng::addWheelListener(this, [this](float notches, eng::Vec2) { onWheel(notches); });
    // Touches beside the rows and buttons end here, not on the paused machine.
    eng::addTouchListener(this, {[](eng::Vec2) { return true; }, nullptr, nullptr});

    // Comes after the close button and the input are set up, so an empty panel can be closed in
    // the same ways as a full one.
    if (games_.empty()) {
        showEmpty();
        return true;
    }
    for (int c = 0; c < kColumnCount; ++c) {
        text(body_, std::string("id_history_head") + std::to_string(c + 1), kColumns[c].head, kListX + kColumns[c].x,
             kListHeadY, kSmallSize, kMutedInk, kColumns[c].anchor);
    }
    entrySquare(body_, "id_history_divider", kDividerX, (kDividerTop + kDividerBottom) * 0.5f, 1.0f,
                kDividerTop - kDividerBottom, 242, 193, 78, 90.0f, 1);
    eng::Node* rows = entryNode(body_, "id_history_rows", 0.0f, 0.0f, 2);
    for (int i = 0; i < kRowsShown; ++i) {
        // Captures the row's place on screen, not a game. top_ is read at the press, so the same
        // button selects the right game after scrolling.
        auto item = eng::MenuItem::createWithFrames(kRowPicture, kRowPressedPicture, [this, i](eng::Node*) {
            sound.onSE(kSeButtonIndex, false);
            select(top_ + i);
        });
        item->setScale(kPanelPictureScale);
        auto menu = eng::Menu::createWithItem(std::move(item));
        menu->setPosition(kListX, kFirstRowY - static_cast<float>(i) * kRowStep);
        eng::Node* row = rows->addChild(std::move(menu), 0, rowName(i));
        // The cells start empty and are children of the row's menu, so hiding the row hides them
        // too. refreshRows fills them.
        for (int c = 0; c < kColumnCount; ++c) {
            text(row, std::string("id_col") + std::to_string(c + 1), "", kColumns[c].x, 0.0f, kRowSize, kInk,
                 kColumns[c].anchor);
        }
    }
    // A page is one row less than the view, so one row of the old page stays visible as a
    // landmark.
    button(body_, "id_history_up", "history_up.png", "history_up_on.png", kScrollX, kScrollUpY,
           [this] { scrollBy(-(kRowsShown - 1)); });
    button(body_, "id_history_down", "history_down.png", "history_down_on.png", kScrollX, kScrollDownY,
           [this] { scrollBy(kRowsShown - 1); });
    entrySquare(body_, "id_history_track", kScrollX, kTrackMidY, kScrollBarW, kTrackH, 20, 16, 42, 255.0f, 1);
    // Made at the full track height; refreshScrollBar then scales it down and moves it, which is
    // why its scale is taken relative to kTrackH.
    entrySquare(body_, "id_history_thumb", kScrollX, 0.0f, kScrollBarW + 1.0f, kTrackH, 242, 193, 78, 255.0f, 2);
    game_ = entryNode(body_, "id_history_game", 0.0f, 0.0f, 2);
    showTotals();
    // Needs the rows, the thumb and game_ from above, as it fills all three. select draws the game
    // only when the index changes, so selected_ must not already be 0 here.
    select(0);
    return true;
}

// --- input ----------------------------------------------------------------------------------

bool HistoryPanel::onKey(eng::Key key) {
    // A true return marks the key as used by the panel. Up on the first game and Down on the last
    // also return true, though select clamps them to no move.
    switch (key) {
        case eng::Key::H:
        case eng::Key::Escape:
        case eng::Key::Backspace:
            close();
            return true;
        case eng::Key::Up: moveSelection(-1); return true;
        case eng::Key::Down: moveSelection(1); return true;
        default: return false;
    }
}

void HistoryPanel::onWheel(float notches) {
    // A notch away from the player goes up the list, to the newer games; a
    // fine-grained wheel's part notch still moves one row.
    const float rows = std::clamp(-notches, -1000.0f, 1000.0f);
    // lround rounds halves away from zero. 2 notches give -2 rows, towards the newer games; 0.3 of
    // a notch rounds to 0, so the next line turns it into -1. The clamp above keeps the result
    // well inside an int.
    const int whole = static_cast<int>(std::lround(rows));
    scrollBy(whole != 0 ? whole : rows > 0.0f ? 1 : -1);
}

// The highest top_ that still fills the view: 0 when all games fit, 1 when there is one game too
// many.
int HistoryPanel::maxTop() const { return std::max(0, static_cast<int>(games_.size()) - kRowsShown); }

// Moves the view only. The selected game may leave the visible rows and stays on show at the
// right; the next Up or Down brings it back through select.
void HistoryPanel::scrollBy(int rows) {
    if (games_.empty()) return;
    top_ = std::clamp(top_ + rows, 0, maxTop());
    refreshRows();
}

void HistoryPanel::moveSelection(int delta) {
    if (games_.empty()) return;
    select(selected_ + delta);
}

// The one place that changes selected_, used by row presses, keys and build. An index past either
// end is clamped, and the view moves just far enough to contain the selection.
void HistoryPanel::select(int index) {
    if (games_.empty()) return;
    const int n = static_cast<int>(games_.size());
    index = std::clamp(index, 0, n - 1);
    const bool changed = index != selected_;
    selected_ = index;
    if (selected_ < top_) top_ = selected_;
    // Puts a selection below the view on the last visible row. With top_ at 0 and selected_ equal
    // to kRowsShown, top_ becomes 1.
    if (selected_ >= top_ + kRowsShown) top_ = selected_ - kRowsShown + 1;
    top_ = std::clamp(top_, 0, maxTop());
    refreshRows();
    // The rows are refreshed every time, but the game only on a change, because showGame rebuilds
    // all its nodes and registers frame lists.
    if (changed) showGame();
}

// --- the list -------------------------------------------------------------------------------

std::string HistoryPanel::timeText(int64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    // localtime_r returns null when the year does not fit its fields, so a damaged time in a
    // record shows as "--".
    if (!localtime_r(&t, &local)) return "--";
    char out[32];
    std::snprintf(out, sizeof out, "%02d-%02d %02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min);
    return out;
}

// A feature takes precedence over the jackpot, as the column holds one word. A game with both
// reads "Free", "Zone" or "Bonus" here, and its jackpot still appears in the sum line of showGame.
std::string HistoryPanel::featureText(const GameRecord& game) {
    switch (game.feature) {
        case kHistoryFree: return "Free";
        case kHistoryZone: return "Zone";
        case kHistoryBonus: return "Bonus";
        default: return game.jackpot ? "Jackpot" : "-";
    }
}

// The text belongs to the machine table or is a literal, so callers must not free it. A record
// with an unknown machine gets "?".
const char* HistoryPanel::machineName(int machine) {
    const MachineDef* d = machineDef(machine);
    return d ? d->name : "?";
}

// Refills the fixed row nodes from games_, starting at top_. It must run after each change of top_
// or selected_, and it updates the scroll bar as well.
void HistoryPanel::refreshRows() {
    eng::Node* rows = body_ ? body_->getChildByName("id_history_rows") : nullptr;
    if (!rows) return;
    for (int i = 0; i < kRowsShown; ++i) {
        eng::Node* row = rows->getChildByName(rowName(i));
        if (!row) continue;
        const int g = top_ + i;
        const bool shown = g < static_cast<int>(games_.size());
        // With fewer games than rows, the spare rows are hidden rather than left with old text.
        row->setVisible(shown);
        if (!shown) continue;
        const GameRecord& game = games_[static_cast<size_t>(g)];
        const std::string cells[kColumnCount] = {timeText(game.time), machineName(game.machine),
                                                 convertNumber(game.bet), convertNumber(game.credited),
                                                 featureText(game)};
        for (int c = 0; c < kColumnCount; ++c) {
            eng::Label* l = labelOf(row, std::string("id_col") + std::to_string(c + 1));
            if (!l) continue;
            l->setString(cells[c]);
            // The colour is set on every refresh, since the same label may have shown another game
            // before. Gold marks a credited win and coral a feature; a jackpot without a feature
            // keeps the plain ink.
            const bool won = c == 3 && game.credited > 0;
            l->setTextColor(won ? kGoldInk : c == 4 && game.feature != kHistoryNoFeature ? kCoralInk : kInk);
        }
        // The cast holds because build adds every row as a Menu under this name.
        auto* item = static_cast<eng::Menu*>(row)->getItem();
        if (item && item->getNormalImage()) {
            item->getNormalImage()->setSpriteFrame(g == selected_ ? kRowSelectedPicture : kRowPicture);
        }
    }
    refreshScrollBar();
}

void HistoryPanel::refreshScrollBar() {
    eng::Node* thumb = body_ ? body_->getChildByName("id_history_thumb") : nullptr;
    if (!thumb) return;
    const int n = static_cast<int>(games_.size());
    // The thumb's share of the track is the visible share of the list. With twice as many games as
    // rows it is 0.5: the thumb is 72.75 points high and has 72.75 points to travel.
    const float share = n <= kRowsShown ? 1.0f : static_cast<float>(kRowsShown) / static_cast<float>(n);
    // A floor of 8 points keeps the thumb visible on a long list. travel is worked out from the
    // floored height, so the thumb still ends exactly at the track's ends.
    const float thumb_h = std::max(8.0f, kTrackH * share);
    const float travel = kTrackH - thumb_h;
    // maxTop() is 0 when everything fits, and dividing by it must be avoided; the thumb then fills
    // the track.
    const float pos = maxTop() == 0 ? 0.0f : static_cast<float>(top_) / static_cast<float>(maxTop());
    thumb->setScale(1.0f, thumb_h / kTrackH);
    // y is the thumb's centre: the top of the track, less half the thumb, less the way scrolled.
    // In the half-share case it runs from 47.625 at the top to -25.125 at the end.
    thumb->setPosition(kScrollX, kTrackMidY + kTrackH * 0.5f - thumb_h * 0.5f - travel * pos);
}

// --- the selected game ------------------------------------------------------------------------

void HistoryPanel::showGame() {
    // Clears game_ and draws the selected record from nothing, so no node of the previous game
    // remains and the names can be used again.
    if (!game_ || selected_ < 0) return;
    game_->removeAllChildren();
    const GameRecord& g = games_[static_cast<size_t>(selected_)];

    char head[96];
    std::snprintf(head, sizeof head, "Game %lld  %s  %s", static_cast<long long>(g.id), machineName(g.machine),
                  timeText(g.time).c_str());
    const float win_w = kCellW * kReels, win_h = kCellH * kVisibleRows;
    const float pay_left = kGameX - win_w * 0.5f, pay_right = kGameX + win_w * 0.5f;
    text(game_, "id_history_game_head", head, pay_left, kGameHeadY, kSmallSize + 1.0f, kGoldInk, 0.0f);

    // The window: the game's own symbols, row 0 on top.
    entrySprite(game_, "history_window.png", "id_history_window_back", kGameX, kWindowY, 0, kPanelPictureScale, 0.0f,
                255.0f, 0, true);
    eng::Node* window = entryNode(game_, "id_history_window", kGameX, kWindowY, 1);
    // Must precede the symbol sprites below, both in the window and beside the pays, because they
    // are looked up by frame name. The open machine's frames are put back at the end of this
    // method.
    useMachineFrames(g.machine);
    const float left = -win_w * 0.5f, topy = win_h * 0.5f;
    // Centre of reel k, row r, measured from the window's centre with y upwards. Reel 0, row 0
    // lies 16 points right of the left edge and about 12.3 below the top.
    const auto cellCentre = [&](int k, int r) {
        return eng::Vec2{left + (static_cast<float>(k) + 0.5f) * kCellW, topy - (static_cast<float>(r) + 0.5f) * kCellH};
    };
    for (int r = 0; r < kVisibleRows; ++r) {
        for (int k = 0; k < kReels; ++k) {
            const std::string pic = validMachine(g.machine) ? reelSymbolPicture(g.window[r][k]) : "";
            const eng::Vec2 at = cellCentre(k, r);
            const std::string name = "id_history_cell" + std::to_string(r + 1) + "_" + std::to_string(k + 1);
            // A cell whose machine is unknown or whose symbol has no picture becomes a plain
            // square, so the window keeps its shape and the lines over it still fit.
            if (pic.empty()) {
                entrySquare(window, name, at.x, at.y, kCellW - 1.0f, kCellH - 1.0f, 60, 56, 80, 255.0f, 0);
                continue;
            }
            eng::Sprite* s = entrySprite(window, pic, name, at.x, at.y, 0, 1.0f, 0.0f, 255.0f, 0, true);
            // Stretches the picture to the cell whatever its own size. The width test avoids
            // dividing by zero for an empty picture.
            if (s && s->getContentSize().width > 0.0f) {
                s->setScale(kCellW / s->getContentSize().width, kCellH / s->getContentSize().height);
            }
        }
    }
    // The paying lines over it in their lamp colours; a scattered pay rings its symbols.
    auto lines = eng::DrawNode::create();
    for (const HistoryLine& l : g.lines) {
        // Lines are numbered from 1 in the record and from 0 in kLineRows and lineColor. 0 means a
        // scattered pay, and any other number draws nothing here, so a bad record cannot index
        // past the tables.
        if (l.line >= 1 && l.line <= kLines) {
            const int li = l.line - 1;
            const LineColor c = lineColor(li);
            const eng::Color4F ink{c.r, c.g, c.b, 1.0f};
            const eng::Color4F edge{c.r * 0.3f, c.g * 0.3f, c.b * 0.3f, 1.0f};
            // One point for each reel plus one at each end. The end points take the height of
            // their neighbour, so the line leaves the window level.
            eng::Vec2 points[kReels + 2];
            points[0] = {left - kLineOverhang, cellCentre(0, kLineRows[li][0]).y};
            for (int k = 0; k < kReels; ++k) points[k + 1] = cellCentre(k, kLineRows[li][k]);
            points[kReels + 1] = {left + win_w + kLineOverhang, points[kReels].y};
            // The whole dark edge (radius 2.3) is drawn before the whole coloured line (1.4).
            // Doing both segment by segment would let each new edge cover the colour at the joint
            // before it.
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i + 1 < kReels + 2; ++i) {
                    lines->drawSegment(points[i], points[i + 1],
                                       pass == 0 ? kGameLineRadius + kGameLineEdge : kGameLineRadius,
                                       pass == 0 ? edge : ink);
                }
            }
        } else if (l.line == 0) {
            const eng::Color4F ring{1.0f, 0.85f, 0.3f, 1.0f};
            for (int r = 0; r < kVisibleRows; ++r) {
                for (int k = 0; k < kReels; ++k) {
                    // Rings every cell with the paying symbol, wherever it stands, as a scattered
                    // pay follows no line.
                    if (g.window[r][k] != l.symbol) continue;
                    const eng::Vec2 c = cellCentre(k, r);
                    // The 1.5 point inset is a little more than the stroke's radius of 1.4, so a
                    // ring stays inside its cell and rings of neighbouring cells do not overlap.
                    const float hw = kCellW * 0.5f - 1.5f, hh = kCellH * 0.5f - 1.5f;
                    const eng::Vec2 a{c.x - hw, c.y - hh}, b{c.x + hw, c.y - hh}, d{c.x + hw, c.y + hh},
                        e{c.x - hw, c.y + hh};
                    lines->drawSegment(a, b, kGameLineRadius, ring);
                    lines->drawSegment(b, d, kGameLineRadius, ring);
                    lines->drawSegment(d, e, kGameLineRadius, ring);
                    lines->drawSegment(e, a, kGameLineRadius, ring);
                }
            }
        }
    }
    // Layer 2 puts the lines over the cells, which are at 0.
    window->addChild(std::move(lines), 2, "id_history_lines");

    // The pays, as many as fit, then how many more.
    if (g.lines.empty()) {
        text(game_, "id_history_pay1", "No line paid", pay_left, kPayFirstY, kRowSize, kMutedInk, 0.0f);
    }
    const int shown = std::min(static_cast<int>(g.lines.size()), kPaysShown);
    for (int i = 0; i < shown; ++i) {
        const HistoryLine& l = g.lines[static_cast<size_t>(i)];
        const float y = kPayFirstY - static_cast<float>(i) * kPayStep;
        const std::string n = std::to_string(i + 1);
        // Gold stands for a scattered pay, like the ring in the window; a numbered line takes its
        // lamp colour, so the swatch matches the line drawn above.
        eng::Color4B swatch = kGoldInk;
        if (l.line >= 1 && l.line <= kLines) {
            const LineColor c = lineColor(l.line - 1);
            // Turns colour parts of 0 to 1 into bytes and drops the fraction: 0.5 becomes 127.
            swatch = {static_cast<uint8_t>(c.r * 255.0f), static_cast<uint8_t>(c.g * 255.0f),
                      static_cast<uint8_t>(c.b * 255.0f), 255};
        }
        entrySquare(game_, "id_history_swatch" + n, pay_left + 3.0f, y, 5.0f, 5.0f, swatch.r, swatch.g, swatch.b,
                    255.0f, 1);
        const std::string where = l.line == 0 ? std::string("Scatter") : "Line " + std::to_string(l.line);
        text(game_, "id_history_pay" + n, where + "   " + std::to_string(l.count) + " x", pay_left + 9.0f, y,
             kRowSize, kInk, 0.0f);
        if (const std::string pic = validMachine(g.machine) ? reelSymbolPicture(l.symbol) : ""; !pic.empty()) {
            entrySprite(game_, pic, "id_history_pay_pic" + n, pay_left + 78.0f, y, 1, kPaySymbolScale, 0.0f, 255.0f, 0,
                        true);
        }
        text(game_, "id_history_pay_amount" + n, convertNumber(l.pay), pay_right, y, kRowSize, kGoldInk, 1.0f);
    }
    // For seven pays, four are listed and this line reads "and 3 more", one step below the last of
    // them.
    if (static_cast<int>(g.lines.size()) > shown) {
        text(game_, "id_history_pay_more",
             "and " + std::to_string(g.lines.size() - static_cast<size_t>(shown)) + " more",
             pay_left + 9.0f, kPayFirstY - static_cast<float>(shown) * kPayStep, kRowSize, kMutedInk, 0.0f);
    }

    // What the game came to.
    std::string sum = "Bet " + convertNumber(g.bet) + "   Credited " + convertNumber(g.credited);
    // Counts of zero are left out to keep the sentence short, so an ordinary game shows just its
    // bet and credit.
    if (g.free_games > 0) sum += "   Free " + std::to_string(g.free_games);
    if (g.zone_games > 0) sum += "   Zone " + std::to_string(g.zone_games);
    if (g.bonus_games > 0) sum += "   Bonus " + std::to_string(g.bonus_games);
    if (g.jackpot) sum += "   Jackpot";
    text(game_, "id_history_game_sum", sum, pay_left, kSumY, kRowSize, kInk, 0.0f);
    text(game_, "id_history_game_coins", "Coins after " + convertNumber(g.coins_after), pay_left, kSumY - 11.0f,
         kSmallSize, kMutedInk, 0.0f);

    // Back to the open machine's pictures before anything else asks for a name.
    if (g.machine != slot_type_id && validMachine(slot_type_id)) useMachineFrames(slot_type_id);
}

// --- the totals -------------------------------------------------------------------------------

void HistoryPanel::showTotals() {
    // Added up over the games in the list, so the totals cover the kept games and not all play.
    // Called once from build, which is enough because games_ does not change while the panel is
    // open.
    const HistoryTotals t = historyTotals(games_);
    const std::string line1 = "Spins " + convertNumber(t.spins) + "     Bet " + convertNumber(t.bet) + "     Won " +
                              convertNumber(t.won) + "     Largest win " + convertNumber(t.largest_win);
    const std::string line2 = "Free games " + convertNumber(t.free_starts) + " (" + convertNumber(t.free_games) +
                              " played)     Zone " + convertNumber(t.zone_starts) + " (" +
                              convertNumber(t.zone_games) + " played)     Bonus " + convertNumber(t.bonus_starts) +
                              "     Jackpot " + convertNumber(t.jackpots);
    text(body_, "id_history_totals1", line1, kTextLeft, kTotalsY1, kTotalsSize, kInk, 0.0f);
    text(body_, "id_history_totals2", line2, kTextLeft, kTotalsY2, kTotalsSize, kMutedInk, 0.0f);
}

// Stands in for the list, the game and the totals when there are no records. The note about
// keeping games sits midway between the two totals lines, at y -128.5.
void HistoryPanel::showEmpty() {
    text(body_, "id_history_empty", "No games yet", kEmptyLeft, 22.0f, 16.0f, kGoldInk, 0.0f);
    text(body_, "id_history_empty_hint", "Every paid spin is kept here with what it paid.", kEmptyLeft, 0.0f,
         kRowSize, kMutedInk, 0.0f);
    text(body_, "id_history_keep_note", "The last 100 games are kept.", kTextLeft, (kTotalsY1 + kTotalsY2) * 0.5f,
         kTotalsSize, kMutedInk, 0.0f);
}
