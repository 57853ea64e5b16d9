// What the three bonus games' screens share: the frame counter and its waits,
// the centre gate and the two shutter gates over reels 1 and 5, the coin and
// multiplier labels, the two gate buttons, and the end every game plays the
// same way (the gate pick, the award, its count-up and the post offer).
//
// Jackpot1, Jackpot2 and Jackpot3 derive from it; their machine drives them
// from its modes 81 to 89 (machines/machine_frame.cpp's bonus hooks). The
// settled values live in each game's Round (bonus/jackpot<N>_rules.h); this
// class only shows them and feeds it the player's presses.
#pragma once

#include <cstdint>
#include <string>

#include "bonus/bonus_gate.h"
#include "settle/bonus_play.h"

namespace eng {
class Node;
}
class Effect;

// Steps every game shares; the numbers are the documented ones.
enum JackpotStep : uint32_t {
    kJpWaitStart = 0,   // 16 frames
    kJpGatesClose = 1,  // the shutters and the centre gate close
    kJpPickShow = 60,   // gate buttons and hints
    kJpPick = 61,       // waits for a gate
    kJpPickLabel = 62,  // 31 frames, then the multiplier label
    kJpOtherGate = 63,  // 60 frames, then the other gate opens
    kJpAward = 70,      // 61 frames, then the award is credited
    kJpAwardShow = 71,  // count-up, post offer, closing flash
    kJpOver = 99,
};

// Entry of the effect pool this game started, or none.
constexpr int kNoEntry = -1;

class JackpotScreen {
public:
    uint32_t bonus_step = 0;     // JackpotStep or the game's own
    int32_t bonus_count = 0;     // frames in the current step
    int32_t bonus_end = 0;       // length of a timed phase, later the frame the game ends (470)
    bool button1_flag = false;   // the left gate button was pressed
    bool button2_flag = false;   // the right gate button was pressed
    bool run_flag = false;       // the game is running; main does nothing while clear
    int64_t award = 0;           // what step 70 credited (collected x multiplier x bet rate)
    int64_t coins_before = 0;    // the player's coins before the credit
    std::string button1_name;    // "id_button1_area" while it stands
    std::string button2_name;    // "id_button2_area"
    BonusPlay play;              // what the player has decided before the pick (settle/bonus_play.h)

    // Effect entries: E1, E2 the centre gate, E3, E4 the left shutter, E6, E7
    // the right one, E12, E15 hints, E13, E14 the multiplier displays, E16 the
    // closing flash.
    int e1 = kNoEntry, e2 = kNoEntry, e3 = kNoEntry, e4 = kNoEntry, e6 = kNoEntry, e7 = kNoEntry;
    int e12 = kNoEntry, e13 = kNoEntry, e14 = kNoEntry, e15 = kNoEntry, e16 = kNoEntry;

    // --- pieces the games call ------------------------------------------------------
    // "waits N frames": true (and bonus_count back to 0) once bonus_count + 1 exceeds N - 1.
    bool waited(int frames);

    // The two labels, created hidden; the display forms remove and recreate them.
    void initJackPotGetCoin(int64_t coins);
    void dispJackPotGetCoin(int64_t coins);
    void clearJackPotGetCoin();
    void initJackPotGetMulti(uint32_t multi);
    void dispJackPotGetMulti(uint32_t multi);
    void clearJackPotGetMulti();

    void setPushButton1(float x, float y);
    void setPushButton2(float x, float y);
    void pushButton1(eng::Node* sender);
    void pushButton2(eng::Node* sender);

    // A child of a node of the machine layer shown or hidden; nothing for an empty frame name.
    void dispReelRange(const std::string& frame_name, const std::string& child_name, bool visible);
    // The 35 reel cells and the two separators beside the middle reel.
    void showReels(bool visible);

    // E1..E7 started as every game opens.
    void startGates();
    // Steps 1 and 2, the same in every game: a 16-frame wait, then the gates
    // and shutters close with their sound and the game goes on at `next`.
    // True when the step was one of them (the frame is done).
    bool stepOpening(uint32_t next);
    // `play` into the record, saved: a step the player decided (a tap, a
    // coin caught or landed) outlives an interruption.
    void saveDecided();
    // One effect started on the machine layer; returns its entry.
    int startOn(unsigned script, float x, float y, int time_frames, int z, int param_no = 0, float a = 0.0f,
                float b = 0.0f);
    // The entry when it still runs `script` for this machine, else null.
    static Effect* steered(int entry, unsigned script);
    // Writes a command step into the entry when it still runs its script.
    static void command(int entry, unsigned script, unsigned step);
    static void endEffect(int& entry, unsigned script);

    // Steps 60 to 99, the same in every game, over the game's Round (its
    // pressGates, multi and award). Returns 10 when the game is over.
    template <class Round>
    uint32_t stepPickAndAward(Round& round, bool coin_label_at_pick);

    // What every exit does: reels back, the shared effects ended, labels and
    // both gate buttons removed.
    void exitCommon();
    // The machine was closed mid-game: its layer took the nodes and the pool
    // entries with it; only the state is left to clear.
    void abandon();

    Gate picked = Gate::None;  // the gate opened at step 61
    uint32_t get_multi = 0;    // its multiplier
    uint32_t pick_right = 0;   // 1 when the right gate was picked

private:
    void showPick(int64_t coins, bool coin_label);
    void openPicked(Gate pick, uint32_t multi);
    void openOther();
    void credit(int64_t amount);
    // The pick's award into the record, saved in the frame of the pick.
    void savePicked(int64_t amount);
    uint32_t stepAwardShow();
};

// Positions of the games in design points, from the display metrics.
struct JackpotLayout {
    float cx, cy;  // screen centre
    float w, h;    // one reel cell (pic_ajust_w, pic_ajust_h)
    float vw, vh;  // layout units (view_ajust_w, view_ajust_h)
    static JackpotLayout now();
    float gateY() const { return cy + 7.0f; }
};

// The machine layer the games draw on (null when no machine is open).
eng::Node* jackpotLayer();
// The open machine's bet rate at the chosen bet step.
uint32_t currentBetRate();

constexpr const char* kJpCoinLabel = "id_jackpot_getcoin";
constexpr const char* kJpMultiLabel = "id_jackpot_multi";
constexpr const char* kJpButton1 = "id_button1_area";
constexpr const char* kJpButton2 = "id_button2_area";
constexpr const char* kJpLabelFont = "fonts/number_font_3.fnt";

template <class Round>
uint32_t JackpotScreen::stepPickAndAward(Round& round, bool coin_label_at_pick) {
    switch (bonus_step) {
    case kJpPickShow:
        showPick(round.get_coin, coin_label_at_pick);
        bonus_step = kJpPick;
        break;
    case kJpPick:
        if (round.pressGates(button1_flag, button2_flag)) {
            savePicked(round.award(currentBetRate()));
            openPicked(round.pick, round.multi());
            bonus_step = kJpPickLabel;
        }
        break;
    case kJpPickLabel:
        if (waited(31)) {
            dispJackPotGetMulti(get_multi);
            bonus_step = kJpOtherGate;
        }
        break;
    case kJpOtherGate:
        if (waited(60)) {
            openOther();
            bonus_step = kJpAward;
        }
        break;
    case kJpAward:
        if (waited(61)) {
            credit(round.award(currentBetRate()));
            bonus_step = kJpAwardShow;
        }
        break;
    case kJpAwardShow:
        return stepAwardShow();
    case kJpOver:
        return 10;
    default:
        break;
    }
    return 0;
}
