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

// Where a free-game series or the zone of a game stands between two of its
// games: what the machine needs to play on from there (its counters, the
// series' total, the wild state a free game carries to the next, where the
// next game's draws start on the random source) and what the game and the
// record held at that moment, so that a launch can take back what a game
// cut off half way had counted before playing it again on the same draws.
struct SeriesPoint {
    enum class Mode { None = 0, Free = 1, Zone = 2 };
    // What comes next: a game of the series, the free series' pay, or the
    // series' close (its pay is in, or the zone's last game is over).
    enum class Next { Game = 0, Pay = 1, Close = 2 };
    Mode mode = Mode::None;
    Next next = Next::Game;
    // Taken as a bonus game of the series began or ended: the game before it
    // is over and is not played again (its bonus game is finished by itself).
    bool after_bonus = false;
    // `from` is where the next game draws; false after a bonus game, whose
    // draws ran on past it (the resume then plays on from where it stands).
    bool draws_saved = true;
    int32_t free_count = 0, free_num = 0;   // free games played / of the series
    int32_t zone_count = 0, zone_num = 0;   // zone games played / of the zone
    int32_t free_stock = 0, zone_stock = 0;  // series won inside the other
    int64_t free_total = 0;                 // the free series' collected win, paid at its end
    int32_t hold[kReels] = {};              // machine 1: games each reel stays a wild reel
    bool holding = false;                   // machine 1: some reel holds
    uint32_t sticky = 0;                    // machine 3: cells wild for the series, bit reel * 4 + row
    // (Machine 2's dropped cells are drawn by each game from its own draws:
    // a point between games has none to keep.)
    RandomPosition from;
    // The game and the record as the point was taken.
    int64_t credited = 0, due = 0;
    int32_t free_games = 0, zone_games = 0, bonus_games = 0;
    int64_t experience = 0;
    int32_t won_free = 0, won_bonus = 0, won_zone = 0, won_long = 0;  // the record's feature counts

    bool active() const { return mode != Mode::None; }
    bool operator==(const SeriesPoint&) const = default;
};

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

    // Where the random source stood once the paid spin was settled (start):
    // a series it won and that had not begun at an interruption draws on
    // from there, as it would have.
    RandomPosition settled_at;
    // The paid spin's settlement has counted its features and the win's
    // experience (the spin cycle's settlement step, saved with it).
    bool spin_counted = false;
    // The series or zone under way (machines/series_resume.cpp keeps it).
    SeriesPoint series;
    // Read from a value of a format that kept no series (p1, p2): an
    // interruption finishes it as those versions did. Not saved.
    bool older_format = false;

    // A paid spin took its bet: `spin` holds its settled outcome (id, time,
    // machine, bet, stops, window, lines, feature, jackpot). Nothing changes
    // while another game is open (logged): that one is finished first.
    void start(const GameRecord& spin, int64_t due_now, int bonus_games_due, bool features, uint32_t rate);
    // A game of a series or the zone settled `amount` still to be credited.
    void settle(int64_t amount);
    // A free game or a zone game of this game began; a bonus game was won in one.
    void spinCounted() { if (open) spin_counted = true; }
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
    void featuresOver() {
        feature_running = false;
        series = {};
    }

    // Nothing due and no feature left: the next save writes the row.
    bool complete() const { return open && due == 0 && bonus_due == 0 && !jackpot_due && !feature_running; }

    // The "PlayingGame" value and back (values of the earlier formats, with
    // no bonus stage or no series, still read); decode is false (and the game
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
// what its machine's game lets a player decide (checkBonusPlay), and a series
// point only for a game with a feature still to play, its counters within
// kMaxGamesInGame, its wild state its machine's, its total within what its
// games can pay and its tallies no more than the game's now. Otherwise what
// is out of bounds.
std::string checkGameInPlay(const GameInPlay& g);
