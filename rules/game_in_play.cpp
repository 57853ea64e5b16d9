/*
 * Tracks what one paid game still has to credit and turns that state into one line of text and
 * back. A game opens with the amount already settled as due; later wins raise due, and each credit
 * moves coins from there to the record's credited, while bonus and jackpot awards go to credited
 * directly. A bonus game moves from None to Playing to Picked and back to None as it is credited.
 * Decoding reads three formats, of which only the newest is written, and takes a value over only
 * once checkGameInPlay finds it within bounds.
 */
#include "rules/game_in_play.h"

#include <sstream>

#include "engine/log.h"
#include "rules/amounts.h"
#include "rules/bonus_play_field.h"
#include "rules/game_tables.h"
#include "settle/machine_table.h"

namespace {

constexpr const char* kValueV1 = "p1";  // no bonus stage
constexpr const char* kValueV2 = "p2";  // and the bonus game's stage, start and award
constexpr const char* kValueV3 = "p3";  // and the series under way, as a counted block

// Numbers of the series block after its count; a row without a series
// writes the count 0 alone.
constexpr int kSeriesNumbers = 30;

// A saved position past this many words is damage: a run draws some ten
// words a spin, and replaying one is linear in its words.
constexpr uint64_t kMostRandomWords = 100000000;
const std::string kTooFarIn = "a random position past " + std::to_string(kMostRandomWords) + " words";

// A series that is not running is just a 0; a running one is the count 30 and its numbers: 11
// before the held reels, five for them and 14 after. A number added here has to be added to
// readSeries at the same place and to kSeriesNumbers.
void writeSeries(std::ostream& o, const SeriesPoint& p) {
    if (!p.active()) {
        o << 0;
        return;
    }
    o << kSeriesNumbers << ' ' << static_cast<int>(p.mode) << ' ' << static_cast<int>(p.next) << ' '
      << (p.after_bonus ? 1 : 0) << ' ' << (p.draws_saved ? 1 : 0) << ' ' << p.free_count << ' ' << p.free_num << ' '
      << p.zone_count << ' ' << p.zone_num << ' ' << p.free_stock << ' ' << p.zone_stock << ' ' << p.free_total;
    for (int32_t h : p.hold) o << ' ' << h;
    o << ' ' << (p.holding ? 1 : 0) << ' ' << p.sticky << ' ' << p.from.seed << ' ' << p.from.words << ' '
      << p.credited << ' ' << p.due << ' ' << p.free_games << ' ' << p.zone_games << ' ' << p.bonus_games << ' '
      << p.experience << ' ' << p.won_free << ' ' << p.won_bonus << ' ' << p.won_zone << ' ' << p.won_long;
}

// False when the block is not one; flags and kinds are checked by checkGameInPlay.
bool readSeries(std::istream& in, SeriesPoint& p) {
    int n = -1;
    if (!(in >> n)) return false;
    if (n == 0) return true;
    // Any other count means another layout, and reading on would take the numbers that follow for
    // series fields.
    if (n != kSeriesNumbers) return false;
    int mode = 0, next = 0, after = 0, saved = 0, holding = 0;
    in >> mode >> next >> after >> saved >> p.free_count >> p.free_num >> p.zone_count >> p.zone_num >>
        p.free_stock >> p.zone_stock >> p.free_total;
    for (int32_t& h : p.hold) in >> h;
    in >> holding >> p.sticky >> p.from.seed >> p.from.words >> p.credited >> p.due >> p.free_games >>
        p.zone_games >> p.bonus_games >> p.experience >> p.won_free >> p.won_bonus >> p.won_zone >> p.won_long;
    if (!in) return false;
    // Checked as ints before the casts, so no enum gets a value it does not name. Mode 0 is
    // refused because a series that is not running is written as the count 0 instead.
    if (mode < 1 || mode > 2 || next < 0 || next > 2 || (after != 0 && after != 1) || (saved != 0 && saved != 1) ||
        (holding != 0 && holding != 1))
        return false;
    p.mode = static_cast<SeriesPoint::Mode>(mode);
    p.next = static_cast<SeriesPoint::Next>(next);
    p.after_bonus = after != 0;
    p.draws_saved = saved != 0;
    p.holding = holding != 0;
    return true;
}

bool within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Empty when the series point is one its game could have left.
std::string checkSeries(const GameInPlay& g) {
    // Relies on checkGameInPlay having passed the record first: its machine and bet step choose
    // the wild rule and the pay bound below.
    const SeriesPoint& p = g.series;
    if (!p.active()) return "";
    // Only a spin that started free games or the zone leads to a series.
    if (!g.feature_running || (g.record.feature != kHistoryFree && g.record.feature != kHistoryZone))
        return "a series under way in a game without one";
    if (p.next == SeriesPoint::Next::Pay && p.mode != SeriesPoint::Mode::Free) return "a zone cannot pay as a series";
    for (int64_t v : {int64_t{p.free_count}, int64_t{p.free_num}, int64_t{p.zone_count}, int64_t{p.zone_num},
                      int64_t{p.free_stock}, int64_t{p.zone_stock}}) {
        if (!within(v, 0, kMaxGamesInGame)) return "series counter " + std::to_string(v) + " is out of range";
    }
    if (p.mode == SeriesPoint::Mode::Free && p.free_count > p.free_num) return "more free games played than the series has";
    if (p.mode == SeriesPoint::Mode::Zone && p.zone_count > p.zone_num) return "more zone games played than the zone has";
    const FreeWild wild = freeWildOf(g.record.machine);
    for (int32_t h : p.hold) {
        if (!within(h, 0, kVisibleRows) || (h != 0 && wild != FreeWild::HeldReels))
            return "a held reel its machine cannot hold";
    }
    // One bit for each visible cell: five reels of four rows give 20 bits, so a value of 1048576
    // or more is refused.
    if (p.sticky >= (1u << (kReels * kVisibleRows)) || (p.sticky != 0 && wild != FreeWild::StandingWilds))
        return "standing wilds its machine cannot have";
    if (p.holding && wild != FreeWild::HeldReels) return "a held reel its machine cannot hold";
    if (p.from.words > kMostRandomWords) return kTooFarIn;
    const int64_t games = 1 + int64_t{g.record.free_games} + g.record.zone_games;
    if (!within(p.free_total, 0, satMul(maxSpinPay(g.record.machine, g.record.bet_step), games)))
        return "a series total of " + std::to_string(p.free_total) + " is more than its games pay";
    // The point's tallies may not exceed the game's present ones, but its due may, by what was
    // credited since. With 500 credited and 100 due now, and 300 credited at the point, due there
    // can be at most 100 + 200 = 300.
    if (!within(p.credited, 0, g.record.credited) || !within(p.due, 0, g.due + g.record.credited - p.credited) ||
        !within(p.free_games, 0, g.record.free_games) || !within(p.zone_games, 0, g.record.zone_games) ||
        !within(p.bonus_games, 0, g.record.bonus_games))
        return "a series point past what its game has counted";
    for (int64_t v : {p.experience, int64_t{p.won_free}, int64_t{p.won_bonus}, int64_t{p.won_zone}, int64_t{p.won_long}})
        if (v < 0) return "a negative record count at the series point";
    return "";
}

// Far above what any bonus game collects before its multiplier (the top
// multiplier is 1000); a picked award past this many bet rates is damage.
constexpr int64_t kMostBonusRates = int64_t{1000} * 1000000;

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
    // Whatever `spin` carried here is dropped: its win counts as due until credit reports it.
    record.credited = 0;
    due = due_now;
    bonus_due = bonus_games_due;
    jackpot_due = spin.jackpot;
    feature_running = features;
    bet_rate = rate;
    // Read here and not passed in, so start has to be called after the paid spin's last draw and
    // before anything else draws.
    settled_at = randomPosition();
    spin_counted = false;
}

