// The machine frame. Sections: opening (atlases, node tree, data), the mode
// state machine, reels and cells, the win display and the lamp sequencer,
// closing.
#include "machines/machine_frame.h"
#include "machines/series_resume.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "bonus/jackpot.h"
#include "engine/extra_nodes.h"
#include "engine/files.h"
#include "engine/keys.h"
#include "engine/sprite.h"
#include "engine/textures.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/machine_defs.h"
#include "machines/sengoku_slot.h"
#include "machines/spin_cycle.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/free_series.h"
#include "reels/machine_data.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "reels/picture.h"
#include "reels/reel.h"
#include "reels/win_lamp.h"
#include "reels/win_line.h"
#include "rules/game_tables.h"
#include "rules/random.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/back.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"
#include "ui/auto_play.h"
#include "ui/history_panel.h"
#include "ui/how_to_play.h"
#include "ui/ui_layer.h"

namespace {

constexpr const char* kLayerName = "id_ui_slot";
constexpr int kLayerZ = 1;
constexpr int kArchives = 4;
constexpr const char* kBackNormal = "back1_1_1.png";

// Reel windows.
constexpr int kClipZ = 4;
constexpr float kClipLift = 7.0f;       // the window sits 7 points above the screen centre
constexpr float kStencilInset = 6.0f;   // layout units narrower than a cell
constexpr float kCellDrop = 27.0f;

// The reel frame: an anchor square and its pieces, in layout units from the
// anchor's lower-left corner.
constexpr const char* kFrameAnchor = "id_reel_frame0";
constexpr float kFrameAnchorRise = 256.0f;
constexpr int kFrameZ = 3;
constexpr int kFrameBackZ = 2;
struct FramePiece {
    const char* name;
    const char* picture;
    float x;
    float y;
};
constexpr FramePiece kFramePieces[] = {
    {"id_reel_frame1", "frame1_1.png", -287.0f, 11.0f},     // top left
    {"id_reel_frame2", "frame1_2.png", 289.0f, 11.0f},      // top right
    {"id_reel_frame3", "frame2_1.png", -428.0f, -255.0f},   // left side
    {"id_reel_frame4", "frame3_1.png", 430.0f, -255.0f},    // right side
    {"id_reel_frame5", "frame4_1.png", -257.0f, -520.5f},   // bottom left
    {"id_reel_frame6", "frame4_2.png", 259.0f, -520.5f},    // bottom right
    {"id_jackpot_frame", "jackpot1_1.png", 1.0f, 66.0f},    // jackpot plate
};
constexpr const char* kBackingName = "id_reel_frame5";  // a second node of this name, as the layout has it
// Brings a piece back down to the window centre: the anchor's middle is 256 units above it, and
// its lower-left corner, half of the square's 2 units lower, is 255 above.
constexpr float kWindowCentreY = -255.0f;
constexpr float kSeparatorWidth = 4.0f;
constexpr int kSeparatorGrey = 64;
constexpr float kSeparatorOpacity = 128.0f;

// The logo.
constexpr float kLogoX = -430.0f;
constexpr float kLogoY = 338.0f;
constexpr float kLogoScale = 1.2f;
constexpr int kLogoZ = 11;

constexpr int kLongPictureFrames = 300;
constexpr int kLongPictureZ = 8;
constexpr int kZoneGateFrames = 60;
constexpr int kLampLineFrames = 60;

// Mode lead-ins.
constexpr uint32_t kNormalLeadFrames = 59;   // moves on when the count exceeds this
// The lead-ins add 1 before they compare, so from a count of 0 the limit of 29 is passed on the
// 30th call and 59 on the 60th.
constexpr uint32_t kFreeLeadFrames = 29;
// Has to be reached before the zone's lead-in ends, that is at 60 or less, or the strips would
// never change.
constexpr uint32_t kZoneSwitchFrame = 30;    // strips and background change at exactly this count
constexpr uint32_t kZoneLeadFrames = 59;
constexpr uint32_t kBonusLeadFrames = 29;
constexpr int kMusicBonus = 7;

// Lamp sequencer timing.
constexpr uint32_t kLampDelayFrames = 59;
constexpr uint32_t kLampStepFrames = 179;

bool linePays(int l) { return payout.line_pay[l].pay != 0; }

// H opens the history only over a machine at rest in normal play: no spin,
// series, bonus game or auto-play under way, no press waiting, the master
// loop in the machine's own mode (not the shop). A message box pauses this
// layer, so its key never comes here then.
bool historyMayOpen(const MachineFrame& m) {
    return playing_machine == m.machineNo() && m.machine_mode == kMachineNormal && m.isIdleForClose() && !uilayer.auto_flag && !uilayer.spin_flag &&
           !slot_close_flag && !pending_close;
}

}  // namespace

