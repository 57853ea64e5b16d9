// The game world: every global of the game as a member of one struct, the
// plain shared values (scene/shared_values.h) first, then the objects: the
// record, settings and sound, the background, the script pools, the screens,
// the machines, the bonus games, the reels and the jackpot award. There is
// one instance, game_world, defined in app/globals.cpp; the names the code
// uses (userdata, drawpic, reel, ...) stay as references into it, declared
// in each object's own header, so the folders below app/ never see this
// struct. Its program-start state is its default construction, and
// resetGame() is one assignment of a fresh world.
//
// The members are constructed in the order they are listed and destroyed in
// the reverse, and the reset assigns them in that order too: the record and
// settings first, the pools before the screens that start their entries, the
// machines before the reels they drive. None registers with the engine (its
// nodes are made by init calls, never by a constructor), so nothing depends
// on the order today; a member that registers goes where its order is right.
#pragma once

#include <cstdint>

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
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/back.h"
#include "scene/shared_values.h"
#include "ui/auto_play.h"
#include "ui/charge_menu.h"
#include "ui/how_to_play.h"
#include "ui/login_bonus.h"
#include "ui/slot_select.h"
#include "ui/ui_layer.h"

// The count-up's display at program start: the HUD's coin text.
void showCoinsInHud(int64_t coins);

struct GameWorld {
    // --- plain shared values --------------------------------------------------
#define SLOT_WORLD_MEMBER(type, name, start) type name = start;
    SLOT_PLAIN_GLOBALS(SLOT_WORLD_MEMBER)
#undef SLOT_WORLD_MEMBER

    // --- objects ----------------------------------------------------------------
    UserData userdata;
    DesktopSettings desktop_settings;
    Sound sound;
    Back back;
    Effect effect[kEffectPoolSize];
    ObjectItem obj[kObjectPoolSize];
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
};

extern GameWorld game_world;
