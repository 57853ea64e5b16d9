// Fixture base for tests that need a running scene on the headless back end:
// a fresh director with an empty scene, a quiet and cleared log.
#pragma once

#include <gtest/gtest.h>

#include "engine/backends/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"

class HeadlessSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::Director::instance().reset();
        eng::Director::instance().setBackend(eng::createHeadlessBackend());
        eng::clearRecordedLog();
        eng::Director::instance().runWithScene(eng::Scene::create());
        scene = eng::Director::instance().getRunningScene();
    }
    void TearDown() override { eng::Director::instance().reset(); }

    eng::HeadlessBackend& backend() {
        return static_cast<eng::HeadlessBackend&>(*eng::Director::instance().getBackend());
    }

    eng::Scene* scene = nullptr;
};
