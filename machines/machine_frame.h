// The machine frame: what the three machine screens share. While a machine
// is open it owns the machine layer "id_ui_slot" (reel windows, symbol cells,
// reel frame, lamps and lines, logo, background), runs the machine's mode
// state machine once per frame and, in every mode, the reels, the cells, the
// win lamps and the rules board (ui/how_to_play.h), which it opens and closes
// with the machine.
//
// Driven by the master loop through each machine's four entry points
// (kanzashi_slot.h, nangoku_slot.h, sengoku_slot.h): initLoadSpriteCacher
// when the machine's archives are loaded, init once on opening, update every
// frame while open, close on leaving. What differs between the machines as
// values is one row of kMachineFrameTbl; what differs as behaviour lives in
// each machine's own file, reached through its row of kMachineDefs
// (machines/machine_defs.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "reels/pay_out.h"
#include "settle/free_series.h"
#include "settle/settle_spin.h"

// Machine modes; the numbers are the documented ones.
enum MachineMode : uint32_t {
    kMachineNormalEnter = 50,
    kMachineNormalLead = 51,   // 60-frame lead-in
    kMachineNormal = 52,
    kMachineFreeEnter = 60,
    kMachineFreeLead = 61,     // 30-frame lead-in
    kMachineFree = 62,
    kMachineZoneEnter = 70,
    kMachineZoneLead = 71,     // 60-frame lead-in with the gate
    kMachineZone = 72,
    kMachineBonusEnter = 80,
    kMachineBonusLead = 81,    // 30 frames
    kMachineBonus = 82,
    kMachineBonusExit = 89,
};

// Lamp sequencer modes.
enum LampMode : uint32_t {
    kLampIdle = 0,
    kLampDelay = 1,       // 60 frames before the display (a long picture shows)
    kLampAllOn = 10,      // every paying line lights together
    kLampAllHold = 11,    // ... for lamp_time frames
    kLampAllOff = 12,
    kLampDark = 20,       // 180 dark frames
    kLampOneOn = 30,      // one line lights
    kLampOneHold = 40,    // ... for 180 frames, then the next
    kLampDone = 50,       // idle after the display
    kLampOff = 80,        // everything off (every spin start)
};

// The spin cycle's state while the reels turn: reaches are examined only then.
constexpr uint32_t kSpinStateReelsTurning = 40;

// How a machine shows its long pictures over the reels.
enum class LongPicStyle : uint8_t {
    kLongSymbolRuns,  // symbol-13 runs on the reels of the paying symbol-13 lines
    kWildRuns,        // every run of two wilds or more (machine 3's own, sengoku_slot.cpp)
};

// One row per machine, indexed by machine number (slot_type_id); row 0 = none.
struct MachineFrameRow {
    const char* folder;            // search path of its four atlases
    const char* logo;              // "id_title_label" picture
    int backing_rgb[3];            // window backing colour
    float backing_opacity;
    int music_normal;              // music list index in normal play
    int music_feature;             // in free games and the High Chance Zone
    unsigned gate_object;          // object script of its gate: from the lobby, and into the zone (mode 70)
    const char* back_free;         // background in free games (mode 61)
    const char* back_zone;         // background in the zone (mode 71)
    uint32_t spin_state_after_bonus;  // spin state the cycle resumes in after the bonus (mode 89)
    bool lamp_line_object;         // object script 9 on each paying line in lamp mode 10
    LongPicStyle long_pic;
    bool win_kind_on_long;         // paying cells showing 13 get the win kind too
    bool reset_clears_long_pic;    // resetWinPicAction clears long_pic_flag
    bool reset_free3_on_free;      // mode 60 clears machine 3's wild marks
};

