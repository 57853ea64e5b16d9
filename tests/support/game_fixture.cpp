/*
 * Drives a whole game session inside the test process, one frame at a time, and also runs the game
 * as a separate program or touches its SQLite store from outside. The fixture starts from a reset
 * world and a new temporary save folder; a test then calls launch before stepping. Frames go
 * through step, which appends the master mode to a shared history that sawMode and the failure
 * messages read. The higher helpers combine taps with bounded waits, so a game that gets stuck
 * ends in a failure saying where it stood instead of a hang.
 */
#include "support/game_fixture.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/globals.h"
#include "app/slot.h"
#include "machines/kanzashi_slot.h"
#include "machines/machine_defs.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "ui/message_box.h"
#include "engine/log.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "ui/login_bonus.h"

// mkdtemp replaces the six X's in place, so it gets a writable, NUL-terminated copy of the
// template. An empty result means the folder could not be made; SetUp asserts on that.
std::string makeTempDir(const std::string& tag) {
    std::string templ = (std::filesystem::temp_directory_path() / ("slot-" + tag + "-XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    return made ? std::string(made) : std::string();
}

// An empty path is skipped, and the error_code overload keeps a failed removal from throwing
// during cleanup.
void removeTree(const std::string& dir) {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

int runGameProgram(const std::vector<std::string>& args, std::string& out, std::string& err,
                   const std::string& stdout_to) {
    const std::string dir = makeTempDir("run");
    std::string cmd = "'" + std::string(SLOT_TEST_GAME_BIN) + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    // `stdout_to` goes in unquoted so that the shell can interpret it: "&-" becomes ">&-", which
    // closes standard output. Quoted, it would be a file name.
    cmd += stdout_to.empty() ? " >'" + dir + "/out'" : " >" + stdout_to;
    cmd += " 2>'" + dir + "/err'";
    const int status = std::system(cmd.c_str());
    auto slurp = [](const std::string& path) {
        std::string s;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::array<char, 4096> b{};
            size_t n = 0;
            while ((n = std::fread(b.data(), 1, b.size(), f)) > 0) s.append(b.data(), n);
            std::fclose(f);
        }
        return s;
    };
    // Both files must be read before the folder is removed. When `stdout_to` sends the output
    // elsewhere there is no out file here, and `out` comes back empty.
    out = slurp(dir + "/out");
    err = slurp(dir + "/err");
    removeTree(dir);
    // std::system returns a wait status, which has to be unpacked to get the exit code; anything
    // but a normal exit gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A store that cannot be opened, a missing kv table and a missing key all end the same way:
// `found` false and 0 returned. A stored 0 differs only by `found`.
long long readStoreInt(const std::string& db_path, const std::string& key, bool& found) {
    found = false;
    sqlite3* db = nullptr;
    long long v = 0;
    // Opened read-only so that asking about a store that does not exist fails instead of creating
    // an empty one.
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                found = true;
                v = sqlite3_column_int64(st, 0);
            }
        }
        // Finalizing a null statement is a no-op, so this also covers a failed prepare.
        sqlite3_finalize(st);
    }
    // SQLite can hand back a handle even when opening fails, so the close stands outside the
    // success branch.
    sqlite3_close(db);
    return v;
}

