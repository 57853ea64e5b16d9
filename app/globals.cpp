// Every global of the game, defined in one place beside the one reset that
// puts them back to program start. A new global is defined here and joins
// resetGame(); its header keeps the extern declaration and its comment.
#include "app/globals.h"

#include "app/loading_scene.h"
#include "app/title.h"
#include "bonus/jackpot.h"
#include "bonus/jackpot1.h"
#include "bonus/jackpot2.h"
#include "bonus/jackpot3.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/kanzashi_slot.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "reels/picture.h"
#include "reels/reel.h"
#include "reels/win_lamp.h"
#include "rules/desktop_settings.h"
#include "rules/game_clock.h"
#include "rules/random.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/back.h"
#include "services/platform_services.h"
#include "ui/charge_menu.h"
#include "ui/how_to_play.h"
#include "ui/login_bonus.h"
#include "ui/slot_select.h"
#include "ui/auto_play.h"
#include "ui/ui_layer.h"

// --- plain values: type, name, program-start value ---------------------------------
#define SLOT_PLAIN_GLOBALS(X)        \
    X(float, display_size_w, 0.0f)   \
    X(float, display_size_h, 0.0f)   \
    X(float, center_pos_x, 0.0f)     \
    X(float, center_pos_y, 0.0f)     \
    X(float, view_ajust_w, 0.0f)     \
    X(float, view_ajust_h, 0.0f)     \
    X(float, pic_ajust_w, 0.0f)      \
    X(float, pic_ajust_h, 0.0f)      \
    X(int, slot_type_id, 0)          \
    X(int, bet_coin_id, 0)           \
    X(bool, slot_close_flag, false)  \
    X(bool, pending_close, false)    \
    X(bool, coin_charge_flag, false) \
    X(bool, long_pic_flag, false)    \
    X(bool, free_mode_flag, false)   \
    X(bool, high_mode_flag, false)   \
    X(int, free_game_stock, 0)       \
    X(int, hight_game_stock, 0)      \
    X(bool, lantern_on_flag, false)  \
    X(int, lantern_on_frame, 0)      \
    X(int, fx_start_steps, 1)

#define SLOT_DEFINE_GLOBAL(type, name, start) type name = start;
SLOT_PLAIN_GLOBALS(SLOT_DEFINE_GLOBAL)
#undef SLOT_DEFINE_GLOBAL

// --- objects: their program-start state is their default construction --------------
UserData userdata;
DesktopSettings desktop_settings;
Sound sound;
Back back;
Effect effect[kEffectPoolSize];
ObjectItem obj[kObjectPoolSize];
// The count-up shows its coins in the HUD's coin text.
void showCoinsInHud(int64_t coins) { uilayer.dispTotalCoin(coins); }
TotalCoinDisplay total_coin_display = showCoinsInHud;
Title title;
LoadingScene loading;
SlotSelect slotselect;
LoginBonus loginbonus;
ChargeMenu chargemenu;
UILayer uilayer;
AutoPlay autoplay;
HowToPlay howtoplay;
KanzashiSlot kanzashislot;
NangokuSlot nangokuslot;
SengokuSlot sengokuslot;
Jackpot1 jackpot1;
Jackpot2 jackpot2;
Jackpot3 jackpot3;
DrawPic drawpic;
GamePayOut payout;
NumericData numeric;
Reel reel[kReels];
Picture pic[kReels][kStopRows];
WinLamp winlamp[kLines];
ActionList action;
Jackpot jackpot;

void resetGame() {
#define SLOT_RESET_GLOBAL(type, name, start) name = start;
    SLOT_PLAIN_GLOBALS(SLOT_RESET_GLOBAL)
#undef SLOT_RESET_GLOBAL
    userdata = UserData();
    desktop_settings = DesktopSettings();
    sound = Sound();
    back = Back();
    for (Effect& e : effect) e = Effect();
    for (ObjectItem& o : obj) o = ObjectItem();
    total_coin_display = showCoinsInHud;
    title = Title();
    loading = LoadingScene();
    slotselect = SlotSelect();
    loginbonus = LoginBonus();
    chargemenu = ChargeMenu();
    uilayer = UILayer();
    autoplay = AutoPlay();
    howtoplay = HowToPlay();
    kanzashislot = KanzashiSlot();
    nangokuslot = NangokuSlot();
    sengokuslot = SengokuSlot();
    jackpot1 = Jackpot1();
    jackpot2 = Jackpot2();
    jackpot3 = Jackpot3();
    drawpic = DrawPic();
    payout = GamePayOut();
    numeric = NumericData();
    for (Reel& r : reel) r = Reel();
    for (auto& column : pic)
        for (Picture& p : column) p = Picture();
    for (WinLamp& w : winlamp) w = WinLamp();
    action = ActionList();
    jackpot = Jackpot();
    // State kept behind functions: the random source, the clock, the services.
    useSystemRandom();
    clearFixedDate();
    resetPlatformServices();
}
