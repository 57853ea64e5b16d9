// killtest: the coin ledger under SIGKILL. Starts the game headless on one
// save folder again and again, with seeded auto-play, and kills it at a
// random moment of each run; after every kill it reads the store as the
// sqlite3 shell would (never through the game's code) and checks that the
// record is whole and that the coins are what the ledger says:
//
//   coins = 2,500,000 - bets + credits of every game the history ever held
//           - bet + credited so far of the game still open
//           + the coin shop's, login roulette's and social post's credits
//
// A row once seen must never change, a game seen open must come back as a
// row that credited at least what it had settled, and a game id is kept once
// (the table's key). A game interrupted in a series or zone plays on at the
// next launch: its row must then show every free game and zone game it
// still owed at the kill, and every bonus game under way ended. The runs are steered at the moments that matter: seeds
// whose first paid spin starts free games, the zone, the bonus game or the
// jackpot award (found with the game's own settlement functions), runs that
// buy in the coin shop, and new days for the login roulette.
//
// usage: killtest [--kills N] [--slot PATH] [--assets DIR] [--data DIR]
//                 [--work DIR] [--seed S] [--max-frames F] [--verbose]
// --max-frames caps how far into a run a kill may come (default 30,000
// frames: well within the hundred games the history keeps). Kills are aimed
// in frames, never in wall time: the run's script stops the game at chosen
// frames (FrameGate), and every run is bounded by --frames, so a slow or a
// fast machine gives the same verdict.
// Exit 0 when every check held, 1 otherwise, 2 for bad usage.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reels/draw_pic.h"
#include "reels/pay_out.h"
#include "reels/win_line.h"
#include "rules/game_history.h"
#include "rules/random.h"
#include "settle/free_series.h"
#include "tools/slotmath/machine_math.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kStartCoins = 2500000;
constexpr int kMachine = 1;
// Aimed runs are gated from the machine's opening (the script opens it at
// frame 700) and give up on their moment at kAimUntil.
constexpr long kAimFrom = 700;
constexpr long kAimUntil = 12000;
constexpr long kGateEvery = 10;
constexpr double kLongestStay = 6000;  // the longest an aimed kill waits into its moment
// A run ends by itself this many frames after its latest kill frame.
constexpr long kSlack = 3000;
// A kill that lets the game play on lands within this many frames' time.
constexpr double kLandWithin = 3;
// A launch that plays an open game to its end: a series, a chained zone and
// a bonus game won in them fit well within this.
constexpr long kFinishFrames = 40000;

// --- what the store holds --------------------------------------------------------------

std::vector<int64_t> numbers(const std::string& text, std::string* head = nullptr) {
    std::istringstream in(text);
    std::string first;
    in >> first;
    if (head) *head = first;
    std::vector<int64_t> out;
    std::string word;
    while (in >> word) {
        // "g1" inside the open game's value starts the row body.
        if (word == "g1") continue;
        char* end = nullptr;
        const long long v = std::strtoll(word.c_str(), &end, 10);
        if (!end || *end) return {};
        out.push_back(v);
    }
    return out;
}

struct Row {
    int64_t bet = 0;
    int64_t credited = 0;
    int64_t pays = 0;      // what the paid spin's own lines and symbols pay
    int feature = 0;       // 0 none, 1 free games, 2 the zone, 3 the bonus game
    int64_t free_games = 0, zone_games = 0, bonus_games = 0;
    bool jackpot = false;
    bool resumed = false;
    std::string body;
};

// Row body: g1 time machine step bet s*5 w*20 feature free zone bonus jackpot credited coins_after resumed n ...
bool parseRow(const std::string& body, Row& r) {
    std::string head;
    const std::vector<int64_t> v = numbers(body, &head);
    if (head != "g1" || v.size() < 38) return false;
    r.bet = v[3];
    r.credited = v[34];
    r.resumed = v[36] != 0;
    r.feature = static_cast<int>(v[29]);
    r.free_games = v[30];
    r.zone_games = v[31];
    r.bonus_games = v[32];
    r.jackpot = v[33] != 0;
    r.body = body;
    if (v.size() != 38 + 4 * static_cast<size_t>(v[37])) return false;
    for (size_t i = 38; i + 3 < v.size(); i += 4) r.pays += v[i + 3];
    return true;
}

// A "p3" value's series block (after its count): where the series or zone
// stands between two of its games and what the game had counted then.
struct SeriesView {
    int mode = 0;  // 0 none, 1 free games, 2 the zone
    int next = 0;  // 0 a game, 1 the free series' pay, 2 its close
    int64_t free_count = 0, free_num = 0, zone_count = 0, zone_num = 0, free_stock = 0, zone_stock = 0;
    int64_t free_games = 0, zone_games = 0;  // the game's played games at the point
};

struct OpenGame {
    bool open = false;
    int64_t id = 0, due = 0, bonus_due = 0;
    bool jackpot_due = false, features = false;
    int bonus_stage = 0;     // 0 none, 1 under way, 2 its gate picked
    int64_t bonus_award = 0;  // picked: what the pick showed
    SeriesView series;
    Row row;
};

