/*
 * Turns settled games into one-line rows of numbers and back, keeps them in the store's row table
 * and sums them up. Encoding and decoding walk the fields in the same order, with nothing in the
 * row naming them, so the two have to change together. Encoding writes what it is given; the
 * bounds are applied on the way back, where a row that fails checkGameRecord is refused. Loading
 * logs such a row with the reason and goes on to the next.
 */
#include "rules/game_history.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "engine/log.h"
#include "engine/store.h"
#include "rules/amounts.h"
#include "rules/game_tables.h"

namespace {

// The first word of a body: a later layout gets a new one, and old rows
// keep loading.
constexpr const char* kBodyV1 = "g1";
constexpr size_t kMaxLines = 64;  // 50 lines and the special symbols

}  // namespace

// The pay count is written just before the pays because the row has no end mark: two pays give a 2
// and then eight numbers.
std::string encodeGameRecord(const GameRecord& g) {
    std::ostringstream o;
    o << kBodyV1 << ' ' << g.time << ' ' << g.machine << ' ' << g.bet_step << ' ' << g.bet;
    for (const int s : g.stops) o << ' ' << s;
    for (const auto& row : g.window) {
        for (const int v : row) o << ' ' << v;
    }
    o << ' ' << g.feature << ' ' << g.free_games << ' ' << g.zone_games << ' ' << g.bonus_games << ' '
      << (g.jackpot ? 1 : 0) << ' ' << g.credited << ' ' << g.coins_after << ' ' << (g.resumed ? 1 : 0) << ' '
      << g.lines.size();
    for (const HistoryLine& l : g.lines) o << ' ' << l.line << ' ' << l.symbol << ' ' << l.count << ' ' << l.pay;
    return o.str();
}

// Divides before multiplying, so the result is a whole number of bet rates: with a top rate of 100
// and a rate of 10 it is 21474836 * 10 = 214748360. Machine 0 is turned away although it is below
// kBetMachines.
int64_t maxSpinPay(int machine, int bet_step) {
    if (machine < 1 || machine >= kBetMachines || bet_step < 0 || bet_step >= kBetSteps) return 0;
    const auto m = static_cast<unsigned>(machine);
    const int64_t top = getBetRate(m, kBetSteps - 1);
    if (top <= 0) return 0;
    return INT32_MAX / top * getBetRate(m, static_cast<unsigned>(bet_step));
}

// Machine and bet step come first because later checks use them to look up the bet and the pay
// bound. The first bound broken is the one reported.
std::string checkGameRecord(const GameRecord& g) {
    if (g.machine < 1 || g.machine >= kBetMachines) return "machine " + std::to_string(g.machine) + " is not one";
    if (g.bet_step < 0 || g.bet_step >= kBetSteps) return "bet step " + std::to_string(g.bet_step) + " is not one";
    const int64_t bet = getBetCoin(static_cast<unsigned>(g.machine), static_cast<unsigned>(g.bet_step), kWinLines);
    if (g.bet != bet) {
        return "bet " + std::to_string(g.bet) + " is not the " + std::to_string(bet) + " of machine " +
               std::to_string(g.machine) + " at bet step " + std::to_string(g.bet_step);
    }
    for (const int s : g.stops) {
        if (s < 0 || s >= kStripLength) return "stop " + std::to_string(s) + " is off the strip";
    }
    for (const auto& row : g.window) {
        for (const int v : row) {
            if (v < 0 || v >= kSymbolIds) return "window symbol " + std::to_string(v) + " is not one";
        }
    }
    if (g.feature < kHistoryNoFeature || g.feature > kHistoryBonus) {
        return "feature " + std::to_string(g.feature) + " is not one";
    }
    if (g.free_games < 0 || g.zone_games < 0 || g.bonus_games < 0) return "a game count is negative";
    // Widened before adding: two counts near the int limit, read from a damaged row, would
    // overflow an int sum.
    const int64_t games = int64_t{g.free_games} + g.zone_games;
    if (games > kMaxGamesInGame) return std::to_string(games) + " free and zone games are more than a game plays";
    // The paid spin and each game after it can win one bonus game: 3 free and 2 zone games make 6
    // spins and so at most 6 bonus games.
    if (g.bonus_games > games + 1) {
        return std::to_string(g.bonus_games) + " bonus games from " + std::to_string(games + 1) + " spins";
    }
    if (g.credited < 0) return "credited " + std::to_string(g.credited) + " is negative";
    const int64_t most = maxSpinPay(g.machine, g.bet_step);
    for (const HistoryLine& l : g.lines) {
        if (l.line < 0 || l.line > kLines) return "line " + std::to_string(l.line) + " is not one";
        if (l.symbol < 1 || l.symbol > kPaySymbols) return "pay symbol " + std::to_string(l.symbol) + " is not one";
        if (l.count < 1 || l.count > kReels) return "pay count " + std::to_string(l.count) + " is not one";
        if (l.pay < 0 || l.pay > most) return "pay " + std::to_string(l.pay) + " is more than a spin pays";
    }
    return "";
}

