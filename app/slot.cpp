#include "app/slot.h"

#include "build_settings.h"

#include <string>

#include "app/game_session.h"
#include "app/globals.h"
#include "app/loading_scene.h"
#include "app/resume_game.h"
#include "app/social_post.h"
#include "app/title.h"
#include "engine/director.h"
#include "engine/extra_nodes.h"
#include "engine/files.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/store.h"
#include "engine/textures.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/machine_defs.h"
#include "machines/machine_frame.h"
#include "rules/desktop_settings.h"
#include "rules/game_clock.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/master_nodes.h"
#include "ui/charge_menu.h"
#include "ui/login_bonus.h"
#include "ui/message_box.h"
#include "ui/slot_select.h"
#include "ui/ui_layer.h"

namespace {


// Effect script of the black screen fade, and its parameters.
constexpr unsigned kScriptScreenFade = kEffScreenFade;
constexpr int kFadeFrames = 60;
constexpr int kFadeZ = 15;
constexpr float kFadeOpacity = 255.0f;

// A gate script is picked by slot_type_id, 1 to 3; entry 0 of the table holds no script.
constexpr int kGateFrames = 60;
constexpr unsigned kGateOpenStep = kGateOpenCommand;

// Where a group's archives load from: a machine's own folder; the common
// ones from machine 1's, where the pack keeps a copy.
const char* groupFolder(int group) { return kMachineFrameTbl[group == kGroupCommon ? 1 : group].folder; }
// The lobby's gate over a machine: its own.
unsigned gateScript(int machine) { return machineDef(machine) ? kMachineFrameTbl[machine].gate_object : 0; }

// One line at the top of the screen when this run cannot save, for 5 s.
constexpr const char* kStoreNoticeName = "id_store_notice";
constexpr const char* kStoreNoticeText = "Progress will not be saved";
constexpr int kStoreNoticeFrames = 300;
constexpr int kStoreNoticeZ = 20;

// The message about an interrupted game, over the title.
constexpr int kResumedBoxZ = 30;

// Not an owner: the scene holds the layer. It is set in createScene and cleared when that layer is
// destroyed.
Slot* g_master = nullptr;

}  // namespace

Slot::Slot() : eng::Layer() {}

// Progress and settings are written before anything is torn down. The background hook and g_master
// are cleared only if this layer is still the current one, so destroying an older layer leaves a
// newer one's alone.
Slot::~Slot() {
    userdata.saveUserData();
    desktop_settings.flush();
    if (g_master == this) eng::Director::instance().on_background = nullptr;
    screenshot_target_.reset();
    if (g_master == this) g_master = nullptr;
}

Slot* Slot::instance() { return g_master; }

// Builds the scene with a plain backdrop and the master layer above it. The layer is added to the
// scene before init runs, so init works on a node that already has its parent.
std::unique_ptr<eng::Scene> Slot::createScene() {
    auto scene = eng::Scene::create();
    const eng::Size vis = eng::Director::instance().getVisibleSize();
    scene->addChild(eng::LayerColor::create({166, 166, 166, 255}, vis.width, vis.height), 0);
    std::unique_ptr<Slot> layer(new Slot());
    layer->setName(kMasterLayerName);
    // Set before init, because init requests the first archive and its callback reaches the layer
    // through instance().
    g_master = layer.get();
    Slot* raw = scene->addChild(std::move(layer), 0);
    if (!raw->init()) {
        // The base layer does not fail in practice; an unusable master layer is dropped.
        raw->removeFromParent();
        g_master = nullptr;
    }
    return scene;
}

