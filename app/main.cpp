#include "app/game_session.h"

// Before the game's own static objects are built and before main: a stop
// signal in the first moments of a launch ends it saved instead of killing it.
__attribute__((constructor(101))) static void installSignalsFirst() { installStopSignals(); }

int main(int argc, char** argv) { return runGameMain(argc, argv); }