void GameInPlay::settle(int64_t amount) {
    if (open && amount > 0) addTo(due, amount);
}

// The full amount goes to credited even when it is more than was due: with 300 due, a credit of
// 500 adds 500, logs 200 and leaves due at 0. A negative due would be refused by checkGameInPlay.
void GameInPlay::credit(int64_t amount) {
    if (!open || amount <= 0) return;
    addTo(record.credited, amount);
    due -= amount;
    if (due < 0) {
        eng::log("game: game %lld credited %lld more than it had settled", static_cast<long long>(record.id),
                 static_cast<long long>(-due));
        due = 0;
    }
}

void GameInPlay::bonusBegan(RandomPosition from) {
    if (!open || bonus_due == 0) return;
    bonus_stage = BonusStage::Playing;
    bonus_from = from;
    bonus_award = 0;
    bonus_play = {};
}

// Replaces the earlier decisions, as `play` holds them all. What arrives once the award is picked
// is dropped, since checkGameInPlay refuses decisions outside Playing.
void GameInPlay::bonusDecided(const BonusPlay& play) {
    if (!open || bonus_due == 0 || bonus_stage != BonusStage::Playing) return;
    bonus_play = play;
}

// Only fixes the award; creditBonus counts the coins. Until then bonus_due stays up, which keeps
// complete() false.
void GameInPlay::bonusPicked(int64_t award) {
    if (!open || bonus_due == 0) return;
    bonus_stage = BonusStage::Picked;
    bonus_award = award < 0 ? 0 : award;
    bonus_play = {};  // the award says it all now
    // Its gates were drawn as it began and nothing after the pick decides
    // anything: a series it was won in draws on from here.
    if (series.active() && series.after_bonus) {
        series.from = randomPosition();
        series.draws_saved = true;
    }
}

