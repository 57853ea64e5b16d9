// soak: long seeded auto-play on one machine, headless, in-process, with the
// checks a long run needs: the coin ledger frame by frame, the effect and
// object pools and the node tree back to their idle counts between spins,
// and the heap flat. scripts/soak runs it on every machine; a short run is
// a ctest test.
//
// A fixed-frame input script cannot play this: the A key switches auto-play
// off as well as on, and the bonus games and the login roulette wait for
// input at moments no script knows. So the run picks its input each frame
// from the game's state and feeds it through the same event queue as the
// scripted input (GameSession::key, press, tap).
//
//   soak --machine N --spins S [--seed X] [--bet B] [--assets DIR] [--dump-dir DIR]
//
// Prints one line of figures; exit 0 when every check held, 1 when one did
// not (each broken check is printed once with the spin it broke on), 2 on a
// bad option.
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer run-time's count of the bytes allocated and not freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "app/game_session.h"
#include "app/globals.h"
#include "app/slot.h"
#include "app/tree_dump.h"
#include "bonus/jackpot1.h"
#include "bonus/jackpot2.h"
#include "bonus/jackpot3.h"
#include "engine/director.h"
#include "engine/keys.h"
#include "engine/node.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/kanzashi_slot.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "machines/spin_cycle.h"
#include "reels/pay_out.h"
#include "reels/win_line.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "ui/login_bonus.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

#ifndef SLOT_SOAK_ASSET_DIR
#define SLOT_SOAK_ASSET_DIR ""
#endif

namespace {

struct Options {
    int machine = 1;
    long spins = 1000;
    uint32_t seed = 1;
    int bet = 2;
    std::string assets = SLOT_SOAK_ASSET_DIR;
    std::string dump_dir;  // scene dumps of the first idle tree and the first one that differs
};

// Bytes the program holds on the heap now (the sanitizer's allocator in the
// debug build, glibc's otherwise).
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
#endif
}

long peakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

MachineFrame& machineOf(int m) {
    if (m == 1) return kanzashislot;
    if (m == 2) return nangokuslot;
    return sengokuslot;
}

const JackpotScreen& bonusOf(int m) {
    if (m == 1) return jackpot1;
    if (m == 2) return jackpot2;
    return jackpot3;
}

constexpr int kMaxFailures = 20;   // a run stops after this many broken checks
constexpr size_t kHeapSlack = 512 * 1024;  // growth of the heap at idle still counted as flat
constexpr long kHeapWarmSpins = 500;  // spins before the heap counts as warm
constexpr long kCheckEvery = 10;   // spins between two idle checks
constexpr long kDrainLimit = 1200;  // frames an idle machine's effects may take to run out

int playMode(int m) { return kMachineModeTbl[m].play; }

class Soak {
public:
    explicit Soak(const Options& o) : opt_(o), m_(machineOf(o.machine)) {}

    int run();

private:
    int mode() const { return Slot::instance() ? Slot::instance()->mode_no : -1; }
    bool messageBoxOpen() const {
        eng::Node* master = Slot::getSlotScene();
        return master && master->getChildByName(kMessageBoxName);
    }
    bool inBonus() const { return m_.machine_mode >= kMachineBonusEnter && m_.machine_mode <= kMachineBonusExit; }
    bool idle() const { return m_.machine_mode == kMachineNormal && m_.spin_state == kSpinIdle; }
    size_t nodeCount() const { return eng::countDescendants(eng::Director::instance().getRunningScene()); }

    void step() {
        session_.step();
        ++frames_;
    }
    bool stepUntil(bool (Soak::*pred)() const, int limit) {
        for (int i = 0; i < limit && !(this->*pred)(); ++i) step();
        return (this->*pred)();
    }
    bool atLobbyOrLogin() const { return mode() == kModeLogin || mode() == kModeLobby; }
    bool loginResult() const { return loginbonus.bonus_status == kLoginResult; }
    bool atLobby() const { return mode() == kModeLobby; }
    bool atMachine() const { return mode() == playMode(opt_.machine); }

    // One broken check; the first kMaxFailures are printed, then the run stops.
    void fail(const std::string& what) {
        ++failures_;
        if (failures_ <= kMaxFailures) std::fprintf(stderr, "soak: machine %d spin %ld: %s\n", opt_.machine, spins_, what.c_str());
    }
    void dump(const char* tag) {
        if (opt_.dump_dir.empty()) return;
        const std::string path = opt_.dump_dir + "/machine" + std::to_string(opt_.machine) + "-" + tag + ".json";
        writeSceneTree(path, eng::Director::instance().getRunningScene(), static_cast<unsigned long>(frames_));
    }