bool Slot::init() {
    if (!eng::Layer::init()) return false;
    slot_type_id = 0;
    bet_coin_id = 0;

    auto& director = eng::Director::instance();
    const eng::Size vis = director.getVisibleSize();
    const eng::Vec2 origin = director.getVisibleOrigin();
    const float factor = director.getContentScaleFactor();
    display_size_w = vis.width;
    display_size_h = vis.height;
    center_pos_x = origin.x + vis.width * 0.5f;
    center_pos_y = origin.y + vis.height * 0.5f;
    view_ajust_w = view_ajust_h = 2.0f / factor;
    pic_ajust_w = 332.0f / factor;
    pic_ajust_h = 256.0f / factor;

    eng::setArchiveKey(eng::ArchiveKey{{build_settings::kArchiveKey[0], build_settings::kArchiveKey[1],
                                         build_settings::kArchiveKey[2], build_settings::kArchiveKey[3]}});
    loadImageOrder();
    initModeStatus();
    userdata.loadUserData();
    // Before anything plays: a game the last run left open is credited now.
    resumed_text = interruptedGameText(finishInterrupted(userdata, stopSignalled));
    const eng::KeyValueStore& store = eng::KeyValueStore::instance();
    if (!store.isOpen() || store.readOnly()) initStoreNotice();
    initDebugMessage("debug_message", view_ajust_w * 96.0f, center_pos_y);
    sound.loadSE();
    sound.loadBGM();
    sound.onBGM(0, true);
    chargemenu.initIAP();

    screenshot_target_ =
        eng::RenderTarget::create(static_cast<int>(display_size_w), static_cast<int>(display_size_h));
    screenshot_target_->setPosition(center_pos_x, center_pos_y);

    // A phone may end an app in the background without a word: what the
    // player has won is saved on the way out.
    director.on_background = [] {
        userdata.saveUserData();
        eng::KeyValueStore::instance().checkpoint();
        eng::Director::instance().stopAnimation();
    };

    // The desktop volume keys and quick spin work on every screen.
    eng::addKeyListener(this, [](eng::Key key) {
        if (key == eng::Key::Nine) desktop_settings.stepMusicVolume();
        if (key == eng::Key::Zero) desktop_settings.stepEffectVolume();
        if (key == eng::Key::Q) desktop_settings.toggleQuickSpin();
    });

    scheduleUpdate();
    return true;
}

void Slot::initModeStatus() {
    mode_no = kModeTitleAtlas;
    mode_count = 0;
    long_pic_flag = false;
}

// Starts the countdown that update runs down to remove the label by its name.
void Slot::initStoreNotice() {
    auto label = eng::Label::createWithTTF(kStoreNoticeText, "fonts/arial.ttf", 10.0f);
    label->setPosition(center_pos_x, display_size_h - 12.0f);
    addChild(std::move(label), kStoreNoticeZ, kStoreNoticeName);
    store_notice_count = kStoreNoticeFrames;
}

void Slot::initDebugMessage(const char* name, float x, float y) {
    auto label = eng::Label::createWithTTF("", "fonts/arial.ttf", 8.0f);
    label->setPosition(x, y);
    addChild(std::move(label), 20, name);
}

// --- node getters -------------------------------------------------------------

eng::Node* Slot::getSlotScene() { return masterScene(); }
eng::Node* Slot::getSlotLayer() { return machineLayer(); }
eng::Node* Slot::getUILayer() { return hudLayer(); }
eng::Node* Slot::getTitleLayer() { return masterChild("id_title_scene"); }
eng::Node* Slot::getSelectLayer() { return masterChild("id_select_scene"); }
eng::Node* Slot::getLoginBonusLayer() { return loginBonusLayer(); }
eng::Node* Slot::getCoinChargeLayer() { return masterChild("id_coin_charge"); }

// --- pools -------------------------------------------------------------------

void Slot::controlObject() { runObjectPool(); }
void Slot::controlEffect() { runEffectPool(); }

// --- staged texture loading ------------------------------------------------------

namespace {
void requestArchive(int group, int count) {
    if (count < 0 || count >= kArchivesPerGroup) return;
    eng::FileUtils::instance().setSearchPaths({groupFolder(group)});
    const std::string name =
        std::string(group == kGroupCommon ? "tex_common" : "tex_slot") + std::to_string(count + 1) + ".pvr.ccz";
    // A machine's pictures are decoded when its screen opens, not while the title plays.
    if (group != kGroupCommon) eng::TextureCache::instance().holdPixels(name);
    eng::TextureCache::instance().addImageAsync(name, [group](eng::Texture* t) {
        // The master layer may be gone when a load finishes at exit.
        Slot* s = Slot::instance();
        if (!s) return;
        if (group == kGroupCommon) {
            s->loadCommonImage(t);
        } else {
            s->loadMachineImage(group, t);
        }
    });
}
}  // namespace