void writeStoreInt(const std::string& db_path, const std::string& key, long long value) {
    sqlite3* db = nullptr;
    if (sqlite3_open(db_path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // The table is not created here: without kv the prepare fails and nothing is written.
        if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?, ?)", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, value);
            sqlite3_step(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

void GameFixture::SetUp() {
    resetWorld();
    eng::clearRecordedLog();
    save_dir = makeTempDir("save");
    ASSERT_FALSE(save_dir.empty());
}

void GameFixture::TearDown() {
    // The session finishes first because finishing saves, which needs both the game's state and
    // the save folder still in place.
    session.finish();
    resetWorld();
    removeTree(save_dir);
}

void GameFixture::launch(LaunchOptions opt) {
    // Headless and quiet are forced whatever the caller passed; only the two folders below keep a
    // caller's value.
    opt.headless = true;
    opt.quiet = true;
    if (opt.asset_dir.empty()) opt.asset_dir = SLOT_TEST_ASSET_DIR;
    if (opt.save_dir.empty()) opt.save_dir = save_dir;
    std::string error;
    ASSERT_TRUE(session.start(opt, error)) << error;
}

void GameFixture::step() {
    session.step();
    modes.push_back(mode());
}

void GameFixture::steps(int n) {
    for (int i = 0; i < n; ++i) step();
}

namespace {

// 2000 -> "2,000", as the failure messages count frames.
std::string grouped(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 at index 4, then 1,234,567 at index 1.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return n < 0 ? "-" + digits : digits;
}

// The last `count` values of `values` with repeats collapsed, oldest first.
template <typename T>
std::string lastDistinct(const std::vector<T>& values, size_t count) {
    // Only neighbouring repeats collapse: 20, 20, 30, 20 gives 20, 30, 20, so a return to an
    // earlier mode stays visible.
    std::vector<T> runs;
    for (const T& v : values)
        if (runs.empty() || runs.back() != v) runs.push_back(v);
    if (runs.size() > count) runs.erase(runs.begin(), runs.end() - static_cast<std::ptrdiff_t>(count));
    std::string out;
    for (const T& v : runs) out += (out.empty() ? "" : ", ") + std::to_string(v);
    return out.empty() ? "none" : out;
}

// Null for a number outside 1..3, so callers can test the result before reading the machine's
// state.
const MachineFrame* openMachine(int machine) {
    return machine >= 1 && machine <= 3 ? machineFrame(machine) : nullptr;
}

}  // namespace

std::string GameFixture::whereNow() const {
    std::string out = "mode " + std::to_string(mode()) + "; last modes " + lastDistinct(modes, 6);
    if (const MachineFrame* m = openMachine(slot_type_id))
        out += "; machine " + std::to_string(slot_type_id) + " in machine mode " + std::to_string(m->machine_mode) +
               ", spin state " + std::to_string(m->spin_state);
    return out;
}

::testing::AssertionResult GameFixture::stepUntil(const std::function<bool()>& pred, int limit,
                                                 const std::string& what) {
    // The predicate is tested before each step, so a state already reached costs no frame. The
    // test after the loop covers the state left by the last allowed frame.
    for (int i = 0; i < limit; ++i) {
        if (pred()) return ::testing::AssertionSuccess();
        step();
    }
    if (pred()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (what.empty() ? "the awaited state" : what) << " not reached after "
                                         << grouped(limit) << " frames; " << whereNow();
}

::testing::AssertionResult GameFixture::stepUntilMode(int m, int limit) {
    for (int i = 0; i < limit && mode() != m; ++i) step();
    if (mode() == m) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mode " << mode() << " after " << grouped(limit) << " frames, wanted " << m
                                         << "; last modes " << lastDistinct(modes, 6);
}

::testing::AssertionResult GameFixture::stepUntilMachineMode(int machine, uint32_t machine_mode, int limit) {
    const MachineFrame* m = openMachine(machine);
    if (!m) return ::testing::AssertionFailure() << "no machine " << machine;
    // Starts with the mode held before the first step, so the failure message shows where the wait
    // began.
    std::vector<uint32_t> seen{m->machine_mode};
    for (int i = 0; i < limit && m->machine_mode != machine_mode; ++i) {
        step();
        seen.push_back(m->machine_mode);
    }
    if (m->machine_mode == machine_mode) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "machine " << machine << " in machine mode " << m->machine_mode
                                         << " after " << grouped(limit) << " frames, wanted " << machine_mode
                                         << "; last machine modes " << lastDistinct(seen, 6) << "; spin state "
                                         << m->spin_state << "; mode " << mode();
}

// -1 stands for no master loop, as before a launch.
int GameFixture::mode() const { return Slot::instance() ? Slot::instance()->mode_no : -1; }

bool GameFixture::sawMode(int m) const { return std::find(modes.begin(), modes.end(), m) != modes.end(); }

void GameFixture::relaunch(LaunchOptions opt) {
    session.finish();
    resetWorld();
    // The history is cleared so that sawMode answers for the new session alone; `save_dir` stays,
    // which lets the new session load what the old one saved.
    modes.clear();
    launch(std::move(opt));
}

::testing::AssertionResult GameFixture::reachLobbyWithEveryMachine() {
    userdata.experience = getLevelExp1(19);
    userdata.updateExpToLevel();
    steps(99);
    session.tap(10, 10);
    return passLoginBonusToLobby();
}

::testing::AssertionResult GameFixture::passLoginBonusToLobby(int limit) {
    // The roulette may or may not open, so either mode ends this wait. Each of the up to three
    // waits gets the full `limit`: with 1500, as many as 4500 frames can pass.
    if (auto r = stepUntil([&] { return mode() == kModeLogin || mode() == kModeLobby; }, limit,
                           "the login roulette or the lobby");
        !r)
        return r;
    if (mode() == kModeLogin) {
        session.tap(center_pos_x, center_pos_y);
        if (auto r = stepUntil([] { return loginbonus.bonus_status == kLoginResult; }, limit,
                               "the roulette's result");
            !r)
            return r << "; roulette status " << loginbonus.bonus_status;
        session.tap(center_pos_x, center_pos_y);
    }
    return stepUntilMode(kModeLobby, limit);
}

::testing::AssertionResult GameFixture::playBonusThrough(int machine, int limit) {
    const MachineFrame* m = machine == 1   ? static_cast<const MachineFrame*>(&kanzashislot)
                            : machine == 2 ? static_cast<const MachineFrame*>(&nangokuslot)
                                           : static_cast<const MachineFrame*>(&sengokuslot);
    // Both ends count as bonus modes. If the machine is outside them at the call, the loop is
    // skipped and the result is success without a frame.
    auto inBonus = [&] { return m->machine_mode >= kMachineBonusEnter && m->machine_mode <= kMachineBonusExit; };
    // The inputs rotate over four frames, since the loop does not track which phase the bonus is
    // in: spin button, centre tap, left tap, then a frame without input.
    for (int f = 0; f < limit && inBonus(); ++f) {
        eng::Node* master = Slot::getSlotScene();
        // The box is looked for on every frame ahead of the rotation, and NO is pressed in place
        // of that frame's tap.
        if (master && master->getChildByName(kMessageBoxName)) {
            session.press(std::string(kMessageBoxName) + "/id_no_btn");
        } else if (f % 4 == 0) {
            session.press("id_ui_layer/id_spin_btn");  // where the game waits for it
        } else if (f % 4 == 1) {
            session.tap(center_pos_x, center_pos_y + 7.0f);  // the tap phase, the coins' start
        } else if (f % 4 == 2) {
            session.tap(center_pos_x - 2.0f * pic_ajust_w, center_pos_y + 7.0f);  // the left gate
        }
        step();
    }
    if (!inBonus()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "machine " << machine << " still in its bonus game (machine mode "
                                         << m->machine_mode << ", between " << kMachineBonusEnter << " and "
                                         << kMachineBonusExit << ") after " << grouped(limit) << " frames; "
                                         << whereNow();
}

bool GameFixture::chooseMachine(int machine, int bet) {
    if (mode() != kModeLobby || machine < 1 || machine > 3 || bet < 0 || bet > 4) return false;
    // Fractions of the screen width; the filler at index 0 lets the machine number index the table
    // directly.
    static constexpr float kMachineX[4] = {0.0f, 0.2f, 0.5f, 0.8f};
    session.tap(kMachineX[machine] * display_size_w, 0.5f * display_size_h);
    steps(2);  // the press, then the panel opens
    // Each bet step lies 44 lower than the one before: step 0 taps at centre + 61, step 4 at
    // centre - 115.
    session.tap(center_pos_x + 60.0f, center_pos_y - (static_cast<float>(bet) - 1.5f) * 44.0f - 5.0f);
    // True says that the taps were sent, not that the machine opened; openMachineFromLobby waits
    // for that.
    return true;
}

::testing::AssertionResult GameFixture::openMachineFromLobby(int machine, int bet, int limit) {
    if (!chooseMachine(machine, bet))
        return ::testing::AssertionFailure() << "machine " << machine << " at bet step " << bet
                                             << " cannot be chosen: " << whereNow();
    // chooseMachine has already refused numbers outside 1..3, so the table index is in range here.
    return stepUntilMode(kMachineModeTbl[machine].play, limit);
}