// Free games and zone games the open game `g` still owes: those left in the
// series or zone under way, the series or zones stocked inside it, or, for a
// game whose series has not begun, those its paid spin won. The games played
// since the series point are counted from `played_*`.
void gamesOwed(const OpenGame& g, int64_t& free_games, int64_t& zone_games, int64_t& free_from, int64_t& zone_from) {
    free_games = zone_games = 0;
    free_from = g.row.free_games;
    zone_from = g.row.zone_games;
    if (!g.open || !g.features) return;
    const SeriesView& p = g.series;
    if (p.mode == 0) {
        // The series of the paid spin, not yet begun.
        if (g.row.free_games != 0 || g.row.zone_games != 0 || (g.row.feature != 1 && g.row.feature != 2)) return;
        const std::vector<int64_t> v = numbers(g.row.body);
        const int symbol = g.row.feature == 1 ? kPicFree : kPicHight;
        for (size_t i = 38; i + 3 < v.size(); i += 4) {
            if (v[i] != 0 || v[i + 1] != symbol) continue;
            const int reels = static_cast<int>(v[i + 2]);
            (g.row.feature == 1 ? free_games : zone_games) =
                g.row.feature == 1 ? freeGamesFor(kMachine, reels) : zoneGamesFor(kMachine, reels);
        }
        return;
    }
    free_from = p.free_games;
    zone_from = p.zone_games;
    if (p.mode == 1) {
        if (p.next == 0) free_games = std::max<int64_t>(0, p.free_num - p.free_count);
        // Zones won inside the series: one zone of the first's games and five more a stock.
        if (p.zone_stock > 0) zone_games = p.zone_num + zoneGamesFor(kMachine, 3) * (p.zone_stock - 1);
    } else {
        if (p.next == 0) zone_games = std::max<int64_t>(0, p.zone_num - p.zone_count);
        if (p.free_stock > 0) free_games = p.free_num + freeGamesFor(kMachine, 3) * (p.free_stock - 1);
    }
}

// "p1 id due bonus_due jackpot_due features bet_rate" + the row body; "p2"
// has the bonus stage, its draws' seed and word count, and the picked award
// after the bet rate.
bool parseOpen(const std::string& text, OpenGame& g) {
    g = OpenGame();
    if (text.empty()) return true;
    std::string head;
    const std::vector<int64_t> v = numbers(text, &head);
    const bool v3 = head == "p3";
    const bool v2 = head == "p2" || v3;
    if ((head != "p1" && !v2) || v.size() < (v3 ? 11u : v2 ? 10u : 6u)) return false;
    g.open = true;
    g.id = v[0];
    g.due = v[1];
    g.bonus_due = v[2];
    g.jackpot_due = v[3] != 0;
    g.features = v[4] != 0;
    if (v2) {
        g.bonus_stage = static_cast<int>(v[6]);
        g.bonus_award = v[9];
    }
    if (v3 && v[10] > 0) {
        // mode next after_bonus draws_saved, the six counters, the total,
        // five holds, holding, sticky, seed, words, credited, due, then the
        // free, zone and bonus games at the point.
        if (v.size() < 11u + static_cast<size_t>(v[10]) || v[10] < 30) return false;
        const int64_t* b = &v[11];
        g.series.mode = static_cast<int>(b[0]);
        g.series.next = static_cast<int>(b[1]);
        g.series.free_count = b[4];
        g.series.free_num = b[5];
        g.series.zone_count = b[6];
        g.series.zone_num = b[7];
        g.series.free_stock = b[8];
        g.series.zone_stock = b[9];
        g.series.free_games = b[22];
        g.series.zone_games = b[23];
    }
    const size_t body_at = text.find(" g1 ");
    return body_at != std::string::npos && parseRow(text.substr(body_at + 1), g.row);
}

struct StoreView {
    bool none = false;   // no record yet: the first launch was killed before its first save
    std::string damage;  // empty: the record is whole
    int64_t coins = 0, shop = 0, login = 0, social = 0;
    int login_day = -1, login_year = -1;
    OpenGame game;
    std::map<int64_t, Row> rows;
};

int dayOfYear(int y, int m, int d) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return before[m - 1] + d - 1 + (leap && m > 2 ? 1 : 0);
}

StoreView readStore(const std::string& dir) {
    StoreView view;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("store.db.damaged-", 0) == 0) view.damage = "moved aside as damaged";
    }
    if (!view.damage.empty()) return view;
    if (!fs::exists(dir + "/store.db")) {
        view.none = true;
        return view;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir + "/store.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        view.damage = "cannot open";
        sqlite3_close(db);
        return view;
    }
    sqlite3_busy_timeout(db, 2000);
    auto query = [&](const char* sql, auto&& each) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) each(st);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    auto text = [](sqlite3_stmt* st, int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return p ? std::string(p) : std::string();
    };
    std::string verdict;
    query("PRAGMA integrity_check", [&](sqlite3_stmt* st) { verdict = text(st, 0); });
    if (verdict != "ok") {
        view.damage = "integrity check: " + verdict;
        sqlite3_close(db);
        return view;
    }
    std::map<std::string, std::string> kv;
    query("SELECT key, CAST(value AS TEXT) FROM kv", [&](sqlite3_stmt* st) { kv[text(st, 0)] = text(st, 1); });
    static const char* kRecordKeys[] = {"entry", "Login_Day", "Login_Year", "Jackpot1", "Jackpot2", "UserName",
                                        "Experience1", "Experience2", "SpinCounter", "Coin1", "Coin2", "FreeGame",
                                        "BonusGame", "HightGame", "LongPic", "ChargeMoney", "SoundEnable",
                                        "ShopCoins1", "ShopCoins2", "LoginCoins1", "LoginCoins2", "SocialCoins1",
                                        "SocialCoins2", "PlayingGame"};
    if (kv.empty()) {
        // A file made and no save committed yet: the game starts a new record from it.
        view.none = true;
        sqlite3_close(db);
        return view;
    }
    for (const char* k : kRecordKeys) {
        if (!kv.count(k)) view.damage += std::string(view.damage.empty() ? "" : ", ") + "no key " + k;
    }
    auto i64 = [&](const char* k) { return std::strtoll(kv[k].c_str(), nullptr, 10); };
    auto pair = [&](const char* hi, const char* lo) { return i64(hi) * 1000000000LL + i64(lo); };
    if (view.damage.empty()) {
        if (kv["entry"] != "1") view.damage = "entry is not set";
        view.coins = pair("Coin1", "Coin2");
        view.shop = pair("ShopCoins1", "ShopCoins2");
        view.login = pair("LoginCoins1", "LoginCoins2");
        view.social = pair("SocialCoins1", "SocialCoins2");
        view.login_day = static_cast<int>(i64("Login_Day"));
        view.login_year = static_cast<int>(i64("Login_Year"));
        if (!parseOpen(kv["PlayingGame"], view.game)) view.damage = "PlayingGame cannot be read: " + kv["PlayingGame"];
    }
    query("SELECT id, body FROM history ORDER BY id", [&](sqlite3_stmt* st) {
        Row r;
        if (!parseRow(text(st, 1), r)) view.damage = "history row " + text(st, 0) + " cannot be read";
        view.rows[sqlite3_column_int64(st, 0)] = r;
    });
    sqlite3_close(db);
    return view;
}

