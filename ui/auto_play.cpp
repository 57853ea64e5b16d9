/*
 * Turns one choice index per panel row into a set of limits and holds a run of auto-play to them.
 * The panel edits its own copy of the indexes; START writes them back to `autoplay`, converts them
 * and begins a session. While `limited` and the HUD's auto_flag are both up, the session counts
 * paid spins and tests itself against two stop rules, one before a spin and one after a game
 * settles, and a limit reached leads to end(). The panel pauses the scene when it opens, and
 * close() resumes the scene and destroys the panel, so nothing of it may be used afterwards.
 */
#include "ui/auto_play.h"

#include <algorithm>
#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/director.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/touch.h"
#include "rules/sound.h"
#include "scene/sprite_helpers.h"
#include "ui/ui_layer.h"

namespace {

constexpr int kSeButton = 1;

// --- the panel's layout: design points from the screen centre -----------------------------
constexpr int kPanelZ = 30;  // above the HUD, the shop and the store notice
constexpr const char* kPanelPicture = "auto_panel.png";
constexpr float kPanelW = 300.0f;
constexpr float kPanelH = 220.0f;
constexpr float kTitleY = 94.0f;
constexpr float kTitleScale = 2.2f;
constexpr float kRowTitleY = 70.0f;  // row 0's title; each row 40 lower
constexpr float kRowPillY = 56.0f;
constexpr float kRowStep = 40.0f;
constexpr float kRowTitleX = -136.0f;
constexpr float kRowTitleScale = 1.5f;
// The widest rows have six choices, so their pills run from -115 to -115 + 5 * 46 = 115, centred
// on the panel.
constexpr float kPillX = -115.0f;  // the first choice; each next 46 right
constexpr float kPillStep = 46.0f;
constexpr float kPillTextScale = 1.35f;
constexpr float kPillTextRoom = 35.0f;  // widest a choice's word may show
constexpr float kFocusDy = 7.0f;  // the focus ring's centre above the pills
constexpr float kButtonY = -92.0f;
constexpr float kButtonX = 60.0f;  // START right, CANCEL left

constexpr const char* kPill = "auto_opt.png";
constexpr const char* kPillPressed = "auto_opt_p.png";
constexpr const char* kPillChosen = "auto_opt_on.png";
constexpr const char* kFocusRow = "auto_focus.png";
constexpr const char* kFocusButton = "auto_focus_btn.png";
constexpr const char* kFocusName = "id_auto_focus";

struct PanelButton {
    const char* name;
    const char* normal;
    const char* pressed;
    float x;
    void (AutoPlayPanel::*push)();
};
// The order is fixed: focus_button indexes this table, and onKey takes 0 as START and 1 as CANCEL.
constexpr PanelButton kPanelButtons[] = {
    {"id_auto_start", "auto_start.png", "auto_start_p.png", kButtonX, &AutoPlayPanel::pushStart},      // 0
    {"id_auto_cancel", "auto_cancel.png", "auto_cancel_p.png", -kButtonX, &AutoPlayPanel::pushCancel},  // 1
};

// Indexed by AutoRow, so a new or moved row needs its title in the same place here.
constexpr const char* kRowTitles[kAutoRows] = {
    "SPINS",
    "STOP WHEN A FEATURE STARTS",
    "STOP WHEN ONE WIN REACHES (x TOTAL BET)",
    "STOP WHEN COINS FALL BELOW",
};

std::string pillName(int row, int index) {
    return "id_auto_opt_" + std::to_string(row) + "_" + std::to_string(index);
}
// Each row has a single chosen mark, found again by this name when refresh() moves it.
std::string chosenName(int row) { return "id_auto_chosen_" + std::to_string(row); }

float rowPillY(int row) { return kRowPillY - kRowStep * static_cast<float>(row); }
float pillX(int index) { return kPillX + kPillStep * static_cast<float>(index); }

// Keeps an index inside its row's table: with six choices, -1 becomes 0 and 6 becomes 5. An
// unknown row counts one choice, so its index is always 0.
int clampChoice(int row, int index) { return std::clamp(index, 0, autoChoiceCount(row) - 1); }

}  // namespace

