// The HUD in a running game, headless: its presses and one-frame flags, the
// locks, the texts and their refresh, the keys, and the experience meter's
// pool entry.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>

#include "app/globals.h"
#include "app/input_script.h"
#include "app/slot.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "fx/object_item.h"
#include "machines/kanzashi_slot.h"
#include "machines/spin_cycle.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "support/game_fixture.h"
#include "ui/auto_play.h"
#include "ui/ui_layer.h"

namespace {

// Drives the HUD of a running headless game and checks what a player would notice: which nodes
// show, what the labels read and which sound effects were played. A test first reaches the lobby
// or machine 1, then acts through session presses, taps and keys or directly on the shared
// uilayer, and usually steps a frame before it looks. The free helpers search below
// Slot::getUILayer() on each call, so they hold no node pointer when the HUD is closed and built
// again. Sounds are counted from the audio event list, which has to be cleared before the part
// being measured.
constexpr const char* kSpinSe = "sound/Android/SE/se5.ogg";
constexpr const char* kButtonSe = "sound/Android/SE/se2.ogg";

// Counts the plays of one sound since the event list was last cleared, so a test that wants an
// exact number must clear the list first or account for the earlier plays.
int effectsPlayed(const char* path) {
    int n = 0;
    for (const auto& e : eng::Audio::instance().events()) {
        // The conditional binds more loosely than == and &&, so this adds 1 just when both the
        // kind and the path match, and 0 otherwise.
        n += e.kind == eng::Audio::Event::PlayEffect && e.path == path ? 1 : 0;
    }
    return n;
}

eng::Node* hud(const std::string& path) { return findChildPath(Slot::getUILayer(), path); }

std::string text(const std::string& path) {
    eng::Node* n = hud(path);
    // The marker text keeps a missing label apart from an empty one: the lobby test expects the
    // message to read "", and a lost node must not satisfy that. The kind check also has to come
    // before the cast to Label.
    if (!n || n->kind() != eng::NodeKind::Label) return "<no label " + path + ">";
    return static_cast<eng::Label*>(n)->getString();
}

// A node that is not in the HUD counts as not shown, so an expectation of false also holds for a
// misspelt name. Pair it with a check that the same name does show in another state.
bool shown(const char* name) {
    eng::Node* n = hud(name);
    return n && n->isVisible();
}

class HudTest : public GameFixture {
protected:
    // The fixed date and seed make each run take the same way through the title and the login
    // bonus. A failing ASSERT leaves just this helper, not the test that called it.
    void reachLobby() {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(11);
        launch(o);
        steps(99);
        session.tap(10, 10);
        ASSERT_TRUE(passLoginBonusToLobby());
    }
    void openMachine1() {
        reachLobby();
        ASSERT_TRUE(openMachineFromLobby(1));
        step();
        // Getting here may have played sounds at the title, the bonus and the lobby. Clearing them
        // lets the tests expect exact counts, such as 0 spin sounds while spin is locked.
        eng::Audio::instance().clearEvents();
    }
    // What the spin cycle does when it is idle.
    void machineReady() {
        // Unlocks are skipped while auto_flag is set, so this has an effect just when auto-play is
        // off.
        uilayer.unlockSpinButton();
        uilayer.unlockBetButton();
    }
};

TEST_F(HudTest, LobbyShowsThePanelsAndHidesEveryButton) {
    reachLobby();
    ASSERT_NE(Slot::getUILayer(), nullptr);
    EXPECT_EQ(Slot::getUILayer()->getLocalZOrder(), 2);
    for (const char* name : {"id_lobby_btn", "id_coin_btn", "id_sound_btn", "id_sound_btn_off", "id_spin_btn",
                             "id_spin_btn_off", "id_auto_btn", "id_auto_btn_on", "id_bet_btn", "id_bet_btn_off",
                             "id_bet_plate"}) {
        EXPECT_FALSE(shown(name)) << name;
    }
    for (const char* name : {"id_personal", "id_display_win", "id_slot_plate1", "id_slot_plate2"}) {
        EXPECT_TRUE(shown(name)) << name;
    }
    EXPECT_EQ(text("id_display_win/id_display_coin"), convertNumber(userdata.coins));
    EXPECT_EQ(text("id_display_win/id_display_message"), "");
    EXPECT_EQ(text("id_personal/id_title_name"), getLevelRankTitle(0));
    // Every button is shown 45 points wide.
    eng::Node* spin = hud("id_spin_btn");
    // The button node is a menu that wraps one item. The width on screen is the item's content
    // width times its scale, so neither number alone can be compared with 45.
    auto* item = static_cast<eng::Menu*>(spin)->getItem();
    EXPECT_NEAR(item->getContentSize().width * item->getScaleX(), 45.0f, 0.01f);
}

// The bottom plate reaches past both edges of the widest screen (a phone
// held sideways, 2.2 : 1, about 704 points), rounded ends included, so no
// corner or background shows beside it.
TEST_F(HudTest, BottomPlateOutreachesTheWidestScreen) {
    reachLobby();
    constexpr float kWidestHalf = 704.0f / 2.0f;
    for (const char* name : {"id_slot_plate1", "id_slot_plate2"}) {
        eng::Node* plate = hud(name);
        ASSERT_NE(plate, nullptr) << name;
        const eng::Rect box = plate->getBoundingBox();
        const float corner = box.height / 3.0f;  // the plate's rounded end
        // The larger of the two distances picks the side on which the plate runs out from the
        // centre, and the rounded end is taken off because it leaves a corner open. A plate 60
        // points high that extends 380 points has a straight edge of 380 - 20 = 360, which passes
        // the limit of 352.
        const float reach = std::max(center_pos_x - box.x, box.x + box.width - center_pos_x) - corner;
        EXPECT_GE(reach, kWidestHalf) << name << ": straight edge ends " << reach << " points from the centre";
    }
}

TEST_F(HudTest, MachineOpensWithSpinAndBetLockedBehindTheirGreyCopies) {
    openMachine1();
    EXPECT_TRUE(shown("id_lobby_btn"));
    EXPECT_TRUE(shown("id_coin_btn"));
    EXPECT_TRUE(shown("id_sound_btn_off")) << "sound is on: the switch that turns it off shows";
    EXPECT_FALSE(shown("id_sound_btn"));
    EXPECT_TRUE(shown("id_auto_btn"));
    EXPECT_TRUE(shown("id_bet_plate"));
    EXPECT_EQ(text("id_display_win/id_display_message"), "GOOD LUCK !");
    EXPECT_EQ(text("id_bet_plate/id_display_bet"), "BET:" + convertNumber(getBetCoin(1, 0, 1)));

    // Each button has a live node and a grey twin whose name adds "_off". While locked, the live
    // one must be hidden and the twin shown at half brightness, 128 of 255 in each channel.
    for (const char* pair : {"spin", "bet"}) {
        const std::string on = std::string("id_") + pair + "_btn", off = on + "_off";
        EXPECT_FALSE(shown(on.c_str())) << on;
        ASSERT_TRUE(shown(off.c_str())) << off;
        const eng::Color3B c = hud(off)->getColor();
        EXPECT_EQ(c.r, 128);
        EXPECT_EQ(c.g, 128);
        EXPECT_EQ(c.b, 128);
    }
    // A tap where the locked spin button stands reaches nobody.
    const eng::Vec2 at = nodeCentreOnScreen(hud("id_spin_btn_off"));
    session.tap(at.x, at.y);
    session.key(eng::Key::Space);
    step();
    EXPECT_EQ(effectsPlayed(kSpinSe), 0);

    machineReady();
    EXPECT_TRUE(shown("id_spin_btn"));
    EXPECT_FALSE(shown("id_spin_btn_off"));
    // The point was taken from the grey copy and is used again here, so this also checks that the
    // live button stands in the same place.
    session.tap(at.x, at.y);
    step();
    EXPECT_EQ(effectsPlayed(kSpinSe), 1);
}

TEST_F(HudTest, SpinAndBetPressesArePulsesOfOneFrameCountedOnce) {
    openMachine1();
    machineReady();
    // The keys go straight to uilayer rather than through the session, so the flags can be read
    // before a frame runs and clears them.
    uilayer.pushKey(eng::Key::Space);
    uilayer.pushKey(eng::Key::B);
    EXPECT_TRUE(uilayer.spin_flag);
    EXPECT_TRUE(uilayer.bet_flag);
    EXPECT_TRUE(uilayer.disp_update_flag);
    step();
    EXPECT_FALSE(uilayer.spin_flag) << "cleared at the end of the frame";
    EXPECT_FALSE(uilayer.bet_flag);
    EXPECT_FALSE(uilayer.disp_update_flag);
    EXPECT_EQ(bet_coin_id, 1);

    // Two presses of each in one frame: one spin sound, one bet step.
    eng::Audio::instance().clearEvents();
    // Both presses of a pair are made before the frame runs. The bet stands at 1 from the first
    // part, so one counted step gives 2, while counting both would give 3.
    ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn"));
    ASSERT_TRUE(session.press("id_ui_layer/id_spin_btn"));
    ASSERT_TRUE(session.press("id_ui_layer/id_bet_btn"));
    ASSERT_TRUE(session.press("id_ui_layer/id_bet_btn"));
    step();
    EXPECT_EQ(effectsPlayed(kSpinSe), 1);
    EXPECT_EQ(bet_coin_id, 2);
}

TEST_F(HudTest, BetStepsCycleAndTheTextsChangeAtTheEndOfThatFrame) {
    openMachine1();
    machineReady();
    // A machine opens at bet 0 and has five bets, so the fifth press wraps from 4 to 0. The sixth
    // shows that the cycle goes on from there.
    const int expected[] = {1, 2, 3, 4, 0, 1};
    for (int want : expected) {
        ASSERT_TRUE(session.press("id_ui_layer/id_bet_btn"));
        step();
        ASSERT_EQ(bet_coin_id, want);
        EXPECT_EQ(text("id_bet_plate/id_display_bet"), "BET:" + convertNumber(getBetCoin(1, want, 1)));
        // The last argument of getBetCoin is 1 for the bet text and 50 for the total, so both
        // texts come from the same bet index.
        EXPECT_EQ(text("id_bet_plate/id_display_total"), "TOTAL:" + convertNumber(getBetCoin(1, want, 50)));
    }
}

TEST_F(HudTest, AutoPlayKeepsSpinAndBetLockedUntilTheMachineUnlocksThemAfter) {
    openMachine1();
    machineReady();
    ASSERT_TRUE(session.press("id_ui_layer/id_auto_btn"));
    step();
    EXPECT_TRUE(uilayer.auto_flag);
    EXPECT_TRUE(shown("id_auto_btn_on"));
    EXPECT_FALSE(shown("id_auto_btn"));
    // Locking both first gives a known state. If the unlocks that follow were honoured during
    // auto-play, the live buttons would show and the checks below would fail.
    uilayer.lockSpinButton();
    uilayer.lockBetButton();
    uilayer.unlockSpinButton();
    uilayer.unlockBetButton();
    EXPECT_TRUE(uilayer.spin_lock_flag) << "unlocks are skipped while auto-play is on";
    EXPECT_FALSE(shown("id_spin_btn"));
    EXPECT_FALSE(shown("id_bet_btn"));

    // The switch is two nodes, of which one shows at a time, so turning auto-play off has to go
    // through the "_on" name.
    ASSERT_TRUE(session.press("id_ui_layer/id_auto_btn_on"));
    step();
    EXPECT_FALSE(uilayer.auto_flag);
    EXPECT_TRUE(shown("id_auto_btn"));
    EXPECT_FALSE(shown("id_spin_btn")) << "switching auto-play off does not unlock by itself";
    uilayer.unlockSpinButton();
    EXPECT_TRUE(shown("id_spin_btn"));
}

TEST_F(HudTest, RefreshShowsWholeSixtyFourBitAmountsOnlyWhenAsked) {
    openMachine1();
    // The machine frame's jackpot frame, as the machine layer will hold it.
    eng::Node* frame = entryNode(entryNode(Slot::getSlotLayer(), "id_reel_frame0", 0, 0, 0), "id_jackpot_frame", 0, 0, 0);
    ASSERT_NE(frame, nullptr);

    const std::string before = convertNumber(userdata.coins);
    // The amount is 2^32 + 5. Cut to 32 bits it would read 5, so the text "4,294,967,301" further
    // down proves that the whole value is carried.
    userdata.coins = (int64_t{1} << 32) + 5;
    step();
    EXPECT_EQ(text("id_display_win/id_display_coin"), before) << "no refresh without disp_update_flag";

    // One jackpot character is 37.5 * aw wide, and the label moves left by half of that for each
    // character more. The shifts below are 12 minus the text length, commas included: "999" has 3
    // characters and gives 9, "5,088,825" has 9 and gives 3, and the longest has 25 and gives -13.
    const float aw = view_ajust_w, half = aw * 37.5f * 0.5f, x0 = 380 * aw;
    const struct {
        int64_t jackpot;
        const char* text;
        float shift;  // half characters to the right
    } cases[] = {
        {999, "999", 9},
        {5088825, "5,088,825", 3},
        {1000000000, "1,000,000,000", -1},
        {(int64_t{1} << 31), "2,147,483,648", -1},
        {INT64_MAX, "9,223,372,036,854,775,807", -13},
    };
    for (const auto& c : cases) {
        userdata.jackpot = c.jackpot;
        uilayer.disp_update_flag = true;
        step();
        // The label is looked up again in each round because a refresh replaces it, and a pointer
        // from the round before would no longer be valid.
        eng::Node* label = frame->getChildByName("id_display_jackpot");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(static_cast<eng::Label*>(label)->getString(), c.text);
        EXPECT_NEAR(label->getPositionX(), x0 + half * c.shift, 0.001f) << c.text;
        EXPECT_EQ(frame->getChildrenCount(), 1u) << "the old label goes";
    }
    // The coins were changed before the loop without a request. The refreshes asked for by the
    // jackpot cases have brought this text up to date as well.
    EXPECT_EQ(text("id_display_win/id_display_coin"), "4,294,967,301");
    eng::Node* coin = hud("id_display_win/id_display_coin");
    EXPECT_FLOAT_EQ(coin->getAnchorPoint().x, 1.0f) << "the count grows to the left";
    EXPECT_LE(coin->getContentSize().width * coin->getScaleX(), 110.0f + 0.01f) << "stays inside the window";

    uilayer.win_coin = 12500;
    uilayer.disp_update_flag = true;
    step();
    EXPECT_EQ(text("id_display_win/id_display_message"), "WIN: 12,500");
    uilayer.win_coin = 0;
    uilayer.disp_update_flag = true;
    step();
    EXPECT_EQ(text("id_display_win/id_display_message"), "GOOD LUCK !");
}

TEST_F(HudTest, SoundSwitchClicksOnlyWhenSwitchedOn) {
    openMachine1();
    ASSERT_TRUE(session.press("id_ui_layer/id_sound_btn_off"));
    step();
    EXPECT_FALSE(userdata.sound_enable);
    EXPECT_EQ(effectsPlayed(kButtonSe), 0);
    EXPECT_TRUE(shown("id_sound_btn"));
    EXPECT_FALSE(shown("id_sound_btn_off"));
    ASSERT_TRUE(session.press("id_ui_layer/id_sound_btn"));
    step();
    EXPECT_TRUE(userdata.sound_enable);
    // The count covers both presses: switching off added nothing, and switching on added this one.
    EXPECT_EQ(effectsPlayed(kButtonSe), 1);
    EXPECT_TRUE(shown("id_sound_btn_off"));
}

// Each key acts as its button, and only while that button could be pressed.
TEST_F(HudTest, KeysPressTheirButtonsOnlyWhenPressable) {
    openMachine1();
    session.key(eng::Key::Space);  // spin is locked
    session.key(eng::Key::B);      // bet is locked
    step();
    EXPECT_EQ(effectsPlayed(kSpinSe), 0);
    EXPECT_EQ(bet_coin_id, 0);

    machineReady();
    session.key(eng::Key::Space);
    session.key(eng::Key::B);
    step();
    EXPECT_EQ(effectsPlayed(kSpinSe), 1);
    EXPECT_EQ(bet_coin_id, 1);

    session.key(eng::Key::A);
    step();
    EXPECT_TRUE(uilayer.auto_flag);
    session.key(eng::Key::A);  // now through "id_auto_btn_on"
    step();
    EXPECT_FALSE(uilayer.auto_flag);

    // A scripted line, as --script reads it: back to the lobby.
    std::vector<ScriptEvent> script;
    std::string error;
    // Scheduling the key for the next frame and ending the run at that same frame makes the run
    // play the scripted key and stop, so the flag can be checked right after it.
    const long at = session.frame() + 1;
    ASSERT_TRUE(parseInputScript(std::to_string(at) + " key backspace\n", script, error)) << error;
    LaunchOptions run_to;
    run_to.frames = at;
    ASSERT_EQ(session.run(run_to, script), 0);
    EXPECT_TRUE(slot_close_flag);
    ASSERT_TRUE(stepUntilMode(kModeLobby, 100));

    // In the lobby every button is hidden: the keys do nothing.
    eng::Audio::instance().clearEvents();
    // The trip back to the lobby used this flag. It is put back to false so that a Backspace that
    // wrongly got through would be seen below.
    slot_close_flag = false;
    for (eng::Key k : {eng::Key::Space, eng::Key::A, eng::Key::B, eng::Key::Backspace}) session.key(k);
    step();
    EXPECT_EQ(effectsPlayed(kSpinSe) + effectsPlayed(kButtonSe), 0);
    EXPECT_FALSE(uilayer.auto_flag);
    EXPECT_FALSE(slot_close_flag);
}

// The coin shop lies over the HUD: a click cannot reach its buttons, and
// neither can their keys, scripted as the desktop delivers them.
TEST_F(HudTest, KeysNeverReachTheButtonsUnderTheCoinShop) {
    openMachine1();
    // The machine must be idle with spin unlocked before the shop opens. Otherwise the keys could
    // fail because of the lock and the test would pass without the shop stopping anything.
    ASSERT_TRUE(stepUntil([] { return kanzashislot.spin_state == kSpinIdle && !uilayer.spin_lock_flag; }, 600));
    const int64_t spins = userdata.spin_counter;
    ASSERT_TRUE(session.press("id_ui_layer/id_coin_btn"));
    ASSERT_TRUE(stepUntilMode(kModeShop, 60));
    struct Row {
        const char* key;
        bool (*reached)();  // what the key would have done
    };
    // Each row pairs a key with a check for its effect. The space row needs the spin sounds to be
    // at zero, which holds since openMachine1 cleared the events and nothing has spun since.
    const Row rows[] = {
        {"a", [] { return uilayer.auto_flag; }},
        {"b", [] { return bet_coin_id != 0; }},
        {"backspace", [] { return slot_close_flag || pending_close; }},
        {"space", [] { return effectsPlayed(kSpinSe) > 0; }},
        {"shift+a", [] { return AutoPlayPanel::find() != nullptr; }},  // last: the panel would pause the rest
    };
    for (const Row& r : rows) {
        std::vector<ScriptEvent> script;
        std::string error;
        const long at = session.frame() + 1;
        ASSERT_TRUE(parseInputScript(std::to_string(at) + " key " + r.key + "\n", script, error)) << error;
        LaunchOptions run_to;
        run_to.frames = at;
        ASSERT_EQ(session.run(run_to, script), 0);
        EXPECT_FALSE(r.reached()) << r.key << " reached its button under the shop";
    }
    session.tap(4, 4);  // beside the shop's panel: it closes
    ASSERT_TRUE(stepUntilMode(kModeMachine1, 120));
    // A spin or a close that was merely queued under the shop would come through after it closes,
    // so the machine gets 120 frames to show one.
    steps(120);
    EXPECT_EQ(mode(), kModeMachine1) << "no trip to the lobby was queued";
    EXPECT_EQ(userdata.spin_counter, spins) << "no spin was started under the shop";
    // Back over the machine the same keys work again.
    session.key(eng::Key::B);
    step();
    EXPECT_EQ(bet_coin_id, 1);
}

TEST_F(HudTest, ExperienceMeterEntryEndsWithTheHudAndNeverShowsPastLevel100) {
    reachLobby();
    const int n = uilayer.exp_object_no;
    ASSERT_GE(n, 0);
    EXPECT_TRUE(obj[n].active_flag);
    EXPECT_EQ(obj[n].script_no, kExpMeterScript);
    EXPECT_EQ(obj[n].owner, hud("id_personal"));

    // A record past the top of the table, and a level row a damaged record could carry.
    userdata.experience = getLevelExp2(kLevelRows - 1) + 1000;
    // Experience past the last table row and the out-of-range level 150 must both end at
    // kTopLevelRow, in the record as well as in the meter's value.
    userdata.level = 150;
    uilayer.updateGameLevel();
    EXPECT_EQ(obj[n].value, kTopLevelRow);
    EXPECT_EQ(userdata.level, kTopLevelRow);

    // The pool entry points at a HUD node as its owner, so closing has to free the entry and
    // forget its number. A live entry would go on working with a node that has gone.
    uilayer.closeUILayer();
    EXPECT_FALSE(obj[n].active_flag) << "the meter's node went with the HUD";
    EXPECT_EQ(obj[n].owner, nullptr);
    EXPECT_EQ(uilayer.exp_object_no, -1);
    // The new HUD may take another pool entry, so the number is read again from uilayer instead of
    // using n.
    uilayer.initUILayer();
    EXPECT_EQ(obj[uilayer.exp_object_no].value, kTopLevelRow);
}

}  // namespace
