// The effect and object scripts: representative scripts frame by frame, the
// lifetime of every script from a plain start, and the mends of the pools'
// rules (pictures past a list, steering, fixed names, a full pool).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bonus/jackpot1_rules.h"
#include "engine/audio.h"
#include "engine/label.h"
#include "fx_world.h"
#include "reels/win_lamp.h"
#include "rules/game_tables.h"
#include "rules/sound.h"
#include "rules/user_data.h"

namespace {

// Null comes back for a null parent, a name not found and a child that is no sprite alike. The
// null parent is let through so that calls can nest, as with
// spriteOf(machine->getChildByName("id_eff0"), "hand"): if the outer node is missing, the caller's
// ASSERT_NE on the result reports it instead of a crash.
eng::Sprite* spriteOf(eng::Node* parent, const std::string& name) {
    return parent ? dynamic_cast<eng::Sprite*>(parent->getChildByName(name)) : nullptr;
}

// A missing label gives a marker text rather than a null or an empty string, so the EXPECT_EQ on
// the text fails with the label's name in its message. A null parent takes the same way out.
std::string labelText(eng::Node* parent, const std::string& name) {
    auto* label = parent ? dynamic_cast<eng::Label*>(parent->getChildByName(name)) : nullptr;
    return label ? label->getString() : "<no label " + name + ">";
}

using Scripts = FxWorld;

// --- representative scripts --------------------------------------------------------

TEST_F(Scripts, CoinBurstFliesUpFallsBackAndEndsAtItsTime) {
    // Starting fills a pool entry; the picture is looked for after the next frame, when the
    // script's first step has run. The picture is named after the entry's index, so the first
    // start in an empty pool gives "id_eff0".
    Effect& e = startEffect(kEffCoinBurst, machine, {.x = 240, .y = 100, .time_frames = 40, .z = 10});
    frame();
    eng::Sprite* coin = spriteOf(machine, "id_eff0");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getPictureName(), "win1_1_0.png");
    EXPECT_EQ(coin->getNumberOfRunningActions(), 1u) << "the coin turns through its 15 frames";
    EXPECT_FLOAT_EQ(coin->getScale(), 0.5f);
    // The first step has drawn the coin's random speed and growth. They are copied before the
    // flight goes on, so each later frame can be checked against a closed form: x is 240 + vx * f
    // and the scale 0.5 + growth * f, with f counted from 1.
    const float vx = e.speed_x, vy0 = e.speed_y, growth = e.param_a;
    EXPECT_LE(std::fabs(vx), 12.0f * view_ajust_w);
    EXPECT_GE(vy0, 15.0f * view_ajust_h);

    // One height for each flight frame, so index 0 belongs to flight frame 1. The check for the
    // top has to add 1 for this reason.
    std::vector<float> ys;
    for (int f = 1; f <= 40; ++f) {
        frame();
        ASSERT_TRUE(e.active_flag) << "ended early, flight frame " << f;
        ys.push_back(coin->getPositionY());
        EXPECT_NEAR(coin->getPositionX(), 240 + vx * f, 1e-3) << "flight frame " << f;
        EXPECT_NEAR(coin->getScale(), 0.5f + growth * f, 1e-4);
    }
    // Constant gravity of 0.5: the top is where the speed turns.
    const auto top = std::max_element(ys.begin(), ys.end()) - ys.begin();
    // The upward speed loses 0.5 a frame and reaches zero after vy0 / 0.5 frames: a start speed of
    // 15 turns at frame 30, inside the 40 of the flight. One frame of slack is left because the
    // true turning point may fall between two frames.
    EXPECT_NEAR(static_cast<float>(top + 1), vy0 / 0.5f, 1.0f);
    // The life of the coin is its start frame, the 40 flight frames and this closing one, 42 in
    // all. Entry and picture must go in the same frame; a picture left behind would stay on the
    // machine with no script to move it.
    frame();
    EXPECT_FALSE(e.active_flag);
    EXPECT_EQ(machine->getChildByName("id_eff0"), nullptr);
}

TEST_F(Scripts, RandomOffsetsAreSignedSoCoinsFlyBothWays) {
    int left = 0, right = 0;
    // The pool hands out its entries from the front, so these 60 starts take entries 0 to 59, and
    // the loop below can walk them by index. One frame is enough, since speed and rotation are
    // drawn in the first step.
    for (int i = 0; i < 60; ++i) startEffect(kEffCoinBurst, machine, {.x = 240, .y = 100, .time_frames = 5, .z = 1});
    frame();
    for (int i = 0; i < 60; ++i) {
        const Effect& e = effect[i];
        ASSERT_LE(std::fabs(e.speed_x), 12.0f * view_ajust_w) << "entry " << i << " jumped off screen";
        ASSERT_GE(e.rotation, -30.0f);
        ASSERT_LE(e.rotation, 30.0f);
        (e.speed_x < 0 ? left : right) += 1;
    }
    // Each coin counts to one side by the sign of its speed. If the draw lost its sign, one of the
    // two counts would be 0. The bound of 10 out of 60 is far below the half expected, so an
    // uneven random draw does not fail the test.
    EXPECT_GT(left, 10);
    EXPECT_GT(right, 10);
}

TEST_F(Scripts, CoinCountUpStepsAsTheTableSays) {
    struct Case {
        int amount;
        int frames;
        float first_step;  // shown value after the first counting frame, less the start
    };
    // The step is amount / frames, with 1 added when it is a multiple of 10. 12000 over 120 gives
    // 100, so 101; 900 over 60 gives 15 and stays; 50 over 60 gives 0.83, so the first shown value
    // is 1000.83 cut down to 1000.
    const Case cases[] = {
        {12000, 120, 101.0f},   // 100 is a multiple of 10: one more
        {50, 60, 50.0f / 60},   // a fraction
        {900, 60, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        resetGame();
        // Static, so that the lambda below can reach it without a capture. It therefore outlives
        // the round, and has to be cleared for each case or the counts of the case before would be
        // added in.
        static std::vector<int64_t> shown;
        shown.clear();
        total_coin_display = [](int64_t coins) { shown.push_back(coins); };
        ObjectItem& o = startObject(kObjCoinCountUp, hud);
        o.value = c.amount;
        o.param_a = 1000.0f;
        // The record already holds the full sum while the display still counts up from param_a.
        // The count is a show only: param_a is the start, value the amount, param_c the delay and
        // param_d the number of counting frames.
        userdata.coins = 1000 + c.amount;  // credited as the count begins
        o.param_c = 0.0f;
        o.param_d = static_cast<float>(c.frames);
        frame();  // step 0
        frame();  // the delay of 0 passes at once
        EXPECT_TRUE(shown.empty());
        frame();  // the first count, in the third frame
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], static_cast<uint32_t>(1000.0f + c.first_step));
        while (o.active_flag) frame();
        // One call for each counting frame and a closing one: 121 for the case of 120 frames. The
        // closing call is what puts the exact sum on the display, whatever the steps before it
        // added up to.
        ASSERT_EQ(shown.size(), static_cast<size_t>(c.frames) + 1);
        EXPECT_EQ(shown.back(), 1000u + static_cast<uint32_t>(c.amount)) << "ends exactly on the sum";
        for (size_t i = 1; i < shown.size(); ++i) ASSERT_GE(shown[i], shown[i - 1]);
        if (c.amount == 12000) {
            // With a step of 101, 118 frames add 11918 and show 12918, still short of 13000. The
            // 119th would reach 13019, so it is held at the sum. The index is one less than the
            // frame's number.
            EXPECT_LT(shown[117], 13000u);
            EXPECT_EQ(shown[118], 13000u) << "clamped in the 119th counting frame";
        }
    }
    // Past float precision (2^24) the count still ends on the record's coins, whole.
    resetGame();
    // Around 3,000,000,000 neighbouring floats lie 256 apart, so neither the start of 3000000123
    // nor the sum of 3000000900 can be held in param_a. The last value can come out whole only
    // from the 64-bit coins in the record, which is why userdata.coins is set here too.
    static std::vector<int64_t> big;
    big.clear();
    total_coin_display = [](int64_t coins) { big.push_back(coins); };
    ObjectItem& o = startObject(kObjCoinCountUp, hud);
    o.value = 777;
    o.param_a = 3000000123.0f;
    o.param_c = 0.0f;
    o.param_d = 10.0f;
    userdata.coins = 3000000123LL + 777;
    while (o.active_flag) frame();
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(big.back(), 3000000900LL);
}