// --- the choices ------------------------------------------------------------------------

int autoChoiceCount(int row) {
    switch (row) {
        case kAutoRowSpins: return static_cast<int>(std::size(kAutoSpinTbl));
        case kAutoRowFeature: return static_cast<int>(std::size(kAutoFeatureTbl));
        case kAutoRowWin: return static_cast<int>(std::size(kAutoWinTbl));
        case kAutoRowCoins: return static_cast<int>(std::size(kAutoCoinTbl));
        default: return 1;
    }
}

// The index is clamped before any table is read, so one past either end gives the text of the
// nearest choice.
const char* autoChoiceText(int row, int index) {
    const int i = clampChoice(row, index);
    switch (row) {
        case kAutoRowSpins: return kAutoSpinTbl[i].text;
        case kAutoRowFeature: return kAutoFeatureTbl[i].text;
        case kAutoRowWin: return kAutoWinTbl[i].text;
        case kAutoRowCoins: return kAutoCoinTbl[i].text;
        default: return "";
    }
}

// --- the rules --------------------------------------------------------------------------------

AutoPlayLimits autoLimitsFromChoices(const int (&choice)[kAutoRows]) {
    // Example: choices {1, 1, 2, 0} give 25 spins, no stop for features, a stop at a win of 10
    // total bets and no coin limit.
    AutoPlayLimits l;
    l.spins = kAutoSpinTbl[clampChoice(kAutoRowSpins, choice[kAutoRowSpins])].spins;
    l.stop_on_feature = kAutoFeatureTbl[clampChoice(kAutoRowFeature, choice[kAutoRowFeature])].stop;
    l.win_bets = kAutoWinTbl[clampChoice(kAutoRowWin, choice[kAutoRowWin])].bets;
    l.coins_below = kAutoCoinTbl[clampChoice(kAutoRowCoins, choice[kAutoRowCoins])].coins;
    return l;
}

const char* autoStopName(AutoStop s) {
    switch (s) {
        case AutoStop::Spins: return "spins played";
        case AutoStop::Feature: return "a feature started";
        case AutoStop::Win: return "a win reached its limit";
        case AutoStop::Coins: return "coins fell below the limit";
        default: return "none";
    }
}

// The spin count is tested first, so it is the reason reported when both limits are reached. With
// a limit of 10, played = 9 lets one more spin go and 10 stops. Coins equal to their limit still
// allow a spin: at 100000, only 99999 or less stops.
AutoStop autoStopBeforeSpin(const AutoPlayLimits& l, int played, int64_t coins) {
    if (l.spins > 0 && played >= l.spins) return AutoStop::Spins;
    if (l.coins_below > 0 && coins < l.coins_below) return AutoStop::Coins;
    return AutoStop::None;
}

// A feature outranks a win when one game brings both. With win_bets 10 and a total bet of 250, a
// win of 2500 stops and 2499 does not. The total_bet test matters because with a bet of 0 the
// threshold would be 0, and even a game without a win would reach it.
AutoStop autoStopAfterSettle(const AutoPlayLimits& l, int64_t win, int64_t total_bet, bool feature_started) {
    if (l.stop_on_feature && feature_started) return AutoStop::Feature;
    // In whole numbers: a 64-bit product of a 32-bit bet and a small multiple cannot overflow.
    if (l.win_bets > 0 && total_bet > 0 && win >= static_cast<int64_t>(l.win_bets) * total_bet) return AutoStop::Win;
    return AutoStop::None;
}

// --- the session ----------------------------------------------------------------------------------

void AutoPlay::start(const AutoPlayLimits& l) {
    limits = l;
    limited = true;
    played = 0;
    stopped_by = AutoStop::None;
    eng::log("auto-play: %d spins (0 = until stopped), feature stop %d, win %u bets, coins below %lld", l.spins,
             l.stop_on_feature ? 1 : 0, l.win_bets, static_cast<long long>(l.coins_below));
    // Comes last, so the limits and a count of zero are in place before auto-play is switched on.
    uilayer.startAutoPlay();
}