// The award was never part of due, so it goes straight to credited. The stage is cleared together
// with bonus_due because a stage with none due is refused on reading. An award of 0 still counts
// as a bonus game played.
void GameInPlay::creditBonus(int64_t award) {
    if (!open) return;
    if (bonus_due > 0) --bonus_due;
    bonus_stage = BonusStage::None;
    bonus_from = {};
    bonus_award = 0;
    bonus_play = {};
    countUp(record.bonus_games);
    if (award > 0) addTo(record.credited, award);
}

void GameInPlay::creditJackpot(int64_t amount) {
    if (!open) return;
    // Cleared even when the amount is 0, as complete() waits for it.
    jackpot_due = false;
    if (amount > 0) addTo(record.credited, amount);
}

std::string GameInPlay::encode() const {
    // A closed game is the empty text, which decode takes for no game.
    if (!open) return "";
    std::ostringstream o;
    o << kValueV3 << ' ' << record.id << ' ' << due << ' ' << bonus_due << ' ' << (jackpot_due ? 1 : 0) << ' '
      << (feature_running ? 1 : 0) << ' ' << bet_rate << ' ' << static_cast<int>(bonus_stage) << ' '
      << bonus_from.seed << ' ' << bonus_from.words << ' ' << bonus_award << ' ';
    writeSeries(o, series);
    // No space is written between the bonus decisions and the row, so any text from
    // encodeBonusPlay has to end in one. The row goes last because decode takes the rest of the
    // line for it.
    o << ' ' << settled_at.seed << ' ' << settled_at.words << ' ' << (spin_counted ? 1 : 0) << ' '
      << encodeBonusPlay(bonus_play) << encodeGameRecord(record);
    return o.str();
}