inline constexpr MachineFrameRow kMachineFrameTbl[] = {
    {"", "", {0, 0, 0}, 0.0f, 0, 0, 0, "", "", 0, false, LongPicStyle::kLongSymbolRuns, false, false, false},  // 0 none
    {"ld/android/kanzashi", "kanzashi_logo.png", {180, 160, 160}, 128.0f, 1, 2, 4, "back1_1_1.png", "back4_1_1.png",
     10, true, LongPicStyle::kLongSymbolRuns, false, true, false},  // 1 KanzashiSlot
    {"ld/android/nangoku", "title_nangoku.png", {0, 0, 0}, 200.0f, 3, 4, 25, "back1_1_1.png", "back4_1_1.png", 10,
     false, LongPicStyle::kLongSymbolRuns, false, true, false},  // 2 NangokuSlot
    {"ld/android/sengoku", "title_samurai.png", {0, 0, 0}, 200.0f, 5, 6, 27, "back4_1_1.png", "back1_1_1.png", 20,
     true, LongPicStyle::kWildRuns, true, false, true},  // 3 SengokuSlot
};

// The frame lists of a machine folder (its four atlases), by base name: the
// search path is left on `folder`. The machine registers them on opening and
// drops them on closing; the history panel borrows another machine's.
void forEachMachineArchive(const char* folder, const std::function<void(const std::string& base)>& fn);

class MachineFrame {
public:
    explicit MachineFrame(int machine_no) : machine_no_(machine_no) {}

    uint32_t machine_mode = 0;   // MachineMode
    uint32_t return_mode = 0;    // mode resumed after the bonus game (52, 62, 72), set by the spin cycle
    uint32_t machine_count = 0;  // frames counted in the mode transitions
    uint32_t spin_state = 0;     // state of the spin cycle; 40 = reels turning
    uint32_t spin_count = 0;     // spin cycle frame counter
    uint32_t spin_wait = 0;      // spin cycle wait
    uint32_t reel_frame = 0;     // frames since the reels started (controlReel counts)
    uint32_t stopped_reels = 0;  // last reel examined for a reach, 0..5
    int32_t hight_game_count = 0;  // High Chance Zone games played in the series
    int32_t hight_game_num = 0;    // zone games of the series
    int32_t free_game_count = 0;   // free games played in the series
    int32_t free_game_num = 0;     // free games of the series
    int64_t free_total = 0;        // coins won in the series (64-bit: a long series of big wins can pass 2^31)
    int32_t free_hit_kind = 0;     // what the series' last game started
    int32_t free_hit_games = 0;    // games a feature won inside the series
    uint32_t lamp_mode = 0;      // LampMode
    uint32_t lamp_count = 0;     // frames in the current lamp mode
    uint32_t lamp_time = 0;      // frames every paying line stays lit together
    uint32_t lamp_line = 0;      // line shown in the one-by-one cycle
    uint32_t lamp_lines = 0;     // paying lines found when the display started
    bool resume_series = false;  // opened into a series the launch resumes (machines/series_resume.h)

    int machineNo() const { return machine_no_; }
    const MachineFrameRow& row() const { return kMachineFrameTbl[machine_no_]; }

    // --- the screen (through each machine's entry points) ----------------------
    void initLoadSpriteCacher();
    void initMachine();
    void updateMachine();
    void closeMachine();

    void initModeStatus();
    void initReelAndPic(int k, float x, float y);
    void initSlotFrame(float x, float y);

    // --- every frame ---------------------------------------------------------
    void controlReel();
    void controlPic();
    void controlWinLamp();

    // --- win display -----------------------------------------------------------
    // The settled evaluation `pay` and its pic status become what the
    // screens show (payout, numeric's pic status); the win shown clears.
    void showSettledPay(const PayOut& pay, int pic_status);
    void setWinPicAction(unsigned kind);
    void resetWinPicAction(unsigned kind);
    void setWinLampStatus(uint32_t mode, uint32_t time);

    // The series counters back to 0 on entering normal play.
    void clearModeStatus();

