/*
 * Resolves screens in two steps, running scene to master layer to named child; each step passes a
 * null on, so callers need only check the final result.
 */
#include "scene/master_nodes.h"

#include "engine/director.h"
#include "engine/node.h"

eng::Node* masterScene() {
    eng::Node* scene = eng::Director::instance().getRunningScene();
    return scene ? scene->getChildByName(kMasterLayerName) : nullptr;
}

eng::Node* masterChild(const char* name) {
    eng::Node* master = masterScene();
    return master ? master->getChildByName(name) : nullptr;
}

eng::Node* machineLayer() { return masterChild("id_ui_slot"); }
eng::Node* hudLayer() { return masterChild("id_ui_layer"); }
eng::Node* loginBonusLayer() { return masterChild("id_login_bonus"); }
