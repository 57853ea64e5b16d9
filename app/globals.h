// Game-wide globals: the display metrics and the shared flags
// (scene/shared_values.h), and the game's one reset. The game's object
// globals (screens, machines, record, pools) are declared in their own
// headers and defined in globals.cpp.
#pragma once

#include "scene/shared_values.h"

// The game's one reset: every global of the game (the shared values, the
// screens, machines, record, sound, pools, random source and clock) back to
// its program-start state. Defined beside the definitions of all of them in
// globals.cpp; a new global joins both there. The engine has its own,
// eng::resetEngine (engine/platform.h). Tests and benchmarks only.
void resetGame();