// Loading and unloading both go through here, so they name the same archives, tex_slot1 to
// tex_slot4. The names do not differ between machines; the folder set as the search path decides
// whose files are found, and it replaces the paths set before.
void forEachMachineArchive(const char* folder, const std::function<void(const std::string& base)>& fn) {
    eng::FileUtils::instance().setSearchPaths({folder});
    for (int i = 1; i <= kArchives; ++i) fn("tex_slot" + std::to_string(i));
}

// --- opening ------------------------------------------------------------------------------

void MachineFrame::initLoadSpriteCacher() {
    forEachMachineArchive(row().folder, [](const std::string& base) {
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile(base + ".plist", base + ".pvr.ccz");
    });
}

// Puts the machine back to its first state. The object outlives its screen, so values of the last
// visit would otherwise carry over, a pending close among them. initMachine calls this before
// enterSavedSeries, because the zeros written here would wipe the counts of a restored series.
void MachineFrame::initModeStatus() {
    machine_mode = kMachineNormalEnter;
    machine_count = spin_state = spin_count = spin_wait = reel_frame = 0;
    hight_game_count = hight_game_num = free_game_count = free_game_num = 0;
    long_pic_flag = false;
    free_game_stock = hight_game_stock = 0;
    uilayer.spin_flag = false;
    slot_close_flag = false;
    pending_close = false;
    for (Reel& r : reel) r.initModeStatus();
}

// Builds the screen in an order the parts depend on: first the layer the other nodes hang on, then
// the data and a saved series, then the reels, and the reel frame before the sprites that name its
// anchor. Without a master scene it returns before changing anything.
void MachineFrame::initMachine() {
    eng::Node* scene = masterScene();
    if (!scene) return;
    eng::Node* layer = entryNode(scene, kLayerName, 0.0f, 0.0f, kLayerZ);
    eng::addKeyListener(layer, [this](eng::Key key) {
        if (key == eng::Key::H && historyMayOpen(*this)) HistoryPanel::open();
    });
    initModeStatus();
    // A refused file keeps the table it had and logs its name; the machine still
    // opens. Data it cannot pay out does not open it: back to the lobby before
    // any spin (the lobby refuses such a machine already).
    if (loadMachineData(machine_no_) == MachineLoad::Refused) slot_close_flag = true;
    // A series the last run left under way opens the machine straight into it.
    if (const uint32_t series = enterSavedSeries(*this); series != 0 && !slot_close_flag) machine_mode = series;
    // initReelAndPic copies strip positions and stop pictures out of drawpic as they are now, so
    // loading data or restoring a series after this loop would leave the cells showing old
    // symbols.
    for (int k = 0; k < kReels; ++k) initReelAndPic(k, center_pos_x, center_pos_y);
    initSlotFrame(center_pos_x, center_pos_y + kClipLift);
    for (int i = 0; i < kLines; ++i) {
        winlamp[i].initWinLamp(layer, static_cast<unsigned>(i), center_pos_x, center_pos_y, false);
        winlamp[i].initWinLine(layer, static_cast<unsigned>(i), center_pos_x, center_pos_y, false);
    }
    ObjectItem& lanterns = startObject(kObjLanterns, layer);
    lanterns.time_frames = 0;
    lanterns.param_no = 0;
    lanterns.value = 0;
    lanterns.param_a = lanterns.param_b = lanterns.param_c = lanterns.param_d = 0.0f;
    lanterns.sprite_name4 = kFrameAnchor;
    entrySprite(layer, row().logo, "id_title_label", center_pos_x + kLogoX * view_ajust_w,
                center_pos_y + kLogoY * view_ajust_h, kLogoZ, kLogoScale, 0.0f, 255.0f, 1, true);
    if (kSpinCycleTbl[machine_no_].jackpot_label_at_open) {
        uilayer.dispJackPotCoin(kFrameAnchor, "id_display_jackpot", userdata.jackpot, 380.0f * view_ajust_w,
                                37.0f * view_ajust_h);
    }
    back.initBack(layer, kBackNormal, center_pos_x, center_pos_y);
    uilayer.disp_update_flag = true;
    howtoplay.initHowToPlay();
    ObjectItem& stock = startObject(kObjStockIcons, layer);
    stock.time_frames = 0;
    stock.value = 0;
    stock.param_a = stock.param_b = stock.param_c = stock.param_d = 0.0f;
}

