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

class MenuItem;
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

// True when a touch at the centre of `item` would press it now: the item is
// pressable and no pressable item drawn above it holds that point (a panel's
// shade, a dialog's blocker). The HUD's keys ask this, so that a key reaches
// only what a click could. Listeners are not asked: their handlers decide,
// with effects of their own, and the panels that take every touch pause
// what lies below them.
bool touchReaches(const MenuItem* item);

}  // namespace eng
