// Whole runs with the script pools: a lobby visit's gate, and a pool filled
// to the brim in one frame.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/slot.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "support/game_fixture.h"

namespace {

LaunchOptions sameDay() {
    LaunchOptions o;
    o.setDate(2026, 12, 22);
    o.setSeed(7);
    o.load_frames = 1;
    return o;
}

int busyObjects() {
    int n = 0;
    for (const ObjectItem& o : obj) n += o.active_flag ? 1 : 0;
    return n;
}

int active(unsigned script) {
    int n = 0;
    for (const Effect& e : effect) n += e.active_flag && e.script_no == script ? 1 : 0;
    return n;
}

class PoolScenario : public GameFixture {
protected:
    void reachLobby() {
        steps(99);
        session.tap(10, 10);
        ASSERT_TRUE(stepUntilMode(kModeLobby, 400)) << "stuck in mode " << mode();
        steps(80);  // the title's fade is over
    }
};

TEST_F(PoolScenario, ALobbyVisitsGateClosesWithoutAFadeOpensAndFreesItsEntry) {
    launch(sameDay());
    reachLobby();
    ASSERT_EQ(active(kEffScreenFade), 0);
    ASSERT_TRUE(session.press("id_select_scene/id_slot_btn1"));
    ASSERT_TRUE(stepUntil([] { return busyObjects() > 0; }, 10));
    const ObjectItem& gate = obj[Slot::instance()->gate_object_no];
    EXPECT_EQ(gate.script_no, kObjGateKanzashi);
    EXPECT_EQ(active(kEffScreenFade), 0) << "the gate covers the switch; no fade over it";
    ASSERT_TRUE(stepUntilMode(kModeMachine1, 2000)) << "stuck in mode " << mode();
    EXPECT_NE(Slot::getSlotScene()->getChildByName("id_gate_l"), nullptr) << "the gate is still over the machine";
    ASSERT_TRUE(stepUntil([] { return busyObjects() == 0; }, 200)) << "the gate's entry stays busy";
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_gate_l"), nullptr);
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_gate_r"), nullptr);
    EXPECT_EQ(mode(), kModeMachine1);
}

TEST_F(PoolScenario, SevenHundredSixtyNineEffectsInOneFrameAndTheGameGoesOn) {
    launch(sameDay());
    reachLobby();
    eng::Node* master = Slot::getSlotScene();
    for (int i = 0; i <= kEffectPoolSize; ++i) {
        startEffect(kEffCoinBurst, master, {.x = 240, .y = 100, .time_frames = 60, .z = 10});
    }
    step();
    int coins = 0;
    for (eng::Node* n : master->getChildren()) coins += n->getName().rfind("id_eff", 0) == 0 ? 1 : 0;
    EXPECT_EQ(coins, kEffectPoolSize) << "one coin an entry; the overwritten one left nothing behind";
    ASSERT_TRUE(stepUntil([] { return active(kEffCoinBurst) == 0; }, 120));
    coins = 0;
    for (eng::Node* n : master->getChildren()) coins += n->getName().rfind("id_eff", 0) == 0 ? 1 : 0;
    EXPECT_EQ(coins, 0);
    // And the game goes on: a machine still opens.
    ASSERT_TRUE(session.press("id_select_scene/id_slot_btn2"));
    ASSERT_TRUE(stepUntilMode(kModeMachine2, 2000)) << "stuck in mode " << mode();
}

}  // namespace
