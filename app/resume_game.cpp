#include "app/resume_game.h"

#include "bonus/bonus_random.h"
#include "bonus/bonus_sim.h"
#include "bonus/jackpot_award.h"
#include "engine/log.h"
#include "rules/amounts.h"
#include "rules/number_text.h"
#include "rules/user_data.h"

InterruptedGame finishInterrupted(UserData& record, bool (*stop_requested)()) {
    InterruptedGame done;
    GameInPlay& game = record.game;
    if (!game.open) return done;
    done.finished = true;
    const int64_t before = game.record.credited;

    // The games of a series not yet begun were never settled; what the
    // series had collected is.
    // The game was read within its machine's and bet's bounds (GameInPlay::decode).
    const int64_t due = game.due;
    addTo(record.coins, due);
    game.credit(due);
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
    game.featuresOver();
    game.record.resumed = true;
    done.won = game.record.credited;
    done.credited = done.won - before;
    eng::log("game: game %lld was interrupted; %lld coins credited now (%lld in all)",
             static_cast<long long>(game.record.id), static_cast<long long>(done.credited),
             static_cast<long long>(done.won));
    record.saveUserData();
    return done;
}

std::string interruptedGameText(const InterruptedGame& done) {
    if (!done.finished || (done.credited == 0 && done.bonus_played == 0)) return "";
    std::string text = "Your last game was interrupted.\n";
    if (done.bonus_played > 0) text += "Its bonus game was played out.\n";
    if (done.jackpot_paid) text += "The JACKPOT was paid.\n";
    text += convertNumber(done.credited) + " coins were credited.";
    return text;
}