// Catches an end that did not come through end(). stopped_by keeps the None that start() gave it,
// which tells such an end from a limit reached.
void AutoPlay::follow() {
    if (!limited || uilayer.auto_flag) return;
    // Switched off by the player, short coins, a bonus game or leaving the machine.
    limited = false;
    eng::log("auto-play: ended after %d spins", played);
}

// Clearing `limited` here also keeps follow() from logging the same session as ended a second
// time.
void AutoPlay::end(AutoStop why, bool give_back_buttons) {
    limited = false;
    stopped_by = why;
    eng::log("auto-play: stopped after %d spins: %s", played, autoStopName(why));
    uilayer.unlockAutoButton();
    // True only from checkBeforeSpin, where the machine is waiting for a spin and the player can
    // take over at once.
    if (give_back_buttons) {
        uilayer.unlockSpinButton();
        uilayer.unlockBetButton();
    }
}

void AutoPlay::checkBeforeSpin(int64_t coins) {
    // Both flags are needed: `limited` alone may be left over until the next follow(), and
    // auto_flag alone is a plain AUTO run without limits. Once end() has cleared `limited`,
    // further calls do nothing.
    if (!limited || !uilayer.auto_flag) return;
    if (const AutoStop why = autoStopBeforeSpin(limits, played, coins); why != AutoStop::None) end(why, true);
}

void AutoPlay::onPaidSpin() {
    // Counts at payment, not at settlement, so after the tenth paid spin of a 10-spin session the
    // next checkBeforeSpin already sees 10 and stops.
    if (limited && uilayer.auto_flag) ++played;
}

void AutoPlay::onSettled(int64_t win, int64_t total_bet, bool feature_started) {
    if (!limited || !uilayer.auto_flag) return;
    if (const AutoStop why = autoStopAfterSettle(limits, win, total_bet, feature_started); why != AutoStop::None) {
        // The game shows to its end; the cycle gives spin and bet back once it is idle.
        end(why, false);
    }
}

bool AutoPlay::carriesThrough(bool bonus_game) const {
    // The panel's first feature choice is YES, so a session started with the default choices never
    // carries through.
    return limited && uilayer.auto_flag && !limits.stop_on_feature && !bonus_game;
}

// Played 7 with a limit of 25 gives "7/25". A limit of 0 means no end, so only "7" is shown.
std::string AutoPlay::counterText() const {
    if (!limited) return {};
    std::string t = std::to_string(played);
    if (limits.spins > 0) t += "/" + std::to_string(limits.spins);
    return t;
}

// --- the panel ---------------------------------------------------------------------------------------

AutoPlayPanel::AutoPlayPanel() : eng::Layer() {}

AutoPlayPanel* AutoPlayPanel::find() {
    eng::Node* master = Slot::getSlotScene();
    eng::Node* n = master ? master->getChildByName(kAutoPanelName) : nullptr;
    // The cast is unchecked, so no other child of the master layer may carry kAutoPanelName.
    return static_cast<AutoPlayPanel*>(n);
}

AutoPlayPanel* AutoPlayPanel::open() {
    eng::Node* master = Slot::getSlotScene();
    if (!master) return nullptr;
    // A second call while the panel shows returns it as it is: the choices being edited stay, and
    // the scene is not paused twice.
    if (AutoPlayPanel* p = find()) return p;
    std::unique_ptr<AutoPlayPanel> panel(new AutoPlayPanel());
    // Must fail before the pause below, or the game would stand still with no panel to resume it.
    if (!panel->eng::Layer::init()) return nullptr;
    panel->setName(kAutoPanelName);
    // Starts from the choices of the last START; edits that ended in a cancel were never written
    // back.
    std::copy(std::begin(autoplay.choice), std::end(autoplay.choice), std::begin(panel->choice));
    // The game stands still under the panel, as under a message box.
    eng::pauseDescendants(eng::Director::instance().getRunningScene());
    // Added after the pause, so the pause cannot have reached the panel itself. The parent owns it
    // from here on, and `raw` is only a view of it.
    AutoPlayPanel* raw = master->addChild(std::move(panel), kPanelZ);
    raw->build();
    return raw;
}