TEST_F(Scripts, ExperienceMeterFillsAndPassesIntoTheNextLevel) {
    ObjectItem& o = startObject(kObjExperienceMeter, personal);
    o.pos_x = 40;
    o.pos_y = -16;
    o.value = 0;
    // The two ends of level row 0. The meter's value field is the row, param_a the experience
    // shown and param_b the target it moves to. Starting both a quarter of the way up keeps the
    // bar still, so the first look can be checked exactly.
    const float lo = static_cast<float>(getLevelExp1(0)), hi = static_cast<float>(getLevelExp2(0));
    o.param_a = lo + (hi - lo) / 4;
    o.param_b = o.param_a;
    frame();
    eng::Sprite* bar = spriteOf(personal, "id_exp_bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(spriteOf(personal, "id_exp_base"), nullptr);
    // The bar's width is the filled part of the row times the base scale of 1.5, here 0.25 * 1.5 =
    // 0.375, while its height stays at 1.5. The anchor at x 0 keeps the left end in place, so the
    // scale makes it grow to the right.
    EXPECT_NEAR(bar->getScaleX(), 0.25f * 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(bar->getScaleY(), 1.5f);
    EXPECT_EQ(bar->getAnchorPoint().x, 0.0f);
    EXPECT_EQ(labelText(personal, "id_exp_title"), "LV." + std::to_string(getLevel(0)));

    // The HUD raises the target past the top of the row.
    o.param_b = hi + (static_cast<float>(getLevelExp2(1)) - hi) / 2;
    // Ten frames must leave the meter on its way, above the old value and below the target; a jump
    // straight to the target would fail here. The 60 frames after that are enough for it to
    // arrive.
    for (int f = 0; f < 10; ++f) frame();
    const float partway = o.param_a;
    EXPECT_GT(partway, lo + (hi - lo) / 4);
    EXPECT_LT(partway, o.param_b);
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_EQ(o.value, 1) << "passed into row 1";
    EXPECT_EQ(o.param_a, o.param_b);
    EXPECT_EQ(labelText(personal, "id_exp_title"), "LV." + std::to_string(getLevel(1)));
    // The target lies halfway up row 1, so the bar stands at 0.5 * 1.5 = 0.75. It has been
    // measured afresh against the new row, not carried on from the old one.
    EXPECT_NEAR(bar->getScaleX(), 0.5f * 1.5f, 1e-3);
    EXPECT_TRUE(o.active_flag) << "the meter never ends by itself";
}

// The gates: positions of the two halves (x, relative to the centre, in vw).
float halfOffset(eng::Node* owner, const char* name) {
    eng::Node* n = owner->getChildByName(name);
    // Dividing by view_ajust_w takes the screen's scaling out, so the numbers expected hold for
    // any view size. A missing half gives NAN, which fails every EXPECT_NEAR, so a lost node is
    // reported without a null access.
    return n ? (n->getPositionX() - center_pos_x) / view_ajust_w : NAN;
}

TEST_F(Scripts, LobbyGatesCloseWaitForTheCommandThenOpen) {
    struct Case {
        unsigned script;
        const char* node;
        int closed_after;  // frames until it idles closed
        int open_wait;     // frames of step 30 before it opens
        // Frames the opening itself takes. The entry is still busy after them; one more frame runs
        // step 99 and frees it.
        int open_frames;
    };
    const Case cases[] = {
        {kObjGateKanzashi, "id_gate_l", 21, 28, 12},
        {kObjGateNangoku, "id_gate_l", 29, 28, 20},
        {kObjGateSengoku, "id_gate_1", 31, 21, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        resetGame();
        setRandomSeed(1);
        ObjectItem& gate = startObject(c.script, master);
        gate.time_frames = 60;
        // With param_no 0 the gate stays shut until it is told to open. With 1 it goes on by
        // itself, as the next test shows, and the long wait below would fail.
        gate.param_no = 0;
        for (int f = 0; f < c.closed_after; ++f) frame();
        EXPECT_EQ(gate.step_no, 4u);
        // Place and rotation of the shut gate are kept as the reference for both waits: the 300
        // frames without a command, and the frames between the command and the first movement. The
        // rotation is compared as well, so a gate that turned instead of sliding would be noticed.
        const eng::Vec2 shut = master->getChildByName(c.node)->getPosition();
        const float shut_rotation = master->getChildByName(c.node)->getRotation();
        for (int f = 0; f < 300; ++f) frame();
        ASSERT_TRUE(gate.active_flag) << "waits closed for the command";
        EXPECT_EQ(master->getChildByName(c.node)->getPosition().x, shut.x);

        // The command is given by writing the entry's step number from outside. For the first row
        // 28 frames then pass with the gate still shut, 12 open it and one frees the entry. The
        // gate has to be idling in step 4 by then, or the write would cut its closing short.
        gate.step_no = kGateOpenCommand;
        for (int f = 0; f < c.open_wait; ++f) frame();
        EXPECT_EQ(master->getChildByName(c.node)->getPosition().x, shut.x) << "still closed while it waits";
        EXPECT_EQ(master->getChildByName(c.node)->getRotation(), shut_rotation);
        for (int f = 0; f < c.open_frames; ++f) frame();
        ASSERT_TRUE(gate.active_flag);
        frame();  // step 99
        EXPECT_FALSE(gate.active_flag);
        EXPECT_EQ(master->getChildByName(c.node), nullptr);
        EXPECT_EQ(master->getChildrenCount(), 2u) << "only the HUD and the machine layer are left";
    }
}

TEST_F(Scripts, KanzashiGateHalvesMeetAtTheirStopsAndOpenWide) {
    ObjectItem& gate = startObject(kObjGateKanzashi, master);
    gate.time_frames = 60;
    gate.param_no = 1;  // the high chance zone's: opens by itself
    frame();
    // The frames run here are 1 + 12 + 3 + 5 = 21, the count after which the table above expects
    // this gate to be closed. The left half goes from -1144 to -344 in 12 frames, springs back to
    // -424 in 3 and settles at -344 again in 5; the right half mirrors it.
    EXPECT_NEAR(halfOffset(master, "id_gate_l"), -1144.0f, 1e-2);
    EXPECT_NEAR(halfOffset(master, "id_gate_r"), 1144.0f, 1e-2);
    EXPECT_TRUE(spriteOf(master, "id_gate_r")->isFlippedX());
    for (int f = 0; f < 12; ++f) frame();
    EXPECT_NEAR(halfOffset(master, "id_gate_l"), -344.0f, 1e-2);
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_NEAR(halfOffset(master, "id_gate_l"), -424.0f, 0.1);  // the rebound
    for (int f = 0; f < 5; ++f) frame();
    EXPECT_NEAR(halfOffset(master, "id_gate_r"), 344.0f, 0.1);
    EXPECT_EQ(gate.step_no, kGateOpenCommand) << "goes on to open without a command";
    // What drain returns is compared as a count of frames: 28 waiting behind the closed gate, 12
    // opening and 1 for the step that frees the entry. These are the same figures as for the gate
    // opened by command.
    const int left = drain(100);
    EXPECT_EQ(left, 28 + 12 + 1);
}

TEST_F(Scripts, MediumPlateDrainsToZeroWhateverTheAmount) {
    ObjectItem& o = startObject(kObjMediumPlate, machine);
    o.value = 25000;
    o.time_frames = 180;
    o.param_b = -500;
    o.param_c = -345;
    frame();
    EXPECT_EQ(labelText(machine->getChildByName("id_coin_plate"), "id_coin_number"), "WIN 25,000");
    // The drain begins 60 frames after the start, so 40 frames of it have run here and 40 / 8
    // gives the 5 coins. They are counted as busy entries, which relies on the first coin still
    // being in flight.
    for (int f = 0; f < 60 + 40; ++f) frame();
    int coins = 0;
    for (const Effect& e : effect) coins += e.active_flag && e.script_no == kEffFlyingCoin ? 1 : 0;
    EXPECT_EQ(coins, 5) << "one flying coin every 8 frames of the drain";
    // These bring the count to the plate's full time of 180 frames. The label must read exactly 0
    // by then although 25,000 may not divide evenly over the frames. The plate itself goes in the
    // two frames that follow.
    for (int f = 0; f < 80; ++f) frame();
    EXPECT_EQ(labelText(machine->getChildByName("id_coin_plate"), "id_coin_number"), "WIN 0");
    frame();
    frame();
    EXPECT_FALSE(o.active_flag);
    EXPECT_EQ(machine->getChildByName("id_coin_plate"), nullptr);
}

TEST_F(Scripts, SeriesCounterNamesItsSeries) {
    struct Case {
        unsigned param_no;
        int played, total;
        const char* text;
    };
    // Both cases run on the same machine without a reset between them, and both look up a panel
    // called "id_free_panel". The first counter has to remove its panel before the second starts,
    // or the lookup could find the old text.
    for (const Case& c : {Case{0, 3, 10, "FREE GAME 3/10"}, Case{1, 2, 5, "HIGH CHANCE 2/5"}}) {
        ObjectItem& o = startObject(kObjFreeGameCounter, machine);
        o.param_no = c.param_no;
        o.value = c.total;
        o.param_a = static_cast<float>(c.played);
        o.time_frames = 90;
        frame();
        EXPECT_EQ(labelText(machine->getChildByName("id_free_panel"), "id_free_text"), c.text)
            << "counter with param_no " << c.param_no;
        // The counter's time is 90 frames; the limit of 92 leaves room for the steps around it. If
        // the counter were still running at the limit, its panel would be found below and fail the
        // check.
        for (int f = 0; f < 92 && o.active_flag; ++f) frame();
        EXPECT_EQ(machine->getChildByName("id_free_panel"), nullptr) << "the panel goes at the end";
    }
}

TEST_F(Scripts, StockIconsFollowTheStocks) {
    ObjectItem& o = startObject(kObjStockIcons, machine);
    frame();
    // The script reads the stock counters by itself; the test writes nothing into its entry. The
    // first icon shown takes the place at 0.9 of the centre's height and a second one goes below
    // it at 0.75.
    free_game_stock = 1;
    for (int f = 0; f < 10; ++f) frame();
    eng::Node* free_icon = machine->getChildByName("id_free_stock");
    ASSERT_NE(free_icon, nullptr);
    EXPECT_FLOAT_EQ(free_icon->getPositionY(), center_pos_y * 0.9f);
    EXPECT_FLOAT_EQ(free_icon->getScale(), 0.4f);
    hight_game_stock = 1;
    for (int f = 0; f < 10; ++f) frame();
    ASSERT_NE(machine->getChildByName("id_hight_stock"), nullptr);
    EXPECT_FLOAT_EQ(machine->getChildByName("id_hight_stock")->getPositionY(), center_pos_y * 0.75f);
    // With the free game's icon gone, the remaining one must move up from 0.75 to 0.9. The 12
    // frames have to cover both the removal and the move.
    free_game_stock = 0;
    for (int f = 0; f < 12; ++f) frame();
    EXPECT_EQ(machine->getChildByName("id_free_stock"), nullptr);
    EXPECT_FLOAT_EQ(machine->getChildByName("id_hight_stock")->getPositionY(), center_pos_y * 0.9f);
    EXPECT_TRUE(o.active_flag);
}

TEST_F(Scripts, LanternsTakeTheFlagAndLightOnce) {
    entryNode(machine, "id_reel_frame0", 240, 160, 5);
    ObjectItem& o = startObject(kObjLanterns, machine);
    // The script finds the node to hang its lanterns on by the name in sprite_name4, so the node
    // is made first and the name is set before the first frame runs.
    o.sprite_name4 = "id_reel_frame0";
    frame();
    eng::Node* frame0 = machine->getChildByName("id_reel_frame0");
    EXPECT_EQ(spriteOf(frame0, "id_light_l1")->getPictureName(), "light1_1.png");
    // The number of frames goes in before the flag, since the flag is what the script acts on. The
    // lanterns light in the very next frame, which also clears the flag, and are dark again after
    // 40 more.
    lantern_on_frame = 40;
    lantern_on_flag = true;
    frame();
    EXPECT_FALSE(lantern_on_flag) << "taken, so the next machine does not light at once";
    EXPECT_EQ(spriteOf(frame0, "id_light_l1")->getPictureName(), "light1_2.png");
    EXPECT_EQ(spriteOf(frame0, "id_light_r1")->getPictureName(), "light2_2.png");
    for (int f = 0; f < 40; ++f) frame();
    EXPECT_EQ(spriteOf(frame0, "id_light_l1")->getPictureName(), "light1_1.png");
    EXPECT_TRUE(o.active_flag);
}

// --- one script of each family ----------------------------------------------------------

TEST_F(Scripts, WinLetteringFliesInShrinkingAndHoldsToItsTime) {
    Effect& e = startEffect(kEffWinLettering, machine,
                            {.x = 240, .y = 160, .time_frames = 60, .z = 14, .param_no = 3});
    frame();
    eng::Sprite* s = spriteOf(machine, "id_eff0");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getPictureName(), "win1_2.png");
    EXPECT_NEAR(s->getScale(), 5.2f, 1e-4);
    EXPECT_NE(s->getPositionX(), 240.0f);
    // The lettering starts at 5.2 times its size and away from its place. Fifteen frames later it
    // must stand at x 240 and at scale 1; the following five swell it to 1.15, which tells the
    // flight and the beat after it apart.
    for (int f = 0; f < 15; ++f) frame();
    EXPECT_NEAR(s->getScale(), 1.0f, 1e-4);
    EXPECT_NEAR(s->getPositionX(), 240.0f, 1e-3);
    for (int f = 0; f < 5; ++f) frame();
    EXPECT_NEAR(s->getScale(), 1.15f, 1e-4);
    // 21 frames have run so far: 1 for the start, 15 for the flight and 5 for the swelling.
    // Counting on from there, a time of 60 gives 60 + 2 = 62. The bound of 100 stops the loop if
    // the script does not end.
    int frames = 21;
    while (e.active_flag && frames < 100) frame(), ++frames;
    EXPECT_EQ(frames, 62) << "T frames of life, its start frame and the end";
    EXPECT_EQ(machine->getChildByName("id_eff0"), nullptr);
}

TEST_F(Scripts, ExpandingFlashGrowsFadesAndEnds) {
    Effect& e = startEffect(kEffExpandingFlash, machine,
                            {.x = 100, .y = 100, .time_frames = 10, .z = 3, .param_no = 2, .a = 1, .b = 3});
    frame();
    eng::Sprite* s = spriteOf(machine, "id_eff0");
    EXPECT_EQ(s->getPictureName(), "wide1.png");
    EXPECT_EQ(s->getBlendFunc(), eng::kBlendAdditive);
    for (int f = 0; f < 10; ++f) frame();
    // After its full time of 10 frames the flash stands at the scale given as b. The opacity is
    // allowed to be 1 instead of 0, which leaves room for rounding as it fades in steps.
    EXPECT_NEAR(s->getScale(), 3.0f, 1e-4);
    EXPECT_LE(s->getOpacity(), 1);
    frame();
    EXPECT_FALSE(e.active_flag);
}

TEST_F(Scripts, ShutterClosesOnCommandBouncesAndOpensAgain) {
    Effect& e = startEffect(kEffShutterUpper, machine, {.x = 240, .y = 160, .z = 9});
    frame();
    eng::Node* s = machine->getChildByName("id_eff0");
    const float open_y = s->getPositionY();
    EXPECT_GT(open_y, 160.0f);
    for (int f = 0; f < 200; ++f) frame();
    EXPECT_EQ(s->getPositionY(), open_y) << "idles open until the command";
    // The shutter is steered by writing its step: 10 closes, 30 opens, 99 ends. It answers by
    // moving on to 20 when shut and to 40 when open again, so a caller has to wait for those
    // before the next command.
    e.step_no = 10;
    bool shut_once = false, bounced = false;
    for (int f = 0; f < 200 && e.step_no != 20; ++f) {
        frame();
        // A bounce is a height above the stop in a frame after the stop was first reached. For
        // heights of 200, 160, 170, 160 the second sets shut_once and the third sets bounced. The
        // comparison with 160 is exact, so the shutter must land on its place, not near it.
        bounced = bounced || (shut_once && s->getPositionY() > 160.0f);
        shut_once = shut_once || s->getPositionY() == 160.0f;
    }
    EXPECT_EQ(e.step_no, 20u);
    EXPECT_TRUE(bounced) << "it bounces back from the close once";
    EXPECT_FLOAT_EQ(s->getPositionY(), 160.0f);
    e.step_no = 30;
    for (int f = 0; f < 200 && e.step_no != 40; ++f) frame();
    EXPECT_FLOAT_EQ(s->getPositionY(), open_y);
    e.step_no = 99;
    frame();
    EXPECT_FALSE(e.active_flag);
    EXPECT_EQ(machine->getChildByName("id_eff0"), nullptr);
}

TEST_F(Scripts, SmallReelLandsOnItsStartingPlaceAndReportsTheStripSymbolThere) {
    // Started on places 20 and 63, spun, stopped at different moments: each
    // lands on its own place, the one the rules drew, and reports its symbol.
    for (int start : {20, 63}) {
        // No spin, a middling one and a long one: the landing place must depend on the start place
        // alone and not on how far the strip had turned when the stop came.
        for (int spin_frames : {0, 50, 191}) {
            SCOPED_TRACE("start " + std::to_string(start) + ", spun " + std::to_string(spin_frames));
            Effect& e = startEffect(kEffBonusColumn, machine, {.x = 240, .y = 160, .z = 7, .a = float(start), .b = 3});
            // Written after the start and before the first frame, so the script's own first step
            // has to clear it. Otherwise a reader would take the symbol of the last use for a
            // result.
            e.param_d = 99.0f;  // a stale value of the entry's last use
            frame();
            EXPECT_EQ(e.param_d, 0.0f) << "nothing reported before it lands";
            e.step_no = 10;
            for (int f = 0; f < spin_frames; ++f) frame();
            // The stop command. Step 22 means landed, with the place in param_c and its symbol in
            // param_d. The loop is bounded at 30 because the reader does not wait for the step; it
            // takes the symbol after a fixed number of frames.
            e.step_no = 20;
            int frames = 0;
            while (e.step_no != 22 && frames < 30) frame(), ++frames;
            EXPECT_LT(frames, 30) << "the game reads the symbol 30 frames after the stop";
            EXPECT_EQ(static_cast<int>(e.param_c), start);
            EXPECT_EQ(e.param_d, static_cast<float>(smallReelSymbol(start)));
            eng::Node* clip = machine->getChildByName(e.sprite_name2);
            // The entry holds two names: sprite_name2 is the clip that sits on the cell, and
            // sprite_name the picture inside it. The check on the picture makes sure that what is
            // seen agrees with the number reported.
            ASSERT_NE(clip, nullptr);
            EXPECT_FLOAT_EQ(clip->getPositionY(), 160.0f - pic_ajust_h) << "cell 3 sits a cell below";
            EXPECT_EQ(spriteOf(clip, e.sprite_name)->getPictureName(),
                      "pic" + std::to_string(smallReelSymbol(start)) + "_1_1.png");
            const float landed = e.param_d;
            for (int f = 0; f < 30; ++f) frame();
            EXPECT_EQ(e.param_d, landed) << "stays on its symbol";
            // There is no reset between the rounds, so the column has to be ended by its command
            // before the next one starts on the same machine.
            e.step_no = 99;
            frame();
        }
    }
}

TEST_F(Scripts, LiftedSymbolShowsItsOwnPictureAndEndsAtItsTime) {
    Effect& e = startEffect(kEffLiftedSymbol, machine, {.x = 100, .y = 100, .time_frames = 12, .z = 9, .param_no = 9});
    frame();
    EXPECT_EQ(spriteOf(machine, "id_eff0")->getPictureName(), "pic9_1_1.png");
    for (int f = 0; f < 12; ++f) frame();
    frame();
    EXPECT_FALSE(e.active_flag);
    EXPECT_EQ(machine->getChildByName("id_eff0"), nullptr);
}

// --- the mends ----------------------------------------------------------------------

TEST_F(Scripts, PicturesPastAListShowNothingOrWhatTheStarterMeans) {
    struct Case {
        unsigned script;
        int p;
        const char* picture;  // null: nothing shown
    };
    // Numbers outside a script's list, below zero as well as past the end, must not reach for a
    // picture that is not there. Some have a meaning all the same: number 7 of the win lettering
    // shows win3_1.png, and 4 and 6 of the get lettering have pictures while 9 has none.
    const Case cases[] = {
        {kEffNumberPicture, 12, nullptr},      {kEffNumberPicture, -1, nullptr},
        {kEffTurningFlash, 2, nullptr},        {kEffWinLettering, 7, "win3_1.png"},
        {kEffGetLettering, 4, "get2_2.png"},   {kEffGetLettering, 6, "get4_1.png"},
        {kEffGetLettering, 9, nullptr},        {kEffExpandingFlash, 4, nullptr},
        {kEffLiftedSymbol, 15, nullptr},       {kEffMultiplier, 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.script) + " p " + std::to_string(c.p));
        resetGame();
        startEffect(c.script, machine, {.x = 240, .y = 160, .time_frames = 40, .z = 1, .param_no = c.p});
        frame();
        eng::Sprite* s = spriteOf(machine, "id_eff0");
        if (c.picture) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getPictureName(), c.picture);
        } else {
            EXPECT_EQ(s, nullptr);
        }
        // One of the effect's 40 frames has run, so its picture may still hang on the machine. It
        // is taken off by hand because the next case looks for the same name, "id_eff0", and may
        // expect to find nothing.
        machine->removeAllChildren();
    }
    // The hint's pair 4 is the push hand.
    resetGame();
    startEffect(kEffOperationHint, machine, {.x = 240, .y = 160, .time_frames = 40, .z = 1, .param_no = 4});
    frame();
    eng::Sprite* hand = spriteOf(machine->getChildByName("id_eff0"), "hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getPictureName(), "push1.png");
}

