// The object pool: 64 longer-lived, steerable presentation pieces (gates, win
// plates, count-ups, lamps), each a frame-driven script chosen by number.
//
// A starter takes n = getObjectNo(), writes active_flag, script_no, owner,
// step_no = 0, frame_count = 0 and the fields its script reads; it may keep n
// to steer the entry later (write a command step, or 99 to end it).
// Slot::controlObject (runObjectPool) advances every active entry once per
// frame in index order, right after the master mode step.
#pragma once

#include <cstdint>
#include <string>

#include "engine/node.h"

class ObjectItem {
public:
    ObjectItem() = default;
    ObjectItem(const ObjectItem&) = default;
    ObjectItem& operator=(const ObjectItem&) = default;
    virtual ~ObjectItem();

    bool active_flag = false;    // in use; only active entries run
    int steps = 1;               // script steps a frame (fx_start_steps when started)
    eng::Node* owner = nullptr;  // node the script adds its sprites to
    unsigned script_no = 0;      // object script 0..41 (0 does nothing)
    int frame_count = 0;         // frames spent in the current step
    int time_frames = 0;         // duration parameter, frames
    unsigned step_no = 0;        // 0 start, the script's own steps, 99 end
    unsigned param_no = 0;       // variant, reel, line or z, per script
    float pos_x = 0.0f;          // position in the owner's space, design points
    float pos_y = 0.0f;
    float work_x = 0.0f;         // per-script work values (offsets, speeds)
    float work_y = 0.0f;
    float scale = 0.0f;          // current scale
    float rotation = 0.0f;       // current rotation, degrees clockwise
    float alpha = 0.0f;          // current opacity 0..255
    int value = 0;               // coin amount, delay or count, per script
    int64_t whole_value = 0;     // a coin amount past 32 bits (objects 17, 19 count to it); 0 = value
    float param_a = 0.0f;        // float parameters and work values, per script
    float param_b = 0.0f;
    float param_c = 0.0f;
    float param_d = 0.0f;
    std::string sprite_name;     // names of the nodes the script creates or uses
    std::string sprite_name2;
    std::string sprite_name3;
    std::string sprite_name4;

    // Drops the entry when its owner is not a long-lived node: the master
    // layer, the HUD layer or the HUD's "id_personal". Each machine's close
    // routine calls it for every entry.
    void chackObject();

    // --- scripts (one frame each; family files object_<family>.cpp) --------------
    void mainObjectDummy();
    void mainObject001();  // big-win plate
    void mainObject002();  // reel-frame lanterns
    void mainObject003();  // trigger announcement
    void mainObject004();  // gate, machine 1
    void mainObject006();  // payout plate
    void mainObject008();  // light frame round a cell
    void mainObject009();  // running light along a win line
    void mainObject011();  // rainbow
    void mainObject012();  // reach spotlight
    void mainObject013();  // high chance zone roll lights
    void mainObject014();  // white flower burst
    void mainObject016();  // medium win plate
    void mainObject017();  // HUD coin count-up
    void mainObject018();  // experience meter
    void mainObject019();  // big win number
    void mainObject020();  // free-game counter
    void mainObject021();  // cell light pattern, notice 1
    void mainObject023();  // cell light pattern, notice 2
    void mainObject024();  // spin production, machine 1
    void mainObject025();  // gate, machine 2
    void mainObject026();  // reach lights, then the spotlight
    void mainObject027();  // gate, machine 3
    void mainObject028();  // login roulette glow
    void mainObject029();  // falling paper
    void mainObject030();  // thrown items
    void mainObject031();  // spin production without a reel production
    void mainObject032();  // school of fish
    void mainObject033();  // reel waiting
    void mainObject035();  // bonus game 2 card
    void mainObject036();  // rings or fireworks at a reel
    void mainObject037();  // spin production, machine 2
    void mainObject038();  // spin production, machine 3
    void mainObject039();  // fire over a held reel
    void mainObject040();  // stock icons
    void mainObject041();  // sparks round a cell

    // --- waits shared by the scripts ---------------------------------------------
    bool countPast(int n) { return ++frame_count > n; }   // "passes n"
    bool countReach(int n) { return ++frame_count >= n; } // "reaches n"
    void nextStep(unsigned step) {
        step_no = step;
        frame_count = 0;
    }
    // Step 99's common part: active_flag 0, step 0.
    void endScript();
    // The amount a count-up shows: whole_value when set, else value.
    int64_t countAmount() const { return whole_value != 0 ? whole_value : value; }

