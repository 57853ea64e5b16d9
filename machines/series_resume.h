// A free-game series or zone of the game under way, kept in the record at
// each of its steps (userdata.game.series) so that a launch after an
// interruption opens the machine straight into it and plays on from there.
//
// The free-game and zone cycles (spin_series.cpp) and the bonus game's
// entry and exit (machine_frame.cpp) call the keep functions; the machine's
// opening and its feature lead-ins call the enter functions; the launch
// (app/resume_game.cpp) reads the point back.
#pragma once

#include "rules/game_in_play.h"

class MachineFrame;

// The series starts (its first game waits for the player): kept and saved.
void keepSeriesStart(const MachineFrame& m, SeriesPoint::Mode mode);
// A game of the series is about to draw: kept, saved by the game's next save.
void keepSeriesGame(const MachineFrame& m, SeriesPoint::Mode mode);
// The free series has paid its total: what is left is its close.
void keepSeriesPaid(const MachineFrame& m);
// A bonus game won inside the series begins (`ended` false: saved with its
// start) or has ended (saved here): the game that won it counts as over.
void keepSeriesAtBonus(const MachineFrame& m, bool ended);

// The machine opens: the mode to enter for a series the launch resumes
// (kMachineFreeEnter or kMachineZoneEnter), else 0.
uint32_t enterSavedSeries(MachineFrame& m);
// The series' lead-in is over: a resumed series takes its saved counters,
// wild state and draws and goes on at its saved step.
void playOnSavedSeries(MachineFrame& m);