// --- the ledger ------------------------------------------------------------------------

struct Ledger {
    std::map<int64_t, Row> seen;  // every row ever read, by game id
    int64_t bets = 0, credits = 0;
    OpenGame last_open;           // the game open at the last check
    int discrepancies = 0;
    int damaged = 0;
    // Bonus games under way when a run ended, and how many of them the
    // game's row then showed as played.
    int bonus_interrupted = 0, bonus_finished = 0, bonus_picked = 0;
    // Free and zone games an interrupted game still owed when a run ended,
    // and how many of them its row then showed as played.
    int64_t free_owed = 0, free_played = 0, zone_owed = 0, zone_played = 0;

    void fail(const std::string& what) {
        ++discrepancies;
        std::fprintf(stderr, "killtest: %s\n", what.c_str());
    }

    bool had_record = false;

    void check(const StoreView& v, const std::string& when) {
        if (v.none) {
            if (had_record) {
                ++damaged;
                std::fprintf(stderr, "killtest: damaged record %s: the record is gone\n", when.c_str());
            }
            return;
        }
        had_record = true;
        if (!v.damage.empty()) {
            ++damaged;
            std::fprintf(stderr, "killtest: damaged record %s: %s\n", when.c_str(), v.damage.c_str());
            return;
        }
        if (v.rows.size() > static_cast<size_t>(kHistoryKeep + kHistoryTrimSlack)) {
            fail(when + ": " + std::to_string(v.rows.size()) + " rows kept");
        }
        const int64_t oldest = v.rows.empty() ? 0 : v.rows.begin()->first;
        // A trim takes the oldest rows first: when the oldest row kept is one
        // not read before and not the game right after the newest one read,
        // games between them were trimmed unseen and the ledger cannot be known.
        const int64_t next_unseen = seen.empty() ? 1 : seen.rbegin()->first + 1;
        if (!v.rows.empty() && !seen.count(oldest) && oldest != next_unseen) {
            fail(when + ": a run settled more games than the history keeps (the oldest kept is game " +
                 std::to_string(oldest) + ", the first not read before " + std::to_string(next_unseen) +
                 "); the runs must be shorter");
        }
        for (const auto& [id, r] : v.rows) {
            auto it = seen.find(id);
            if (it != seen.end()) {
                if (it->second.body != r.body) fail(when + ": game " + std::to_string(id) + " was rewritten");
                continue;
            }
            // The spin's outcome was settled at its start: a plain game
            // credits its pays, a game with a feature at least those.
            if ((r.feature == 0 && !r.jackpot && r.credited != r.pays) || (r.feature != 0 && r.credited < r.pays)) {
                fail(when + ": game " + std::to_string(id) + " pays " + std::to_string(r.pays) + " and credited " +
                     std::to_string(r.credited));
            }
            seen[id] = r;
            bets += r.bet;
            credits += r.credited;
        }
        for (const auto& [id, r] : seen) {
            if (id >= oldest && !v.rows.count(id)) fail(when + ": game " + std::to_string(id) + " left the history");
        }
        if (last_open.open && (!v.game.open || v.game.id != last_open.id)) {
            auto it = seen.find(last_open.id);
            if (it == seen.end()) {
                fail(when + ": game " + std::to_string(last_open.id) + " was open and is gone");
            } else {
                // A picked bonus game's award was settled with the pick.
                const int64_t settled = last_open.row.credited + last_open.due +
                                        (last_open.bonus_stage == 2 ? last_open.bonus_award : 0);
                if (it->second.credited < settled) {
                    fail(when + ": game " + std::to_string(last_open.id) + " credited " +
                         std::to_string(it->second.credited) + ", it had settled " + std::to_string(settled));
                }
                int64_t free_due = 0, zone_due = 0, free_from = 0, zone_from = 0;
                gamesOwed(last_open, free_due, zone_due, free_from, zone_from);
                const int64_t free_after = std::min(free_due, std::max<int64_t>(0, it->second.free_games - free_from));
                const int64_t zone_after = std::min(zone_due, std::max<int64_t>(0, it->second.zone_games - zone_from));
                free_owed += free_due;
                free_played += free_after;
                zone_owed += zone_due;
                zone_played += zone_after;
                if (free_after < free_due || zone_after < zone_due) {
                    fail(when + ": game " + std::to_string(last_open.id) + " owed " + std::to_string(free_due) +
                         " free and " + std::to_string(zone_due) + " zone games and played " +
                         std::to_string(free_after) + " and " + std::to_string(zone_after) + " of them");
                }
                if (last_open.bonus_due > 0) {
                    bonus_interrupted += static_cast<int>(last_open.bonus_due);
                    bonus_picked += last_open.bonus_stage == 2 ? 1 : 0;
                    const int64_t ended = it->second.bonus_games - last_open.row.bonus_games;
                    bonus_finished += static_cast<int>(std::min(ended, last_open.bonus_due));
                    if (ended < last_open.bonus_due) {
                        fail(when + ": game " + std::to_string(last_open.id) + " had " +
                             std::to_string(last_open.bonus_due) + " bonus games under way and played " +
                             std::to_string(ended) + " of them");
                    }
                }
            }
        }
        if (v.game.open && seen.count(v.game.id)) fail(when + ": game " + std::to_string(v.game.id) + " is open and kept");
        last_open = v.game;
        const int64_t open_part = v.game.open ? v.game.row.credited - v.game.row.bet : 0;
        const int64_t expected = kStartCoins - bets + credits + open_part + v.shop + v.login + v.social;
        if (v.coins != expected) {
            fail(when + ": coins " + std::to_string(v.coins) + ", the ledger says " + std::to_string(expected) +
                 " (bets " + std::to_string(bets) + ", credits " + std::to_string(credits) + ", open game " +
                 std::to_string(open_part) + ", shop " + std::to_string(v.shop) + ", login " +
                 std::to_string(v.login) + ", social " + std::to_string(v.social) + ")");
        }
    }
};

