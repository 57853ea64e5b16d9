// A game the last run left open (killed, crashed, the power gone): at
// launch the master layer's init finishes it before anything else plays,
// and the title screen tells the player what was credited.
#pragma once

#include <cstdint>
#include <string>

class UserData;

// What finishInterrupted did, for the message.
struct InterruptedGame {
    bool finished = false;      // an interrupted game was finished
    int64_t credited = 0;       // coins credited now
    int64_t won = 0;            // everything the game credited, before and now
    int bonus_played = 0;       // bonus games played out now
    bool jackpot_paid = false;  // the jackpot award was paid now
    bool stopped = false;       // a stop signal ended it before the game was over
    bool continues = false;     // its series or zone plays on in its machine (the game stays open)
};

// Credits what the open game of `record` had settled, plays each bonus game
// under way out with the math tool's player model (on its saved draws, from
// what the player had decided, or through the game's random door when it had
// not begun), pays a jackpot award still due, closes the game and saves: one save,
// which writes the game's history row. Nothing when no game is open.
// A game with a free series or zone still to play is not closed: it goes
// back to its last series step (what the game cut off there had credited is
// taken back, to be credited again as it plays once more on the same
// draws), its bonus game under way is played out as above, and the save
// keeps it open for its machine to play on (`continues`).
// `stop_requested`, when given, is asked before each bonus game: a stop
// signal ends the resume there, saved, with the rest still open for the
// next launch.
InterruptedGame finishInterrupted(UserData& record, bool (*stop_requested)() = nullptr);
// The message for the player; empty when there is nothing to say.
std::string interruptedGameText(const InterruptedGame& done);