void MachineFrame::initReelAndPic(int k, float x, float y) {
    eng::Node* layer = machineLayer();
    if (!layer || k < 0 || k >= kReels) return;
    const float w = pic_ajust_w, h = pic_ajust_h;
    auto stencil = eng::Sprite::createRect(w - kStencilInset * view_ajust_w, 4.0f * h);
    stencil->setTextureRect({0.0f, 0.0f, w - kStencilInset * view_ajust_w, 4.0f * h});
    stencil->setColor({0, 0, 0});
    auto clip = eng::ClippingNode::create(std::move(stencil));
    // Not inverted, so pictures show inside the rectangle and are cut off outside it; this hides
    // the cells that wait above and below the window.
    clip->setInverted(false);
    clip->setAlphaThreshold(0.0f);
    Reel& r = reel[k];
    r.clip_name = "id_clipping" + std::to_string(k + 1);
    r.clip_w = static_cast<int32_t>(w);
    r.clip_h = static_cast<int32_t>(4.0f * h);
    // Reel 2 is the middle one. With w at 100, reel 0 sits 200 left of x, reel 1 100 left and reel
    // 3 100 right.
    r.pos_x = x + static_cast<float>(k - 2) * w;
    r.pos_y = y;
    r.strip_pos = drawpic.draw_reel[k];
    clip->setPosition(r.pos_x, r.pos_y + kClipLift);
    // The layer takes the clip over here, so clip must not be used after this line. The pictures
    // below are attached through clip_name, so the clip has to be in the layer first.
    layer->addChild(std::move(clip), kClipZ, r.clip_name);
    for (int row_no = 0; row_no < kStopRows; ++row_no) {
        const int s = drawpic.stop_pic_tbl[row_no][k];
        // Rows go downward from the top, one cell apart: with h at 100, row 0 lies at 273, row 1
        // at 173 and row 2 at 73 in the clip's own space.
        pic[k][row_no].initReelPic(r.clip_name, static_cast<unsigned>(k), static_cast<unsigned>(row_no), s, 0, 0.0f,
                                   3.0f * h - static_cast<float>(row_no) * h - kCellDrop);
        // The reel keeps the symbol as well as the picture, because the win display later reads it
        // from cell_pic.
        r.cell_pic[row_no] = s;
    }
}

// The pieces, the backing and the separators all hang on one small anchor square, so the anchor
// has to be made first, and moving it would move the whole frame.
void MachineFrame::initSlotFrame(float x, float y) {
    eng::Node* layer = machineLayer();
    if (!layer) return;
    const float vw = view_ajust_w, vh = view_ajust_h, w = pic_ajust_w, h = pic_ajust_h;
    entrySquare(layer, kFrameAnchor, x, y + kFrameAnchorRise * vh, 2.0f * vw, 2.0f * vh, 0, 0, 0, 255.0f, kFrameZ);
    for (const FramePiece& p : kFramePieces) {
        entrySpriteNode(layer, kFrameAnchor, p.picture, p.name, p.x * vw, p.y * vh, kFrameZ, 1.0f, 0.0f, 255.0f, true);
    }
    const MachineFrameRow& m = row();
    const float back_h = 4.0f * h + 8.0f * vh;
    entrySquareNode(layer, kFrameAnchor, kBackingName, vw, kWindowCentreY * vh, 5.0f * w + 16.0f * vw, back_h,
                    m.backing_rgb[0], m.backing_rgb[1], m.backing_rgb[2], m.backing_opacity, kFrameBackZ);
    // One separator fewer than reels, each on a border between two columns: with w at 100, i = 0
    // gives -150, halfway between reel 0 at -200 and reel 1 at -100.
    for (int i = 0; i < kReels - 1; ++i) {
        entrySquareNode(layer, kFrameAnchor, "id_reel_back" + std::to_string(i + 1),
                        1.5f * vw + (static_cast<float>(i) - 1.5f) * w, kWindowCentreY * vh, kSeparatorWidth * vw,
                        back_h, kSeparatorGrey, kSeparatorGrey, kSeparatorGrey, kSeparatorOpacity, kFrameBackZ);
    }
}

// --- the mode state machine ------------------------------------------------------------------

void MachineFrame::updateMachine() {
    // A lobby press while something is under way waits until the machine is
    // idle in normal play, so nothing settled is left unpaid.
    if (slot_close_flag && !isIdleForClose()) {
        slot_close_flag = false;
        pending_close = true;
    }
    // Tested every frame, so the waiting press takes effect on the first frame the machine is
    // idle. A press made while idle skips both blocks and stands as it is.
    if (pending_close && isIdleForClose()) {
        pending_close = false;
        slot_close_flag = true;
    }
    action.quick = quickSpinOn();
    // Auto-play's limits look at the spin about to start and at each game settled.
    const bool play_mode = machine_mode == kMachineNormal || machine_mode == kMachineFree || machine_mode == kMachineZone;
    // This and spins_before are taken before stepMode, which may change spin_state and the
    // counter; the code after the step needs their earlier values.
    const bool settling = play_mode && spin_state == kSpinSettle;
    const int64_t spins_before = userdata.spin_counter;
    // Comes before stepMode turns auto_flag into a spin press, so a limit that ends auto-play
    // still stops the spin about to start.
    if (machine_mode == kMachineNormal && spin_state == kSpinIdle) autoplay.checkBeforeSpin(userdata.coins);
    // What the cycle starts for a settled spin's show runs quick; the reels
    // and a bonus game keep their pace.
    fx_start_steps = presentationSteps();
    // Goes before the reels, cells and lamps below, so a state or symbol it sets reaches them in
    // the same frame.
    stepMode();
    // Back to 1 before the reels and lamps run, so an effect they start keeps its normal pace even
    // with quick spin on.
    fx_start_steps = 1;
    if (userdata.spin_counter != spins_before) autoplay.onPaidSpin();
    if (settling) {
        const int64_t bet = getBetCoin(static_cast<unsigned>(slot_type_id), static_cast<unsigned>(bet_coin_id), kWinLines);
        autoplay.onSettled(payout.pay_total, bet, startedHitKind(payout) != kHitNone);
    }
    controlReel();
    controlPic();
    controlWinLamp();
    back.moveBack();
    howtoplay.updateHowToPlay();
}

