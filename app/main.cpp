/*
 * Hands the command line to runGameMain and returns its result.
 */
#include "app/game_session.h"

int main(int argc, char** argv) { return runGameMain(argc, argv); }
