// The master layer's nodes, looked up by name in the running scene on every
// call (null when that screen is not open). The reels and effects find their
// layers here rather than through the master object above them.
#pragma once

namespace eng {
class Node;
}

// The master layer's name under the running scene.
inline constexpr const char* kMasterLayerName = "id_ui_slot_scene";

eng::Node* masterScene();
// A direct child of the master layer by name.
eng::Node* masterChild(const char* name);
eng::Node* machineLayer();      // "id_ui_slot": the open machine's screen
eng::Node* hudLayer();          // "id_ui_layer": the HUD
eng::Node* loginBonusLayer();   // "id_login_bonus": the login roulette
