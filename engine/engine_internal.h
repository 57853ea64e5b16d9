// Hooks between the engine's own files: the director's frame steps call into
// the action runner, the touch dispatcher and the texture loader through
// these. Nothing outside engine/ includes this header.
#pragma once

#include <memory>

#include "engine/backend.h"

namespace eng {

class Action;
class Node;
class Scene;

namespace detail {

// Game time of one frame: the engine steps exactly this much per frame,
// whatever the animation interval says.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// --- actions (action.cpp) -------------------------------------------------
Action* addAction(Node* target, std::unique_ptr<Action> action);  // starts it on target
void stepActions(float dt);                // step 2 of the frame
void dropActionsOf(Node* target);          // target is being destroyed: no stop() calls
void stopActionsOf(Node* target);          // stopAllActions: stop() then drop
size_t countActionsOf(const Node* target);
void resetActions();

// --- touch (touch.cpp) ----------------------------------------------------
void dispatchTouch(Scene* scene, const PlatformEvent& e);  // step 1, one touch event
void resetTouch();

// --- keys (keys.cpp) ------------------------------------------------------
bool dispatchKey(Key key, uint8_t mods);  // step 1, one key press with its KeyMod bits; true when a listener took it
void dispatchWheel(float notches, Vec2 at);  // step 1, the mouse wheel
void resetKeys();

// --- desktop window (window.cpp) -----------------------------------------
void applyPendingWindowPlacement(Backend& backend);  // a new back end, before its display opens
void windowChanged();  // step 1, a WindowChanged event: tells the launcher's listener
void resetWindow();

// --- textures (textures.cpp) ----------------------------------------------
void deliverTextureCompletions();  // step 1 of an animating frame
void cancelTextureLoads();
void resetTextureFit();  // whole pixels, fitted to no display yet (program start)

// --- sprites (sprite.cpp) -------------------------------------------------
void resetSpriteWarnings();

// Stops actions, listeners and scheduled updates of `n` and all below it.
void cleanupTree(Node* n);

}  // namespace detail
}  // namespace eng