// Layers from the back: shade 0, picture 1, focus ring 2, buttons 3, chosen marks and titles 4,
// choice words 5. A chosen mark thus covers its pill but not the word on it.
bool AutoPlayPanel::build() {
    const float cx = center_pos_x, cy = center_pos_y;
    // The screen under the panel dims a little: the panel is all that answers now.
    entrySquare(this, "id_auto_shade", cx, cy, display_size_w, display_size_h, 0, 0, 0, 110.0f, 0);
    entrySprite(this, kPanelPicture, "id_auto_back", cx, cy, 1, 1.0f, 0.0f, 255.0f, 0, true);
    entryTextGold(this, "AUTO PLAY", cx, cy + kTitleY, 4, kTitleScale);
    for (int row = 0; row < kAutoRows; ++row) {
        if (eng::Label* t = entryTextWhite(this, kRowTitles[row], cx + kRowTitleX,
                                           cy + kRowTitleY - kRowStep * static_cast<float>(row), 4, kRowTitleScale)) {
            // Anchored at its left edge, so titles of different lengths all start at the same x.
            t->setAnchorPoint({0.0f, 0.5f});
        }
        // The x here is only provisional; refresh() at the end of build() moves the mark onto the
        // chosen pill.
        entrySprite(this, kPillChosen, chosenName(row), cx, cy + rowPillY(row), 4, 1.0f, 0.0f, 255.0f, 0, true);
        for (int i = 0; i < autoChoiceCount(row); ++i) {
            const float x = cx + pillX(i), y = cy + rowPillY(row);
            // `row` and `i` are captured by value because the callback runs long after the loop.
            // focus_row is set before choose(), whose refresh() then draws the ring round the
            // clicked row.
            auto item = eng::MenuItem::createWithFrames(kPill, kPillPressed, [this, row, i](eng::Node*) {
                sound.onSE(kSeButton, false);
                focus_row = row;
                choose(row, i);
            });
            auto menu = eng::Menu::createWithItem(std::move(item));
            menu->setPosition(x, y);
            addChild(std::move(menu), 3, pillName(row, i));
            if (eng::Label* t = entryTextWhite(this, autoChoiceText(row, i), x, y, 5, kPillTextScale)) {
                const float w = t->getContentSize().width * kPillTextScale;
                // Shrinks a word that is too wide to exactly the room it has: a width of 40 shows
                // as 54 at scale 1.35, so the scale becomes 1.35 * 35 / 54 = 0.875 and the word
                // shows 35 wide. Shorter words keep the full scale.
                if (w > kPillTextRoom) t->setScale(kPillTextScale * kPillTextRoom / w);
            }
        }
    }
    for (const PanelButton& b : kPanelButtons) {
        auto item = eng::MenuItem::createWithFrames(b.normal, b.pressed, [this, push = b.push](eng::Node*) {
            sound.onSE(kSeButton, false);
            (this->*push)();
        });
        auto menu = eng::Menu::createWithItem(std::move(item));
        menu->setPosition(cx + b.x, cy + kButtonY);
        addChild(std::move(menu), 3, b.name);
    }
    // A click beside the panel is a cancel; clicks on it belong to its buttons.
    eng::TouchHandlers touch;
    touch.began = [](eng::Vec2) { return true; };
    touch.ended = [this](eng::Vec2 p) {
        // Inside means within 150 across and 110 up or down of the centre, edges included.
        const bool inside = std::abs(p.x - center_pos_x) <= kPanelW * 0.5f && std::abs(p.y - center_pos_y) <= kPanelH * 0.5f;
        if (!inside) pushCancel();
    };
    eng::addTouchListener(this, std::move(touch));
    eng::addKeyListener(this, [this](eng::Key key, uint8_t mods) { onKey(key, mods); });
    // Escape closes the panel instead of ending the game.
    eng::addKeyTaker(this, [this](eng::Key key) {
        if (key != eng::Key::Escape) return false;
        // Destroys the panel, so only the constant result may follow. Other keys return false
        // above and are left to onKey.
        pushCancel();
        return true;
    });
    refresh();  // places the chosen marks and adds the focus ring
    return true;
}

