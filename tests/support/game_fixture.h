// A whole game run in-process for scenario tests: a fresh world, a temporary
// save folder, the build's asset pack, headless, and helpers to step frames
// and to look at the master loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_session.h"

std::string makeTempDir(const std::string& tag);
void removeTree(const std::string& dir);

// Runs the `slot` program with `args`; returns its exit code and fills
// `out` / `err` with what it printed. `stdout_to`, when given, is where the
// shell sends standard output instead ("/dev/full", "&-" to close it).
int runGameProgram(const std::vector<std::string>& args, std::string& out, std::string& err,
                   const std::string& stdout_to = "");

// Reads one integer key of a store.db directly through SQLite; `found` tells
// whether the key exists.
long long readStoreInt(const std::string& db_path, const std::string& key, bool& found);
// Writes one integer key of a store.db directly (a record edited by hand).
void writeStoreInt(const std::string& db_path, const std::string& key, long long value);

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a session with the given options (headless, asset pack and
    // save folder filled in unless set).
    void launch(LaunchOptions opt = {});
    // One frame; records the master mode after it.
    void step();
    void steps(int n);
    // Steps until `pred` holds, at most `limit` frames. A failure says what
    // was reached: `what` (what the caller waited for), the frames stepped,
    // the master mode and the last modes before it, and the open machine's
    // mode and spin state.
    ::testing::AssertionResult stepUntil(const std::function<bool()>& pred, int limit, const std::string& what = "");
    // "mode 31 after 2,000 frames, wanted 32; last modes 20, 30, 31".
    ::testing::AssertionResult stepUntilMode(int mode, int limit);
    // Machine `machine`'s own mode (MachineMode), reported the same way with
    // the machine modes it went through.
    ::testing::AssertionResult stepUntilMachineMode(int machine, uint32_t machine_mode, int limit);
    int mode() const;
    bool sawMode(int mode) const;
    // The master mode, the last distinct modes before it and the open
    // machine's mode and spin state, for failure messages.
    std::string whereNow() const;
    // From the title's tap on: when the login roulette opens, spins it and
    // collects the prize; succeeds once the lobby runs.
    ::testing::AssertionResult passLoginBonusToLobby(int limit = 1500);
    // Right after a launch: the record lifted to level 20 (every machine
    // open), then the title's tap and the day's roulette to the lobby.
    ::testing::AssertionResult reachLobbyWithEveryMachine();
    // Opens machine 1..3 from the running lobby with bet step `bet` (taps at
    // the machine and at the bet panel's row, as a player would); succeeds
    // once the machine plays.
    ::testing::AssertionResult openMachineFromLobby(int machine, int bet = 0, int limit = 2000);
    // The taps alone: machine 1..3 in the lobby, then bet step `bet` on the
    // panel (two frames); false when the lobby is not running.
    bool chooseMachine(int machine, int bet = 0);
    // While machine `machine`'s bonus game runs: plays it as a plain player
    // would (the spin button when it asks, a tap on the left gate, NO to the
    // post offer) until the machine has left its bonus modes; succeeds then.
    ::testing::AssertionResult playBonusThrough(int machine, int limit = 6000);
    // Finishes the session (saves) and starts a new one on the same save folder.
    void relaunch(LaunchOptions opt = {});

    GameSession session;
    std::string save_dir;
    std::vector<int> modes;  // master mode after every frame
};