// Gives the pace for effects that stepMode starts; 1 is normal. With quick spin on, normal play at
// kSpinIdle gives 1, while a free game at kSpinIdle gives kQuickSpeed with any fraction cut off.
// Outside the three play modes the answer is 1.
int MachineFrame::presentationSteps() const {
    if (!quickSpinOn()) return 1;
    const bool series = machine_mode == kMachineFree || machine_mode == kMachineZone;
    if (!series && machine_mode != kMachineNormal) return 1;
    // A series game's lead-in (its counter) and everything from the settlement on.
    const bool shown = (spin_state >= kSpinSettle && spin_state != kSpinGone) || (series && spin_state == kSpinIdle);
    return shown ? static_cast<int>(kQuickSpeed) : 1;
}

// Runs one frame of the current mode. Normal play, free games, the zone and the bonus each have an
// Enter step of one frame that stops the music, a Lead that waits before it starts the new music,
// and a play step that lasts until its game function returns something other than 0. Counters are
// cleared at these changes, so the next step counts from 0; the way out of a bonus sets them by
// hand.
void MachineFrame::stepMode() {
    const MachineFrameRow& m = row();
    eng::Node* layer = machineLayer();
    switch (machine_mode) {
        case kMachineNormalEnter:
            free_mode_flag = high_mode_flag = false;
            sound.stopBGM();
            resetCounters();
            machine_mode = kMachineNormalLead;
            break;
        case kMachineNormalLead:
            if (++machine_count > kNormalLeadFrames) {
                // 0 picks the picture set for normal play, 1 the free games' and 2 the zone's. The
                // set changes during the lead-in, when no spin is running, so a spin cannot mix
                // two sets.
                drawpic.settingPicDataToList(0);
                back.changeBack(kBackNormal);
                sound.onBGM(m.music_normal, true);
                clearModeStatus();
                resetCounters();
                machine_mode = kMachineNormal;
            }
            break;
        case kMachineNormal:
            if (uilayer.auto_flag) uilayer.spin_flag = true;
            if (const uint32_t next = spinModeNormal(); next != 0) {
                resetCounters();
                machine_mode = next;
            }
            break;
        case kMachineFreeEnter:
            free_mode_flag = true;
            high_mode_flag = false;
            free_hit_games = 0;
            if (m.reset_free3_on_free) numeric.resetFree3Flag();
            sound.stopBGM();
            resetCounters();
            machine_mode = kMachineFreeLead;
            break;
        case kMachineFreeLead:
            if (++machine_count > kFreeLeadFrames) {
                drawpic.settingPicDataToList(1);
                back.changeBack(m.back_free);
                if (layer) {
                    ObjectItem& o = startObject(kObjRainbow, layer);
                    o.pos_x = 0.0f;
                    o.pos_y = center_pos_y;
                    o.time_frames = 0;
                    o.param_no = 2;
                    o.value = 0;
                    o.param_a = o.param_b = o.param_c = o.param_d = 0.0f;
                }
                sound.onBGM(m.music_feature, true);
                resetCounters();
                // Stands after resetCounters, so the reset cannot undo what this sets for a
                // resumed series.
                playOnSavedSeries(*this);
                machine_mode = kMachineFree;
            }
            break;
        case kMachineFree: {
            if (uilayer.auto_flag) uilayer.spin_flag = true;
            const uint32_t next = spinModeFree();
            if (next == kMachineBonusEnter) {
                // A bonus interrupts the series and does not end it, so free_mode_flag stays set
                // for the return. The counters are cleared one step later, by kMachineBonusEnter.
                machine_mode = next;
            } else if (next != 0) {
                free_mode_flag = false;
                resetCounters();
                machine_mode = next;
            }
            break;
        }
        case kMachineZoneEnter:
            free_mode_flag = high_mode_flag = true;
            free_hit_games = 0;
            if (layer) {
                ObjectItem& o = startObject(m.gate_object, layer);
                o.time_frames = kZoneGateFrames;
                o.param_no = 1;
                o.value = 0;
                o.param_a = o.param_b = o.param_c = o.param_d = 0.0f;
            }
            sound.stopBGM();
            resetCounters();
            machine_mode = kMachineZoneLead;
            break;
        case kMachineZoneLead:
            ++machine_count;
            // Tested for equality, so the change happens once, halfway through the 60 frames given
            // to the gate in kMachineZoneEnter.
            if (machine_count == kZoneSwitchFrame) {
                drawpic.settingPicDataToList(2);
                back.changeBack(m.back_zone);
                if (layer) {
                    ObjectItem& o = startObject(kObjZoneRolls, layer);
                    o.pos_x = center_pos_x;
                    o.pos_y = center_pos_y;
                    o.time_frames = kZoneGateFrames;
                    o.param_no = 0;
                    o.value = 0;
                    o.param_a = o.param_b = o.param_c = o.param_d = 0.0f;
                }
            }
            if (machine_count > kZoneLeadFrames) {
                sound.onBGM(m.music_feature, true);
                uilayer.unlockSpinButton();
                resetCounters();
                playOnSavedSeries(*this);
                machine_mode = kMachineZone;
            }
            break;
        case kMachineZone:
            if (uilayer.auto_flag) uilayer.spin_flag = true;
            // Unlike free games, the zone leaves its two flags set whatever comes next;
            // kMachineNormalEnter clears them when play returns to normal.
            if (const uint32_t next = spinModeHiding(); next != 0) {
                resetCounters();
                machine_mode = next;
            }
            break;
        case kMachineBonusEnter:
            sound.stopBGM();
            resetCounters();
            machine_mode = kMachineBonusLead;
            break;
        case kMachineBonusLead:
            if (++machine_count > kBonusLeadFrames) {
                // The lamps go off before the bonus game is set up; controlWinLamp carries this
                // out later in the same frame.
                setWinLampStatus(kLampOff, 0);
                initBonusGame();
                uilayer.unlockAutoButton();
                uilayer.unlockSpinButton();
                sound.onBGM(kMusicBonus, true);
                resetCounters();
                machine_mode = kMachineBonus;
            }
            break;
        case kMachineBonus:
            // Any result but 0 ends the game, which covers both the 10 of a finished bonus and the
            // 1 mainBonusGame gives when there is none.
            if (mainBonusGame() != 0) {
                machine_count = 0;
                spin_state = 0;
                machine_mode = kMachineBonusExit;
            }
            break;
        case kMachineBonusExit: {
            exitBonusGame();
            // The bonus is played; left set, the flag could make setWinPicAction mark the bonus
            // symbols again.
            payout.bonus_flag = false;
            // Only the three play modes can be resumed; anything else returns to normal play.
            const uint32_t back_to =
                return_mode == kMachineFree || return_mode == kMachineZone ? return_mode : kMachineNormal;
            if (back_to == kMachineFree) {
                uilayer.lockSpinButton();
            } else if (back_to == kMachineZone) {
                // As the zone's own start: the zone's games are valued at the bet it began with.
                uilayer.unlockSpinButton();
            } else {
                uilayer.unlockSpinButton();
                uilayer.unlockBetButton();
            }
            sound.stopBGM();
            sound.onBGM(back_to == kMachineNormal ? m.music_normal : m.music_feature, true);
            machine_count = 0;
            spin_count = spin_wait = 0;
            // A series goes on by itself from the end step of the game that
            // won the bonus: the next game, or the series' end after its last.
            spin_state = back_to == kMachineNormal ? m.spin_state_after_bonus : kSpinEndGame;
            machine_mode = back_to;
            if (back_to != kMachineNormal) keepSeriesAtBonus(*this, true);
            if (back_to == kMachineNormal && userdata.game.open) {
                // The bonus was the game's last feature: this save writes its history row.
                userdata.game.featuresOver();
                userdata.saveUserData();
            }
            break;
        }
        default:
            break;
    }
}