    // --- the spin cycles (spin_normal.cpp, spin_series.cpp) --------------------------
    // One frame of the mode's spin cycle: 0 while it runs, else the next mode.
    uint32_t spinModeNormal();
    uint32_t spinModeFree();
    uint32_t spinModeHiding();
    // A series game's hand-over step: the bonus mode when a bonus starts, else 0.
    uint32_t stepHandOver();
    // One frame of the reel states shared by a paid spin and a zone game.
    void stepSpinReels(bool normal_play);
    // The presentation started before the reels move (sets spin_wait).
    void judgeAction(unsigned set);
    // The after presentation once the reels have stopped (sets spin_wait).
    void setAfterAction();
    // Nothing of a spin, series, award or bonus is under way: the lobby
    // button may close the machine now (else the press waits in pending_close).
    bool isIdleForClose() const;
    // The machine's bonus game: start, one frame (non-zero when it is over), end.
    void initBonusGame();
    uint32_t mainBonusGame();
    void exitBonusGame();
    // The machine closes mid-game: the bonus game forgets its nodes and entries.
    void abandonBonusGame();

    // Long picture effect over reel k from visible row `row`, `len` cells tall.
    void startLongPicture(int k, int row, int len);

protected:
    // What the spin under way settled, before anything moves (settle then
    // show): the frame steps copy it into drawpic, numeric and payout as the
    // reels present it.
    SpinShow spin_show_;        // the paid spin or zone game
    FreeGameShow free_show_;    // the free game
    PayOut settled_pay_;        // its last evaluation, what is paid
    int free_wild_cells_ = 0;   // cells the free game's feature turned wild

private:
    // Pieces the cycles share (spin_normal.cpp).
    bool spinStart();               // the paid spin start; false when coins are short
    // In a cycle's wait for a spin with auto-play off: spin (and bet, in
    // normal play) unlocked, as the step into the wait unlocks them.
    void releaseIdleLocks(bool bet);
    // A paid spin (with its jackpot draw) or a zone game settled in one
    // call, in the game's draw order; the reels then show its drawn stops.
    void settleSpinInPlay(bool paid);
    // A free game settled in one call: its stops, machine 2's cells and the
    // evaluation after the feature; the reels show its drawn stops.
    void settleFreeGameInPlay();
    // The paid spin's production shown and the game in play written from
    // the settled spin, before the bet's save (spinStart).
    void settlePaidSpin(uint32_t bet);
    // The settled production into numeric (its marks only with an after kind).
    void showProduction();
    void productionDraw();          // state 25's first frame in normal play and the zone
    // While the reels run free (state 40), SPIN stands for the slam stop
    // (slam_stop.cpp): offered, or taken when pressed.
    void offerSlamStop();
    void slamStop();
    void startReels();              // state 30
    void restartReels();            // state 31
    void reelBack();                // state 46
    uint32_t stepAfter(bool jackpot_branch);  // state 45; the next state or 0 to stay
    void settleWin(bool zone_pays_free);      // state 50 on a win
    void creditStartPay();                    // a feature start's own win, counted up at settlement
    void lineWinDisplay(bool credit);         // state 61
    void afterCountUp(bool series);           // state 70: true when done
    bool countUpDone(bool series);
    void startAnnouncement(unsigned param_no);
    void offerPost();
    // The machine's free-game wild feature (its own file), by a switch on the machine.
    void freeFeatureStart();   // state 25, every frame
    void freeFeatureStop();    // state 45, first frame
    void freeFeatureEnd();     // state 80
    // Every reel at rest: nothing is settled or lit while a symbol is still moving in.
    bool reelsLanded() const;
    bool tickReach() { return ++spin_count >= spin_wait; }  // "until spin_count + 1 >= spin_wait"
    bool tickPast() { return ++spin_count > spin_wait; }    // "when spin_count + 1 > spin_wait"
    void nextState(uint32_t state, uint32_t wait = 0) {
        spin_state = state;
        spin_count = 0;
        spin_wait = wait;
    }
    uint32_t seriesEnd(bool zone);

    void stepMode();
    // Script steps a frame for what the mode step starts now (fx_start_steps).
    int presentationSteps() const;
    void resetCounters() {
        machine_count = 0;
        spin_state = 0;
    }
    void showLampAndLine(int line, bool visible);
    void hideAllLamps();
    void startLongSymbolRuns();

    int machine_no_;
    bool slammed_ = false;           // this spin's reels were stopped by a SPIN press
    // The paid spin's production is shown by settlePaidSpin; a zone game's
    // by productionDraw, which also writes the zone game as settled.
    bool production_drawn_ = false;
};