// --- steering the runs ------------------------------------------------------------------

enum Kind { kPlay, kFree, kZone, kBonus, kJackpot, kShop, kLogin, kKinds };
const char* kKindName[kKinds] = {"play", "free games", "zone", "bonus game", "jackpot award", "coin shop",
                                 "login roulette"};
// One cycle of runs: play twice as often as each steered moment.
const Kind kCycle[] = {kPlay, kFree, kZone, kPlay, kBonus, kJackpot, kPlay, kShop, kLogin};

// What the first paid spin of a seeded run starts, through the game's own
// stop draw and evaluation. Before the spin's jackpot draw come the login
// roulette's three draws (when it shows) and the machine's opening stops.
constexpr int kRouletteDraws = 3;
constexpr int kMachineOpenDraws = kReels;
class FirstSpins {
public:
    explicit FirstSpins(const MachineMath& m) : m_(m) {
        std::copy(&m.pay[0][0], &m.pay[0][0] + kPaySymbols * kPayCounts, &out_.pay_tbl[0][0]);
    }
    uint32_t find(Kind kind, int skip, uint32_t from) {
        for (uint32_t s = from;; ++s) {
            if (starts(kind, skip, s)) return s;
        }
    }

private:
    bool starts(Kind kind, int skip, uint32_t seed) {
        setRandomSeed(seed);
        for (int i = 0; i < skip; ++i) randomSourceWord();
        GameRandom rng;
        const bool jackpot = rng.range(0, 65536) == 0;
        if (kind == kJackpot) return jackpot;
        int draw[kReels], saved[kReels];
        drawStops(rng, false, draw, saved);
        PicWindow w;
        buildDrawWindow(m_.strips[0], draw, w);
        countWinLines(w, out_, 1, 1, true, 0);
        if (kind == kBonus) return out_.bonus_flag && !out_.free_flag;
        if (kind == kZone) return out_.hight_flag;
        return false;
    }
    const MachineMath& m_;
    PayOut out_;
};