    bool reachMachine();
    bool playBonus();
    void checkIdle(bool tree_too);
    void checkFrameCredit(uint32_t state_before, int64_t series_before, int64_t pool_before, int64_t delta);
    bool idleStaysStill(int frames);
    void accountedStep();
    void answerWaits();
    void playSpins();
    void settle();
    void checkHeapFlat();
    int64_t storedCoins() const;

    Options opt_;
    MachineFrame& m_;
    GameSession session_;
    std::string save_dir_;
    long frames_ = 0;
    long spins_ = 0;
    int failures_ = 0;
    int64_t start_coins_ = 0;
    int64_t bets_ = 0;
    int64_t credits_ = 0;
    int bet_step_ = -1;  // the bet step the machine played
    int64_t topup_ = 0;  // the coins the run gave the player before the title
    int free_series_ = 0, zones_ = 0, bonus_games_ = 0, jackpots_ = 0;
    // The idle machine's counts, taken at its first idle frame.
    int idle_effects_ = -1, idle_objects_ = -1;
    size_t idle_nodes_ = 0;
    long pool_checks_ = 0, node_checks_ = 0;
    bool node_dumped_ = false;
    size_t heap_early_ = 0, heap_late_ = 0;
    long heap_late_checks_ = 0;  // none in a run too short to judge the heap
    bool eventful_ = false;  // the spin since the last start credited, won or entered a feature
};

// Title, login roulette, lobby, machine: as a player gets there.
bool Soak::reachMachine() {
    // The player of a long run, edited in before the title: every machine
    // open and coins for every bet of the run.
    userdata.experience = getLevelExp1(19);
    userdata.updateExpToLevel();
    const int64_t top_bet = getBetCoin(static_cast<unsigned>(opt_.machine), 4, kWinLines);
    topup_ = (100000LL + opt_.spins) * top_bet - userdata.coins;
    userdata.coins += topup_;
    userdata.saveUserData();
    for (int i = 0; i < 99; ++i) step();
    session_.tap(10, 10);
    if (!stepUntil(&Soak::atLobbyOrLogin, 3000)) return false;
    if (mode() == kModeLogin) {
        const int64_t before = userdata.coins;
        session_.tap(center_pos_x, center_pos_y);
        if (!stepUntil(&Soak::loginResult, 3000)) return false;
        // The prize is credited when the rings start: the only credit of the roulette.
        if (userdata.coins - before != static_cast<int64_t>(loginbonus.bonus_coin))
            fail("the login roulette moved the coins by " + std::to_string(userdata.coins - before) +
                 " for a prize of " + std::to_string(loginbonus.bonus_coin));
        credits_ += userdata.coins - before;
        session_.tap(center_pos_x, center_pos_y);
    }
    if (!stepUntil(&Soak::atLobby, 3000)) return false;
    // The lobby's machine row and the bet panel, as GameFixture::chooseMachine taps them.
    static constexpr float kMachineX[4] = {0.0f, 0.2f, 0.5f, 0.8f};
    session_.tap(kMachineX[opt_.machine] * display_size_w, 0.5f * display_size_h);
    step();
    step();
    session_.tap(center_pos_x + 60.0f, center_pos_y - (static_cast<float>(opt_.bet) - 1.5f) * 44.0f - 5.0f);
    if (!stepUntil(&Soak::atMachine, 3000)) return false;
    bet_step_ = bet_coin_id;
    if (bet_step_ != opt_.bet) fail("the bet panel chose step " + std::to_string(bet_step_));
    return stepUntil(&Soak::idle, 600);
}

// The bonus game as a plain player plays it (GameFixture::playBonusThrough):
// spin when it asks, taps in the middle, the left gate, NO to the post.
bool Soak::playBonus() {
    const int64_t before = userdata.coins;
    ++bonus_games_;
    eventful_ = true;
    for (int f = 0; f < 20000 && inBonus(); ++f) {
        if (messageBoxOpen()) {
            session_.press(std::string(kMessageBoxName) + "/id_no_btn");
        } else if (f % 4 == 0) {
            session_.press("id_ui_layer/id_spin_btn");
        } else if (f % 4 == 1) {
            session_.tap(center_pos_x, center_pos_y + 7.0f);
        } else if (f % 4 == 2) {
            session_.tap(center_pos_x - 2.0f * pic_ajust_w, center_pos_y + 7.0f);
        }
        step();
    }
    if (inBonus()) {
        fail("bonus game stuck in mode " + std::to_string(m_.machine_mode));
        return false;
    }
    const int64_t award = bonusOf(opt_.machine).award;
    if (userdata.coins - before != award)
        fail("a bonus game moved the coins by " + std::to_string(userdata.coins - before) + " for an award of " +
             std::to_string(award));
    credits_ += userdata.coins - before;
    return true;
}