    // --- sprite operations (parent first; look-ups by child name) -----------------
    // Darkens everything but one reel column: an inverted clipping node at
    // (x, y + 7) whose stencil is the column, holding a full-screen cover.
    void entryObjectMask(eng::Node* parent, const std::string& clip_name, const std::string& cover_name, float x,
                         float y, int z);
    // Scale to s1 in t1 seconds, then to s2 in t2.
    void displayObjectSprite(eng::Node* parent, const std::string& name, float s1, float t1, float s2, float t2);
    // Move by (0, dy1) in t1 seconds, then by (0, dy2) in t2.
    void fallObjectSprite(eng::Node* parent, const std::string& name, float dy1, float t1, float dy2, float t2);
    // "WIN <amount>" in the black font on the holder, z 20, scale 2 s.
    void initWinCoin(eng::Node* parent, const std::string& holder, const std::string& label, uint32_t amount,
                     float dx, float dy, float s);
    void dispWinCoin(eng::Node* parent, const std::string& holder, const std::string& label, uint32_t amount);
    // The amount in the number font at (x, y), z 13, scale 2 s.
    void initBigWinCoin(eng::Node* parent, const std::string& label, int64_t amount, float x, float y, bool visible,
                        float s);
    void dispBigWinCoin(eng::Node* parent, const std::string& label, int64_t amount, float x, float y, bool visible,
                        float s);
    // "LV.<level>" of a level row, z 12, scale 2 s.
    void initLevelRankTitle(eng::Node* parent, const std::string& label, int row, float x, float y, float s);
    void dispLevelRankTitle(eng::Node* parent, const std::string& label, int row);
    // "FREE GAME <played>/<total>" on the holder, z 16, scale 2 s; the zone's
    // counter (zone true) reads "HIGH CHANCE <played>/<total>" instead, so the
    // two series are never taken for each other.
    void initFreeGameStatus(eng::Node* parent, const std::string& holder, const std::string& label, int played,
                            int total, float dx, float dy, float s, bool zone = false);
    // Additive picture stretched 4 x 5.
    void entryObjectBack(eng::Node* parent, const std::string& picture, const std::string& name, float x, float y,
                         int z);
    void setObjectBackXY(eng::Node* parent, const std::string& name, float x, float y);
    void setObjectBackScale(eng::Node* parent, const std::string& name, float sx, float sy);
    void setObjectBackAlpha(eng::Node* parent, const std::string& name, float opacity);

private:
    void runGate(unsigned script);
    void runCellPattern(const int (*phases)[5], int phase_count, const char* cover);
    void runProduction(unsigned decoration);
};

constexpr int kObjectPoolSize = 64;
constexpr unsigned kObjectScriptCount = 42;  // script numbers 0..41
constexpr unsigned kObjectStepEnd = 99;

extern ObjectItem (&obj)[kObjectPoolSize];

// Script number -> script; null = no script yet (the entry stays active and
// does nothing).
using ObjectScript = void (ObjectItem::*)();
extern const ObjectScript object_script_tbl[kObjectScriptCount];

// Lowest free entry; 63 when every entry is active.
int getObjectNo();
// Entries in use now (the state report and the soak's leak check).
int countActiveObjects();
// A coin count-up (object 17) is running: it shows the HUD's coin figure
// until it ends on the record's count.
bool coinCountUpRunning();

// The one starter: takes getObjectNo()'s entry and writes active_flag,
// script_no, owner, step_no 0, frame_count 0, whole_value 0 and steps
// (fx_start_steps); the caller then writes what
// the script reads. When the pool is full, the script still running in entry
// 63 is ended first with its nodes.
ObjectItem& startObject(unsigned script, eng::Node* owner);

// Runs one entry's script once.
void runObjectScript(ObjectItem& o);

// Per-frame step of the count-ups: amount V over N frames (see object 17).
float countUpStep(float amount, int frames);

// Where the coin count-up shows the coins: the HUD's coin text (tests put
// their own here; null: the count runs without a display).
using TotalCoinDisplay = void (*)(int64_t coins);
extern TotalCoinDisplay& total_coin_display;

// Object script numbers by name.
enum ObjectScriptNo : unsigned {
    kObjBigWinPlate = 1,
    kObjLanterns = 2,
    kObjAnnouncement = 3,
    kObjGateKanzashi = 4,
    kObjPayoutPlate = 6,
    kObjCellLightFrame = 8,
    kObjLineRunner = 9,
    kObjRainbow = 11,
    kObjSpotlight = 12,
    kObjZoneRolls = 13,
    kObjFlowerBurst = 14,
    kObjMediumPlate = 16,
    kObjCoinCountUp = 17,
    kObjExperienceMeter = 18,
    kObjBigWinNumber = 19,
    kObjFreeGameCounter = 20,
    kObjCellPattern1 = 21,
    kObjCellPattern2 = 23,
    kObjProductionKanzashi = 24,
    kObjGateNangoku = 25,
    kObjReachLights = 26,
    kObjGateSengoku = 27,
    kObjLoginGlow = 28,
    kObjFallingPaper = 29,
    kObjThrownItems = 30,
    kObjProductionPlain = 31,
    kObjFishSchool = 32,
    kObjReelWaiting = 33,
    kObjCard = 35,
    kObjReelRings = 36,
    kObjProductionNangoku = 37,
    kObjProductionSengoku = 38,
    kObjHeldReelFire = 39,
    kObjStockIcons = 40,
    kObjCellSparks = 41,
};

// What a trigger announcement (object 3) tells, its param_no: each has its
// own lettering, so the zone is never announced as free games.
enum AnnouncementKind : unsigned {
    kAnnounceFree = 0,
    kAnnounceZone = 1,
    kAnnounceBonus = 4,
};

// Command a starter writes into a closed gate to open it.
constexpr unsigned kGateOpenCommand = 30;

// One frame of every active entry, in index order (Slot::controlObject).
void runObjectPool();