void Slot::loadImageOrder() {
    if (load_count_common < kArchivesPerGroup) {
        loadCommonImageOrder();
        return;
    }
    // The machine the loading screen waits for first, then each in row order.
    const int wanted = loading.requested_group;
    if (machineDef(wanted) && load_counts[wanted] < kArchivesPerGroup) {
        loadMachineImageOrder(wanted);
        return;
    }
    for (int m = 1; m < kMachineDefRows; ++m) {
        if (load_counts[m] < kArchivesPerGroup) {
            loadMachineImageOrder(m);
            return;
        }
    }
}

// The chosen machine's pictures decode while the gate closes over the lobby.
void Slot::prefetchMachinePictures(int machine) {
    if (!machineDef(machine)) return;
    eng::FileUtils& files = eng::FileUtils::instance();
    const std::vector<std::string> paths = files.getSearchPaths();
    files.setSearchPaths({groupFolder(machine)});
    for (int i = 1; i <= kArchivesPerGroup; ++i)
        eng::TextureCache::instance().prefetchPixels("tex_slot" + std::to_string(i) + ".pvr.ccz");
    files.setSearchPaths(paths);
}

void Slot::loadCommonImageOrder() { requestArchive(kGroupCommon, load_count_common); }
void Slot::loadMachineImageOrder(int machine) {
    if (machineDef(machine)) requestArchive(machine, load_counts[machine]);
}

void Slot::loadCommonImage(eng::Texture*) { loadGroupImage(kGroupCommon); }
void Slot::loadMachineImage(int machine, eng::Texture*) {
    if (machineDef(machine)) loadGroupImage(machine);
}

void Slot::loadGroupImage(int group) {
    ++load_counts[group];
    loadImageOrder();
    loading.setLoadCount(group, load_counts[group]);
}

// Registers the common group's frames. The lobby gate calls this each time it passes, so sheets
// already registered are skipped.
void Slot::initLoadSpriteCacher() {
    eng::FileUtils::instance().setSearchPaths({"ld/android"});
    auto& cache = eng::SpriteFrameCache::instance();
    for (int i = 1; i <= kArchivesPerGroup; ++i) {
        const std::string base = "tex_common" + std::to_string(i);
        if (!cache.isSpriteFramesWithFileLoaded(base + ".plist")) {
            cache.addSpriteFramesWithFile(base + ".plist", base + ".pvr.ccz");
        }
    }
}

// --- transitions -------------------------------------------------------------------

void Slot::startScreenFade() {
    // The fade is centred and given the full screen size, so it covers the display whatever its
    // dimensions.
    Effect& e = startEffect(kScriptScreenFade, this);
    e.time_frames = kFadeFrames;
    e.z_order = kFadeZ;
    e.pos_x = center_pos_x;
    e.pos_y = center_pos_y;
    e.param_no = 0;
    e.param_a = display_size_w;
    e.param_b = display_size_h;
    e.param_c = kFadeOpacity;
    e.param_d = 0.0f;
}

void Slot::startGateObject() {
    if (machineDef(slot_type_id)) {
        ObjectItem& o = startObject(gateScript(slot_type_id), this);
        gate_object_no = static_cast<int>(&o - obj);
        o.time_frames = kGateFrames;
        o.param_no = 0;
        o.value = 0;
        o.param_a = o.param_b = o.param_c = o.param_d = 0.0f;
    } else {
        gate_object_no = getObjectNo();
    }
    uilayer.disp_update_flag = true;
}

// Counts one frame of a closing screen, starts the fade on the way, and returns true on the single
// frame where mode_count equals kCloseSwitch. The screen must have entered with mode_count at 0,
// which is why the init modes reset it.
bool Slot::stepCloseSequence() {
    ++mode_count;
    if (mode_count == kCloseFadeStart) startScreenFade();
    return mode_count == kCloseSwitch;
}

void Slot::enterLoadingGate(int gate_mode, int group) {
    return_mode_no = gate_mode;
    mode_no = kModeLoadingAtlas;
    loading_total = kArchivesPerGroup;
    loading.requested_group = group;
    if (machineDef(group)) loading.load_count = load_counts[group];
}