// Between spins, once the last spin's effects have run out: the pools are
// back at the idle machine's counts and, when no win stays on show (a win's
// cell masks stand until the next spin), so is the tree.
void Soak::checkIdle(bool tree_too) {
    const int effects = countActiveEffects();
    const int objects = countActiveObjects();
    const size_t nodes = nodeCount();
    if (idle_effects_ < 0) {
        idle_effects_ = effects;
        idle_objects_ = objects;
        idle_nodes_ = nodes;
        dump("idle-first");
        return;
    }
    ++pool_checks_;
    if (effects != idle_effects_ || objects != idle_objects_) {
        std::string scripts;
        for (const Effect& e : effect)
            if (e.active_flag) scripts += " effect " + std::to_string(e.script_no) + " step " + std::to_string(e.step_no) + ";";
        for (const ObjectItem& o : obj)
            if (o.active_flag) scripts += " object " + std::to_string(o.script_no) + " step " + std::to_string(o.step_no) + ";";
        fail("pools at idle " + std::to_string(effects) + " effects, " + std::to_string(objects) +
             " objects; the idle machine had " + std::to_string(idle_effects_) + ", " + std::to_string(idle_objects_) +
             ":" + scripts);
    }
    if (tree_too) {
        ++node_checks_;
        if (nodes != idle_nodes_) {
            fail("nodes at idle " + std::to_string(nodes) + ", the idle machine had " + std::to_string(idle_nodes_));
            if (!node_dumped_) dump("idle-changed");
            node_dumped_ = true;
        }
    }
    // The heap's high mark of each half: the first warms every string, list
    // and record up to its size (the log and the sound record fill in some
    // 300 spins), the second must stay within it.
    const size_t heap = heapInUse();
    const bool early = spins_ <= std::max(opt_.spins / 2, kHeapWarmSpins);
    (early ? heap_early_ : heap_late_) = std::max(early ? heap_early_ : heap_late_, heap);
    if (!early) ++heap_late_checks_;
}

// Every frame's coin change is one the game settled in that frame: the win
// at its count-up or at a zone settlement, a series total, the jackpot pool.
void Soak::checkFrameCredit(uint32_t state, int64_t series, int64_t pool, int64_t delta) {
    if (delta == 0) return;
    const bool count_up = state == kSpinCountUp && m_.spin_state == kSpinAfterCountUp && delta == payout.pay_total;
    const bool at_settle = state == kSpinSettle && delta == payout.pay_total;
    const bool series_pay = state == kSpinPaySeries && delta == series;
    const bool jackpot_pay = state == kSpinJackpot && delta == pool;
    if (jackpot_pay) ++jackpots_;
    if (!(count_up || at_settle || series_pay || jackpot_pay) || delta < 0)
        fail("coins moved by " + std::to_string(delta) + " in state " + std::to_string(state) + " -> " +
             std::to_string(m_.spin_state));
    credits_ += delta;
}

// An idle machine left alone: nothing starts, nothing stays behind.
bool Soak::idleStaysStill(int frames) {
    if (!idle()) return false;
    const size_t nodes = nodeCount();
    const int effects = countActiveEffects(), objects = countActiveObjects();
    for (int i = 0; i < frames; ++i) {
        step();
        if (nodeCount() != nodes || countActiveEffects() != effects || countActiveObjects() != objects) {
            fail("the idle machine changed its nodes or pools by itself after " + std::to_string(i + 1) + " frames");
            return false;
        }
    }
    return true;
}