TEST_F(Scripts, FixedNamesLiveUnderEachEntrysOwnNode) {
    // Two effects of the same script with different times, 10 and 30 frames. Both build children
    // with the same fixed names, so each needs a node of its own, named after its entry, to keep
    // them apart.
    Effect& a = startEffect(kEffCellFrame, machine, {.x = 100, .y = 100, .time_frames = 10, .z = 25, .b = 60, .c = 40});
    Effect& b = startEffect(kEffCellFrame, machine, {.x = 200, .y = 100, .time_frames = 30, .z = 25, .b = 60, .c = 40});
    frame();
    eng::Node* home_a = machine->getChildByName("id_eff0");
    eng::Node* home_b = machine->getChildByName("id_eff1");
    ASSERT_NE(home_a, nullptr);
    ASSERT_NE(home_b, nullptr);
    EXPECT_NE(home_a->getChildByName("flashEffect_01"), nullptr);
    EXPECT_NE(home_b->getChildByName("flashEffect_02"), nullptr);
    // With the start frame 13 frames have run: past the 10 of the first effect, well short of the
    // 30 of the second. If the first removed its children by fixed name from the machine, the
    // second would lose its own here.
    for (int f = 0; f < 12; ++f) frame();
    EXPECT_FALSE(a.active_flag) << "ends at its time";
    EXPECT_TRUE(b.active_flag);
    ASSERT_EQ(machine->getChildByName("id_eff1"), home_b);
    EXPECT_NE(home_b->getChildByName("flashEffect_01"), nullptr) << "the other entry's nodes stay";
    EXPECT_EQ(home_b->getPositionX(), 200.0f);
}

