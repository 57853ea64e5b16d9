// The in-game HUD over the lobby and the machines: the player panel (name,
// rank title, experience meter), the message window with the coin count,
// the bet plate, the jackpot label inside the open machine's frame, the
// lobby, buy-coins, sound, spin, auto and bet buttons, and the two tags on
// the play buttons (quick spin, the auto-play panel's spin counter).
//
// Who drives it: the master loop builds it (initUILayer) on entering the
// lobby or a machine, switches its button states (disableAllbutton /
// eableAllbutton), closes it for the title and the login bonus, and calls
// controlDisplay as the last step of every frame. The machines' spin cycles
// read its flags, write win_coin, raise disp_update_flag and lock and unlock
// its buttons. Presses (touch or key) only raise flags; nothing here starts
// a spin, opens a screen or changes coins.
//
// Sections: building and closing / per-frame refresh / texts / button
// states / presses and keys.
#pragma once

#include <cstdint>
#include <string>

#include "engine/types.h"

namespace eng {
class Node;
}
class ObjectItem;

class UILayer {
public:
    // --- building and closing ----------------------------------------------------
    // Builds the tree under the master layer unless "id_ui_layer" is there already.
    void initUILayer();
    // Removes the tree and ends the experience meter's pool entry.
    void closeUILayer();

    // --- per-frame refresh (master loop, last step of the frame) ----------------------
    // Redraws the texts when disp_update_flag is set, then clears the
    // one-frame flags (disp_update_flag, spin_flag, bet_flag).
    void controlDisplay();

    // --- texts ------------------------------------------------------------------------
    void dispTotalCoin(int64_t coin);
    void dispWinMessage(const std::string& text);
    void dispBetMessage();
    // Replaces the jackpot label `name` in the machine's reel frame `frameName`
    // (under "id_ui_slot"), right-aligned in a 12-character field from (x, y).
    void dispJackPotCoin(const std::string& frameName, const std::string& name, int64_t amount, float x, float y);
    void dispTitleName();
    // After every change of experience (spin cycles): feeds the meter,
    // refreshes the rank title, then recomputes the level.
    void updateGameLevel();

    // --- button states ----------------------------------------------------------------
    void disableAllbutton();  // lobby: every button and the bet plate hidden
    void eableAllbutton();    // machine: lobby, coin, sound, auto shown; spin and bet locked
    // flag set: nameA hidden, nameB shown; clear: the reverse (under "id_ui_layer").
    void switchBtnOnOff(const std::string& nameA, const std::string& nameB, bool flag);
    void lockSpinButton();
    void unlockSpinButton();  // skipped while auto-play is on
    void lockBetButton();
    void unlockBetButton();   // skipped while auto-play is on
    void unlockAutoButton();  // auto-play off; spin and bet stay as they are
    void startAutoPlay();     // auto-play on, as an AUTO press without its sound (the auto-play panel)

    // --- presses (engine, between frames) -------------------------------------------------
    void pushLobbyBtn();
    void pushBuyCoinBtn();
    void pushSpinBtn();
    void pushBetBtn();
    void pushAutoBtn();
    void pushSoundBtn();
    void pushQuickBtn();  // the quick-spin switch over SPIN: as the key Q
    // A desktop key as the press of its button, only while that button
    // could be pressed by a touch: Space spin, A auto, B bet, Backspace lobby.
    // Shift+A opens the auto-play panel while AUTO could start auto-play and
    // SPIN could be pressed (while auto-play runs, it stops it as A does).
    void pushKey(eng::Key key, uint8_t mods = 0);

    eng::Node* personal_node = nullptr;  // "id_personal" while the HUD is open
    eng::Node* display_node = nullptr;   // "id_display_win" while the HUD is open
    eng::Node* bet_plate_node = nullptr; // "id_bet_plate" while the HUD is open
    int64_t win_coin = 0;                // win to show, coins (a series' total can pass 32 bits); 0 shows "GOOD LUCK !"
    bool disp_update_flag = false;       // redraw the texts at the end of this frame
    int exp_object_no = -1;              // object-pool entry of the experience meter; -1 = none
    bool spin_flag = false;              // spin requested (button or auto-play); one frame
    bool spin_lock_flag = false;         // spin button shown locked
    bool bet_flag = false;               // bet button pressed in this frame
    bool bet_lock_flag = false;          // bet button shown locked
    bool auto_flag = false;              // auto-play on
    bool stop_offer_flag = false;        // SPIN stops the turning reels now (set by the machine)
    bool coin_btn_flag = false;          // buy-coins requested (read by the master loop)
    std::string auto_count_text;         // the auto-play counter shown; empty = hidden

private:
    // The three node fields again from the tree: null once the HUD is gone,
    // whoever removed it.
    void findNodes();
    // The quick-spin tag over SPIN and the auto-play counter over AUTO, once a frame.
    void showTags();
    void startExpMeter();
    void endExpMeter();
    // The meter's entry while it still runs the meter in this panel; null otherwise.
    ObjectItem* expMeter() const;
};

extern UILayer& uilayer;

// Experience meter of the player panel (object script 18).
constexpr unsigned kExpMeterScript = 18;
// The highest level row the meter may show (level 100).
constexpr int kTopLevelRow = 99;
