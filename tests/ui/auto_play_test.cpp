// Auto-play limits and quick spin in a running game, headless: where each
// stop rule ends a session (checked against a log of the games the test
// watches for itself), the panel's keys and clicks, the HUD's counter and
// quick-spin tag, and that quick spin ends a seeded run on the same record
// in fewer frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/director.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "fx/effect.h"
#include "machines/kanzashi_slot.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "machines/machine_frame.h"
#include "machines/spin_cycle.h"
#include "reels/action_list.h"
#include "reels/free_series.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "rules/desktop_settings.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "support/game_fixture.h"
#include "support/json_peek.h"
#include "ui/auto_play.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

namespace {

// One paid spin as the test saw it.
struct SpinLog {
    int64_t coins_before = 0;  // coins while the game waited for this spin
    int64_t best_win = 0;      // largest single game's win it settled (free games and zone included)
    bool feature = false;      // one of its games started a feature
};

using Choices = std::array<int, kAutoRows>;  // index per panel row

class AutoPlayTest : public GameFixture {
protected:
    MachineFrame* machine = &kanzashislot;  // the open machine

    bool playMode() const {
        return machine->machine_mode == kMachineNormal || machine->machine_mode == kMachineFree || machine->machine_mode == kMachineZone;
    }
    bool idleInNormalPlay() const { return machine->machine_mode == kMachineNormal && machine->spin_state == kSpinIdle; }

    void openMachine(uint32_t seed, bool quick = false, int machine_no = 1) {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(seed);
        o.quick = quick;
        launch(o);
        machine = machine_no == 1   ? static_cast<MachineFrame*>(&kanzashislot)
                  : machine_no == 2 ? static_cast<MachineFrame*>(&nangokuslot)
                                    : static_cast<MachineFrame*>(&sengokuslot);
        if (machine_no > 1) {
            userdata.experience = getLevelExp1(19);  // every machine open
            userdata.updateExpToLevel();
        }
        steps(99);
        session.tap(10, 10);
        ASSERT_TRUE(passLoginBonusToLobby());
        ASSERT_TRUE(openMachineFromLobby(machine_no));
        ASSERT_TRUE(stepUntil([&] { return idleInNormalPlay() && !uilayer.spin_lock_flag; }, 2000));
    }

    // Shift+A, a click on each row's choice, START.
    void startLimited(const Choices& c) {
        session.key(eng::Key::A, eng::kModShift);
        step();
        ASSERT_NE(AutoPlayPanel::find(), nullptr) << "Shift+A opens the panel";
        for (int row = 0; row < kAutoRows; ++row) {
            const std::string path = std::string(kAutoPanelName) + "/id_auto_opt_" + std::to_string(row) + "_" +
                                     std::to_string(c[static_cast<size_t>(row)]);
            ASSERT_TRUE(session.press(path)) << path;
            step();
        }
        // Delivered with the next frame, the one playUntilAutoOff steps first:
        // the first spin starts in it.
        ASSERT_TRUE(session.press(std::string(kAutoPanelName) + "/id_auto_start"));
    }

    // Auto-play is off and the game waits for the player: in normal play, at
    // a series' first SPIN, or in a bonus game.
    bool waitsForPlayer() const {
        if (uilayer.auto_flag) return false;
        if (idleInNormalPlay()) return true;
        if ((machine->machine_mode == kMachineFree || machine->machine_mode == kMachineZone) && machine->spin_state == kSpinLockWait) return true;
        return machine->machine_mode == kMachineBonus;
    }

    // Steps until auto-play is off and the game waits for the player (a
    // post offer is answered NO), logging every paid spin. Returns the frames taken.
    int playUntilAutoOff(std::vector<SpinLog>& log, int limit = 100000) {
        int frames = 0;
        for (; frames < limit; ++frames) {
            if (frames > 0 && waitsForPlayer()) break;
            eng::Node* master = Slot::getSlotScene();
            if (master && master->getChildByName(kMessageBoxName)) {
                session.press(std::string(kMessageBoxName) + "/id_no_btn");
            }
            const bool settling = playMode() && machine->spin_state == kSpinSettle;
            const int64_t coins = userdata.coins;
            const int64_t counter = userdata.spin_counter;
            step();
            if (userdata.spin_counter != counter) log.push_back({coins, 0, false});
            if (settling && !log.empty()) {
                log.back().best_win = std::max<int64_t>(log.back().best_win, payout.pay_total);
                log.back().feature = log.back().feature || startedHitKind(payout) != kHitNone;
            }
        }
        return frames;
    }