// One frame with its coins accounted: a bet at a spin start, and every other
// change a credit the game settled in that frame.
void Soak::accountedStep() {
    const int64_t pool = userdata.jackpot;
    const uint32_t state = m_.spin_state;
    const int64_t series = m_.free_total;
    const int64_t before = userdata.coins;
    const int spins_before = userdata.spin_counter;
    const uint32_t mode_before = m_.machine_mode;
    step();
    int64_t delta = userdata.coins - before;
    if (userdata.spin_counter != spins_before) {
        if (userdata.spin_counter != spins_before + 1) fail("the spin counter jumped");
        const int64_t bet = getBetCoin(static_cast<unsigned>(opt_.machine), static_cast<unsigned>(bet_coin_id), kWinLines);
        bets_ += bet;
        delta += bet;
        ++spins_;
        eventful_ = false;
    }
    checkFrameCredit(state, series, pool, delta);
    if (delta != 0 || payout.pay_total != 0 || m_.machine_mode != kMachineNormal) eventful_ = true;
    if (m_.machine_mode != mode_before) {
        free_series_ += m_.machine_mode == kMachineFree ? 1 : 0;
        zones_ += m_.machine_mode == kMachineZone ? 1 : 0;
    }
}

void Soak::playSpins() {
    // Every tenth spin auto-play pauses at idle until the spin's effects run out.
    long next_check = kCheckEvery;
    bool draining = false;
    long drain_frames = 0;
    // The longest series with a bonus game inside plays some tens of thousands
    // of frames between two paid spins; far more is a machine that hangs.
    constexpr long kStuckFrames = 200000;
    long spins_seen = spins_, last_spin_frame = frames_;
    while (spins_ < opt_.spins && failures_ < kMaxFailures) {
        if (spins_ != spins_seen) spins_seen = spins_, last_spin_frame = frames_;
        if (frames_ - last_spin_frame > kStuckFrames) break;
        if (inBonus()) {
            if (!playBonus()) return;
            continue;
        }
        if (messageBoxOpen()) session_.press(std::string(kMessageBoxName) + "/id_no_btn");  // the post offer: NO
        if (!draining && spins_ >= next_check && idle() && uilayer.auto_flag) {
            draining = true;
            drain_frames = 0;
            session_.key(eng::Key::A);
        }
        // Auto-play on whenever it went off (a trigger switches it off). Switched
        // off at idle it leaves the spin button locked: auto is the way on.
        if (!draining && !uilayer.auto_flag && (!uilayer.spin_lock_flag || idle()) && !messageBoxOpen())
            session_.key(eng::Key::A);
        answerWaits();
        accountedStep();
        if (draining && idle() && !uilayer.auto_flag) {
            const bool drained = countActiveEffects() == idle_effects_ && countActiveObjects() == idle_objects_;
            if (drained || ++drain_frames > kDrainLimit) {
                checkIdle(!eventful_);
                draining = false;
                next_check = spins_ + kCheckEvery;
            }
        }
    }
    if (spins_ < opt_.spins && failures_ < kMaxFailures)
        fail("stuck: mode " + std::to_string(m_.machine_mode) + " state " + std::to_string(m_.spin_state));
}

// What the machine waits for besides auto-play: the series' first game and
// the zone's games start with spin; the jackpot award waits for a touch once
// its closing button shows.
void Soak::answerWaits() {
    if ((m_.machine_mode == kMachineFree || m_.machine_mode == kMachineZone) && m_.spin_state == kSpinLockWait)
        session_.key(eng::Key::Space);
    if (m_.spin_state == kSpinJackpot && frames_ % 10 == 0) session_.tap(center_pos_x, center_pos_y);
}

// Auto-play off, back to idle, the effects run out; then the machine left alone.
void Soak::settle() {
    if (uilayer.auto_flag) session_.key(eng::Key::A);
    for (int i = 0; i < 20000 && !idle(); ++i) {
        if (inBonus()) {
            playBonus();
            continue;
        }
        if (messageBoxOpen()) session_.press(std::string(kMessageBoxName) + "/id_no_btn");
        // A series still running plays out by hand.
        answerWaits();
        accountedStep();
    }
    if (!idle()) {
        fail("the machine did not come back to idle after auto-play");
        return;
    }
    for (int i = 0; i < kDrainLimit && (countActiveEffects() != idle_effects_ || countActiveObjects() != idle_objects_); ++i)
        accountedStep();
    checkIdle(!eventful_);
    idleStaysStill(600);
}

// The heap at idle in the run's second half against its first half.
void Soak::checkHeapFlat() {
    if (heap_late_checks_ > 0 && heap_late_ > heap_early_ + kHeapSlack)
        fail("the heap at idle grew from " + std::to_string(heap_early_) + " bytes in the first half of the run to " +
             std::to_string(heap_late_) + " in the second");
}