std::string playScript(bool shop, long until) {
    // Title, login roulette (when it shows), machine 1 at the lowest bet,
    // auto-play; then the presses free games, the zone, a bonus game, the
    // jackpot award and the post offers wait for. Coordinates are the
    // headless design screen's (480 x 320).
    std::string s = "20 press id_message_box/id_yes_btn\n100 tap 10 10\n200 press id_login_bonus/id_tap_area\n"
                    "420 press id_login_bonus/id_tap_area\n500 press id_login_bonus/id_tap_area\n700 tap 96 160\n"
                    "702 tap 300 221\n900 key a\n";
    for (long f = 1000; f + 10 <= until; f += 10) {
        // The post offer's NO (YES in the shop's runs: the social reward), then
        // the OK of the message about an interrupted game.
        s += std::to_string(f) + (shop ? " press id_message_box/id_yes_btn\n" : " press id_message_box/id_no_btn\n");
        s += std::to_string(f + 1) + " press id_message_box/id_yes_btn\n";
        s += std::to_string(f + 2) + " press id_ui_layer/id_spin_btn\n";
        s += std::to_string(f + 3) + " tap 240 167\n";
        // The bonus games' gates, left and right by turns (240 -+ two cells).
        s += std::to_string(f + 4) + " tap " + std::to_string(102 + (f / 10) % 2 * 276) + " 167\n";
        if (f % 600 == 0) s += std::to_string(f + 5) + " key a\n";
        if (shop && f % 200 == 0) {
            s += std::to_string(f + 6) + " press id_ui_layer/id_coin_btn\n";
            s += std::to_string(f + 8) + " press id_coin_charge/id_buy_btn\n";
        }
    }
    return s;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Changes the record between runs as a person with the sqlite3 shell would.
void editRecord(const std::string& save, const char* sql) {
    sqlite3* db = nullptr;
    if (fs::exists(save + "/store.db") && sqlite3_open((save + "/store.db").c_str(), &db) == SQLITE_OK) {
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

pid_t startGame(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The posts of big wins land in the work folder, not in the user's pictures.
void keepPicturesIn(const std::string& dir) {
    fs::create_directories(dir);
    setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
}

// Kills the game now unless it has ended already (the gate saw it end and
// reaped it: `ended`, `status`); true when it was still running.
bool killGame(pid_t pid, bool ended, int status, int& exit_code) {
    bool running = false;
    if (!ended) {
        running = waitpid(pid, &status, WNOHANG) == 0;
        if (running) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return running;
}

// Coins of the purchases the sandbox store keeps unfinished and the store
// does not list as credited: a killed shop run may leave one, and the next
// run is paid it when the sandbox delivers it again.
int64_t owedShopCoins(const std::string& save) {
    std::ifstream in(save + "/sandbox_store.txt");
    std::string line;
    int64_t owed = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((save + "/store.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);  // a failed open still hands back a handle
        db = nullptr;
    }
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.compare(0, tab, "next") == 0) continue;
        const std::string id = line.substr(0, tab);
        bool credited = false;
        sqlite3_stmt* st = nullptr;
        if (db && sqlite3_prepare_v2(db, "SELECT 1 FROM purchases WHERE body = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            credited = sqlite3_step(st) == SQLITE_ROW;
        }
        sqlite3_finalize(st);
        if (credited) continue;
        std::string digits;
        for (char c : line.substr(tab + 1)) {
            if (c >= '0' && c <= '9') digits += c;
        }
        if (!digits.empty()) owed += std::strtoll(digits.c_str(), nullptr, 10);
    }
    if (db) sqlite3_close(db);
    return owed;
}

// Reads the open game and the shop's total from the running game's store
// (as another reader of the file: the game's saves are not held up).
bool peekStore(sqlite3*& db, const std::string& save, OpenGame& g, int64_t& shop) {
    if (!db && sqlite3_open_v2((save + "/store.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    sqlite3_stmt* st = nullptr;
    std::string playing;
    shop = 0;
    if (sqlite3_prepare_v2(db, "SELECT key, CAST(value AS TEXT) FROM kv WHERE key IN ('PlayingGame', 'ShopCoins2')",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (!k || !v) continue;
            if (std::strcmp(k, "PlayingGame") == 0) playing = v;
            else shop = std::strtoll(v, nullptr, 10);
        }
    }
    sqlite3_finalize(st);
    return parseOpen(playing, g);
}

// The run's clock. The run's script writes the scene tree into the FIFO
// `halt` and then into the FIFO `go` at each frame the tool wants to see.
// Opening a FIFO waits for its reader, so once `halt` has been read the game
// stands between that frame and the next, waiting on `go`: the store is the
// store of that frame, and a kill then lands exactly there, however fast or
// slow the machine runs. Releasing opens `go` and lets the game play on.
class FrameGate {
public:
    explicit FrameGate(const std::string& dir) : halt_(dir + "/halt.fifo"), go_(dir + "/go.fifo") {
        for (const std::string& p : {halt_, go_}) {
            ::unlink(p.c_str());
            if (::mkfifo(p.c_str(), 0600) != 0) std::fprintf(stderr, "killtest: cannot make %s\n", p.c_str());
        }
    }
    ~FrameGate() {
        ::unlink(halt_.c_str());
        ::unlink(go_.c_str());
    }
    // The two script lines that stop the game after frame `f`.
    std::string lines(long f) const {
        return std::to_string(f) + " dump " + halt_ + "\n" + std::to_string(f) + " dump " + go_ + "\n";
    }
    // Waits until the game stands at its next gated frame (true, `frame` is
    // the frame its dump names, -1 for a dump cut short) or has ended (false,
    // `status` is its exit, reaped).
    bool await(pid_t pid, long& frame, int& status) {
        std::string text;
        if (!drain(halt_, pid, status, &text)) return false;
        const size_t at = text.find("\"frame\":");
        frame = at == std::string::npos ? -1 : std::strtol(text.c_str() + at + 8, nullptr, 10);
        return true;
    }
    // Lets the standing game play on; false when it ended meanwhile.
    bool release(pid_t pid, int& status) { return drain(go_, pid, status, nullptr); }

private:
    // Opens the FIFO for reading (this waits for the game's dump) and reads
    // the dump to its end. The open waits on a thread of its own so that a
    // game that ends instead is seen: then the tool opens the FIFO for
    // writing itself, which lets the waiting open return.
    static bool drain(const std::string& path, pid_t pid, int& status, std::string* text) {
        std::atomic<int> fd{-2};
        std::thread opener([&] { fd = ::open(path.c_str(), O_RDONLY); });
        bool ended = false;
        while (fd == -2) {
            if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
            if (ended) {
                const int w = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (w >= 0) ::close(w);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        opener.join();
        char buf[65536];
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (text) text->append(buf, static_cast<size_t>(n));
        }
        if (fd >= 0) ::close(fd);
        return !ended;
    }
    std::string halt_, go_;
};

// Runs the game to its own end (a launch bounded by --frames).
void runToEnd(const std::vector<std::string>& args) {
    const pid_t pid = startGame(args);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The script of a launch that plays an open game to its end: the resumed
// series runs by itself; this answers the messages and plays a bonus game
// won in it, and stops at every kGateEvery frames.
std::string finishScript(const FrameGate& gate, long until) {
    std::string s;
    for (long f = kGateEvery; f + 10 <= until; f += kGateEvery) {
        s += gate.lines(f);
        if (f < 20) continue;
        s += std::to_string(f + 1) + " press id_message_box/id_no_btn\n";
        s += std::to_string(f + 2) + " press id_message_box/id_yes_btn\n";
        s += std::to_string(f + 3) + " press id_ui_layer/id_spin_btn\n";
        s += std::to_string(f + 4) + " tap 240 167\n";
        s += std::to_string(f + 5) + " tap " + std::to_string(102 + (f / 10) % 2 * 276) + " 167\n";
    }
    return s;
}

// Runs `args` (a launch with finishScript) until the store shows game `id`
// over, then kills it where it stands: normal play needs some hundred frames
// before a new paid spin can start, far more than a gate's ten. False when
// the game was still open as the run ended.
bool finishOpenGame(FrameGate& gate, const std::vector<std::string>& args, const std::string& save, int64_t id) {
    const pid_t pid = startGame(args);
    int status = 0, rc = 0;
    long frame = 0;
    bool ended = false, over = false;
    sqlite3* peek = nullptr;
    for (;;) {
        if (!gate.await(pid, frame, status)) {
            ended = true;
            break;
        }
        OpenGame g;
        int64_t shop = 0;
        if (peekStore(peek, save, g, shop) && (!g.open || g.id != id)) {
            over = true;
            break;
        }
        if (!gate.release(pid, status)) {
            ended = true;
            break;
        }
    }
    sqlite3_close(peek);
    killGame(pid, ended, status, rc);
    return over;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 500;
    std::string slot = "build/release/slot", assets, data = "data", work = "build/killtest";
    uint32_t seed = 1;
    bool verbose = false;
    double max_frames = 30000;  // the latest frame a plain run is killed at
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--kills" && (v = next())) kills = std::atoi(v);
        else if (a == "--slot" && (v = next())) slot = v;
        else if (a == "--assets" && (v = next())) assets = v;
        else if (a == "--data" && (v = next())) data = v;
        else if (a == "--work" && (v = next())) work = v;
        else if (a == "--verbose") verbose = true;
        else if (a == "--max-frames" && (v = next())) max_frames = std::max(1000.0, std::atof(v));
        else if (a == "--seed" && (v = next())) seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        else {
            std::fprintf(stderr, "usage: killtest [--kills N] [--slot PATH] [--assets DIR] [--data DIR] [--work DIR] [--seed S] [--max-frames F] [--verbose]\n");
            return 2;
        }
    }
    if (kills < 1) kills = 1;
    MachineMath math;
    std::string error;
    if (!loadMachineMath(data, kMachine, math, error)) {
        std::fprintf(stderr, "killtest: %s\n", error.c_str());
        return 2;
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    const std::string save = work + "/save";
    fs::create_directories(save);
    const std::string run_script = work + "/run.txt";
    // Every run is bounded by frames: a plain run ends at the latest
    // kSlack frames after its kill frame, an aimed one kSlack after the
    // latest frame its kill can be aimed at. The bound, not the machine's
    // speed, keeps a run inside the hundred games the history keeps.
    const long aim_until = kAimUntil + static_cast<long>(std::min<double>(kLongestStay, max_frames));
    const long longest = std::max(static_cast<long>(max_frames), aim_until) + kSlack;
    const std::string play = playScript(false, longest), shop = playScript(true, longest);
    FrameGate gate(work);
    const std::string finish_script = work + "/finish.txt", finish = finishScript(gate, kFinishFrames);
    keepPicturesIn(fs::absolute(work + "/pictures").string());
    auto args = [&](const std::string& script, uint32_t s, int y, int m, int d, long frames) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
        std::vector<std::string> a = {slot, "--headless", "--quiet", "--save-dir", save, "--seed", std::to_string(s),
                                      "--date", date, "--frames", std::to_string(frames), "--purchase", "approve"};
        if (!script.empty()) a.insert(a.end(), {"--script", script});
        if (!assets.empty()) a.insert(a.end(), {"--assets", assets});
        return a;
    };

    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    FirstSpins first(math);
    Ledger ledger;
    int y = 2026, mo = 1, d = 1;
    int ended_early = 0, missed = 0;
    std::map<std::string, int> found;  // what the store showed after each kill
    int planned[kKinds] = {};
    uint32_t next_seed[kKinds] = {};
    const auto t0 = std::chrono::steady_clock::now();

    for (int k = 0; k < kills; ++k) {
        const Kind kind = kCycle[k % (sizeof kCycle / sizeof kCycle[0])];
        ++planned[kind];
        if (kind == kLogin) {
            if (++d > 28) d = 1, mo = mo % 12 + 1, y += mo == 1;
        }
        StoreView before = readStore(save);
        const int64_t owed_shop = owedShopCoins(save);
        if (kind != kPlay && kind != kLogin && before.game.open) {
            // An aimed run's seed counts the draws from the launch: a game
            // left open is played to its end (its series resumed, a bonus
            // game under way played out) by a launch of its own first.
            writeFile(finish_script, finish);
            if (!finishOpenGame(gate, args(finish_script, 1, y, mo, d, kFinishFrames), save, before.game.id))
                ledger.fail("the game open before kill " + std::to_string(k + 1) + " did not end in its own launch");
            before = readStore(save);
            ledger.check(before, "after the launch before kill " + std::to_string(k + 1));
        }
        const bool roulette = before.login_day != dayOfYear(y, mo, d) || before.login_year != y;
        // Plain runs are killed at a random frame, well within the hundred
        // games the history keeps.
        double lo = 50, hi = max_frames;
        uint32_t s = static_cast<uint32_t>(rng());
        const std::string* script = &play;
        // A record past 100 spins that never won free games gets the forced
        // stops: its next spin starts free games. Runs aimed elsewhere get a
        // record that has won them (a count only; no coins change).
        editRecord(save, kind == kFree ? "UPDATE kv SET value = 0 WHERE key = 'FreeGame';"
                                         "UPDATE kv SET value = max(value, 100) WHERE key = 'SpinCounter';"
                                       : "UPDATE kv SET value = max(value, 1) WHERE key = 'FreeGame';");
        switch (kind) {
            case kZone:
            case kBonus:
            case kJackpot:
                s = next_seed[kind] =
                    first.find(kind, (roulette ? kRouletteDraws : 0) + kMachineOpenDraws, next_seed[kind] + 1);
                break;
            case kShop:
                script = &shop;
                break;
            case kLogin:
                hi = 700;  // the title and the roulette
                break;
            default:
                break;
        }
        // Aimed runs wait until the store shows their moment, then go on a
        // random part of how long it lasts (in frames) before the kill.
        double stay = 0;
        std::function<bool(const OpenGame&, int64_t)> reached;
        switch (kind) {
            case kFree:
                stay = 6000;
                reached = [](const OpenGame& g, int64_t) { return g.open && g.features && g.row.free_games > 0; };
                break;
            case kZone:
                stay = 2500;
                reached = [](const OpenGame& g, int64_t) { return g.open && g.features && g.row.feature == 2; };
                break;
            case kBonus:
                if (planned[kBonus] % 2 == 0) {
                    // Every other one between its gate pick and its award
                    // (credited some 150 frames after the pick).
                    stay = 140;
                    reached = [](const OpenGame& g, int64_t) { return g.bonus_due > 0 && g.bonus_stage == 2; };
                } else {
                    stay = 1500;
                    reached = [](const OpenGame& g, int64_t) { return g.bonus_due > 0; };
                }
                break;
            case kJackpot:
                stay = 150;
                reached = [](const OpenGame& g, int64_t) { return g.jackpot_due; };
                break;
            case kShop: {
                stay = 400;
                const int64_t shop_before = before.shop % 1000000000LL;
                reached = [shop_before](const OpenGame&, int64_t shop) { return shop != shop_before; };
                break;
            }
            default:
                break;
        }
        // The kill frame: a plain run's is drawn now; an aimed run is gated
        // every kGateEvery frames from the machine's opening, its store read
        // while it stands, and once its moment shows the kill frame is drawn
        // a random part of the moment's length on.
        std::string text = *script;
        long kill_at = 0, cap = 0;
        if (reached) {
            for (long f = kAimFrom; f <= aim_until; f += kGateEvery) text += gate.lines(f);
            cap = aim_until + kSlack;
        } else {
            kill_at = static_cast<long>(uniform(lo, hi));
            // A second stop kGateEvery frames before it times this run's frames.
            text += gate.lines(kill_at - kGateEvery) + gate.lines(kill_at);
            cap = kill_at + kSlack;
        }
        writeFile(run_script, text);
        const pid_t pid = startGame(args(run_script, s, y, mo, d, cap));
        int status = 0, rc = 0;
        bool ended = false, held = false;
        long frame = 0, moment_at = -1;
        double frame_us = 0;
        auto last = std::chrono::steady_clock::now();
        sqlite3* peek = nullptr;
        long expect = reached ? kAimFrom : kill_at - kGateEvery;  // the frame the next stop should name
        for (;;) {
            if (!gate.await(pid, frame, status)) {
                ended = true;
                break;
            }
            if (frame != expect) {
                ledger.fail("run " + std::to_string(k) + " stood at frame " + std::to_string(frame) +
                            ", its script stops it at " + std::to_string(expect));
            }
            expect = frame + kGateEvery;
            const auto now = std::chrono::steady_clock::now();
            frame_us = std::chrono::duration<double, std::micro>(now - last).count() / kGateEvery;
            if (reached && moment_at < 0) {
                OpenGame g;
                int64_t shop_total = 0;
                if (peekStore(peek, save, g, shop_total) && reached(g, shop_total)) {
                    moment_at = frame;
                    kill_at = frame + kGateEvery * static_cast<long>(uniform(0, std::min(stay, max_frames)) / kGateEvery);
                } else if (frame + kGateEvery > kAimUntil) {
                    kill_at = frame;  // the moment never showed: killed where the aim gave up
                }
            }
            if (kill_at > 0 && frame >= kill_at) break;
            if (!gate.release(pid, status)) {
                ended = true;
                break;
            }
            last = std::chrono::steady_clock::now();
        }
        sqlite3_close(peek);
        held = moment_at >= 0;
        // Every other kill lands as the game stands between two frames; the
        // rest let it play on and land within the next few frames (inside a
        // frame's saves, maybe). Where exactly only moves the kill, never past
        // the run's frame bound.
        const bool between = (k / 2) % 2 == 0;
        const bool short_of_kill = ended;  // it ended before the frame its kill aims at
        if (!ended && !between) {
            if (gate.release(pid, status)) {
                const double wait_us = uniform(0, kLandWithin * std::max(1.0, frame_us));
                std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(wait_us)));
            } else {
                ended = true;
            }
        }
        if (!killGame(pid, ended, status, rc)) {
            ++ended_early;
            if (short_of_kill || rc != 0) {
                // A game that stops, fails or crashes before its kill is a fault, not a kill.
                ledger.fail("run " + std::to_string(k) + " ended by itself (exit " + std::to_string(rc) + ") " +
                            (!short_of_kill ? "after its kill frame"
                             : kill_at > 0 ? "before frame " + std::to_string(kill_at)
                                           : "before its moment came"));
            } else {
                // Only a tool held up past the run's frame bound gets here; the bound did its work.
                std::fprintf(stderr, "killtest: run %d reached its frame bound before its kill\n", k);
            }
        }
        if (reached && !held && !ended) {
            ++missed;
            std::fprintf(stderr, "killtest: run %d (%s) never reached its moment by frame %ld\n", k, kKindName[kind],
                         kAimUntil);
        }
        const StoreView after = readStore(save);
        if (!roulette && after.login != before.login && before.damage.empty() && !before.none) {
            // The day's prize was in before this run: a second one is a double credit.
            ledger.fail("after kill " + std::to_string(k + 1) + ": a second login prize for the same day");
        }
        if (kind != kShop && after.shop != before.shop && !before.none &&
            (after.shop < before.shop || after.shop - before.shop > owed_shop)) {
            ledger.fail("after kill " + std::to_string(k + 1) + ": coins from the shop in a run that bought nothing (" +
                        std::to_string(after.shop - before.shop) + ", owed " + std::to_string(owed_shop) + ")");
        }
        std::string state = "no game pending";
        if (after.none) state = "no record yet";
        else if (!after.damage.empty()) state = "damaged";
        else if (after.game.jackpot_due) state = "jackpot award";
        else if (after.game.bonus_due > 0) state = "bonus game";
        else if (after.game.open && after.game.features && (after.game.row.zone_games > 0 || after.game.row.feature == 2))
            state = "zone";
        else if (after.game.open && after.game.features && (after.game.row.free_games > 0 || after.game.row.feature == 1))
            state = "free games";
        else if (after.game.open) state = "paid spin";
        else if (kind == kShop && after.shop != before.shop) state = "coin shop (bought)";
        else if (kind == kLogin && after.login != before.login) state = "login roulette (prize in)";
        else if (kind == kLogin) state = "login roulette (before the prize)";
        ++found[state];
        if (verbose) {
            std::fprintf(stderr, "kill %d: %s, seed %u, frame %ld%s%s%s%s: %s\n", k + 1, kKindName[kind], s, kill_at,
                         held ? (" (its moment from " + std::to_string(moment_at) + ")").c_str() : "",
                         reached && !held ? " (its moment never showed)" : "", between ? "" : " and on", roulette ? " (roulette)" : "",
                         state.c_str());
        }
        ledger.check(after, "after kill " + std::to_string(k + 1) + " (" + kKindName[kind] + ")");
    }

    // One last launch plays what the last kill left open to its end.
    if (const StoreView end = readStore(save); end.game.open) {
        writeFile(finish_script, finish);
        finishOpenGame(gate, args(finish_script, 1, y, mo, d, kFinishFrames), save, end.game.id);
    } else {
        runToEnd(args("", 1, y, mo, d, 300));
    }
    const StoreView last = readStore(save);
    ledger.check(last, "after the last launch");
    if (last.game.open) ledger.fail("a game is still open after a launch");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::printf("kills: %d in %.1f s (%d runs ended before their kill, %d aimed runs whose moment never showed)\n",
                kills, seconds, ended_early, missed);
    std::printf("ledger discrepancies: %d\ndamaged records: %d\n", ledger.discrepancies, ledger.damaged);
    std::printf("bonus games under way at a kill: %d started, %d ended after it (%d past their pick)\n",
                ledger.bonus_interrupted, ledger.bonus_finished, ledger.bonus_picked);
    std::printf("free games owed at a kill: %lld, played after it: %lld; zone games owed: %lld, played: %lld\n",
                static_cast<long long>(ledger.free_owed), static_cast<long long>(ledger.free_played),
                static_cast<long long>(ledger.zone_owed), static_cast<long long>(ledger.zone_played));
    std::printf("lost: %lld free games, %lld zone games, %d bonus games\n",
                static_cast<long long>(ledger.free_owed - ledger.free_played),
                static_cast<long long>(ledger.zone_owed - ledger.zone_played),
                ledger.bonus_interrupted - ledger.bonus_finished);
    if (missed > 0) {
        // The seeds and records are chosen so that every aimed moment comes:
        // one that never does means the kills no longer test what they aim at.
        std::fprintf(stderr, "killtest: %d aimed runs never reached their moment\n", missed);
    }
    std::printf("games in the ledger: %zu, bets %lld, credits %lld, coins at the end %lld\n", ledger.seen.size(),
                static_cast<long long>(ledger.bets), static_cast<long long>(ledger.credits),
                static_cast<long long>(last.coins));
    std::printf("runs aimed at:");
    for (int k = 0; k < kKinds; ++k) std::printf(" %s %d;", kKindName[k], planned[k]);
    std::printf("\nthe store after the kill showed:");
    for (const auto& [state, n] : found) std::printf(" %s %d;", state.c_str(), n);
    std::printf("\n");
    return ledger.discrepancies == 0 && ledger.damaged == 0 && missed == 0 ? 0 : 1;
}
