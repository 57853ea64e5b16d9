// A plain labelled button built from a rectangle, a label and an invisible
// pressable area, for screens whose art is not in the pack yet.
#pragma once

#include <functional>
#include <string>

#include "engine/types.h"

namespace eng {
class Node;
}

// Adds a menu named `name` under `parent` whose w x h item "id_item" has its
// bottom-left corner at (x, y) and carries a `color` rectangle with `text`
// in the system font. Returns the menu.
eng::Node* addScreenButton(eng::Node* parent, const std::string& name, float x, float y, float w, float h,
                           eng::Color3B color, const std::string& text, int z,
                           std::function<void()> on_press);
// Shows or hides the button and lets it take presses or not.
void setScreenButtonEnabled(eng::Node* parent, const std::string& name, bool enabled);
