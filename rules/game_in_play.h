// The paid game under way, kept in the player's record so that a process
// that ends mid-game (killed, crashed, power cut) loses none of what the
// game had settled.
//
// A paid spin's outcome is settled when it starts; what it will credit is
// written as `due` in the same record save that takes its bet. Every later
// credit moves coins from `due` to the game's `credited` in the save that
// credits them; the free games and zone games it leads to add their own
// settled wins to `due` in the save after their evaluation. When nothing is
// due and no feature of the game is left, the save that sees it writes the
// game's history row (rules/game_history.h) and the game is over.
//
// At the next launch a game still open is finished (app/resume_game.h):
// what is due is credited, a bonus game under way is played out (the math
// tool's player model), a jackpot award still due is paid, and the row is
// written, in one save.
//
// Driven by the spin cycles (machines/spin_normal.cpp, spin_series.cpp), the
// bonus games' award (bonus/jackpot_screen.cpp), the jackpot award
// (bonus/jackpot.cpp), and the master layer's launch (app/slot.cpp). Saved
// by UserData::saveUserData under the key "PlayingGame".
#pragma once

#include <cstdint>
#include <string>

#include "rules/amounts.h"
#include "rules/game_history.h"
#include "rules/random.h"
#include "settle/bonus_play.h"

// A game plays its bonus games one at a time: each is credited before the
// next can start, so no more than this many are ever due at once.
constexpr int kMaxBonusDue = 1;

class GameInPlay {
public:
    bool open = false;             // a paid spin took its bet and its game is not over
    GameRecord record;             // the game so far (credited: what it has credited up to now)
    int64_t due = 0;               // settled and not yet credited, coins
    int bonus_due = 0;             // bonus games started and not yet credited
    bool jackpot_due = false;      // the jackpot award was won and is not yet paid
    bool feature_running = false;  // a series, the zone or a bonus game of this game is still to play
    uint32_t bet_rate = 0;         // the machine's bet rate at the spin's bet step (a bonus played out)

    // The bonus game under way, as far as it has gone: where its draws
    // began on the game's random source, and the award its gate pick showed.
    enum class BonusStage { None, Playing, Picked };
    BonusStage bonus_stage = BonusStage::None;
    RandomPosition bonus_from;  // Playing, Picked: the source's position as the game began
    int64_t bonus_award = 0;    // Picked: what the game will credit
    BonusPlay bonus_play;       // Playing: what the player has decided so far (settle/bonus_play.h)

    // A paid spin took its bet: `spin` holds its settled outcome (id, time,
    // machine, bet, stops, window, lines, feature, jackpot). Nothing changes
    // while another game is open (logged): that one is finished first.
    void start(const GameRecord& spin, int64_t due_now, int bonus_games_due, bool features, uint32_t rate);
    // A game of a series or the zone settled `amount` still to be credited.
    void settle(int64_t amount);
    // A free game or a zone game of this game began; a bonus game was won in one.
    void playedFreeGame() { if (open) countUp(record.free_games); }
    void playedZoneGame() { if (open) countUp(record.zone_games); }
    void bonusStarted() { if (open) countUp(bonus_due); }
    // The bonus game due began drawing at `from` / its gate was picked and
    // shows `award`: saved before any of it is seen, so an interruption
    // replays the same draws or credits that award.
    void bonusBegan(RandomPosition from);
    // The player decided another step of the bonus game under way (a tap, a
    // coin caught or landed): `play` is all of it so far.
    void bonusDecided(const BonusPlay& play);
    void bonusPicked(int64_t award);
    // `amount` of what was due is in the coins now.
    void credit(int64_t amount);
    // A bonus game of this game credited its award.
    void creditBonus(int64_t award);
    // The jackpot award paid `amount`.
    void creditJackpot(int64_t amount);
    // Play is back in normal play after the game's features.
    void featuresOver() { feature_running = false; }

    // Nothing due and no feature left: the next save writes the row.
    bool complete() const { return open && due == 0 && bonus_due == 0 && !jackpot_due && !feature_running; }

    // The "PlayingGame" value and back (a value of the earlier format, with
    // no bonus stage, still reads); decode is false (and the game
    // closed) for a value that is not one or that holds more than its own
    // machine and bet can have settled (checkGameInPlay); `why` then says
    // what was wrong.
    std::string encode() const;
    bool decode(const std::string& text, std::string* why = nullptr);
};

// Empty when `g` is a game the machines could have left: its row passes
// checkGameRecord, its bet rate is the bet table's for its machine and bet
// step, at most kMaxBonusDue bonus games are due, and what is due is no more
// than its spins can pay (maxSpinPay for the paid spin and each free and
// zone game it played), and a bonus stage only with a bonus game due, its
// award a whole number of bet rates within the top multiplier of the most
// coins a game collects, its decisions only while it is played and within
// what its machine's game lets a player decide (checkBonusPlay). Otherwise
// what is out of bounds.
std::string checkGameInPlay(const GameInPlay& g);