TEST_F(Scripts, SteeringChecksTheEntryStillRunsItsScript) {
    ObjectItem& o = startObject(kObjHeldReelFire, machine);
    o.pos_x = 100;
    o.pos_y = 100;
    o.value = 0;
    o.param_a = 1;
    for (int f = 0; f < 40; ++f) frame();
    ASSERT_EQ(o.step_no, 4u);
    // The object remembers the effects it started by their index in the pool, the fire in param_b
    // and the text in param_c. An index says nothing about who holds the entry now, so the script
    // number has to be compared before a command is written to it.
    const int fire = static_cast<int>(o.param_b);
    ASSERT_EQ(effect[fire].script_no, kEffFire);
    // The fire's entry is taken over by another effect meanwhile.
    effect[fire].step_no = kEffectStepEnd;
    frame();
    Effect& other = startEffect(kEffNumberPicture, machine, {.x = 1, .y = 1, .z = 1, .param_no = 1});
    // The whole case rests on this: the new effect must get the very entry that the fire gave up,
    // or the object's stale index would point at nothing that could be hurt.
    ASSERT_EQ(&other - effect, fire);
    frame();
    o.step_no = kObjectStepEnd;
    frame();
    EXPECT_FALSE(o.active_flag);
    EXPECT_TRUE(other.active_flag) << "not ended by a command meant for the fire";
    EXPECT_EQ(other.script_no, kEffNumberPicture);
    // The entry of the object is free by now, but its param_c still holds the index of the text.
    // The text was not taken over, so the end command must have reached it.
    EXPECT_FALSE(effect[static_cast<int>(o.param_c)].active_flag) << "the text it did start is ended";
}