    static int64_t totalBet() {
        return getBetCoin(static_cast<unsigned>(slot_type_id), static_cast<unsigned>(bet_coin_id), kWinLines);
    }
};

// --- the rules, one session per row ------------------------------------------------------------------

constexpr int kUntil = 4, kYes = 0, kNo = 1, kOff = 0;  // choice indexes

struct StopRow {
    const char* name;
    uint32_t seed;
    int64_t coins;  // the record's coins before the session; 0 = as launched
    Choices choice;
    AutoStop why;
    bool through_feature;  // the seed starts a feature the session plays on through
};
const StopRow kStopRows[] = {
    {"TenSpins", 3, 0, {0, kNo, kOff, kOff}, AutoStop::Spins, false},
    {"AWinOfFiveBets", 3, 0, {kUntil, kNo, 1, kOff}, AutoStop::Win, false},
    {"CoinsBelow2M", 3, 2'030'000, {kUntil, kNo, kOff, 4}, AutoStop::Coins, false},
    {"CoinsAlreadyBelow5M", 3, 0, {kUntil, kNo, kOff, 5}, AutoStop::Coins, false},
    {"AFeatureStoppingForIt", 2, 0, {kUntil, kYes, kOff, kOff}, AutoStop::Feature, false},
    {"TwentyFiveSpinsThroughAFeature", 2, 0, {1, kNo, kOff, kOff}, AutoStop::Spins, true},
};

class AutoPlayStop : public AutoPlayTest, public ::testing::WithParamInterface<StopRow> {};

TEST_P(AutoPlayStop, EachStopRuleEndsTheSessionAtItsSpin) {
    const StopRow& r = GetParam();
    openMachine(r.seed, /*quick=*/true);
    if (HasFatalFailure()) return;
    if (r.coins != 0) userdata.coins = r.coins;
    const int64_t counter_before = userdata.spin_counter;
    startLimited(r.choice);
    if (HasFatalFailure()) return;
    std::vector<SpinLog> log;
    playUntilAutoOff(log);
    EXPECT_EQ(AutoPlayPanel::find(), nullptr);
    ASSERT_TRUE(waitsForPlayer()) << "still running after " << log.size() << " spins";
    EXPECT_EQ(autoplay.stopped_by, r.why) << autoStopName(autoplay.stopped_by);
    EXPECT_FALSE(autoplay.limited);
    const int played = static_cast<int>(log.size());
    EXPECT_EQ(autoplay.played, played);
    EXPECT_EQ(userdata.spin_counter - counter_before, played);
    EXPECT_FALSE(uilayer.spin_lock_flag) << "the player has SPIN back";
    if (idleInNormalPlay()) {
        EXPECT_FALSE(uilayer.bet_lock_flag) << "and BET in normal play";
    }

    const AutoPlayLimits l = autoLimitsFromChoices({r.choice[0], r.choice[1], r.choice[2], r.choice[3]});
    switch (r.why) {
        case AutoStop::Spins:
            EXPECT_EQ(played, l.spins);
            break;
        case AutoStop::Win: {
            ASSERT_GT(played, 0);
            const int64_t limit = static_cast<int64_t>(l.win_bets) * totalBet();
            EXPECT_GE(log.back().best_win, limit) << "the last spin won " << log.back().best_win;
            for (int i = 0; i + 1 < played; ++i) EXPECT_LT(log[i].best_win, limit) << "spin " << i + 1;
            break;
        }
        case AutoStop::Coins:
            for (int i = 0; i < played; ++i) EXPECT_GE(log[i].coins_before, l.coins_below) << "spin " << i + 1;
            EXPECT_LT(userdata.coins, l.coins_below);
            if (r.coins == 0) {
                EXPECT_EQ(played, 0) << "below the limit already: no spin at all";
            }
            break;
        case AutoStop::Feature:
            ASSERT_GT(played, 0);
            EXPECT_TRUE(log.back().feature);
            for (int i = 0; i + 1 < played; ++i) EXPECT_FALSE(log[i].feature) << "spin " << i + 1;
            break;
        default:
            break;
    }
    if (r.through_feature) {
        const bool any_feature = std::any_of(log.begin(), log.end(), [](const SpinLog& s) { return s.feature; });
        EXPECT_TRUE(any_feature) << "the seed plays a feature inside the session";
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, AutoPlayStop, ::testing::ValuesIn(kStopRows),
                         [](const ::testing::TestParamInfo<StopRow>& i) { return std::string(i.param.name); });

TEST(AutoPlayRules, LimitsComeFromTheChoicesAndCheckWholeAmounts) {
    const AutoPlayLimits l = autoLimitsFromChoices({3, 1, 5, 2});
    EXPECT_EQ(l.spins, 100);
    EXPECT_FALSE(l.stop_on_feature);
    EXPECT_EQ(l.win_bets, 100u);
    EXPECT_EQ(l.coins_below, 500000);
    const AutoPlayLimits clamped = autoLimitsFromChoices({-3, 9, 99, -1});
    EXPECT_EQ(clamped.spins, 10);
    EXPECT_FALSE(clamped.stop_on_feature);
    EXPECT_EQ(clamped.win_bets, 100u);
    EXPECT_EQ(clamped.coins_below, 0);
    // A win exactly at the limit stops; a bet as large as the record's never overflows.
    EXPECT_EQ(autoStopAfterSettle(l, 100 * 5000, 5000, false), AutoStop::Win);
    EXPECT_EQ(autoStopAfterSettle(l, 100 * 5000 - 1, 5000, false), AutoStop::None);
    EXPECT_EQ(autoStopAfterSettle(l, INT64_MAX, 4'000'000'000LL, false), AutoStop::Win);
    EXPECT_EQ(autoStopBeforeSpin(l, 99, 500000), AutoStop::None);
    EXPECT_EQ(autoStopBeforeSpin(l, 100, 500000), AutoStop::Spins);
    EXPECT_EQ(autoStopBeforeSpin(l, 0, 499999), AutoStop::Coins);
}

// --- the panel -------------------------------------------------------------------------------------------

TEST_F(AutoPlayTest, ThePanelAnswersKeysAndClicksAndCancelsWithoutPlaying) {
    openMachine(3);
    if (HasFatalFailure()) return;
    // Not while a spin runs: the panel comes before auto-play, and Shift+A is not A.
    session.key(eng::Key::Space);
    steps(10);
    ASSERT_FALSE(idleInNormalPlay()) << "the spin runs";
    session.key(eng::Key::A, eng::kModShift);
    step();
    EXPECT_EQ(AutoPlayPanel::find(), nullptr);
    EXPECT_FALSE(uilayer.auto_flag);
    ASSERT_TRUE(stepUntil([&] { return idleInNormalPlay() && !uilayer.spin_lock_flag; }, 3000));

    const int64_t coins = userdata.coins;
    session.key(eng::Key::A, eng::kModShift);
    step();
    AutoPlayPanel* panel = AutoPlayPanel::find();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(uilayer.auto_flag) << "Shift+A does not start auto-play by itself";
    // The machine stands still under the panel: no key reaches the HUD.
    session.key(eng::Key::Space);
    steps(5);
    EXPECT_EQ(userdata.coins, coins);

    const struct {
        eng::Key key;
        int row, spins, feature, win, coins;
    } keys[] = {
        {eng::Key::Right, 0, 1, 0, 0, 0}, {eng::Key::Right, 0, 2, 0, 0, 0}, {eng::Key::Left, 0, 1, 0, 0, 0},
        {eng::Key::Up, 0, 1, 0, 0, 0},    {eng::Key::Down, 1, 1, 0, 0, 0},  {eng::Key::Right, 1, 1, 1, 0, 0},
        {eng::Key::Right, 1, 1, 1, 0, 0}, {eng::Key::Down, 2, 1, 1, 0, 0},  {eng::Key::Down, 3, 1, 1, 0, 0},
        {eng::Key::Left, 3, 1, 1, 0, 0},  {eng::Key::Right, 3, 1, 1, 0, 1},
    };
    for (const auto& k : keys) {
        session.key(k.key);
        step();
        ASSERT_EQ(AutoPlayPanel::find(), panel);
        EXPECT_EQ(panel->focus_row, k.row) << eng::keyName(k.key);
        EXPECT_EQ(panel->choice[0], k.spins);
        EXPECT_EQ(panel->choice[1], k.feature);
        EXPECT_EQ(panel->choice[2], k.win);
        EXPECT_EQ(panel->choice[3], k.coins);
    }
    // A click on a choice picks it and its row.
    ASSERT_TRUE(session.press(std::string(kAutoPanelName) + "/id_auto_opt_2_3"));
    step();
    EXPECT_EQ(panel->choice[2], 3);
    EXPECT_EQ(panel->focus_row, 2);

    // Down past the last row reaches the buttons: Left is CANCEL, and Enter presses it.
    for (eng::Key k : {eng::Key::Down, eng::Key::Down, eng::Key::Left}) {
        session.key(k);
        step();
    }
    ASSERT_EQ(AutoPlayPanel::find(), panel);
    EXPECT_EQ(panel->focus_row, kAutoRowButtons);
    EXPECT_EQ(panel->focus_button, 1);
    session.key(eng::Key::Enter);
    step();
    EXPECT_EQ(AutoPlayPanel::find(), nullptr);
    EXPECT_FALSE(uilayer.auto_flag);
    steps(60);
    EXPECT_EQ(userdata.coins, coins) << "a cancelled panel plays nothing";

    // It opens again on the last choices START kept (none yet); a click
    // beside it cancels, and so do Backspace and Escape (which then does not
    // end the game).
    for (int way = 0; way < 3; ++way) {
        session.key(eng::Key::A, eng::kModShift);
        step();
        panel = AutoPlayPanel::find();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->choice[2], 0) << "a cancel keeps nothing";
        if (way == 0) {
            session.tap(4, 4);
        } else {
            session.key(way == 1 ? eng::Key::Backspace : eng::Key::Escape);
        }
        step();
        EXPECT_EQ(AutoPlayPanel::find(), nullptr);
        EXPECT_FALSE(eng::Director::instance().quitRequested()) << "way " << way;
    }
    EXPECT_FALSE(uilayer.auto_flag);

    // Enter from any row starts: the session shows its counter over AUTO.
    session.key(eng::Key::A, eng::kModShift);
    step();
    session.key(eng::Key::Enter);
    step();
    EXPECT_TRUE(uilayer.auto_flag);
    ASSERT_TRUE(stepUntil([] { return autoplay.played == 2; }, 3000));
    eng::Node* tag = findChildPath(Slot::getUILayer(), "id_auto_count");
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->isVisible());
    eng::Node* text = tag->getChildByName("id_auto_count_text");
    ASSERT_TRUE(text && text->kind() == eng::NodeKind::Label);
    EXPECT_EQ(static_cast<eng::Label*>(text)->getString(), "2/10");

    // Shift+A while it runs stops it at once, as A does; the counter goes; a
    // plain A then starts auto-play without limits.
    session.key(eng::Key::A, eng::kModShift);
    step();
    EXPECT_EQ(AutoPlayPanel::find(), nullptr);
    EXPECT_FALSE(uilayer.auto_flag);
    EXPECT_FALSE(autoplay.limited);
    EXPECT_FALSE(tag->isVisible());
    ASSERT_TRUE(stepUntil([&] { return idleInNormalPlay() && !uilayer.spin_lock_flag; }, 3000));
    session.key(eng::Key::A);
    step();
    EXPECT_TRUE(uilayer.auto_flag);
    EXPECT_FALSE(autoplay.limited);
    steps(2);
    EXPECT_FALSE(tag->isVisible()) << "no counter without the panel's limits";
}

// The program's scripted input drives the panel as the desktop keys do:
// Shift+A opens it (a bare A would start auto-play without limits), Right
// picks 25 spins, Enter starts.
TEST_F(AutoPlayTest, AScriptDrivesThePanelWithAShiftedKey) {
    const std::string script = save_dir + "/keys.txt";
    auto run = [&](const char* lines, const char* frames) {
        std::ofstream(script) << lines;
        std::string out, err;
        EXPECT_EQ(runGameProgram({"--headless", "--quiet", "--quick", "--frames", frames, "--save-dir", save_dir,
                                  "--seed", "3", "--date", "2026-12-22", "--script", script, "--state-json"},
                                 out, err),
                  0)
            << err;
        return out;
    };
    // Title, the day's roulette, the lobby.
    std::string out = run("60 tap 240 160\n300 tap 240 160\n700 tap 240 160\n", "1000");
    ASSERT_EQ(jsonNumber(out, "mode_no"), kModeLobby) << out;
    out = run("60 tap 240 160\n200 tap 96 160\n203 tap 300 221\n420 key shift+a\n430 key right\n431 key enter\n",
              "20000");
    ASSERT_EQ(jsonNumber(out, "mode_no"), kModeMachine1) << out;
    EXPECT_EQ(jsonNumber(out, "spin_counter"), 25);
    EXPECT_EQ(jsonNumber(out, "auto_played"), 25);
    EXPECT_EQ(jsonBool(out, "auto"), false);
    EXPECT_EQ(jsonBool(out, "auto_limited"), false);
    EXPECT_EQ(jsonBool(out, "quick"), true);
}

// --- quick spin -----------------------------------------------------------------------------------------

struct RunRecord {
    int64_t coins, jackpot, experience, spin_counter, free_games, zone_games, bonus_games;
    int frames;
};

// The same seed and choices, normal then quick: the same record, sooner.
// On each machine, with a free-game series or the zone inside the run; in
// the last row a bonus game ends auto-play, and the player plays it the same
// way in both runs.
struct QuickRow {
    int machine;
    uint32_t seed;
    bool bonus;  // a bonus game ends the session
};
const QuickRow kQuickRows[] = {{1, 1, false}, {2, 2, false}, {3, 3, false}, {3, 5, true}};

class QuickSpinRun : public AutoPlayTest, public ::testing::WithParamInterface<QuickRow> {};

TEST_P(QuickSpinRun, EndsASeededRunOnTheSameRecordInFewerFrames) {
    const QuickRow& row = GetParam();
    auto run = [&](bool quick) {
        session.finish();
        resetWorld();
        removeTree(save_dir);
        save_dir = makeTempDir("save");
        RunRecord r{};
        openMachine(row.seed, quick, row.machine);
        if (HasFatalFailure()) return r;
        EXPECT_EQ(desktop_settings.quickSpin(), quick);
        startLimited({2, 1, 0, 0});  // 50 spins, on through features
        if (HasFatalFailure()) return r;
        std::vector<SpinLog> log;
        r.frames = playUntilAutoOff(log);
        if (machine->machine_mode == kMachineBonus) {
            EXPECT_TRUE(playBonusThrough(row.machine));
        }
        r.coins = userdata.coins;
        r.jackpot = userdata.jackpot;
        r.experience = userdata.experience;
        r.spin_counter = userdata.spin_counter;
        r.free_games = userdata.free_game_count;
        r.zone_games = userdata.high_game_count;
        r.bonus_games = userdata.bonus_game_count;
        return r;
    };
    const RunRecord normal = run(false);
    if (HasFatalFailure()) return;
    const RunRecord quick = run(true);
    if (HasFatalFailure()) return;
    if (row.bonus) {
        EXPECT_GT(normal.bonus_games, 0) << "the seed starts a bonus game";
        EXPECT_LT(normal.spin_counter, 50);
    } else {
        EXPECT_EQ(normal.spin_counter, 50);
        EXPECT_GT(normal.free_games + normal.zone_games, 0) << "the seed plays a feature: its show is quick too";
    }
    EXPECT_EQ(quick.coins, normal.coins);
    EXPECT_EQ(quick.jackpot, normal.jackpot);
    EXPECT_EQ(quick.experience, normal.experience);
    EXPECT_EQ(quick.spin_counter, normal.spin_counter);
    EXPECT_EQ(quick.free_games, normal.free_games);
    EXPECT_EQ(quick.zone_games, normal.zone_games);
    EXPECT_EQ(quick.bonus_games, normal.bonus_games);
    EXPECT_LT(quick.frames * 2, normal.frames) << "quick " << quick.frames << " frames, normal " << normal.frames;
}

INSTANTIATE_TEST_SUITE_P(Machines, QuickSpinRun, ::testing::ValuesIn(kQuickRows),
                         [](const ::testing::TestParamInfo<QuickRow>& i) {
                             return "Machine" + std::to_string(i.param.machine) + (i.param.bonus ? "ToABonusGame" : "");
                         });

// The slam stop: SPIN pressed while the reels turn stops them at their
// earliest frames for that spin. Played by hand on each machine, the same
// seed ends on the same record whether the player waits, slams every spin or
// plays at quick pace; the run goes through a restart and a reel back, made
// to come on the same spins of every run.
enum class Pace { Normal, Slam, Quick };

struct SlamRow {
    int machine;
    uint32_t seed;
};
const SlamRow kSlamRows[] = {{1, 1}, {2, 2}, {3, 3}};

class SlamStopRun : public AutoPlayTest, public ::testing::WithParamInterface<SlamRow> {};

TEST_P(SlamStopRun, EndsAHandPlayedRunOnTheSameRecordAsAWaitingOrAQuickOne) {
    const SlamRow& row = GetParam();
    constexpr int kSpins = 24;
    constexpr int kRestartSpin = 4, kReelBackSpin = 9, kSecondRestartSpin = 15;
    struct Seen {
        RunRecord record{};
        int slams = 0, restarts = 0, reel_backs = 0;
    };
    auto run = [&](Pace pace) {
        session.finish();
        resetWorld();
        removeTree(save_dir);
        save_dir = makeTempDir("save");
        Seen seen;
        openMachine(row.seed, pace == Pace::Quick, row.machine);
        if (HasFatalFailure()) return seen;
        int frames = 0;
        bool forced = false;
        for (; frames < 200000 && !(userdata.spin_counter >= kSpins && idleInNormalPlay()); ++frames) {
            eng::Node* master = Slot::getSlotScene();
            if (master && master->getChildByName(kMessageBoxName)) {
                session.press(std::string(kMessageBoxName) + "/id_no_btn");
            } else if (machine->machine_mode == kMachineBonus) {
                EXPECT_TRUE(playBonusThrough(row.machine));
                continue;
            } else if (!uilayer.spin_lock_flag) {
                // SPIN starts a game when the machine waits, and stops the
                // turning reels only for the player who slams.
                const bool stop = uilayer.stop_offer_flag;
                if (stop && pace == Pace::Slam) ++seen.slams;
                if (stop ? pace == Pace::Slam : waitsForPlayer()) session.press("id_ui_layer/id_spin_btn");
            }
            // A paid spin's production shows from the frame after its start.
            if (machine->machine_mode == kMachineNormal && machine->spin_state == kSpinProduction &&
                machine->spin_count == 0 && !forced) {
                const int64_t n = userdata.spin_counter;
                if (n == kRestartSpin || n == kSecondRestartSpin) {
                    numeric.production_after = kAfterRestart;
                    for (int k = 0; k < kReels; ++k) numeric.reel_after_mark[k] = k % 2 == 0 ? 1 : 0;
                } else if (n == kReelBackSpin) {
                    numeric.production_after = kAfterReelBack;
                    for (int k = 0; k < kReels; ++k) numeric.reel_after_mark[k] = k == 2 ? 1 : 0;
                }
                forced = true;
            }
            if (machine->spin_state != kSpinProduction) forced = false;
            const uint32_t before = machine->spin_state;
            step();
            if (before != kSpinRestart && machine->spin_state == kSpinRestart) ++seen.restarts;
            if (before != kSpinReelBack && machine->spin_state == kSpinReelBack) ++seen.reel_backs;
        }
        seen.record = {userdata.coins, userdata.jackpot, userdata.experience, userdata.spin_counter,
                       userdata.free_game_count, userdata.high_game_count, userdata.bonus_game_count, frames};
        return seen;
    };
    const Seen normal = run(Pace::Normal);
    if (HasFatalFailure()) return;
    const Seen slam = run(Pace::Slam);
    if (HasFatalFailure()) return;
    const Seen quick = run(Pace::Quick);
    if (HasFatalFailure()) return;
    EXPECT_EQ(normal.record.spin_counter, kSpins);
    EXPECT_EQ(normal.slams, 0);
    EXPECT_GE(slam.slams, kSpins) << "every paid spin was stopped by SPIN";
    for (const Seen* s : {&normal, &slam, &quick}) {
        EXPECT_GE(s->restarts, 2);
        EXPECT_GE(s->reel_backs, 1);
    }
    for (const Seen* s : {&slam, &quick}) {
        SCOPED_TRACE(s == &slam ? "slam stop" : "quick spin");
        EXPECT_EQ(s->record.coins, normal.record.coins);
        EXPECT_EQ(s->record.jackpot, normal.record.jackpot);
        EXPECT_EQ(s->record.experience, normal.record.experience);
        EXPECT_EQ(s->record.spin_counter, normal.record.spin_counter);
        EXPECT_EQ(s->record.free_games, normal.record.free_games);
        EXPECT_EQ(s->record.zone_games, normal.record.zone_games);
        EXPECT_EQ(s->record.bonus_games, normal.record.bonus_games);
    }
    EXPECT_LT(slam.record.frames, normal.record.frames)
        << "slam " << slam.record.frames << " frames, waiting " << normal.record.frames;
}

INSTANTIATE_TEST_SUITE_P(Machines, SlamStopRun, ::testing::ValuesIn(kSlamRows),
                         [](const ::testing::TestParamInfo<SlamRow>& i) {
                             return "Machine" + std::to_string(i.param.machine);
                         });

// A notice's lit cells belong to the wait before the reels start: quick spin
// shortens that wait, so the cells must go sooner too, not stay lit over
// turning reels.
TEST_F(AutoPlayTest, ANoticesLitCellsAreGoneBeforeTheReelsTurn) {
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick" : "normal");
        session.finish();
        resetWorld();
        removeTree(save_dir);
        save_dir = makeTempDir("save");
        openMachine(5, quick);
        if (HasFatalFailure()) return;
        startLimited({1, kNo, kOff, kOff});  // 25 spins
        if (HasFatalFailure()) return;
        int lit_spins = 0, lit_over_turning = 0;
        bool lit_this_spin = false;
        for (int f = 0; f < 100000 && !(f > 0 && waitsForPlayer()); ++f) {
            eng::Node* master = Slot::getSlotScene();
            if (master && master->getChildByName(kMessageBoxName)) session.press(std::string(kMessageBoxName) + "/id_no_btn");
            step();
            bool lit = false;
            for (const Effect& e : effect) lit = lit || (e.active_flag && e.script_no == kEffCellFrame);
            if (machine->spin_state == kSpinIdle) lit_this_spin = false;
            if (lit && !lit_this_spin) {
                lit_this_spin = true;
                ++lit_spins;
            }
            if (lit && machine->spin_state == kSpinReels) ++lit_over_turning;
        }
        EXPECT_GT(lit_spins, 0) << "the seed draws a cell-light notice";
        EXPECT_EQ(lit_over_turning, 0) << "frames with lit cells over turning reels";
    }
}

// Q and the QUICK switch over SPIN do the same thing; the switch shows its
// state (dim off, gold on) in a machine and nowhere else.
TEST_F(AutoPlayTest, QAndTheQuickSwitchToggleQuickSpinOnlyShownInAMachine) {
    openMachine(3);
    if (HasFatalFailure()) return;
    auto shown = [](const char* name) {
        eng::Node* n = findChildPath(Slot::getUILayer(), name);
        return n && n->isVisibleInTree();
    };
    EXPECT_TRUE(shown("id_quick_btn") && !shown("id_quick_btn_on")) << "off by default";
    session.key(eng::Key::Q);
    step();
    EXPECT_TRUE(desktop_settings.quick_spin);
    EXPECT_TRUE(shown("id_quick_btn_on") && !shown("id_quick_btn"));
    // The reels of a quick spin stop at their earliest frames, one after another.
    session.key(eng::Key::Space);
    ASSERT_TRUE(stepUntil([&] { return machine->spin_state == kSpinReels; }, 600));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(action.getSpinFrame(k), kQuickFirstStop + k * kQuickStopGap) << "reel " << k;
    ASSERT_TRUE(stepUntil([&] { return idleInNormalPlay(); }, 3000));
    // A click on the switch: off, then on again, each kept for the next launch.
    for (bool want : {false, true}) {
        ASSERT_TRUE(session.press(want ? "id_ui_layer/id_quick_btn" : "id_ui_layer/id_quick_btn_on"));
        step();
        EXPECT_EQ(desktop_settings.quickSpin(), want);
        EXPECT_EQ(desktop_settings.quick_spin, want) << "stored as Q stores it";
        EXPECT_EQ(shown("id_quick_btn_on"), want);
        EXPECT_EQ(shown("id_quick_btn"), !want);
    }
    session.key(eng::Key::Backspace);  // to the lobby: no switch there
    ASSERT_TRUE(stepUntilMode(kModeLobby, 600));
    steps(2);
    EXPECT_FALSE(shown("id_quick_btn") || shown("id_quick_btn_on"));
    session.key(eng::Key::Q);
    step();
    EXPECT_FALSE(desktop_settings.quickSpin());
}

}  // namespace
