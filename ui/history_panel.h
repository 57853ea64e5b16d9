// The game history panel: the kept games (rules/game_history.h) over the
// machine, for the player's review. A scrolling list of the games, newest
// first (time, machine, bet, amount credited, feature); the selected game's
// window drawn with its own machine's symbol pictures and its paying lines
// over it, its pays beside; the totals of the kept games along the bottom.
// With no game kept it says "No games yet".
//
// Who drives it: the machine frame opens it with H while the machine is idle
// (machines/machine_frame.cpp); the panel's own keys, wheel and buttons do
// the rest. While it shows, every node that was in the running scene is
// paused (as under the message box), so the machine stands still and plays
// on from the same frame once it closes. H, Escape and Backspace close it;
// Up and Down move the selection, the wheel and the arrow buttons scroll,
// a click on a row selects it.
//
// The symbol pictures of another machine than the open one share its frame
// names: the panel registers that machine's frame lists while it draws one
// of its games and, on closing, drops them and lets the open machine's own
// frames win again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "machines/machine_defs.h"
#include "rules/game_history.h"

class HistoryPanel : public eng::Layer {
public:
    static constexpr int kRowsShown = 8;  // list rows on screen at once

    // Loads the kept games from the store, pauses the running scene and adds
    // the panel to the master layer. Null (nothing paused) without a master
    // layer or when one is open already.
    static HistoryPanel* open();
    // The open panel, or null.
    static HistoryPanel* find();

    // Resumes the running scene, gives the frame names back to the open
    // machine and removes the panel.
    void close();

    // --- navigation (keys, wheel, buttons, clicks) ---------------------------------
    void select(int index);      // clamped to the games; scrolls it into view
    void moveSelection(int delta);
    void scrollBy(int rows);     // moves the list, not the selection; clamped

    const std::vector<GameRecord>& games() const { return games_; }
    int selected() const { return selected_; }  // index into games(), -1 when empty
    int top() const { return top_; }            // index of the first row shown
    // The largest top(): the last game on the last row.
    int maxTop() const;

    // The list's time column: local "MM-DD HH:MM" of Unix seconds.
    static std::string timeText(int64_t unix_seconds);
    // The list's feature column: "Free", "Zone", "Bonus", "Jackpot" or "-".
    static std::string featureText(const GameRecord& game);
    // "Kanzashi", "Nangoku", "Sengoku"; "?" for a machine not in the game.
    static const char* machineName(int machine);

private:
    HistoryPanel();
    bool build(std::vector<GameRecord> games);
    bool onKey(eng::Key key);
    void onWheel(float notches);
    void refreshRows();
    void refreshScrollBar();
    void showGame();
    void showTotals();
    void showEmpty();
    // Registers machine m's frame lists so that its symbol pictures win (the
    // open machine's own lists are known: no file is read again).
    void useMachineFrames(int machine);
    void restoreMachineFrames();

    std::vector<GameRecord> games_;
    int selected_ = -1;
    int top_ = 0;
    bool foreign_frames_[kMachineDefRows] = {};  // machines whose lists the panel registered
    eng::Node* body_ = nullptr;    // everything, scaled to the screen
    eng::Node* game_ = nullptr;    // the selected game's window and pays
};

constexpr const char* kHistoryPanelName = "id_history_panel";