TEST_F(Scripts, AFullPoolEndsTheLastEntrysScriptBeforeReusingIt) {
    for (int i = 0; i < kEffectPoolSize; ++i) startEffect(kEffNumberPicture, machine, {.z = 1, .param_no = 1});
    frame();
    ASSERT_EQ(busyEffects(), kEffectPoolSize);
    // Counted while every entry shows its picture. The count must drop by one within startEffect
    // itself, before any frame runs, and come back to this number once the sparkle has drawn its
    // own picture.
    const size_t children = machine->getChildrenCount();
    Effect& e = startEffect(kEffSparkle, machine, {.x = 10, .y = 10, .time_frames = 5, .z = 1});
    EXPECT_EQ(&e - effect, kEffectPoolSize - 1);
    EXPECT_EQ(machine->getChildrenCount(), children - 1) << "the old number picture went with its script";
    frame();
    EXPECT_EQ(spriteOf(machine, "id_eff767")->getPictureName(), "effect1_1_1.png");
    EXPECT_EQ(machine->getChildrenCount(), children);

    // The same rule for the objects. The time of 500 frames keeps every entry busy, so the next
    // start has to take the last one, and that entry must begin at step 0 and not in the step its
    // counter had reached.
    for (int i = 0; i < kObjectPoolSize; ++i) startObject(kObjFreeGameCounter, machine).time_frames = 500;
    frame();
    ObjectItem& last = startObject(kObjCoinCountUp, hud);
    EXPECT_EQ(&last - obj, kObjectPoolSize - 1);
    EXPECT_EQ(last.step_no, 0u);
}

// Effect-9 flashes started in the frame just run, in pool order.
std::vector<const Effect*> newLineFlashes() {
    std::vector<const Effect*> out;
    for (const Effect& e : effect) {
        // Step 1 with a frame count of 0 holds for a flash in the frame it was started and no
        // longer in the next. Called once after each frame, the function therefore gives each
        // flash once. The pointers lead into the pool and are good until an entry is used again.
        if (e.active_flag && e.script_no == kEffShrinkingFlash && e.step_no == 1 && e.frame_count == 0) {
            out.push_back(&e);
        }
    }
    return out;
}

TEST_F(Scripts, LineRunnerFlashesAlongLineOneThenEndsWithNothingLeft) {
    ObjectItem& o = startObject(kObjLineRunner, machine);
    o.time_frames = 60;
    o.param_no = 0;  // line 1, straight across at its lamp's height
    frame();         // step 0 takes the path's first point
    EXPECT_TRUE(newLineFlashes().empty());
    const float y = center_pos_y + 261.0f * view_ajust_h;
    float last_x = center_pos_x - 436.0f * view_ajust_w;
    // The runner takes two sub-steps a frame and drops one flash in each: 17 frames make 34
    // sub-steps, and the 36th falls in frame 18, where the end of the line is passed.
    for (int f = 1; f <= 17; ++f) {
        frame();
        const std::vector<const Effect*> flashes = newLineFlashes();
        ASSERT_EQ(flashes.size(), 1u) << "frame " << f;
        EXPECT_GT(flashes[0]->pos_x, last_x) << "frame " << f << ": the light runs to the right";
        EXPECT_FLOAT_EQ(flashes[0]->pos_y, y) << "frame " << f;
        EXPECT_EQ(flashes[0]->z_order, 9);
        EXPECT_EQ(flashes[0]->time_frames, 8);
        last_x = flashes[0]->pos_x;
    }
    EXPECT_LT(last_x, center_pos_x + 436.0f * view_ajust_w);
    frame();  // the 36th sub-step passes the right lamp: no flash
    EXPECT_TRUE(newLineFlashes().empty());
    EXPECT_EQ(o.value, kLineSegments);
    // The runner closes in two frames: this one writes the end step while the entry stays busy,
    // the next one frees it. Flashes live 8 frames on their own, so the last of them outlast the
    // runner and are drained afterwards.
    frame();
    EXPECT_EQ(o.step_no, kObjectStepEnd);
    EXPECT_TRUE(o.active_flag);
    frame();
    EXPECT_FALSE(o.active_flag);
    ASSERT_GT(drain(30), 0);
    EXPECT_EQ(machine->getChildrenCount(), 0u) << "the flashes take their pictures with them";
}

TEST_F(Scripts, LineRunnerFollowsTheBendsOfItsLine) {
    // Line 4 dips from its lamp to the middle reel and back: y goes down then up.
    ObjectItem& o = startObject(kObjLineRunner, machine);
    o.param_no = 3;
    std::vector<float> ys;
    for (int f = 0; f < 40 && o.active_flag; ++f) {
        frame();
        for (const Effect* e : newLineFlashes()) ys.push_back(e->pos_y);
    }
    ASSERT_FALSE(o.active_flag);
    ASSERT_GE(ys.size(), 10u);
    const auto low = std::min_element(ys.begin(), ys.end());
    const float lamp_y = center_pos_y + linePoint(3, 0).y * view_ajust_h;
    const float middle_y = center_pos_y + linePoint(3, 3).y * view_ajust_h;
    EXPECT_NE(lamp_y, middle_y);
    // Flashes fall at fixed distances along the path and may miss the bend itself, so the lowest
    // one may be off by a quarter of the dip.
    EXPECT_NEAR(*low, std::min(lamp_y, middle_y), 0.25f * std::fabs(lamp_y - middle_y));
    // The lowest point must lie away from both ends. On a line that just fell or just rose it
    // would be the last or the first flash, so this shows that the light goes down and comes up
    // again.
    EXPECT_GT(low - ys.begin(), 2);
    EXPECT_LT(low - ys.begin(), static_cast<long>(ys.size()) - 3);
}

