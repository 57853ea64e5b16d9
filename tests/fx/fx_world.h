// A headless director with the long-lived layers named as the master layer
// names them, for tests that run the script pools frame by frame.
#pragma once

#include <gtest/gtest.h>

#include "app/globals.h"
#include "engine/backend.h"
#include "engine/director.h"
#include "engine/log.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "rules/random.h"
#include "scene/sprite_helpers.h"

class FxWorld : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::Director& d = eng::Director::instance();
        d.setBackend(eng::createHeadlessBackend());
        ASSERT_TRUE(d.openDisplay("fx test"));
        d.setDesignResolution(480, 320);
        d.setContentScaleFactor(4.8f);
        d.runWithScene(eng::Scene::create());
        resetGame();
        master = entryNode(d.getRunningScene(), "id_ui_slot_scene", 0, 0, 1);
        hud = entryNode(master, "id_ui_layer", 0, 0, 10);
        personal = entryNode(hud, "id_personal", 0, 0, 1);
        machine = entryNode(master, "id_ui_slot", 0, 0, 2);
        // The display metrics of the 480 x 320 design screen.
        display_size_w = 480;
        display_size_h = 320;
        center_pos_x = 240;
        center_pos_y = 160;
        view_ajust_w = view_ajust_h = 2.0f / 4.8f;
        pic_ajust_w = 332.0f / 4.8f;
        pic_ajust_h = 256.0f / 4.8f;
        setRandomSeed(11);
    }
    void TearDown() override {
        resetGame();
        eng::Director::instance().reset();
    }

    // One frame of the two pools, in the master loop's order.
    static void frame() {
        runObjectPool();
        runEffectPool();
    }
    static int busyEffects() {
        int n = 0;
        for (const Effect& e : effect) n += e.active_flag ? 1 : 0;
        return n;
    }
    static int busyObjects() {
        int n = 0;
        for (const ObjectItem& o : obj) n += o.active_flag ? 1 : 0;
        return n;
    }
    // Frames until both pools are idle (at most limit); -1 when they never are.
    static int drain(int limit) {
        for (int f = 1; f <= limit; ++f) {
            frame();
            if (busyEffects() == 0 && busyObjects() == 0) return f;
        }
        return -1;
    }

    eng::Node* master = nullptr;
    eng::Node* hud = nullptr;
    eng::Node* personal = nullptr;
    eng::Node* machine = nullptr;
};