// Passes once the common archives are in, then chooses between the lobby and the login bonus. The
// login screen returns here when it closes, and the day is compared again.
void Slot::lobbyGate() {
    if (load_count_common < kArchivesPerGroup) {
        enterLoadingGate(kModeLobbyGate, kGroupCommon);
        return;
    }
    initLoadSpriteCacher();
    // The day of the year alone would give no bonus on the same day a year
    // later; a record from before the year was kept compares the day only.
    const int today = todayDayOfYear();
    const int year = todayYear();
    // A saved day 40 of last year does not match day 40 of this year, so the bonus is due. A
    // record that still holds kNewLoginYear counts as the same year, and the branch below then
    // fills in the year.
    const bool same_year = userdata.login_year == kNewLoginYear || userdata.login_year == year;
    if (today == userdata.login_day && same_year) {
        userdata.login_year = year;
        mode_no = kModeLobbyInit;
    } else {
        // The new day is kept by the roulette's draw, in the save that also
        // holds the prize: leaving before the draw keeps the bonus due.
        loginbonus.due_login_day = today;
        loginbonus.due_login_year = year;
        mode_no = kModeLoginStart;
    }
}

void Slot::machineGate(int machine) {
    const MachineModes& modes = kMachineModeTbl[machine];
    if (load_counts[machine] < kArchivesPerGroup) {
        enterLoadingGate(modes.gate, machine);
        return;
    }
    if (MachineFrame* frame = machineFrame(machine)) frame->initLoadSpriteCacher();
    uilayer.initUILayer();
    uilayer.eableAllbutton();
    // Only into the gate: the entry may have been taken over since.
    ObjectItem& gate = obj[gate_object_no];
    if (gate.active_flag && gate.script_no == gateScript(machine)) gate.step_no = kGateOpenStep;
    mode_no = modes.init;
}

void Slot::machineModeStep(int machine) {
    const MachineModes& modes = kMachineModeTbl[machine];
    if (mode_no == modes.gate) {
        machineGate(machine);
    } else if (mode_no == modes.init) {
        machineDef(machine)->init();
        showResumedText();
        mode_count = 0;
        mode_no = modes.play;
    } else if (mode_no == modes.play) {
        machinePlay(machine);
    }
}

// The machine of a game still in its series opens with the game's bet, as
// the lobby would open it; the message waits there.
void Slot::resumeGate() {
    if (load_count_common < kArchivesPerGroup) {
        enterLoadingGate(kModeResumeGate, kGroupCommon);
        return;
    }
    initLoadSpriteCacher();
    const int machine = userdata.game.record.machine;
    slot_type_id = machine;
    bet_coin_id = userdata.game.record.bet_step;
    sound.stopBGM();
    mode_no = kMachineModeTbl[machine].gate;
}

void Slot::showResumedText() {
    if (resumed_text.empty()) return;
    if (auto box = MessageBoxSP::create(resumed_text, "", 0)) addChild(std::move(box), kResumedBoxZ);
    resumed_text.clear();
}

void Slot::coinShopInterrupts() {
    // One shop at a time: with both requests in one frame the second would
    // store the first's shop mode as the way back and reopen the shop for
    // ever. The sale request is dropped when the shop closes either way.
    const bool in_shop = mode_no == kModeShopSale || mode_no == kModeShopButton || mode_no == kModeShop;
    if (in_shop) return;
    // The button wins when both requests are set. Its flag is cleared here, while coin_charge_flag
    // stays up until the shop closes.
    if (uilayer.coin_btn_flag) {
        // The running mode is the way back, not its init mode, so the machine continues where it
        // stood and is not built again.
        return_mode_no = mode_no;
        mode_no = kModeShopButton;
        uilayer.coin_btn_flag = false;
    } else if (coin_charge_flag) {
        chargemenu.sale_flag = true;
        return_mode_no = mode_no;
        mode_no = kModeShopSale;
    }
}


void Slot::machinePlay(int machine) {
    const MachineDef* def = machineDef(machine);
    if (def) def->update();
    // The picture shows the machine as its frame left it, before the effects move.
    if (screenshot_wanted) screenShot();
    screenshot_wanted = false;
    if (post_offer_win != 0) offerFacebookPost(post_offer_win);
    post_offer_win = 0;
    if (slot_close_flag && stepCloseSequence()) {
        mode_no = kModeLobbyGate;
        if (def) def->close();
    }
    coinShopInterrupts();
}

