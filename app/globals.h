// Game-wide globals: the display metrics and the shared flags
// (scene/shared_values.h), and the game's one reset. Every global is a
// member of the one game world (app/game_world.h); the object globals
// (screens, machines, record, pools) are declared by name in their own
// headers, and globals.cpp binds the names to the world's members.
#pragma once

#include "scene/shared_values.h"

// The game's one reset: every global of the game (the shared values, the
// screens, machines, record, sound, pools, random source and clock) back to
// its program-start state: a fresh world assigned over the one instance, and
// the state kept behind functions reset beside it. The engine has its own,
// eng::resetEngine (engine/platform.h). Tests and benchmarks only.
void resetGame();