// Each machine's own bonus game (bonus/jackpot<N>.h); a machine without one
// ends the bonus at once and play goes back to return_mode.
void MachineFrame::initBonusGame() {
    const MachineDef* d = machineDef(machine_no_);
    if (d && d->bonus_init) {
        // Where its draws begin, saved before the first: a relaunch draws
        // the same numbers instead of new ones.
        if (userdata.game.open && userdata.game.bonus_due > 0) {
            userdata.game.bonusBegan(randomPosition());
            // Comes before saveUserData, so one save can hold both the bonus's starting position
            // and the series it interrupted.
            keepSeriesAtBonus(*this, false);
            userdata.saveUserData();
        }
        d->bonus_init();
    }
    // The game waits for the player: auto-play ends, the spin button starts its reel.
    uilayer.unlockAutoButton();
    uilayer.unlockSpinButton();
}

uint32_t MachineFrame::mainBonusGame() {
    const MachineDef* d = machineDef(machine_no_);
    // Without a bonus game this gives 1, which stepMode takes as finished; a 0 would leave the
    // machine in kMachineBonus for good.
    return d && d->bonus_main ? d->bonus_main() : 1;
}

void MachineFrame::exitBonusGame() {
    const MachineDef* d = machineDef(machine_no_);
    if (d && d->bonus_exit) d->bonus_exit();
    // Free games go on by themselves; the zone unlocks only spin, as its own
    // start does (its games are valued at the bet it began with).
    if (return_mode == kMachineFree) {
        uilayer.lockSpinButton();
    } else if (return_mode == kMachineZone) {
        uilayer.unlockSpinButton();
        // stepMode sets the spin button again after this but leaves the bet button alone, so the
        // zone's lock comes from here.
        uilayer.lockBetButton();
    } else {
        uilayer.unlockSpinButton();
        uilayer.unlockBetButton();
    }
    uilayer.disp_update_flag = true;
}

