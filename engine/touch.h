// Single-touch listeners. A listener belongs to a node: it lives until the
// node is removed, and it gets no touches while the node is paused in tree.
// Touches go first to menus and listeners drawn on top (reverse drawing
// order); the first menu item hit, or the first listener whose began handler
// returns true, owns the touch until it ends. Listeners are not hit-tested and
// still hear touches while their node is hidden; their handlers decide.
#pragma once

#include <functional>

#include "engine/types.h"

namespace eng {

class Node;

struct TouchHandlers {
    std::function<bool(Vec2 world)> began;  // true = take the touch
    std::function<void(Vec2 world)> moved;
    std::function<void(Vec2 world)> ended;
};

// Registers handlers for `owner`; called by screens when they build their nodes.
void addTouchListener(Node* owner, TouchHandlers handlers);
// Drops every listener owned by `owner` (removal does this by itself).
void removeTouchListeners(Node* owner);

}  // namespace eng
