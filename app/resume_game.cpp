#include "app/resume_game.h"

#include <algorithm>

#include "bonus/bonus_random.h"
#include "bonus/bonus_sim.h"
#include "bonus/jackpot_award.h"
#include "engine/log.h"
#include "rules/amounts.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/user_data.h"
#include "settle/free_series.h"

namespace {

// A paid spin cut off before its settlement step has not counted what that
// step counts: the features it started, its long-symbol lines and the
// win's experience. Counted here from its row, as the step would have.
void countUnshownSettlement(UserData& record) {
    GameInPlay& g = record.game;
    if (g.older_format || g.spin_counted) return;
    const GameRecord& r = g.record;
    if (r.feature == kHistoryFree) countUp(record.free_game_count);
    if (r.feature == kHistoryBonus) countUp(record.bonus_game_count);
    if (r.feature == kHistoryZone) countUp(record.high_game_count);
    int64_t pay = 0;
    for (const HistoryLine& l : r.lines) {
        addTo(pay, l.pay);
        if (l.line != 0 && l.symbol == kPicLong && l.count >= 4) addTo(record.long_pic_count, 1);
    }
    const auto win = static_cast<uint32_t>(std::clamp<int64_t>(pay, 0, UINT32_MAX));
    addTo(record.experience, getExValue(static_cast<unsigned>(r.bet), win));
    record.updateExpToLevel();
    g.spin_counted = true;
}

// A game whose paid spin won a series that the cut came before: the series
// from its first game, on the draws of this launch.
SeriesPoint seriesNotBegun(const UserData& record) {
    const GameInPlay& g = record.game;
    SeriesPoint p;
    const bool free = g.record.feature == kHistoryFree;
    if (!g.feature_running || (!free && g.record.feature != kHistoryZone) || g.record.free_games != 0 ||
        g.record.zone_games != 0 || g.bonus_due != 0)
        return p;
    const int symbol = free ? kPicFree : kPicHight;
    int reels = 0;
    for (const HistoryLine& l : g.record.lines)
        if (l.line == 0 && l.symbol == symbol) reels = l.count;
    const int games = free ? freeGamesFor(g.record.machine, reels) : zoneGamesFor(g.record.machine, reels);
    if (games <= 0) return p;
    p.mode = free ? SeriesPoint::Mode::Free : SeriesPoint::Mode::Zone;
    (free ? p.free_num : p.zone_num) = games;
    // A free series pays the spin's own win with its total; the zone's start
    // pays it at once (below, with what is due).
    if (free) p.free_total = g.due;
    // It draws on from where the paid spin's settlement left the source,
    // as it would have (nothing decided draws in between); a row without
    // that position plays it on this launch's draws.
    p.from = g.settled_at;
    p.draws_saved = g.settled_at.words != 0;
    keepTallies(record, p);
    return p;
}

// The game goes back to where its series point stands: what the game it
// cut off had counted and credited since is taken back, to be counted again
// as that game plays again on the same draws.
void rewindToPoint(UserData& record) {
    GameInPlay& g = record.game;
    const SeriesPoint& p = g.series;
    const int64_t back = g.record.credited - p.credited;  // checked: never negative
    record.coins = record.coins > back ? record.coins - back : 0;
    g.record.credited = p.credited;
    g.due = p.due;
    g.record.free_games = p.free_games;
    g.record.zone_games = p.zone_games;
    g.record.bonus_games = p.bonus_games;
    g.bonus_due = 0;
    g.bonus_stage = GameInPlay::BonusStage::None;
    g.bonus_from = {};
    g.bonus_award = 0;
    if (p.experience <= record.experience) record.experience = p.experience;
    if (p.won_free <= record.free_game_count) record.free_game_count = p.won_free;
    if (p.won_bonus <= record.bonus_game_count) record.bonus_game_count = p.won_bonus;
    if (p.won_zone <= record.high_game_count) record.high_game_count = p.won_zone;
    if (p.won_long <= record.long_pic_count) record.long_pic_count = p.won_long;
    record.updateExpToLevel();
    if (back > 0) {
        eng::log("game: game %lld goes on from its last series step; %lld coins of the game cut off are credited again as it plays",
                 static_cast<long long>(g.record.id), static_cast<long long>(back));
    }
}

}  // namespace