// closeMachine calls this whether or not a bonus is running, so a machine's abandon has to cope
// with no game being open.
void MachineFrame::abandonBonusGame() {
    const MachineDef* d = machineDef(machine_no_);
    if (d && d->bonus_abandon) d->bonus_abandon();
}

// --- reels and cells -----------------------------------------------------------------------------

void MachineFrame::controlReel() {
    // Counts the reels that carry a free, hight or bonus symbol, up to and including
    // stopped_reels, the one due to stop next: with stopped_reels at 2, reels 0, 1 and 2. Once the
    // last reel is the one due, the loop does not run and the counts stay 0, since no reel is left
    // to reach.
    int free = 0, hight = 0, bonus = 0;
    for (uint32_t k = 0; k <= stopped_reels && stopped_reels + 1 <= kReels - 1; ++k) {
        free += action.getFreePicFlag(static_cast<int>(k)) ? 1 : 0;
        hight += action.getHightPicFlag(static_cast<int>(k)) ? 1 : 0;
        bonus += action.getBonusPicFlag(static_cast<int>(k)) ? 1 : 0;
    }
    ++reel_frame;
    // A reel counts as stopped once reel_frame is more than 45 past its spin frame: a spin frame
    // of 60 gives 106. Comparing in 64 bits keeps signed and unsigned values from wrapping. At
    // most one reel is counted per call, so they are passed in order.
    if (stopped_reels <= kReels - 1 && spin_state == kSpinStateReelsTurning &&
        static_cast<int64_t>(reel_frame) > static_cast<int64_t>(action.getSpinFrame(static_cast<int>(stopped_reels))) + 45) {
        const int n = static_cast<int>(++stopped_reels);
        // Past the last reel there is no reel left to reach.
        if (n <= kReels - 1) {
            // Reel n gets its reach action when action says so, or when three or more of the reels
            // before it carry the same feature.
            if (action.getReachFlag(n) || free > 2 || hight > 2 || bonus > 2) {
                reel[n].setReachAction(n, reel_frame);
                // Frames between the stops of reel n - 1 and reel n: spin frames 90 and 150 give
                // 60. Reversed frames give 0 rather than a huge unsigned number.
                const unsigned d =
                    static_cast<unsigned>(std::max(0, action.getSpinFrame(n) - action.getSpinFrame(n - 1)));
                for (int m = 0; m < n; ++m) {
                    if ((action.getFreeReachFlag(n) || free > 2) && action.getFreePicFlag(m))
                        reel[m].changeSpinPicPriority(m, kPicFree, 0, d);
                    if ((action.getHightReachFlag(n) || hight > 2) && action.getHightPicFlag(m))
                        reel[m].changeSpinPicPriority(m, kPicHight, 0, d);
                    if ((action.getBonusReachFlag(n) || bonus > 2) && action.getBonusPicFlag(m))
                        reel[m].changeSpinPicPriority(m, kPicBonus, 0, d);
                }
            } else {
                // No reach on reel n: the reels before it are given priority 1, replacing a 0 that
                // a reach on an earlier reel may have left.
                for (int m = 0; m < n; ++m) {
                    for (int s : {kPicFree, kPicHight, kPicBonus}) reel[m].changeSpinPicPriority(m, s, 1, 0);
                }
            }
        }
    }
    for (int k = 0; k < kReels; ++k) reel[k].mainSpinReel(k, reel_frame);
}

bool MachineFrame::reelsLanded() const {
    // The waits are counted for reels at full speed; a reel restarted or
    // stopped early may still be braking when they run out.
    return std::all_of(std::begin(reel), std::end(reel),
                       [](const Reel& r) { return r.reel_status == kReelLanded || r.reel_status == kReelIdle; });
}

