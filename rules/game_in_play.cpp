/*
 * Keeps the account of one paid game. start opens it with the spin's settled outcome, settle
 * raises due, and the credit methods add what was paid to record.credited. settle and the credit
 * methods ignore calls while no game is open. encode and decode carry the whole state through one
 * line of text, so the two must agree on field order.
 */
#include "rules/game_in_play.h"

#include <sstream>

#include "engine/log.h"

namespace {

// First word of the encoded text. Changing the fields without changing this tag would let decode
// misread text saved earlier.
constexpr const char* kValueV1 = "p1";

}  // namespace

void GameInPlay::start(const GameRecord& spin, int64_t due_now, int bonus_games_due, bool features, uint32_t rate) {
    if (open) {
        // Only a fault of the cycles gets here; the open game keeps its due.
        eng::log("game: game %lld is still open when game %lld starts; the new one is not tracked",
                 static_cast<long long>(record.id), static_cast<long long>(spin.id));
        return;
    }
    open = true;
    record = spin;
    // The credit methods add to this, so it must start at 0 whatever the spin record carried.
    record.credited = 0;
    due = due_now;
    bonus_due = bonus_games_due;
    jackpot_due = spin.jackpot;
    feature_running = features;
    bet_rate = rate;
}

void GameInPlay::settle(int64_t amount) {
    if (open && amount > 0) due += amount;
}

void GameInPlay::credit(int64_t amount) {
    if (!open || amount <= 0) return;
    record.credited += amount;
    due -= amount;
    // With 50 due, a credit of 80 logs 30 and leaves due at 0, while record.credited keeps the
    // full 80. A negative due would keep complete() false and make decode refuse the saved text.
    if (due < 0) {
        eng::log("game: game %lld credited %lld more than it had settled", static_cast<long long>(record.id),
                 static_cast<long long>(-due));
        due = 0;
    }
}

void GameInPlay::creditBonus(int64_t award) {
    if (!open) return;
    if (bonus_due > 0) --bonus_due;
    ++record.bonus_games;
    // The award never passed through due, so due stays as it is.
    if (award > 0) record.credited += award;
}

void GameInPlay::creditJackpot(int64_t amount) {
    if (!open) return;
    jackpot_due = false;
    if (amount > 0) record.credited += amount;
}

std::string GameInPlay::encode() const {
    if (!open) return "";
    std::ostringstream o;
    // The game record comes last because decode takes the whole rest of the line as its body.
    o << kValueV1 << ' ' << record.id << ' ' << due << ' ' << bonus_due << ' ' << (jackpot_due ? 1 : 0) << ' '
      << (feature_running ? 1 : 0) << ' ' << bet_rate << ' ' << encodeGameRecord(record);
    return o.str();
}

bool GameInPlay::decode(const std::string& text) {
    *this = GameInPlay();
    if (text.empty()) return true;
    std::istringstream in(text);
    std::string version;
    // Filled aside, so a failed read leaves this object as the closed game set above.
    GameInPlay g;
    int jackpot = 0, features = 0;
    if (!(in >> version) || version != kValueV1) return false;
    in >> g.record.id >> g.due >> g.bonus_due >> jackpot >> features >> g.bet_rate;
    std::string body;
    std::getline(in >> std::ws, body);
    // A number that failed to parse above leaves the stream failed, so this one test covers those
    // reads too.
    if (!in || g.due < 0 || g.bonus_due < 0 || !decodeGameRecord(body, g.record)) return false;
    g.open = true;
    g.jackpot_due = jackpot != 0;
    g.feature_running = features != 0;
    *this = std::move(g);
    return true;
}