TEST_F(Scripts, LineRunnerOnALineThatDoesNotExistEndsAtOnce) {
    ObjectItem& o = startObject(kObjLineRunner, machine);
    // Lines count from 0, so kLines is the first number past the last one. The runner must give up
    // before it asks for a point of that line, and must leave no flash behind.
    o.param_no = kLines;
    frame();
    frame();
    EXPECT_FALSE(o.active_flag);
    EXPECT_EQ(busyEffects(), 0);
}

// Machine 2's free-game cycle ends its wild bubbles by sending them to their
// burst step, not to 99: they must end from there with their nodes.
// Object 30's volleys: six or eight items and one SE 38 each, once per
// volley, whatever the entry's hold flag held before.
TEST_F(Scripts, ThrownItemsComeInSingleVolleys) {
    struct Row {
        float b, c, d;  // the production values
        int items, volleys;
    };
    // A volley is six items, except the one near the end, which is eight. For b 5, c 0, d 1 that
    // is 6 at frame 0, 6 at 50 and 8 at frame 350 of 420, so 20 items in 3 volleys. With c set as
    // well, the one at 100 makes it 26 in 4.
    const Row rows[] = {
        {2, 0, 0, 6, 1},   // frame 0 only
        {2, 1, 0, 12, 2},  // and frame 50
        {2, 1, 1, 18, 3},  // and frame 100 by d
        {5, 0, 0, 12, 2},  // a big value throws at 50 by itself
        {5, 1, 0, 18, 3},  // and at 100 by c
        {5, 0, 1, 20, 3},  // and the eight-item volley 70 before the end
        {5, 1, 1, 26, 4},
    };
    userdata.sound_enable = true;
    for (const Row& row : rows) {
        for (float held : {0.0f, 1.0f}) {
            SCOPED_TRACE("b " + std::to_string(row.b) + " c " + std::to_string(row.c) + " d " +
                         std::to_string(row.d) + (held != 0.0f ? ", hold flag left set" : ""));
            machine->removeAllChildren();
            resetGame();
            userdata.sound_enable = true;
            eng::Audio::instance().clearEvents();
            slot_type_id = 1;
            // The flag is planted in the entry after the reset and before the start, as a previous
            // script would have left it. Both values must give the same volleys; a script that
            // trusted the old one would skip a volley or repeat it.
            obj[0].work_x = held;
            ObjectItem& o = startObject(kObjThrownItems, machine);
            o.time_frames = 420;
            o.value = 1;
            o.param_a = 120;
            o.param_b = row.b;
            o.param_c = row.c;
            o.param_d = row.d;
            int items = 0;
            for (int f = 0; f < 500 && o.active_flag; ++f) {
                frame();
                for (const Effect& e : effect) {
                    // A new item has run its first step only: still on the ground.
                    if (e.active_flag && e.script_no == kEffThrownItem && e.pos_y == 0.0f) ++items;
                }
            }
            EXPECT_FALSE(o.active_flag) << "still throwing after 500 frames";
            int se = 0;
            for (const auto& ev : eng::Audio::instance().events()) {
                // The list of sounds was emptied at the top of the round, so the plays counted
                // belong to this run. Items and sounds are counted apart, because a volley thrown
                // twice and a sound played for each item would be different failures.
                se += ev.kind == eng::Audio::Event::PlayEffect && ev.path == se_name_list[38] ? 1 : 0;
            }
            EXPECT_EQ(items, row.items) << "items thrown";
            EXPECT_EQ(se, row.volleys) << "SE 38 plays";
        }
    }
}

// The scripts every machine shares show each machine's own: Nangoku's long
// symbol is its wild, the others' the tall symbol; Sengoku's reels burst in
// fireworks, the others' in rings. Machine 0 (the lobby) shows the plain ones.
TEST_F(Scripts, SharedScriptsShowEachMachinesOwnPieces) {
    struct Row {
        int machine;
        const char* long_frame;  // effect 33's first picture
        unsigned reel_burst;     // what object 36 starts
    } const rows[] = {
        {0, "pic13_10_019.png", kEffRing},
        {1, "pic13_10_019.png", kEffRing},
        {2, "pic12_10_000.png", kEffRing},
        {3, "pic13_10_019.png", kEffFireworkClip},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("machine " + std::to_string(row.machine));
        machine->removeAllChildren();
        resetGame();
        // Set after the reset and before the first frame, since the shared scripts choose their
        // pieces by the machine's number as they run.
        slot_type_id = row.machine;
        Effect& e = startEffect(kEffLongSymbolWin, machine, {.x = 240, .y = 160, .time_frames = 40, .z = 5, .a = 2});
        frame();
        const eng::Node* clip = machine->getChildByName(e.sprite_name2);
        ASSERT_NE(clip, nullptr);
        const auto* pic = dynamic_cast<const eng::Sprite*>(clip->getChildByName(e.sprite_name));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->getPictureName(), row.long_frame);

        ObjectItem& o = startObject(kObjReelRings, machine);
        o.time_frames = 45;
        frame();
        int rings = 0, fireworks = 0;
        for (const Effect& f : effect) {
            if (!f.active_flag) continue;
            rings += f.script_no == kEffRing;
            fireworks += f.script_no == kEffFireworkClip;
        }
        // One burst is due in the first frame, of the kind the row names. The other kind must be
        // absent, so a script that started both would fail as well.
        EXPECT_EQ(row.reel_burst == kEffRing ? rings : fireworks, 1) << "the first burst";
        EXPECT_EQ(row.reel_burst == kEffRing ? fireworks : rings, 0);
    }
}

// Object 29's falling paper starts over the screen, from edge to edge.
TEST_F(Scripts, FallingPaperStartsAcrossTheScreenAndNeverBesideIt) {
    ObjectItem& o = startObject(kObjFallingPaper, machine);
    o.time_frames = 2000;
    // Each bound starts at the opposite edge, so the first piece found sets both of them.
    float lowest = display_size_w, highest = 0.0f;
    int pieces = 0;
    for (int f = 0; f < 2000 && o.active_flag; ++f) {
        frame();
        for (const Effect& e : effect) {
            // A new piece has run its first step only: still at the top.
            if (!e.active_flag || e.script_no != kEffFallingPaper || e.pos_y != display_size_h + 20.0f) continue;
            ++pieces;
            lowest = std::min(lowest, e.pos_x);
            highest = std::max(highest, e.pos_x);
            ASSERT_GE(e.pos_x, 0.0f) << "a piece starts left of the screen, frame " << f;
            ASSERT_LE(e.pos_x, display_size_w) << "a piece starts right of the screen, frame " << f;
        }
    }
    // Without a count the range checks in the loop would pass even if no piece had been found. The
    // number also carries the two edge checks: with 300 pieces spread evenly, the chance that none
    // falls in the outer twentieth of one side is 0.95 to the power 300, about two in ten million.
    EXPECT_GT(pieces, 300);
    EXPECT_LT(lowest, 0.05f * display_size_w) << "nothing falls at the left edge";
    EXPECT_GT(highest, 0.95f * display_size_w) << "nothing falls at the right edge";
}