void MachineFrame::controlPic() {
    for (auto& column : pic)
        for (Picture& cell : column) cell.mainReelPic();
}

// --- win display ------------------------------------------------------------------------------------

void MachineFrame::showSettledPay(const PayOut& pay, int pic_status) {
    uilayer.win_coin = 0;
    // The cast makes this assign the PayOut part alone; whatever else payout carries keeps its
    // value.
    static_cast<PayOut&>(payout) = pay;
    numeric.setPicStatus(pic_status);
}

// Starts one effect over a run of long symbols on reel k. The run travels in the general fields:
// param_no holds its first visible row, param_a its length and param_b the reel. x is worked out
// as in initReelAndPic, so the picture sits on its column.
void MachineFrame::startLongPicture(int k, int first_row, int len) {
    eng::Node* layer = machineLayer();
    if (!layer) return;
    Effect& e = startEffect(kEffLongSymbolWin, layer);
    e.time_frames = kLongPictureFrames;
    e.z_order = kLongPictureZ;
    e.pos_x = center_pos_x + static_cast<float>(k - 2) * pic_ajust_w;
    e.pos_y = center_pos_y + kClipLift;
    e.param_no = first_row;
    e.param_a = static_cast<float>(len);
    e.param_b = static_cast<float>(k);
    e.param_c = e.param_d = 0.0f;
}

// Finds the longest paying run of kPicLong over all lines and goes through that many reels from
// the left: lines paying 3 and 4 give reels 0 to 3. On each, the first vertical block from the top
// gets one picture, so symbols in rows 1 and 2 become startLongPicture(k, 1, 2). With no such win
// only long_pic_flag is cleared.
void MachineFrame::startLongSymbolRuns() {
    int longest = 0;
    bool any = false;
    for (const PayRecord& r : payout.line_pay) {
        if (r.pic == kPicLong && r.pay != 0) {
            any = true;
            longest = std::max(longest, r.count);
        }
    }
    long_pic_flag = any;
    if (!any) return;
    for (int k = 0; k < std::min(longest, kReels); ++k) {
        for (int j = 0; j < kVisibleRows; ++j) {
            if (drawpic.draw_pic_tbl[j][k] != kPicLong) continue;
            int len = 1;
            while (j + len < kVisibleRows && drawpic.draw_pic_tbl[j + len][k] == kPicLong) ++len;
            startLongPicture(k, j, len);
            break;
        }
    }
}

void MachineFrame::setWinPicAction(unsigned kind) {
    // One feature is shown even when several were won at once: free before bonus before hight, and
    // -1 for none.
    const int special = payout.free_flag ? kPicFree : payout.bonus_flag ? kPicBonus : payout.hight_flag ? kPicHight : -1;
    if (special >= 0) {
        for (int k = 0; k < kReels; ++k) {
            for (int r = 0; r < kVisibleRows; ++r) {
                if (drawpic.draw_pic_tbl[r][k] != special) continue;
                // pic has one hidden row above the window, so visible row r is pic row r + 1: row
                // 0 of draw_pic_tbl is row 1 here.
                pic[k][r + 1].cell_symbol = special;
                pic[k][r + 1].pending_kind = static_cast<int32_t>(kind);
            }
        }
    }
    switch (row().long_pic) {
        case LongPicStyle::kWildRuns: sengokuslot.startWildRunPictures(); break;
        case LongPicStyle::kLongSymbolRuns: startLongSymbolRuns(); break;
    }
    for (int l = 0; l < kLines; ++l) {
        if (!linePays(l)) continue;
        // A win runs from reel 0 to the right, so count is how many reels of the line to mark;
        // kLineRows gives the visible row on each.
        const int count = std::min(payout.line_pay[l].count, kReels);
        for (int k = 0; k < count; ++k) {
            const int r = kLineRows[l][k];
            const int s = reel[k].cell_pic[r + 1];
            if (s == kPicLong && !row().win_kind_on_long) continue;  // the long picture shows it
            pic[k][r + 1].cell_symbol = s;
            pic[k][r + 1].pending_kind = static_cast<int32_t>(kind);
        }
    }
}

// Gives all cells the same kind and their own symbol back from cell_pic, hidden rows included, so
// no cell keeps the look of a win already shown.
void MachineFrame::resetWinPicAction(unsigned kind) {
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kStopRows; ++r) {
            pic[k][r].pending_kind = static_cast<int32_t>(kind);
            pic[k][r].cell_symbol = reel[k].cell_pic[r];
        }
    }
    if (row().reset_clears_long_pic) long_pic_flag = false;
}

// Only leaves a request; controlWinLamp acts on it at its next run. time is the number of frames
// kLampAllHold keeps the winning lines lit, and the other states do not read it.
void MachineFrame::setWinLampStatus(uint32_t mode, uint32_t time) {
    lamp_mode = mode;
    lamp_time = time;
    lamp_lines = 0;
}

