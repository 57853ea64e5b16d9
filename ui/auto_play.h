// Auto-play with limits: the small panel Shift+A opens before auto-play
// starts, the limits it sets, and the session that keeps them while
// auto-play runs.
//
// Who drives it: the HUD opens the panel on Shift+A (AutoPlayPanel::open);
// the panel's START hands its limits to `autoplay.start`, which switches
// auto-play on as the AUTO button does. The machine frame asks before every
// spin of normal play (checkBeforeSpin), reports each paid spin and each
// settled game (onPaidSpin, onSettled) and asks at a feature's hand-over
// whether auto-play goes on into it (carriesThrough). The HUD calls follow()
// once a frame and shows the session's spin counter. A plain AUTO press
// starts no session: auto-play then behaves as it always has.
//
// Sections: the choices / the rules / the session / the panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/types.h"

// --- the choices (one table a row of the panel) -------------------------------------

struct AutoSpinChoice {
    int spins;         // paid spins to play; 0 = until stopped
    const char* text;  // as the panel shows it
};
inline constexpr AutoSpinChoice kAutoSpinTbl[] = {
    {10, "10"}, {25, "25"}, {50, "50"}, {100, "100"}, {0, "UNTIL STOP"},
};

struct AutoFeatureChoice {
    bool stop;
    const char* text;
};
inline constexpr AutoFeatureChoice kAutoFeatureTbl[] = {
    {true, "YES"},  // as a plain AUTO press: a feature ends auto-play
    {false, "NO"},  // free games and the zone play on by themselves; a bonus game still waits for the player
};

struct AutoWinChoice {
    uint32_t bets;  // one game's win of at least this many total bets stops; 0 = never
    const char* text;
};
inline constexpr AutoWinChoice kAutoWinTbl[] = {
    {0, "OFF"}, {5, "5x"}, {10, "10x"}, {25, "25x"}, {50, "50x"}, {100, "100x"},
};

struct AutoCoinChoice {
    int64_t coins;  // no new spin once the coins are below this; 0 = never
    const char* text;
};
inline constexpr AutoCoinChoice kAutoCoinTbl[] = {
    {0, "OFF"}, {100000, "100K"}, {500000, "500K"}, {1000000, "1M"}, {2000000, "2M"}, {5000000, "5M"},
};

// The panel's rows, top to bottom, and the row of its two buttons.
enum AutoRow : int { kAutoRowSpins = 0, kAutoRowFeature, kAutoRowWin, kAutoRowCoins, kAutoRows };
constexpr int kAutoRowButtons = kAutoRows;

// Choices in each row.
int autoChoiceCount(int row);
const char* autoChoiceText(int row, int index);

// --- the rules ------------------------------------------------------------------------

struct AutoPlayLimits {
    int spins = 0;                // paid spins to play; 0 = until stopped
    bool stop_on_feature = true;  // a free-game series, zone or bonus game started ends auto-play
    uint32_t win_bets = 0;        // one game's win of at least this many total bets ends it; 0 = never
    int64_t coins_below = 0;      // coins below this end it before the next spin; 0 = never
};

// The limits of the panel's choice indexes (one per row, clamped into the row).
AutoPlayLimits autoLimitsFromChoices(const int (&choice)[kAutoRows]);

enum class AutoStop : uint8_t { None, Spins, Feature, Win, Coins };
const char* autoStopName(AutoStop s);

// Before a paid spin: `played` spins of the session so far, `coins` now.
AutoStop autoStopBeforeSpin(const AutoPlayLimits& l, int played, int64_t coins);
// After a game settled: its win, the total bet, whether it started a feature.
AutoStop autoStopAfterSettle(const AutoPlayLimits& l, int64_t win, int64_t total_bet, bool feature_started);

// --- the session -------------------------------------------------------------------------

class AutoPlay {
public:
    int choice[kAutoRows] = {0, 0, 0, 0};  // the panel's choices, kept for its next opening
    AutoPlayLimits limits;                  // of the running session
    bool limited = false;                   // auto-play runs with the panel's limits
    int played = 0;                         // paid spins of the session
    AutoStop stopped_by = AutoStop::None;   // why the last session ended

    // The panel's START: auto-play on, with these limits.
    void start(const AutoPlayLimits& l);
    // The HUD, once a frame: a session ends with auto-play, whoever switched it off.
    void follow();
    // The machine frame, while normal play waits for a spin: ends the session
    // (and gives spin and bet back to the player) when a limit is reached.
    void checkBeforeSpin(int64_t coins);
    void onPaidSpin();
    void onSettled(int64_t win, int64_t total_bet, bool feature_started);
    // At a feature's hand-over: true when auto-play goes on into it (a
    // session that does not stop for features; never into a bonus game).
    bool carriesThrough(bool bonus_game) const;
    // The counter the HUD shows: "7/25", "7" until stopped; empty without a session.
    std::string counterText() const;

private:
    void end(AutoStop why, bool give_back_buttons);
};

extern AutoPlay& autoplay;

// --- the panel ------------------------------------------------------------------------------

constexpr const char* kAutoPanelName = "id_auto_panel";

// The panel over the paused machine: four rows of choices, START and
// CANCEL. Keys: Up / Down pick a row, Left / Right a choice (or a button),
// Enter presses the focused button (START from any row), Backspace or
// Shift+A cancels. Mouse: a click on a choice or a button; a click beside
// the panel cancels. While it shows, the rest of the scene stands still.
class AutoPlayPanel : public eng::Layer {
public:
    // Builds the panel on the master layer, or returns the one open; null
    // without a master layer.
    static AutoPlayPanel* open();
    static AutoPlayPanel* find();

    void onKey(eng::Key key, uint8_t mods);
    void choose(int row, int index);  // a choice clicked or stepped to
    void pushStart();
    void pushCancel();

    int focus_row = kAutoRowSpins;  // 0..3 the rows, 4 the buttons
    int focus_button = 0;           // on the button row: 0 START, 1 CANCEL
    int choice[kAutoRows] = {};

private:
    AutoPlayPanel();
    bool build();
    void refresh();
    void close();
};
