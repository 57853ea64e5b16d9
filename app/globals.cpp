// Every global of the game, defined in one place beside the one reset that
// puts them back to program start (the plain shared values are defined from
// their list in scene/shared_values.cpp and reset from the same list). A new
// global is defined here and joins resetGame(); its header keeps the extern
// declaration and its comment.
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