void MachineFrame::showLampAndLine(int line, bool visible) {
    eng::Node* layer = machineLayer();
    if (line < 0 || line >= kLines) return;
    winlamp[line].dispWinLamp(layer, static_cast<unsigned>(line), visible);
    winlamp[line].dispWinLine(layer, static_cast<unsigned>(line), visible);
}

void MachineFrame::hideAllLamps() {
    for (int l = 0; l < kLines; ++l) showLampAndLine(l, false);
}

void MachineFrame::controlWinLamp() {
    // One state runs per call, and enter clears lamp_count so the next state waits from 0. A win
    // goes from the delay to all lines on, holds them for lamp_time, goes dark, and then shows the
    // paying lines one at a time, round and round. kLampDone is where it rests when there is
    // nothing to take turns.
    auto enter = [this](uint32_t mode) {
        lamp_mode = mode;
        lamp_count = 0;
    };
    switch (lamp_mode) {
        case kLampDelay:
            if (++lamp_count > kLampDelayFrames) enter(kLampAllOn);
            break;
        case kLampAllOn: {
            lamp_lines = 0;
            lamp_line = 0;
            eng::Node* layer = machineLayer();
            for (int l = 0; l < kLines; ++l) {
                if (!linePays(l)) continue;
                showLampAndLine(l, true);
                // An entry without its script would never free itself and fill the pool.
                if (row().lamp_line_object && layer && object_script_tbl[kObjLineRunner]) {
                    ObjectItem& o = startObject(kObjLineRunner, layer);
                    o.time_frames = kLampLineFrames;
                    o.param_no = static_cast<unsigned>(l);
                    o.value = 0;
                    o.param_a = o.param_b = o.param_c = o.param_d = 0.0f;
                }
                ++lamp_lines;
            }
            enter(lamp_lines > 0 ? kLampAllHold : kLampDone);
            break;
        }
        case kLampAllHold:
            // The count is raised first, so a lamp_time of 0 and one of 1 both end the hold on its
            // first call.
            if (++lamp_count >= lamp_time) enter(kLampAllOff);
            break;
        case kLampAllOff:
            hideAllLamps();
            enter(kLampDark);
            break;
        case kLampDark:
            if (++lamp_count > kLampStepFrames) {
                // lamp_line was set to 0 in kLampAllOn, so this finds the lowest paying line.
                for (uint32_t l = lamp_line; l < kLines; ++l) {
                    if (linePays(static_cast<int>(l))) {
                        lamp_line = l;
                        break;
                    }
                }
                enter(kLampOneOn);
            }
            break;
        case kLampOneOn:
            showLampAndLine(static_cast<int>(lamp_line), true);
            // A single winning line stays lit; only two or more take turns.
            enter(lamp_lines > 1 ? kLampOneHold : kLampDone);
            break;
        case kLampOneHold:
            if (++lamp_count > kLampStepFrames) {
                showLampAndLine(static_cast<int>(lamp_line), false);
                uint32_t next = lamp_line;
                bool found = false;
                for (uint32_t l = lamp_line + 1; l < kLines && !found; ++l) {
                    if (linePays(static_cast<int>(l))) next = l, found = true;
                }
                for (uint32_t l = 0; l < kLines && !found; ++l) {
                    if (linePays(static_cast<int>(l))) next = l, found = true;
                }
                lamp_line = next;
                enter(kLampOneOn);
            }
            break;
        case kLampOff:
            // Hides all lines, not just one, because this state can be asked for at any point in
            // the sequence.
            hideAllLamps();
            lamp_line = 0;
            enter(kLampIdle);
            break;
        default:
            break;  // 0 and 50 idle
    }
}

// --- closing -------------------------------------------------------------------------------------

void MachineFrame::closeMachine() {
    // Comes first, while the layer and the pool entries a running bonus may use still exist.
    abandonBonusGame();
    // An award still on screen is paid, and its screen goes with the machine.
    jackpot.closeJackpot();
    // The pools are gone through before the layer is deleted, because entries were started on it
    // and would otherwise be left with a node that is gone.
    for (ObjectItem& o : obj) o.chackObject();
    for (Effect& e : effect) e.chackObject();
    howtoplay.closeHowToPlay();
    if (eng::Node* scene = masterScene()) deleteSprite(scene, kLayerName);
    // The background was built on the layer just deleted, so its owner pointer must not stay.
    back.owner = nullptr;
    // The machine's frames leave with it; the next machine registers its own.
    forEachMachineArchive(row().folder, [](const std::string& base) {
        auto& cache = eng::SpriteFrameCache::instance();
        if (cache.isSpriteFramesWithFileLoaded(base + ".plist")) cache.removeSpriteFramesFromFile(base + ".plist");
    });
}
