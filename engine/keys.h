// Key listeners: how a screen hears the desktop keyboard (and the scripted
// `key` input). The platform delivers a key press as a KeyDown event
// (engine/types.h); the director hands it, in step 1 of the frame, to every
// listener whose owner node is in the running scene and not paused in tree,
// in registration order. A listener lives until its owner is removed.
//
// Callers: the HUD registers one on its root when it is built, and turns the
// keys into the presses of its buttons; the master layer registers one for
// the volume keys 9 and 0 and the quick-spin key Q; the machine layer one
// for H (the history panel), and the panel its own, which takes Escape (see
// addKeyTaker) and hears the mouse wheel; the auto-play panel registers one
// while it is open. A listener may take the modifier bits (KeyMod) held with
// the key; one that takes the key alone hears every press as the bare key.
//
// Escape quits the game unless a listener running in the same frame takes it
// (a panel that closes on it): the director asks dispatchKey's answer.
#pragma once

#include <functional>

#include "engine/types.h"

namespace eng {

class Node;

// Registers `on_key` for `owner`.
void addKeyListener(Node* owner, std::function<void(Key)> on_key);
void addKeyListener(Node* owner, std::function<void(Key, uint8_t mods)> on_key);
// The same, for a handler that answers true when it took the key: a taken
// Escape does not quit. Listeners later in the order still hear the key.
void addKeyTaker(Node* owner, std::function<bool(Key)> on_key);
// The mouse wheel (PlatformEvent::Wheel), to the same owners under the same
// rules: `notches` positive away from the player; `at` in design points.
void addWheelListener(Node* owner, std::function<void(float notches, Vec2 at)> on_wheel);
// Drops every key and wheel listener of `owner` (removal and destruction do this).
void removeKeyListeners(Node* owner);

// "space", "a", "b", "backspace", "9", "0", "h", "escape", "up", "down",
// "q", "left", "right", "enter" to their key; Key::None for any other name.
Key keyFromName(const char* name);
const char* keyName(Key key);
// A key with modifiers as the scripts write it: a key name after any of
// "shift+" ("shift+a"). False, with key None, for anything else.
bool parseKeyChord(const char* text, Key& key, uint8_t& mods);

}  // namespace eng