// The coins the store holds now, read past the game.
int64_t Soak::storedCoins() const {
    sqlite3* db = nullptr;
    int64_t parts[2] = {-1, -1};
    const std::string path = save_dir_ + "/store.db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const char* keys[2] = {"Coin1", "Coin2"};
        for (int i = 0; i < 2; ++i) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, keys[i], -1, SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW) parts[i] = sqlite3_column_int64(st, 0);
            }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    return parts[0] < 0 || parts[1] < 0 ? -1 : parts[0] * 1000000000LL + parts[1];
}

int Soak::run() {
    save_dir_ = (std::filesystem::temp_directory_path() /
                 ("slot-soak-" + std::to_string(::getpid()) + "-" + std::to_string(opt_.machine)))
                    .string();
    std::filesystem::remove_all(save_dir_);
    resetWorld();
    LaunchOptions lo;
    lo.headless = true;
    lo.quiet = true;
    lo.asset_dir = opt_.assets;
    lo.save_dir = save_dir_;
    lo.setSeed(opt_.seed);
    lo.setDate(2026, 12, 22);
    std::string error;
    if (!session_.start(lo, error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    start_coins_ = userdata.coins;
    if (!reachMachine()) {
        fail("never reached an idle machine (mode " + std::to_string(mode()) + ")");
    } else {
        checkIdle(true);
        playSpins();
        if (failures_ < kMaxFailures) settle();
        checkHeapFlat();
    }
    const int64_t end = userdata.coins;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int64_t expected = start_coins_ + topup_ - bets_ + credits_;
    if (expected != end)
        fail("ledger: start " + std::to_string(start_coins_) + " + top-up " + std::to_string(topup_) + " - bets " +
             std::to_string(bets_) + " + credits " + std::to_string(credits_) + " = " + std::to_string(expected) +
             ", the coins are " + std::to_string(end));
    // Closing saves the record: the coins on disk are the coins played.
    session_.finish();
    if (const int64_t stored = storedCoins(); stored != end)
        fail("the store holds " + std::to_string(stored) + " coins after the run, the game had " + std::to_string(end));
    resetWorld();
    char late_text[64];
    std::snprintf(late_text, sizeof late_text, "%.2f MiB (second half)", heap_late_ / 1048576.0);
    const std::string late = heap_late_checks_ ? late_text : "second half not judged (too few spins)";
    std::printf(
        "machine %d, bet step %d: %ld spins, %ld frames, %.1f s; %d free series, %d zones, %d bonus games, %d jackpots; "
        "ledger %lld + %lld - %lld + %lld = %lld; idle: %d effects, %d objects, %zu nodes; %ld pool checks, "
        "%ld tree checks; heap at idle %.2f MiB (first half) %s; peak RSS %.1f MiB; %s\n",
        opt_.machine, bet_step_, spins_, frames_, seconds, free_series_, zones_, bonus_games_, jackpots_,
        static_cast<long long>(start_coins_), static_cast<long long>(topup_), static_cast<long long>(bets_),
        static_cast<long long>(credits_), static_cast<long long>(end), idle_effects_, idle_objects_, idle_nodes_,
        pool_checks_, node_checks_, heap_early_ / 1048576.0, late.c_str(), peakRssKiB() / 1024.0,
        failures_ ? "FAILED" : "ok");
    std::filesystem::remove_all(save_dir_);
    return failures_ ? 1 : 0;
}

bool parseLong(const char* s, long& v, long lo, long hi) {
    char* end = nullptr;
    const long long r = std::strtoll(s, &end, 10);
    if (!*s || *end || r < lo || r > hi) return false;
    v = static_cast<long>(r);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        bool ok = v != nullptr;
        if (a == "--machine" && ok && (ok = parseLong(v, n, 1, 3))) {
            o.machine = static_cast<int>(n);
        } else if (a == "--spins" && ok && (ok = parseLong(v, n, 1, 100000000L))) {
            o.spins = n;
        } else if (a == "--seed" && ok && (ok = parseLong(v, n, 0, 4294967295L))) {
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--bet" && ok && (ok = parseLong(v, n, 0, 4))) {
            o.bet = static_cast<int>(n);
        } else if (a == "--assets" && ok) {
            o.assets = v;
        } else if (a == "--dump-dir" && ok) {
            o.dump_dir = v;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr,
                         "usage: soak --machine 1..3 --spins N [--seed S] [--bet 0..4] [--assets DIR] [--dump-dir DIR]\n");
            return 2;
        }
        ++i;
    }
    Soak soak(o);
    return soak.run();
}
