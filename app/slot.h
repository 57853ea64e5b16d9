// The master layer: the one layer that lives for the whole run. It owns the
// master mode state machine that decides, every frame, which screen is
// active, plays the black screen fade between screens, and drives the
// staged background loading of the sixteen texture archives.
//
// Driven by the director: init() once when the scene is built, update() once
// per frame (scheduled), the texture callbacks between frames.
#pragma once

#include <iterator>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/render_target.h"
#include "machines/machine_defs.h"

namespace eng {
class Scene;
struct Texture;
}  // namespace eng

// Master modes; the numbers are the documented ones.
enum MasterMode : int {
    kModeTitleAtlas = 10,    // register the base atlas
    kModeTitleInit = 11,     // build the title
    kModeTitle = 12,         // title runs until start is pressed
    kModeResumeGate = 13,    // a series the last run left under way: straight into its machine
    kModeLobbyGate = 20,     // common atlases loaded? new day?
    kModeLobbyInit = 21,     // build the lobby
    kModeLobby = 22,         // lobby runs until a machine is chosen
    kModeMachine1Gate = 30,
    kModeMachine1Init = 31,
    kModeMachine1 = 32,
    kModeMachine2Gate = 40,
    kModeMachine2Init = 41,
    kModeMachine2 = 42,
    kModeMachine3Gate = 50,
    kModeMachine3Init = 51,
    kModeMachine3 = 52,
    kModeLoadingAtlas = 90,  // register the base atlas for the loading screen
    kModeLoadingInit = 91,
    kModeLoading = 92,
    kModeShopSale = 100,     // coin shop opened because coins ran short
    kModeShopButton = 101,   // coin shop opened from the HUD's button
    kModeShop = 102,
    kModeLoginStart = 110,
    kModeLoginInit = 111,
    kModeLogin = 112,
};

// The three master modes each machine is given, by machine row (row 0 = none):
// its gate (archives loaded?), its opening and its play. The master loop
// finds the machine of a mode here.
struct MachineModes {
    int gate;
    int init;
    int play;
};
inline constexpr MachineModes kMachineModeTbl[] = {
    {0, 0, 0},                                                  // 0 none
    {kModeMachine1Gate, kModeMachine1Init, kModeMachine1},      // 1 KanzashiSlot
    {kModeMachine2Gate, kModeMachine2Init, kModeMachine2},      // 2 NangokuSlot
    {kModeMachine3Gate, kModeMachine3Init, kModeMachine3},      // 3 SengokuSlot
};
static_assert(std::size(kMachineModeTbl) == kMachineDefRows, "kMachineModeTbl: one row per machine");

// The machine whose gate, opening or play `mode` is, or 0.
constexpr int machineOfMode(int mode) {
    for (int m = 1; m < kMachineDefRows; ++m) {
        const MachineModes& r = kMachineModeTbl[m];
        if (mode == r.gate || mode == r.init || mode == r.play) return m;
    }
    return 0;
}
// The machine whose play `mode` is, or 0.
constexpr int machineOfPlayMode(int mode) {
    const int m = machineOfMode(mode);
    return m != 0 && kMachineModeTbl[m].play == mode ? m : 0;
}

// Frames of a screen transition: the fade starts at 1, the switch is at 30.
constexpr int kCloseFadeStart = 1;
constexpr int kCloseSwitch = 30;
// Archives per texture group.
constexpr int kArchivesPerGroup = 4;
// Texture groups: the common archives, then one per machine row.
constexpr int kGroupCommon = 0;
constexpr int kTextureGroups = kMachineDefRows;

class Slot : public eng::Layer {
public:
    static std::unique_ptr<eng::Scene> createScene();
    // The master layer of the running scene, or null before createScene.
    static Slot* instance();

    ~Slot() override;

    bool init() override;
    void update(float dt) override;

    void initModeStatus();
    void controlObject();
    void controlEffect();

    // Staged texture loading.
    void loadImageOrder();
    void loadCommonImageOrder();
    void prefetchMachinePictures(int machine);
    void loadMachineImageOrder(int machine);
    void loadCommonImage(eng::Texture* texture);
    void loadMachineImage(int machine, eng::Texture* texture);
    void initLoadSpriteCacher();

    void initDebugMessage(const char* name, float x, float y);
    // The line telling the player this run cannot save (store read-only or missing).
    void initStoreNotice();

    // Node getters: each looks its node up by name on every call; null when
    // that screen is not open.
    static eng::Node* getSlotScene();
    static eng::Node* getSlotLayer();
    static eng::Node* getUILayer();
    static eng::Node* getTitleLayer();
    static eng::Node* getSelectLayer();
    static eng::Node* getLoginBonusLayer();
    static eng::Node* getCoinChargeLayer();

    eng::RenderTarget* screenshotTarget() const { return screenshot_target_.get(); }

    // The social post (app/social_post.*): the picture of the running scene,
    // the YES of the offer box, and the post with its 50,000-coin reward.
    void screenShot();
    static void facebookmessage();
    void postFacebook();

    std::unique_ptr<eng::RenderTarget> screenshot_target_;  // display-sized capture target, not in the tree
    int load_counts[kTextureGroups] = {};  // archives loaded by group (0 common, then each machine), 0..4
    // The names the state report's readers and the tests know the counts by.
    int& load_count_common = load_counts[kGroupCommon];
    int& load_count_slot1 = load_counts[1];
    int& load_count_slot2 = load_counts[2];
    int& load_count_slot3 = load_counts[3];
    int loading_total = 0;      // handed to the loading screen; always 4
    int gate_object_no = 0;     // object-pool entry of the lobby's gate
    int mode_no = 0;            // current master mode
    int return_mode_no = 0;     // mode resumed after the loading screen or the shop
    int mode_count = 0;         // frame counter of the current transition
    int store_notice_count = 0;  // frames left of the store notice; 0 = not shown
    std::string post_text;       // the text of the last social post offer: the post's caption
    std::string resumed_text;    // what the launch credited for a game the last run left open; shown on the title

private:
    Slot();

    void startScreenFade();
    void startGateObject();
    // Runs one frame of a close sequence; true in the frame of the switch.
    bool stepCloseSequence();
    void enterLoadingGate(int gate_mode, int group);
    void loadGroupImage(int group);
    // One frame of a machine's own modes: its gate, opening or play.
    void machineModeStep(int machine);
    void machineGate(int machine);
    void machinePlay(int machine);
    void coinShopInterrupts();
    void lobbyGate();
    void resumeGate();
    void showResumedText();
};

// Design-point centre of a node on screen (the script runner's "press").
eng::Vec2 nodeCentreOnScreen(const eng::Node* node);