TEST_F(Scripts, WildBubblesBurstOnTheFreeGameCommandAndLeaveNothing) {
    struct Case {
        const char* when;
        int frames_before;  // frames run before the command
        bool built;         // the pieces stand when it comes
    };
    const Case cases[] = {{"while turning", 60, true}, {"while growing", 4 + 3, true}, {"before its delay ran out", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        machine->removeAllChildren();
        resetGame();
        Effect& e = startEffect(kEffWildBubbles, machine, {.x = 240, .y = 160, .time_frames = 300, .z = 19, .param_no = 4});
        for (int f = 0; f < c.frames_before; ++f) frame();
        eng::Node* home = machine->getChildByName(e.sprite_name);
        // With param_no 4 the pieces are not there after 2 frames but are after 4 + 3, where they
        // still grow. The command must work in both states, so the burst step cannot count on
        // finding the node.
        ASSERT_EQ(home != nullptr, c.built);
        ASSERT_TRUE(e.active_flag);
        e.step_no = kWildBubblesBurstStep;
        if (c.built) {
            frame();
            frame();
            ASSERT_TRUE(e.active_flag) << "the burst takes a few frames";
            auto* wild = spriteOf(home, "id_wild_eff");
            ASSERT_NE(wild, nullptr);
            EXPECT_LT(wild->getOpacity(), 255) << "the pieces fade as they burst";
        }
        // At most 60 frames have run before the command and 30 are allowed here, far from the
        // effect's own 300. Ending in time is thus due to the burst and not to the clock running
        // out.
        ASSERT_GT(drain(30), 0) << "the bubbles never ended";
        EXPECT_EQ(machine->getChildrenCount(), 0u) << "left nodes behind";
    }
}

// --- every script from a plain start ----------------------------------------------

struct Lifetime {
    unsigned script;
    EffectStart start;
    bool waits;  // keeps running until its starter writes 99
};

TEST_F(Scripts, EveryEffectScriptEndsAndTakesItsNodesOrWaitsForItsCommand) {
    const EffectStart plain{.x = 240, .y = 160, .time_frames = 40, .z = 5, .param_no = 1, .a = 1, .b = 3, .c = 1};
    std::vector<Lifetime> rows;
    // Scripts that run on until they are told to end. The list is checked from both sides: one
    // named here must outlast 600 frames, and one not named must end by itself, so a new script
    // that waits has to be added.
    const unsigned waiting[] = {3, 26, 36, 37, 38, 39, 40, 43, 44, 50, 51, 58, 64, 65, 73, 74};
    for (unsigned s = 1; s < kEffectScriptCount; ++s) {
        Lifetime row{s, plain, std::find(std::begin(waiting), std::end(waiting), s) != std::end(waiting)};
        // A few scripts get start values or times that differ from the plain row; the rest run on
        // it unchanged.
        if (s == kEffScreenFade || s == kEffQuickFade) row.start.a = 480, row.start.b = 320, row.start.c = 255;
        if (s == kEffPulseAndMove || s == kEffFrameHighlight) row.start.time_frames = 250;
        if (s == kEffMultiplier) row.start.time_frames = 80;
        if (s == kEffWhiteFlash) row.start.param_no = 255;
        if (s == kEffFullFade) row.start.param_no = 5, row.start.a = 200;
        rows.push_back(row);
    }
    for (const Lifetime& row : rows) {
        SCOPED_TRACE("effect script " + std::to_string(row.script));
        machine->removeAllChildren();
        resetGame();
        setRandomSeed(3);
        Effect& e = startEffect(row.script, machine, row.start);
        frame();
        if (row.waits) {
            for (int f = 0; f < 600; ++f) frame();
            ASSERT_TRUE(e.active_flag) << "ended without its command";
            // The end command goes in after the long wait, and the script still has to clean up by
            // itself in the drain below. Both kinds of script are held to the same finish: no busy
            // entry and no node on the machine.
            e.step_no = kEffectStepEnd;
        }
        ASSERT_GT(drain(1200), 0) << "never ended";
        EXPECT_EQ(machine->getChildrenCount(), 0u) << "left nodes behind";
    }
}

// A plain start of every object script.
struct ObjectRow {
    unsigned script;
    int time_frames;
    unsigned param_no;
    int value;
    // Copied to param_a to param_d in this order. Their meaning changes from script to script.
    float a, b, c, d;
    bool waits;
};
// Both object tests walk this table, the lifetime one and the one on start values. A script may
// have more than one row, as the big win plate does with 230 and 590 frames, when its parameters
// lead it down another path.
const ObjectRow kObjectRows[] = {
    {kObjBigWinPlate, 230, 0, 0, 0, 0, 0, 0, false},     {kObjBigWinPlate, 590, 2, 0, 0, 0, 0, 0, false},
    {kObjLanterns, 0, 0, 0, 0, 0, 0, 0, true},           {kObjAnnouncement, 120, 4, 0, 0, 0, 0, 0, false},
    {kObjGateKanzashi, 60, 0, 0, 0, 0, 0, 0, true},      {kObjPayoutPlate, 410, 0, 5000, 2, 4, 0, 0, false},
    {kObjCellLightFrame, 20, 3, 0, 0, 0, 0, 0, false},   {kObjLineRunner, 60, 7, 0, 0, 0, 0, 0, false},
    {kObjRainbow, 0, 2, 0, 0, 0, 0, 0, false},
    {kObjSpotlight, 30, 2, 0, 0, 0, 0, 0, false},        {kObjZoneRolls, 60, 0, 0, 0, 0, 0, 0, false},
    {kObjFlowerBurst, 270, 0, 0, 0, 0, 0, 0, false},     {kObjMediumPlate, 180, 0, 3000, 0, -500, -345, 0, false},
    {kObjCoinCountUp, 0, 0, 50, 10, 0, 3, 60, false},    {kObjExperienceMeter, 0, 0, 0, 0, 5, 0, 0, true},
    {kObjBigWinNumber, 230, 0, 9000, 0, 0, 60, 110, false},
    {kObjFreeGameCounter, 90, 0, 10, 3, 0, 0, 0, false},
    {kObjCellPattern1, 4, 0, 100, 200, 60, 40, 0, false}, {kObjCellPattern2, 3, 0, 100, 200, 60, 40, 0, false},
    {kObjProductionKanzashi, 150, 15, 60, 160, 0, 0, 0, false},
    {kObjGateNangoku, 60, 0, 0, 0, 0, 0, 0, true},       {kObjReachLights, 30, 1, 0, 0, 0, 0, 0, false},
    {kObjGateSengoku, 60, 0, 0, 0, 0, 0, 0, true},
    {kObjFallingPaper, 100, 0, 0, 0, 0, 0, 0, false},    {kObjThrownItems, 300, 0, 2, 120, 5, 1, 1, false},
    {kObjProductionPlain, 150, 15, 60, 160, 0, 0, 0, false},
    {kObjFishSchool, 90, 0, 0, 0, 0, 0, 0, false},       {kObjReelWaiting, 0, 0, 0, 0, 0, 0, 0, false},
    {kObjCard, 180, 0, 0, 1, 2, 0, 3, true},             {kObjReelRings, 45, 0, 0, 0, 1, 0, 0, false},
    {kObjProductionNangoku, 150, 15, 60, 160, 0, 0, 0, false},
    {kObjProductionSengoku, 150, 15, 60, 160, 0, 0, 0, false},
    {kObjHeldReelFire, 45, 0, 10, 2, 0, 0, 0, true},     {kObjStockIcons, 0, 0, 0, 0, 0, 0, 0, true},
    {kObjCellSparks, 0, 0, 0, 0, 0, 0, 0, false},
};


TEST_F(Scripts, EveryObjectScriptEndsAndTakesItsNodesOrWaitsForItsCommand) {
    for (const ObjectRow& row : kObjectRows) {
        SCOPED_TRACE("object script " + std::to_string(row.script));
        machine->removeAllChildren();
        resetGame();
        setRandomSeed(5);
        slot_type_id = 2;
        ObjectItem& o = startObject(row.script, machine);
        // startObject takes just the script and the parent, so the other fields are filled in
        // afterwards. It must be done before the first frame, since step 0 already works with
        // them.
        o.pos_x = 240;
        o.pos_y = 120;
        o.time_frames = row.time_frames;
        o.param_no = row.param_no;
        o.value = row.value;
        o.param_a = row.a;
        o.param_b = row.b;
        o.param_c = row.c;
        o.param_d = row.d;
        frame();
        if (row.waits) {
            // 700 frames outlast the longest time in the table, 590, so a waiting script that
            // ended by its time after all would be caught here.
            for (int f = 0; f < 700; ++f) frame();
            ASSERT_TRUE(o.active_flag) << "ended without its command";
            o.step_no = kObjectStepEnd;
        }
        ASSERT_GT(drain(1500), 0) << "never ended";
        EXPECT_EQ(machine->getChildrenCount(), 0u) << "left nodes behind";
    }
}

// --- start values: step 0 sets what the later steps push -----------------------------

// Every node under `root`, depth first: name, picture, place and look, so two
// runs can be compared node by node.
std::vector<std::string> lookOf(eng::Node* root) {
    std::vector<std::string> out;
    for (eng::Node* n : root->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(n);
        char line[256];
        // Places are compared to two decimals and scales to three, so smaller differences do not
        // count. Node names are part of the line, which is why two runs can match only when they
        // use the same pool entry. A line too long for the buffer is cut, not written past its
        // end.
        std::snprintf(line, sizeof line, "%s [%s] at (%.2f, %.2f) scale %.3f/%.3f rot %.2f opacity %d %s",
                      n->getName().c_str(), sprite ? sprite->getPictureName().c_str() : "-", n->getPositionX(),
                      n->getPositionY(), n->getScaleX(), n->getScaleY(), n->getRotation(), n->getOpacity(),
                      n->isVisible() ? "shown" : "hidden");
        out.emplace_back(line);
        // Children are set in by two spaces for each level, so a node that hangs under another
        // parent makes a different line even if all its values agree.
        for (std::string& inner : lookOf(n)) out.push_back("  " + inner);
    }
    return out;
}

std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // The common length is compared first, so a changed node is reported in full. A difference in
    // number is reported when the shorter list matches the start of the longer one. An empty
    // result means that the two look alike.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) return "clean entry: " + a[i] + "\nused entry:  " + b[i];
    }
    if (a.size() != b.size()) return "clean entry has " + std::to_string(a.size()) + " nodes, used entry " +
                                      std::to_string(b.size());
    return {};
}