// Redraws marks and ring from choice, focus_row and focus_button. Whatever changes one of these
// has to call it, or the picture lags behind what START would use.
void AutoPlayPanel::refresh() {
    const float cx = center_pos_x, cy = center_pos_y;
    for (int row = 0; row < kAutoRows; ++row) {
        // Writes the clamped index back, so the mark shown and the limit taken at START agree.
        choice[row] = clampChoice(row, choice[row]);
        setSpritePosXY(this, chosenName(row), cx + pillX(choice[row]), cy + rowPillY(row));
    }
    // One ring: round the focused row, or round the focused button.
    deleteSprite(this, kFocusName);
    if (focus_row < kAutoRows) {
        entrySprite(this, kFocusRow, kFocusName, cx, cy + rowPillY(focus_row) + kFocusDy, 2, 1.0f, 0.0f, 255.0f, 0,
                    true);
    } else {
        entrySprite(this, kFocusButton, kFocusName, cx + kPanelButtons[focus_button].x, cy + kButtonY, 2, 1.0f, 0.0f,
                    255.0f, 0, true);
    }
}

// The row is checked because it indexes an array, while the index is clamped. Stepping past either
// end of a row therefore stays on the last choice and does not wrap.
void AutoPlayPanel::choose(int row, int index) {
    if (row < 0 || row >= kAutoRows) return;
    choice[row] = clampChoice(row, index);
    refresh();
}

void AutoPlayPanel::onKey(eng::Key key, uint8_t mods) {
    switch (key) {
        case eng::Key::Up:
            focus_row = std::max(0, focus_row - 1);
            refresh();
            break;
        case eng::Key::Down:
            // The lowest stop is 4, the button row, one below the last row of choices.
            focus_row = std::min(kAutoRowButtons, focus_row + 1);
            refresh();
            break;
        case eng::Key::Left:
        case eng::Key::Right: {
            const int step = key == eng::Key::Left ? -1 : 1;
            if (focus_row < kAutoRows) {
                choose(focus_row, choice[focus_row] + step);
            } else {
                // START sits right of CANCEL.
                focus_button = step > 0 ? 0 : 1;
                refresh();
            }
            break;
        }
        case eng::Key::Enter:
            // Only CANCEL under the focus makes Enter cancel; from a row of choices it starts at
            // once.
            if (focus_row == kAutoRowButtons && focus_button == 1) {
                pushCancel();
            } else {
                pushStart();
            }
            break;
        case eng::Key::Backspace:
            pushCancel();
            break;
        case eng::Key::A:
            if (mods & eng::kModShift) pushCancel();
            break;
        default:
            break;
    }
}

// The limits go into a local first because close() destroys the panel and its choices. The scene
// is running again by the time the session starts.
void AutoPlayPanel::pushStart() {
    std::copy(std::begin(choice), std::end(choice), std::begin(autoplay.choice));
    const AutoPlayLimits limits = autoLimitsFromChoices(choice);
    close();
    autoplay.start(limits);
}

void AutoPlayPanel::pushCancel() { close(); }

void AutoPlayPanel::close() {
    // Undoes the pause made by open(). Both ways out, START and cancel, pass through here, so the
    // scene cannot stay paused behind a closed panel.
    eng::resumeDescendants(eng::Director::instance().getRunningScene());
    // Removal destroys this panel: nothing of it is touched after.
    if (eng::Node* parent = getParent()) parent->removeChildByName(kAutoPanelName);
}
