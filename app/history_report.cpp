/*
 * Turns stored game records into JSON text and prints them, one line for each game. printHistory
 * reads the whole list and closes the store before it writes anything, so a failed read leaves the
 * output empty. gameRecordJson builds a line by appending to one string, with small helpers for
 * integers and integer arrays.
 */
#include "app/history_report.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/json_text.h"
#include "engine/log.h"
#include "engine/store.h"

namespace {

// Coins pass 2^31 and must print whole, so integers do not go through the
// six-digit number format of the dumps.
void field(std::string& out, const char* name, int64_t v) {
    // The comma comes first, so this cannot write the first member of an object: id and line are
    // written by hand. The name goes in unescaped.
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(v);
}

void intArray(std::string& out, const int* v, int n) {
    out += '[';
    for (int i = 0; i < n; ++i) {
        if (i) out += ',';
        out += std::to_string(v[i]);
    }
    out += ']';
}

}  // namespace

std::string gameRecordJson(const GameRecord& g) {
    std::string out = "{\"id\":" + std::to_string(g.id);
    field(out, "time", g.time);
    field(out, "machine", g.machine);
    field(out, "bet_step", g.bet_step);
    field(out, "bet", g.bet);
    out += ",\"stops\":";
    intArray(out, g.stops, kReels);
    out += ",\"window\":[";
    for (int r = 0; r < kVisibleRows; ++r) {
        if (r) out += ',';
        intArray(out, g.window[r], kReels);
    }
    out += "],\"lines\":[";
    for (size_t i = 0; i < g.lines.size(); ++i) {
        const HistoryLine& l = g.lines[i];
        if (i) out += ',';
        out += "{\"line\":" + std::to_string(l.line);
        field(out, "symbol", l.symbol);
        field(out, "count", l.count);
        field(out, "pay", l.pay);
        out += '}';
    }
    out += "],\"feature\":";
    appendJsonString(out, historyFeatureName(g.feature));
    field(out, "free_games", g.free_games);
    field(out, "zone_games", g.zone_games);
    field(out, "bonus_games", g.bonus_games);
    out += ",\"jackpot\":";
    out += g.jackpot ? "true" : "false";
    field(out, "credited", g.credited);
    field(out, "coins_after", g.coins_after);
    out += ",\"resumed\":";
    out += g.resumed ? "true" : "false";
    out += '}';
    return out;
}

int printHistory(const std::string& save_dir, std::FILE* out) {
    std::error_code ec;
    // With an error code passed, a path that cannot be examined counts as absent instead of
    // throwing.
    if (!std::filesystem::exists(save_dir + "/store.db", ec)) {
        // Nothing played here yet: no games, and no store made by looking.
        eng::log("history: no record in %s", save_dir.c_str());
        return 0;
    }
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    // Only looked at: a damaged or foreign file is the game's to deal with.
    if (!store.openToRead(save_dir)) {
        eng::log("history: cannot read the store in %s", save_dir.c_str());
        return 1;
    }
    // A read that fails inside loadGames shows here only as a change in this counter, so it is
    // sampled before and after, while the store is still open.
    const uint64_t failures = store.readFailures();
    const std::vector<GameRecord> games = loadGames(store);
    const bool read_whole = store.readFailures() == failures;
    store.close();
    if (!read_whole) {
        eng::log("history: cannot read the games in %s", save_dir.c_str());
        return 1;
    }
    bool written = true;
    // Walked from the back to print the oldest game first; the first failed write ends the loop.
    for (auto it = games.rbegin(); it != games.rend() && written; ++it) {
        const std::string line = gameRecordJson(*it);
        written = std::fputs(line.c_str(), out) >= 0 && std::fputc('\n', out) != EOF;
    }
    // Buffered output may fail only when flushed, so a full disk can show up here after each fputs
    // succeeded.
    if (!written || std::fflush(out) != 0) {
        eng::log("history: cannot write to standard output (%s)", std::strerror(errno));
        return 1;
    }
    return 0;
}