// --- the per-frame step ---------------------------------------------------------------

void Slot::update(float) {
    desktop_settings.update();
    switch (mode_no) {
        case kModeTitleAtlas:
            if (userdata.game.open && userdata.game.series.active() && machineDef(userdata.game.record.machine)) {
                mode_no = kModeResumeGate;
                break;
            }
            title.initLoadSpriteCacher();
            mode_no = kModeTitleInit;
            break;
        case kModeResumeGate:
            resumeGate();
            break;
        case kModeTitleInit:
            title.initTitle();
            uilayer.closeUILayer();
            showResumedText();
            mode_count = 0;
            mode_no = kModeTitle;
            break;
        case kModeTitle:
            title.updateTitle();
            if (title.start_flag && stepCloseSequence()) {
                mode_no = kModeLobbyGate;
                title.closeTitle();
            }
            break;
        case kModeLobbyGate:
            lobbyGate();
            break;
        case kModeLobbyInit:
            slotselect.initSlotSelect();
            sound.onBGM(0, true);
            uilayer.initUILayer();
            uilayer.disableAllbutton();
            mode_count = 0;
            mode_no = kModeLobby;
            break;
        case kModeLobby:
            slotselect.updateSlotSelect();
            if (slotselect.close_flag) {
                ++mode_count;
                // The gate covers this switch; a fade would draw over it.
                if (mode_count == kCloseFadeStart) {
                    startGateObject();
                    prefetchMachinePictures(slot_type_id);
                }
                if (mode_count == kCloseSwitch) {
                    if (machineDef(slot_type_id)) mode_no = kMachineModeTbl[slot_type_id].gate;
                    slotselect.closeSlotSelect();
                }
            }
            break;
        case kModeLoadingAtlas:
            loading.initLoadSpriteCacher();
            mode_no = kModeLoadingInit;
            break;
        case kModeLoadingInit:
            loading.initLoading(loading_total);
            mode_no = kModeLoading;
            break;
        case kModeLoading:
            loading.updateLoading();
            if (loading.done_flag) {
                loading.closeLoading();
                mode_no = return_mode_no;
            }
            break;
        case kModeShopSale:
        case kModeShopButton:
            chargemenu.initChargeMenu();
            mode_count = 0;
            mode_no = kModeShop;
            break;
        case kModeShop:
            chargemenu.updateChargeMenu();
            if (chargemenu.close_flag) {
                chargemenu.closeChargeMenu();
                uilayer.disp_update_flag = true;
                mode_count = 0;
                coin_charge_flag = false;
                mode_no = return_mode_no;
            }
            break;
        case kModeLoginStart:
            mode_no = kModeLoginInit;
            uilayer.closeUILayer();
            break;
        case kModeLoginInit:
            loginbonus.initLoginBonus();
            mode_count = 0;
            mode_no = kModeLogin;
            break;
        case kModeLogin:
            loginbonus.updateLoginBonus();
            if (loginbonus.getCloseFlag() && stepCloseSequence()) {
                mode_no = kModeLobbyGate;
                loginbonus.closeLoginBonus();
            }
            break;
        default:
            // A machine's gate, opening or play.
            if (const int machine = machineOfMode(mode_no)) machineModeStep(machine);
            break;
    }
    // A picture or an offer asked for outside a machine's frame still comes.
    if (screenshot_wanted) screenShot();
    screenshot_wanted = false;
    if (post_offer_win != 0) offerFacebookPost(post_offer_win);
    post_offer_win = 0;
    // What the machine's keys see until the next frame.
    playing_machine = machineOfPlayMode(mode_no);
    controlObject();
    controlEffect();
    uilayer.controlDisplay();
    if (store_notice_count > 0 && --store_notice_count == 0) removeChildByName(kStoreNoticeName);
}

// Takes the middle in the node's own coordinates, (20, 10) for a node of 40 by 20, and converts
// it, so the position and scale of its parents are included. A null node gives a default Vec2.
eng::Vec2 nodeCentreOnScreen(const eng::Node* node) {
    if (!node) return {};
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
}