// A script runs the same whatever the entry's last script left in its work
// fields: frames 1..12 of a start on a fresh entry and on one that held
// other values look alike node for node.
constexpr int kFramesCompared = 60;

TEST_F(Scripts, EveryEffectScriptStartsFromItsOwnValues) {
    const EffectStart plain{.x = 240, .y = 160, .time_frames = 40, .z = 5, .param_no = 1, .a = 1, .b = 3, .c = 1};
    for (unsigned s = 1; s < kEffectScriptCount; ++s) {
        EffectStart start = plain;
        if (s == kEffScreenFade || s == kEffQuickFade) start.a = 480, start.b = 320, start.c = 255;
        if (s == kEffWhiteFlash) start.param_no = 255;
        if (s == kEffFullFade) start.param_no = 5, start.a = 200;
        std::vector<std::vector<std::string>> runs[2];
        for (int used = 0; used < 2; ++used) {
            machine->removeAllChildren();
            resetGame();
            // Both runs draw from the same seed. Otherwise the random speeds and places would
            // differ between them and hide what the old values did.
            setRandomSeed(3);
            if (used) {
                // The fields are spoiled after the reset, which could otherwise wipe them, and
                // before the start. The assertion below then makes sure that the script really got
                // this entry; on any other the two runs would agree and prove nothing.
                Effect& last = effect[0];
                last.scale = 7.0f;
                last.rotation = -20.0f;
                last.alpha = 31.0f;
                last.speed_x = 13.0f;
                last.speed_y = -9.0f;
            }
            Effect& e = startEffect(s, machine, start);
            ASSERT_EQ(&e, &effect[0]);
            for (int f = 0; f < kFramesCompared; ++f) {
                frame();
                runs[used].push_back(lookOf(machine));
            }
            e.step_no = kEffectStepEnd;
            drain(1200);
        }
        for (size_t f = 0; f < runs[0].size(); ++f) {
            const std::string diff = firstDifference(runs[0][f], runs[1][f]);
            EXPECT_EQ(diff, "") << "effect script " << s << ", frame " << f + 1;
            // Once the runs part, the later frames mostly repeat the same difference, so one
            // report for each script is enough.
            if (!diff.empty()) break;
        }
    }
}

// The same for the object scripts, with the work fields of the last script
// left in the entry.
TEST_F(Scripts, EveryObjectScriptStartsFromItsOwnValues) {
    for (const ObjectRow& row : kObjectRows) {
        std::vector<std::vector<std::string>> runs[2];
        for (int used = 0; used < 2; ++used) {
            machine->removeAllChildren();
            resetGame();
            setRandomSeed(5);
            slot_type_id = 2;
            if (used) {
                // Object entries keep their leftovers in work_x and work_y where effects have
                // speeds; scale, rotation and alpha are spoiled as for the effects.
                ObjectItem& last = obj[0];
                last.scale = 7.0f;
                last.rotation = -20.0f;
                last.alpha = 31.0f;
                last.work_x = 1.0f;
                last.work_y = -9.0f;
            }
            ObjectItem& o = startObject(row.script, machine);
            ASSERT_EQ(&o, &obj[0]);
            o.pos_x = 240;
            o.pos_y = 120;
            o.time_frames = row.time_frames;
            o.param_no = row.param_no;
            o.value = row.value;
            o.param_a = row.a;
            o.param_b = row.b;
            o.param_c = row.c;
            o.param_d = row.d;
            for (int f = 0; f < kFramesCompared; ++f) {
                frame();
                runs[used].push_back(lookOf(machine));
            }
            // Ended by command whether or not the row waits, so that what it started is wound up
            // before the next run spoils the entry again.
            o.step_no = kObjectStepEnd;
            drain(1500);
        }
        for (size_t f = 0; f < runs[0].size(); ++f) {
            const std::string diff = firstDifference(runs[0][f], runs[1][f]);
            EXPECT_EQ(diff, "") << "object script " << row.script << ", frame " << f + 1;
            if (!diff.empty()) break;
        }
    }
}

TEST_F(Scripts, LoginGlowEndsWhenItsScreenHasGone) {
    eng::Node* login = entryNode(master, "id_login_bonus", 0, 0, 5);
    ObjectItem& o = startObject(kObjLoginGlow, login);
    o.pos_x = 240;
    o.pos_y = 160;
    for (int f = 0; f < 30; ++f) frame();
    ASSERT_EQ(o.step_no, 2u);
    // 150 degrees after 30 frames comes to 5 a frame.
    EXPECT_EQ(login->getChildByName("id_roulette_eff2")->getRotation(), 150.0f);
    // The two opacities must add up to 240 at this moment: what one glow gains the other loses.
    const int a = login->getChildByName("id_roulette_eff1")->getOpacity();
    const int b = login->getChildByName("id_roulette_eff2")->getOpacity();
    EXPECT_EQ(a + b, 240) << "the two glows breathe against each other";
    // The glows hang under the login screen and leave the tree with it. The script must notice on
    // its next frame and free its entry instead of reaching for them. The pointer is not used
    // again after this line, since the node may be gone.
    login->removeFromParent();
    frame();
    EXPECT_FALSE(o.active_flag);
}

}  // namespace
