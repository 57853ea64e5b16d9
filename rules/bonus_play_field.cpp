/*
 * Writes and reads the bonus game's decisions as space-separated numbers; taps 3, tap_frame 40 and
 * coins 5 and 2 become "3 40 2 5 2 ".
 */
#include "rules/bonus_play_field.h"

#include <sstream>

std::string encodeBonusPlay(const BonusPlay& play) {
    if (play.empty()) return "";
    std::ostringstream o;
    o << play.taps << ' ' << play.tap_frame << ' ' << play.coins.size() << ' ';
    for (int v : play.coins) o << v << ' ';
    return o.str();
}

bool readBonusPlay(std::istream& in, BonusPlay& play, std::string* why) {
    const auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    play = {};
    in >> std::ws;
    // Peeking does not consume the letter, so the history row is still whole for the next reader.
    if (in.peek() == 'g') return true;  // the history row: nothing decided
    long long coins = 0;
    if (!(in >> play.taps >> play.tap_frame >> coins)) return refuse("a number is missing or not one");
    // Read no further than a game's coins, whatever the count says.
    if (coins < 0 || coins > kCoinDrops) {
        return refuse(std::to_string(coins) + " coins decided, at most " + std::to_string(kCoinDrops) + " fall");
    }
    // The count is bounded by now, so a damaged number cannot ask for a huge allocation.
    play.coins.resize(static_cast<size_t>(coins));
    for (int& v : play.coins) in >> v;
    // One check is enough: once a read fails, the stream stays failed through the rest of the
    // loop.
    if (!in) return refuse("a coin is missing or not a number");
    return true;
}
