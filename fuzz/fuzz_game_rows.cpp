// The stored games from hostile text: every input is read both as a game in
// play (the record's "PlayingGame") and as a history row body, as the game
// reads them at launch and for the history.
//
// Properties: a value that is read lies within its machine's and bet's
// bounds and comes back unchanged through its encoding; one that is refused
// says why. A game in play that is read is finished as the launch finishes
// it, from coins at the top of their range: it ends, plays no more bonus
// games than may be due, credits no more than it may (what is due, the bonus
// games' awards, the jackpot pool) and never wraps the coins.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/resume_game.h"
#include "engine/log.h"
#include "fuzz_report.h"
#include "rules/amounts.h"
#include "rules/game_history.h"
#include "rules/game_in_play.h"
#include "rules/random.h"
#include "rules/user_data.h"

namespace {

// More than one bonus game can award (collected coins x a multiplier of at
// most 1000 x the bet rate) and far less than a wrapped amount: enough to
// catch a row that steers an award.
constexpr int64_t kBonusAwardBound = int64_t{1} << 50;

// Empty when the row is read; otherwise why it was refused.
std::string readRow(const std::string& text) {
    GameRecord g;
    g.id = 1;
    std::string why;
    if (!decodeGameRecord(text, g, &why)) {
        fuzz::require(!why.empty(), "a history row refused without a reason");
        return why;
    }
    fuzz::require(checkGameRecord(g).empty(), "a history row read outside its bounds");
    GameRecord again;
    again.id = g.id;
    fuzz::require(decodeGameRecord(encodeGameRecord(g), again) && again == g, "a history row changed through its encoding");
    const HistoryTotals t = historyTotals({g, g, g});
    fuzz::require(t.bet >= 0 && t.won >= 0 && t.spins == 3, "history totals went negative");
    return "";
}

// The same for a game in play.
std::string readPlaying(const std::string& text) {
    GameInPlay game;
    std::string why;
    if (!game.decode(text, &why)) {
        fuzz::require(!why.empty(), "a game in play refused without a reason");
        fuzz::require(!game.open, "a refused game in play was left open");
        return why;
    }
    if (!game.open) return "";  // the empty value: no game
    fuzz::require(checkGameInPlay(game).empty(), "a game in play read outside its bounds");
    GameInPlay again;
    fuzz::require(again.decode(game.encode()) && again.encode() == game.encode(),
                  "a game in play changed through its encoding");

    // Finished as at launch, with no store open (the save is dropped).
    setRandomSeed(1);
    UserData record;
    record.coins = INT64_MAX - 1000;
    record.jackpot = 5088825;
    record.game = game;
    const int64_t coins_before = record.coins;
    const int64_t bound = satAdd(satAdd(game.due, satMul<int64_t>(game.bonus_due, kBonusAwardBound)),
                                 game.jackpot_due ? record.jackpot : int64_t{0});
    const InterruptedGame done = finishInterrupted(record);
    fuzz::require(done.finished && !record.game.open, "an interrupted game was not finished");
    fuzz::require(done.bonus_played <= kMaxBonusDue, "more bonus games played out than may be due");
    fuzz::require(done.credited >= 0 && done.credited <= bound, "an interrupted game credited more than it may");
    fuzz::require(record.coins >= coins_before, "the coins went down or wrapped");
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string row = readRow(text);
    const std::string playing = readPlaying(text);
    if (row.empty() || playing.empty()) {
        fuzz::accepted();
    } else {
        // Each reader refuses the other's values; the reason that counts is
        // the one of the reader the value looks meant for.
        fuzz::rejected(text.rfind("p", 0) == 0 ? "game in play: " + playing : "history row: " + row);
    }
    eng::clearRecordedLog();
    return 0;
}