InterruptedGame finishInterrupted(UserData& record, bool (*stop_requested)()) {
    InterruptedGame done;
    GameInPlay& game = record.game;
    if (!game.open) return done;
    done.finished = true;
    int64_t before = game.record.credited;
    countUnshownSettlement(record);

    // A series or zone under way plays on in its machine (p1 and p2 values
    // kept none: their series' games not yet begun are dropped, as then).
    if (!game.older_format && !game.series.active()) {
        game.series = seriesNotBegun(record);
        if (game.series.mode == SeriesPoint::Mode::Zone) {
            const int64_t start_pay = game.due;
            addTo(record.coins, start_pay);
            game.credit(start_pay);
            game.series.credited = game.record.credited;
            game.series.due = game.due;
        }
    }
    done.continues = game.series.active();
    if (done.continues && !game.series.after_bonus) {
        rewindToPoint(record);
        // What the game cut off takes back is not a credit of this launch.
        before = std::min(before, game.record.credited);
    }
    if (!done.continues) {
        // The game was read within its machine's and bet's bounds (GameInPlay::decode).
        const int64_t due = game.due;
        addTo(record.coins, due);
        game.credit(due);
    }
    while (game.bonus_due > 0) {
        if (stop_requested && stop_requested()) {
            done.stopped = true;
            break;
        }
        int64_t award = 0;
        if (game.bonus_stage == GameInPlay::BonusStage::Picked) {
            award = game.bonus_award;  // the pick was shown: exactly that
        } else if (game.bonus_stage == GameInPlay::BonusStage::Playing) {
            // The draws the game had taken and would have taken, from where
            // it began; the model plays on from what the player decided.
            RandomReplay rng(game.bonus_from);
            award = simulateBonusGame(game.record.machine, rng, BonusPlayerModel{}, game.bet_rate, game.bonus_play)
                        .award;
            // A series after it draws on from where the played-out game stopped.
            if (done.continues) {
                game.series.from = rng.position();
                game.series.draws_saved = true;
            }
        } else {
            // Due but not yet begun (or saved before its stage was kept).
            GameBonusRandom rng;
            award = simulateBonusGame(game.record.machine, rng, BonusPlayerModel{}, game.bet_rate).award;
        }
        addTo(record.coins, award);
        game.creditBonus(award);
        ++done.bonus_played;
    }
    if (done.stopped) {
        done.continues = false;  // the process ends; the next launch plays it on
        done.won = game.record.credited;
        done.credited = done.won - before;
        eng::log("game: game %lld was interrupted; %lld coins credited now, the rest at the next launch (stopped)",
                 static_cast<long long>(game.record.id), static_cast<long long>(done.credited));
        record.saveUserData();
        return done;
    }
    if (game.jackpot_due) {
        const JackpotPayout paid = payJackpot(record.coins, record.jackpot);
        record.coins = paid.coins;
        record.jackpot = paid.pool;
        game.creditJackpot(paid.paid);
        done.jackpot_paid = true;
    }
    game.record.resumed = true;
    done.won = game.record.credited;
    done.credited = done.won - before;
    if (done.continues) {
        // The machine opens into the series (machines/series_resume.h); its
        // end writes the row.
        eng::log("game: game %lld was interrupted; it continues in its %s (%lld coins credited now)",
                 static_cast<long long>(game.record.id),
                 game.series.mode == SeriesPoint::Mode::Free ? "free games" : "zone",
                 static_cast<long long>(done.credited));
        record.saveUserData();
        return done;
    }
    game.featuresOver();
    eng::log("game: game %lld was interrupted; %lld coins credited now (%lld in all)",
             static_cast<long long>(game.record.id), static_cast<long long>(done.credited),
             static_cast<long long>(done.won));
    record.saveUserData();
    return done;
}

std::string interruptedGameText(const InterruptedGame& done) {
    if (done.continues) {
        std::string text = "Your last game was interrupted. It continues now.";
        if (done.bonus_played > 0) text += "\nIts bonus game was played out.";
        if (done.jackpot_paid) text += "\nThe JACKPOT was paid.";
        if (done.credited > 0) text += "\n" + convertNumber(done.credited) + " coins were credited.";
        return text;
    }
    if (!done.finished || (done.credited == 0 && done.bonus_played == 0)) return "";
    std::string text = "Your last game was interrupted.\n";
    if (done.bonus_played > 0) text += "Its bonus game was played out.\n";
    if (done.jackpot_paid) text += "The JACKPOT was paid.\n";
    text += convertNumber(done.credited) + " coins were credited.";
    return text;
}
