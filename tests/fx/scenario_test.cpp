// Whole runs with the script pools: a lobby visit's gate, and a pool filled
// to the brim in one frame.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/slot.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "support/game_fixture.h"

namespace {

LaunchOptions sameDay() {
    LaunchOptions o;
    o.setDate(2026, 12, 22);
    o.setSeed(7);
    o.load_frames = 1;
    return o;
}

// Busy object entries but the HUD's experience meter, which lives as long as the HUD.
int busyObjects() {
    int n = 0;
    for (const ObjectItem& o : obj) n += o.active_flag && o.script_no != kObjExperienceMeter ? 1 : 0;
    return n;
}

int active(unsigned script) {
    int n = 0;
    for (const Effect& e : effect) n += e.active_flag && e.script_no == script ? 1 : 0;
    return n;
}

class PoolScenario : public GameFixture {
protected:
    // Through the title and the day's roulette to the lobby, every machine open.
    void reachLobby() {
        ASSERT_TRUE(reachLobbyWithEveryMachine());
        steps(80);  // the title's fade is over
    }
};

TEST_F(PoolScenario, ALobbyVisitsGateClosesWithoutAFadeOpensAndFreesItsEntry) {
    launch(sameDay());
    reachLobby();
    ASSERT_EQ(active(kEffScreenFade), 0);
    ASSERT_TRUE(chooseMachine(1));
    ASSERT_TRUE(stepUntil([] { return busyObjects() > 0; }, 10));
    const ObjectItem& gate = obj[Slot::instance()->gate_object_no];
    EXPECT_EQ(gate.script_no, kObjGateKanzashi);
    EXPECT_EQ(active(kEffScreenFade), 0) << "the gate covers the switch; no fade over it";
    ASSERT_TRUE(stepUntilMode(kModeMachine1, 2000));
    EXPECT_NE(Slot::getSlotScene()->getChildByName("id_gate_l"), nullptr) << "the gate is still over the machine";
    // The machine's own objects (lanterns, lights) run on; the gate's entry is freed.
    const int gate_no = Slot::instance()->gate_object_no;
    ASSERT_TRUE(stepUntil([&] { return !obj[gate_no].active_flag || obj[gate_no].script_no != kObjGateKanzashi; }, 200))
        << "the gate's entry stays busy";
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_gate_l"), nullptr);
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_gate_r"), nullptr);
    EXPECT_EQ(mode(), kModeMachine1);
}

TEST_F(PoolScenario, SevenHundredSixtyNineEffectsInOneFrameAndTheGameGoesOn) {
    launch(sameDay());
    reachLobby();
    eng::Node* master = Slot::getSlotScene();
    int busy_before = 0;
    for (const Effect& e : effect) busy_before += e.active_flag ? 1 : 0;
    for (int i = 0; i <= kEffectPoolSize; ++i) {
        startEffect(kEffCoinBurst, master, {.x = 240, .y = 100, .time_frames = 60, .z = 10});
    }
    step();
    int coins = 0;
    for (eng::Node* n : master->getChildren()) coins += n->getName().rfind("id_eff", 0) == 0 ? 1 : 0;
    EXPECT_EQ(coins, active(kEffCoinBurst)) << "one coin an entry; the overwritten one left nothing behind";
    EXPECT_GE(coins, kEffectPoolSize - busy_before) << "every free entry took a coin";
    ASSERT_TRUE(stepUntil([] { return active(kEffCoinBurst) == 0; }, 120));
    coins = 0;
    for (eng::Node* n : master->getChildren()) coins += n->getName().rfind("id_eff", 0) == 0 ? 1 : 0;
    EXPECT_EQ(coins, 0);
    // And the game goes on: a machine still opens.
    ASSERT_TRUE(openMachineFromLobby(2));
}

}  // namespace