std::string checkGameInPlay(const GameInPlay& g) {
    if (g.record.id < 1 || g.record.id > kMaxGameId) return "game id " + std::to_string(g.record.id) + " is out of range";
    // Comes before the bet rate and pay bound lookups below, which use the record's machine and
    // bet step.
    if (std::string bad = checkGameRecord(g.record); !bad.empty()) return bad;
    const uint32_t rate = getBetRate(static_cast<unsigned>(g.record.machine), static_cast<unsigned>(g.record.bet_step));
    if (g.bet_rate != rate) {
        return "bet rate " + std::to_string(g.bet_rate) + " is not the " + std::to_string(rate) + " of its bet";
    }
    if (g.bonus_due < 0 || g.bonus_due > kMaxBonusDue) {
        return std::to_string(g.bonus_due) + " bonus games due, at most " + std::to_string(kMaxBonusDue) + " can be";
    }
    if (g.bonus_due > 0 && g.record.feature == kHistoryNoFeature) return "a bonus game due from a spin that started none";
    if (g.jackpot_due && !g.record.jackpot) return "a jackpot award due from a spin that did not win it";
    if (g.bonus_stage != GameInPlay::BonusStage::None && g.bonus_due == 0) return "a bonus game under way with none due";
    if (g.bonus_stage == GameInPlay::BonusStage::Picked) {
        const int64_t rate = g.bet_rate;
        // At a bet rate of 10, an award of 2500 passes as 250 rates and 2505 does not. Testing
        // rate > 0 first keeps the remainder from dividing by zero.
        if (g.bonus_award < 0 || g.bonus_award > satMul(rate, kMostBonusRates) || (rate > 0 && g.bonus_award % rate != 0)) {
            return "a bonus award of " + std::to_string(g.bonus_award) + " is not one its bet rate " +
                   std::to_string(rate) + " can show";
        }
    }
    if (!g.bonus_play.empty()) {
        if (g.bonus_stage != GameInPlay::BonusStage::Playing) return "bonus decisions with no bonus game being played";
        if (std::string bad = checkBonusPlay(g.record.machine, g.bonus_play); !bad.empty()) return bad;
    }
    // The paid spin and every free and zone game it played, each at its most.
    const int64_t spins = 1 + int64_t{g.record.free_games} + g.record.zone_games;
    // With 10 free games and no zone games that is 11 spins, so due may reach 11 times maxSpinPay.
    const int64_t most = satMul(maxSpinPay(g.record.machine, g.record.bet_step), spins);
    if (g.due < 0 || g.due > most) {
        return std::to_string(g.due) + " coins due, more than its " + std::to_string(spins) + " spins can pay (" +
               std::to_string(most) + ")";
    }
    if (g.settled_at.words > kMostRandomWords || g.bonus_from.words > kMostRandomWords) return kTooFarIn;
    return checkSeries(g);
}

// The members are reset first, so a refusal leaves this game closed; parsing fills a local game
// that replaces it at the end.
bool GameInPlay::decode(const std::string& text, std::string* why) {
    *this = GameInPlay();
    if (text.empty()) return true;
    const auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    std::istringstream in(text);
    std::string version;
    GameInPlay g;
    int jackpot = 0, features = 0, stage = 0;
    if (!(in >> version) || (version != kValueV1 && version != kValueV2 && version != kValueV3))
        return refuse("not a game in play");
    in >> g.record.id >> g.due >> g.bonus_due >> jackpot >> features >> g.bet_rate;
    // A p1 value has none of these, so its stage stays 0, which is None.
    if (version != kValueV1) in >> stage >> g.bonus_from.seed >> g.bonus_from.words >> g.bonus_award;
    if (!in) return refuse("a number is missing or not one");
    if (version == kValueV3) {
        if (!readSeries(in, g.series)) return refuse("its series is not one");
        int counted = 0;
        if (!(in >> g.settled_at.seed >> g.settled_at.words >> counted)) return refuse("a number is missing or not one");
        if (counted != 0 && counted != 1) return refuse("its settlement mark " + std::to_string(counted) + " is not 0 or 1");
        g.spin_counted = counted == 1;
    }
    if (version != kValueV1) {
        // After the series block (p3) or the bonus stage (p2): the bonus
        // game's decisions, absent when nothing was decided.
        std::string bad;
        if (!readBonusPlay(in, g.bonus_play, &bad)) return refuse("its bonus decisions: " + bad);
    }
    if (stage < 0 || stage > static_cast<int>(BonusStage::Picked)) return refuse("bonus stage " + std::to_string(stage) + " is not one");
    g.bonus_stage = static_cast<BonusStage>(stage);
    std::string body;
    std::getline(in >> std::ws, body);
    std::string bad;
    // The row has no id of its own; decoding it keeps the one already read into g.record from the
    // start of the value.
    if (!decodeGameRecord(body, g.record, &bad)) return refuse("its row: " + bad);
    g.open = true;
    // Values of p1 and p2 carry no series, settled_at or spin_counted; those keep their defaults,
    // and this flag tells such a game apart.
    g.older_format = version != kValueV3;
    g.jackpot_due = jackpot != 0;
    g.feature_running = features != 0;
    // Runs after the flags above are set, since it compares them with the row: a jackpot still
    // due, for one, needs a row that won it.
    if (bad = checkGameInPlay(g); !bad.empty()) return refuse(std::move(bad));
    *this = std::move(g);
    return true;
}
