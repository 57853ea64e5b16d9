/*
 * Turns a settled game into one line of space-separated numbers and back, and keeps those lines as
 * rows of the store's history table. appendGame encodes and writes a row, loadGames decodes the
 * rows for display, and historyTotals sums the decoded games. The encoder and decoder share no
 * field list, so a change of order in one must be made in the other.
 */
#include "rules/game_history.h"

#include <sstream>

#include "engine/log.h"
#include "engine/store.h"

namespace {

// The first word of a body: a later layout gets a new one, and old rows
// keep loading.
constexpr const char* kBodyV1 = "g1";
// Keeps a damaged line count from driving the decode loop.
constexpr size_t kMaxLines = 64;  // 50 lines and the special symbols

}  // namespace

std::string encodeGameRecord(const GameRecord& g) {
    std::ostringstream o;
    o << kBodyV1 << ' ' << g.time << ' ' << g.machine << ' ' << g.bet_step << ' ' << g.bet;
    for (const int s : g.stops) o << ' ' << s;
    for (const auto& row : g.window) {
        for (const int v : row) o << ' ' << v;
    }
    // The number of lines goes ahead of the lines themselves, so the decoder knows how many groups
    // of four to read.
    o << ' ' << g.feature << ' ' << g.free_games << ' ' << g.zone_games << ' ' << g.bonus_games << ' '
      << (g.jackpot ? 1 : 0) << ' ' << g.credited << ' ' << g.coins_after << ' ' << (g.resumed ? 1 : 0) << ' '
      << g.lines.size();
    for (const HistoryLine& l : g.lines) o << ' ' << l.line << ' ' << l.symbol << ' ' << l.count << ' ' << l.pay;
    return o.str();
}

bool decodeGameRecord(const std::string& body, GameRecord& out) {
    std::istringstream in(body);
    std::string version;
    if (!(in >> version) || version != kBodyV1) return false;
    // Filled apart from out, so a body that fails halfway leaves the caller's record untouched.
    GameRecord g;
    int jackpot = 0, resumed = 0;
    size_t lines = 0;
    in >> g.time >> g.machine >> g.bet_step >> g.bet;
    for (int& s : g.stops) in >> s;
    for (auto& row : g.window) {
        for (int& v : row) in >> v;
    }
    in >> g.feature >> g.free_games >> g.zone_games >> g.bonus_games >> jackpot >> g.credited >> g.coins_after >>
        resumed >> lines;
    // Once one extraction fails, the later ones fail too, so this single check covers all the
    // fields above.
    if (!in || lines > kMaxLines) return false;
    for (size_t i = 0; i < lines; ++i) {
        HistoryLine l;
        in >> l.line >> l.symbol >> l.count >> l.pay;
        g.lines.push_back(l);
    }
    if (in.fail()) return false;
    std::string rest;
    if (in >> rest) return false;  // more than the row says it holds
    g.jackpot = jackpot != 0;
    g.resumed = resumed != 0;
    // The id is not in the body; it is carried over before the whole record is replaced.
    g.id = out.id;
    out = std::move(g);
    return true;
}

bool appendGame(eng::KeyValueStore& store, const GameRecord& game) {
    if (!store.appendRow(kHistoryTable, game.id, encodeGameRecord(game))) return false;
    // Trimming follows the append, so the new row counts among those kept: with 100 rows stored,
    // the 101st pushes one out.
    return store.trimRows(kHistoryTable, kHistoryKeep);
}

std::vector<GameRecord> loadGames(eng::KeyValueStore& store) {
    std::vector<GameRecord> games;
    const std::vector<eng::KeyValueStore::Row> rows = store.loadRows(kHistoryTable);
    // Walked backwards to put the newest game first, which relies on loadRows giving rising ids.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        GameRecord g;
        g.id = it->id;
        if (!decodeGameRecord(it->body, g)) {
            eng::log("history: game %lld in %s cannot be read; left out", static_cast<long long>(it->id),
                     store.path().c_str());
            continue;
        }
        games.push_back(std::move(g));
    }
    return games;
}

HistoryTotals historyTotals(const std::vector<GameRecord>& games) {
    HistoryTotals t;
    for (const GameRecord& g : games) {
        ++t.spins;
        t.bet += g.bet;
        t.won += g.credited;
        if (g.credited > t.largest_win) t.largest_win = g.credited;
        // Starts count games, while free_games below counts games played: one record with 15 free
        // games adds 1 here and 15 there.
        if (g.feature == kHistoryFree) ++t.free_starts;
        if (g.feature == kHistoryZone) ++t.zone_starts;
        if (g.feature == kHistoryBonus) ++t.bonus_starts;
        if (g.jackpot) ++t.jackpots;
        t.free_games += g.free_games;
        t.zone_games += g.zone_games;
        t.bonus_games += g.bonus_games;
    }
    return t;
}

const char* historyFeatureName(int feature) {
    switch (feature) {
        case kHistoryFree: return "free";
        case kHistoryZone: return "zone";
        case kHistoryBonus: return "bonus";
        default: return "none";
    }
}
