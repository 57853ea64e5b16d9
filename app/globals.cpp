// The game world's one instance, the names the code knows its members by,
// and the one reset that puts it back to program start. A new global is a
// member of GameWorld (app/game_world.h); its header declares its name as a
// reference, with its comment, and the name is bound here.
#include "app/globals.h"

#include <memory>
#include <utility>

#include "app/game_world.h"
#include "rules/game_clock.h"
#include "rules/random.h"
#include "services/platform_services.h"

GameWorld game_world;

// The names the code uses, bound to the world's members. Each is a constant
// initialisation (an address inside a static object): a name points at its
// member from the start, whatever order the files' initialisers run in.
#define SLOT_BIND_GLOBAL(type, name, start) constinit type& name = game_world.name;
SLOT_PLAIN_GLOBALS(SLOT_BIND_GLOBAL)
#undef SLOT_BIND_GLOBAL
constinit UserData& userdata = game_world.userdata;
constinit DesktopSettings& desktop_settings = game_world.desktop_settings;
constinit Sound& sound = game_world.sound;
constinit Back& back = game_world.back;
constinit Effect (&effect)[kEffectPoolSize] = game_world.effect;
constinit ObjectItem (&obj)[kObjectPoolSize] = game_world.obj;
constinit TotalCoinDisplay& total_coin_display = game_world.total_coin_display;
constinit Title& title = game_world.title;
constinit LoadingScene& loading = game_world.loading;
constinit SlotSelect& slotselect = game_world.slotselect;
constinit LoginBonus& loginbonus = game_world.loginbonus;
constinit ChargeMenu& chargemenu = game_world.chargemenu;
constinit UILayer& uilayer = game_world.uilayer;
constinit AutoPlay& autoplay = game_world.autoplay;
constinit HowToPlay& howtoplay = game_world.howtoplay;
constinit KanzashiSlot& kanzashislot = game_world.kanzashislot;
constinit NangokuSlot& nangokuslot = game_world.nangokuslot;
constinit SengokuSlot& sengokuslot = game_world.sengokuslot;
constinit Jackpot1& jackpot1 = game_world.jackpot1;
constinit Jackpot2& jackpot2 = game_world.jackpot2;
constinit Jackpot3& jackpot3 = game_world.jackpot3;
constinit DrawPic& drawpic = game_world.drawpic;
constinit GamePayOut& payout = game_world.payout;
constinit NumericData& numeric = game_world.numeric;
constinit Reel (&reel)[kReels] = game_world.reel;
constinit Picture (&pic)[kReels][kStopRows] = game_world.pic;
constinit WinLamp (&winlamp)[kLines] = game_world.winlamp;
constinit ActionList& action = game_world.action;
constinit Jackpot& jackpot = game_world.jackpot;

// The count-up shows its coins in the HUD's coin text.
void showCoinsInHud(int64_t coins) { uilayer.dispTotalCoin(coins); }

void resetGame() {
    // Built whole, then assigned member by member in the world's order: no
    // constructor or destructor of a member has effects beyond itself. The
    // fresh world is built on the heap, as it is too big for a small stack.
    game_world = std::move(*std::make_unique<GameWorld>());
    // State kept behind functions: the random source, the clock, the services.
    useSystemRandom();
    clearFixedDate();
    resetPlatformServices();
}