// Parses into a local record and moves it to `out` at the end, so a refused body leaves `out` as
// it was.
bool decodeGameRecord(const std::string& body, GameRecord& out, std::string* why) {
    const auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    std::istringstream in(body);
    std::string version;
    if (!(in >> version) || version != kBodyV1) return refuse("not a game row");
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
    // A failed read makes the later ones fail too, so one test here covers the whole fixed part.
    if (!in) return refuse("a number is missing or not one");
    // Tested before the loop, so a damaged count cannot make the vector grow without end. A count
    // of -1 also ends here, since reading it into a size_t wraps it to a huge value.
    if (lines > kMaxLines) return refuse(std::to_string(lines) + " pays are more than a spin has");
    for (size_t i = 0; i < lines; ++i) {
        HistoryLine l;
        in >> l.line >> l.symbol >> l.count >> l.pay;
        g.lines.push_back(l);
    }
    if (in.fail()) return refuse("a pay is missing or not numbers");
    std::string rest;
    if (in >> rest) return refuse("more than the row says it holds");
    g.jackpot = jackpot != 0;
    g.resumed = resumed != 0;
    if (std::string bad = checkGameRecord(g); !bad.empty()) return refuse(std::move(bad));
    g.id = out.id;
    out = std::move(g);
    return true;
}

bool appendGame(eng::KeyValueStore& store, const GameRecord& game) {
    if (!store.appendRow(kHistoryTable, game.id, encodeGameRecord(game))) return false;
    return store.trimRows(kHistoryTable, kHistoryKeep, kHistoryTrimSlack);
}

std::vector<GameRecord> loadGames(eng::KeyValueStore& store) {
    std::vector<GameRecord> games;
    const std::vector<eng::KeyValueStore::Row> rows = store.loadRows(kHistoryTable);
    // Rows past the newest kHistoryKeep wait for the next trim.
    const size_t shown = std::min(rows.size(), static_cast<size_t>(kHistoryKeep));
    // Walks backwards from the last row, so it relies on loadRows giving rising ids. With 130 rows
    // it visits the last 100; an unreadable one among them is not made up for by an older row, so
    // 99 games come back.
    for (auto it = rows.rbegin(); it != rows.rbegin() + static_cast<std::ptrdiff_t>(shown); ++it) {
        GameRecord g;
        g.id = it->id;
        std::string why;
        if (it->id < 1 || it->id > kMaxGameId) why = "its id is out of range";
        if (why.empty() && !decodeGameRecord(it->body, g, &why)) why = why.empty() ? "unreadable" : why;
        if (!why.empty()) {
            eng::log("history: game %lld in %s cannot be read (%s); left out", static_cast<long long>(it->id),
                     store.path().c_str(), why.c_str());
            continue;
        }
        games.push_back(std::move(g));
    }
    return games;
}

// The starts count what the paid spin itself set off, the game counts what was played: a zone
// reached from a free series adds to zone_games but not to zone_starts.
HistoryTotals historyTotals(const std::vector<GameRecord>& games) {
    HistoryTotals t;
    // Rows are read within bounds, but a caller may hand any games in.
    for (const GameRecord& g : games) {
        countUp(t.spins);
        addTo(t.bet, g.bet);
        addTo(t.won, g.credited);
        if (g.credited > t.largest_win) t.largest_win = g.credited;
        if (g.feature == kHistoryFree) countUp(t.free_starts);
        if (g.feature == kHistoryZone) countUp(t.zone_starts);
        if (g.feature == kHistoryBonus) countUp(t.bonus_starts);
        if (g.jackpot) countUp(t.jackpots);
        addTo(t.free_games, g.free_games);
        addTo(t.zone_games, g.zone_games);
        addTo(t.bonus_games, g.bonus_games);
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
