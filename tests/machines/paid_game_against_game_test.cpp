// The headless game against settlePaidGame, paid game by paid game, on every
// machine of kMachineDefs. The game plays on busy strips with a player who
// plays the bonus games as the math tool's player model (steady taps, a
// finger on the coin nearest the box, a gate picked by a byte of the game's
// own source), and the test writes down what
// the screens show: the stops, windows and pays at each settlement, the
// free-game wilds, the bonus awards, where each series hands over. From the
// source's position at each paid spin, settlePaidGame in the game's order
// must list the same steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/slot.h"
#include "bonus/jackpot1.h"
#include "bonus/jackpot2.h"
#include "bonus/jackpot3.h"
#include "fx/effect.h"
#include "machines/machine_defs.h"
#include "machines/machine_frame.h"
#include "machines/spin_cycle.h"
#include "reels/draw_pic.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "rules/game_tables.h"
#include "rules/random.h"
#include "rules/user_data.h"
#include "settle/paid_game.h"
#include "support/busy_strips.h"
#include "support/game_fixture.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

namespace {
std::string describe(const GameStep& s);
}  // namespace

// Failure messages print a step as its words, not its bytes.
void PrintTo(const GameStep& s, std::ostream* os) { *os << describe(s); }

namespace {

std::string describe(const GameStep& s) {
    std::ostringstream o;
    switch (s.kind) {
        case StepKind::Jackpot: o << "jackpot " << (s.won ? "won" : "lost"); break;
        case StepKind::Bonus: o << "bonus collected " << s.collected << " x" << s.multi << " = " << s.pay; break;
        case StepKind::SeriesEnd: o << "series of " << s.games << " games ends, to mode " << s.mode; break;
        case StepKind::Spin: {
            o << "spin in mode " << s.mode << " stops";
            for (int k : s.stops) o << ' ' << k;
            o << " window";
            for (const auto& row : s.window) {
                o << " |";
                for (int c : row) o << ' ' << c;
            }
            o << " pays " << s.pay << " starts " << s.hit_kind << " on " << s.hit_reels << " after " << s.after
              << " wilds " << s.wild_cells;
            break;
        }
    }
    return o.str();
}

std::string describe(const std::vector<GameStep>& steps) {
    std::string out;
    for (const GameStep& s : steps) out += "\n  " + describe(s);
    return out;
}

bool inBonus(uint32_t mode) { return mode >= kMachineBonusEnter && mode <= kMachineBonusExit; }

// The steps of the paid games the game played, each with where its draws began.
struct PlayedGame {
    RandomPosition from;
    RecordView record;
    std::vector<GameStep> steps;
};

// The paths the games walked: the comparison says nothing of one not walked.
struct Tally {
    int free_games = 0, zone_games = 0, wild_games = 0, restarts = 0, reel_backs = 0;
    int bonus_after[3] = {};  // bonus games after a paid spin, a free game, a zone game
    int chained = 0;          // series and zones handing over to the other
    void add(const std::vector<GameStep>& steps) {
        int last_mode = kSeriesToNormal;
        for (const GameStep& s : steps) {
            if (s.kind == StepKind::Spin) {
                last_mode = s.mode;
                free_games += s.mode == kSeriesToFree;
                zone_games += s.mode == kSeriesToZone;
                wild_games += s.wild_cells > 0;
                restarts += s.after == kAfterRestart;
                reel_backs += s.after == kAfterReelBack;
            } else if (s.kind == StepKind::Bonus) {
                ++bonus_after[last_mode == kSeriesToFree ? 1 : last_mode == kSeriesToZone ? 2 : 0];
            } else if (s.kind == StepKind::SeriesEnd) {
                chained += s.mode != kSeriesToNormal;
            }
        }
    }
};

class PaidGameAgainstGame : public GameFixture, public testing::WithParamInterface<int> {
protected:
    void openMachine(int m, uint32_t seed) {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(seed);
        launch(o);
        ASSERT_TRUE(reachLobbyWithEveryMachine());
        ASSERT_TRUE(openMachineFromLobby(m, 0));
        const MachineFrame& f = *machineFrame(m);
        ASSERT_TRUE(stepUntil([&] { return f.machine_mode == kMachineNormal && f.spin_state == kSpinIdle; }, 200,
                              "machine at rest"));
    }

    // One frame of the bonus game's player, before the frame: the model's
    // taps on machine 1, its gate from a byte of the game's source; SPIN
    // where a game waits for it and a finger on the screen for the coins.
    void bonusPlayer(int mno, int frame) {
        eng::Node* master = Slot::getSlotScene();
        if (master && master->getChildByName(kMessageBoxName)) {
            session.press(std::string(kMessageBoxName) + "/id_no_btn");
            return;
        }
        JackpotScreen& screen = mno == 1 ? static_cast<JackpotScreen&>(jackpot1)
                                : mno == 2 ? static_cast<JackpotScreen&>(jackpot2)
                                           : static_cast<JackpotScreen&>(jackpot3);
        const float y = center_pos_y + 7.0f;
        if (screen.bonus_step == kJpPick) {
            if (!picked_) {
                picked_ = true;
                const bool left = randomByte() % 2 == 0;  // modelGate's byte
                session.tap(center_pos_x + (left ? -2.0f : 2.0f) * pic_ajust_w, y);
            }
            return;
        }
        if (screen.bonus_step >= kJpPickShow) return;
        if (mno == 1) {
            if (jackpot1.bonus_step == kJp1FirstTap && first_tap_ < 0) {
                first_tap_ = frame;
                session.tap(center_pos_x, y);
            } else if (jackpot1.bonus_step == kJp1Tapping) {
                const int since = frame - first_tap_;
                if (since % kTapEvery == 0 && since < kTapPhaseFrames) session.tap(center_pos_x, y);
            } else if (jackpot1.bonus_step == kJp1WaitSpin && frame % 4 == 0) {
                session.press("id_ui_layer/id_spin_btn");
            }
            return;
        }
        if (mno == 3 && jackpot3.bonus_step == kJp3Catch) return;  // the finger is modelFinger's
        if (frame % 4 == 0) session.press("id_ui_layer/id_spin_btn");
        if (frame % 4 == 1) session.tap(center_pos_x, y);  // the coins start under a finger
    }

    // Machine 3's finger as the model moves it, after a frame of the catch:
    // down on the coin nearest the box that can still be caught, lifted when
    // none can (what the touch handlers would leave for the next frame).
    static void modelFinger() {
        const Jackpot3Geometry g = jackpot3.geometry();
        const float catch_floor = g.boxY() - g.box_half_h - g.coinBaseY();
        bool touching = false;
        float best = 0.0f;
        int x = jackpot3.touch_x;
        for (int e : jackpot3.coin_effect_list) {
            const Effect* coin = JackpotScreen::steered(e, kEffFallingCoin);
            if (!coin || coin->step_no == kEffectStepStart || coin->step_no == kEffectStepEnd) continue;
            if (coin->speed_y < catch_floor) continue;
            const float cx = coin->pos_x + coin->speed_x;
            const float dx = cx - jackpot3.round.box.x, dy = g.coinBaseY() + coin->speed_y - g.boxY();
            const float dist = dx * dx + dy * dy;
            if (!touching || dist < best) {
                touching = true;
                best = dist;
                x = static_cast<int>(cx);
            }
        }
        jackpot3.touching_flag = touching;
        jackpot3.touch_x = x;
    }

    // Plays `paid` paid games on machine `mno`, writing down each one's steps.
    void play(int mno, int paid, std::vector<PlayedGame>& games) {
        MachineFrame& m = *machineFrame(mno);
        const int64_t line_bet = getBetCoin(static_cast<unsigned>(mno), 0, 1);
        uint32_t last_mode = m.machine_mode, last_state = m.spin_state;
        int last_after = kAfterNone;
        int64_t coins_before_bonus = 0;
        for (int frame = 0; frame < 4000000; ++frame) {
            const uint32_t mode = m.machine_mode, state = m.spin_state;
            const bool paid_spin_due = mode == kMachineNormal && state == kSpinIdle;
            if (paid_spin_due && static_cast<int>(games.size()) == paid) return;
            const RandomPosition from = randomPosition();
            const RecordView record{.spin_counter = userdata.spin_counter,
                                    .free_game_count = userdata.free_game_count,
                                    .game_order = true};
            if (inBonus(mode)) {
                bonusPlayer(mno, frame);
            } else if (eng::Node* master = Slot::getSlotScene(); master && master->getChildByName(kMessageBoxName)) {
                session.press(std::string(kMessageBoxName) + "/id_no_btn");
            } else if ((state == kSpinLockWait || state == kSpinIdle) && !uilayer.spin_lock_flag) {
                session.press("id_ui_layer/id_spin_btn");
            } else if (state == kSpinJackpot) {
                session.tap(center_pos_x, center_pos_y);
            }
            step();
            if (mno == 3 && inBonus(m.machine_mode) && jackpot3.bonus_step == kJp3Catch) modelFinger();
            const uint32_t now_mode = m.machine_mode, now_state = m.spin_state;
            if (paid_spin_due && now_state == kSpinProduction) {
                games.push_back({from, record, {}});
                GameStep j;
                j.kind = StepKind::Jackpot;
                j.won = numeric.jackpot_flag != 0;
                games.back().steps.push_back(j);
            }
            if (games.empty()) continue;
            std::vector<GameStep>& out = games.back().steps;
            if (last_state == kSpinProduction && now_state != kSpinProduction) last_after = numeric.production_after;
            if (now_state == kSpinSettle && (last_state != kSpinSettle || last_mode != now_mode)) {
                GameStep s;
                s.kind = StepKind::Spin;
                std::copy(drawpic.draw_reel, drawpic.draw_reel + kReels, s.stops);
                std::memcpy(s.window, drawpic.draw_pic_tbl, sizeof(PicWindow));
                s.pay = payout.win_flag ? payout.pay_total / line_bet : 0;
                if (now_mode == kMachineFree) {
                    s.mode = kSeriesToFree;
                    s.hit_kind = payout.win_flag ? m.free_hit_kind : kHitNone;
                    s.hit_reels = payout.win_flag ? startedReels(payout, s.hit_kind) : 0;
                    for (int r = 0; r < kVisibleRows; ++r)
                        for (int k = 0; k < kReels; ++k)
                            s.wild_cells += s.window[r][k] != drawpic.pic_list[k][stripIndex(s.stops[k] + r)];
                } else {
                    s.mode = now_mode == kMachineZone ? kSeriesToZone : kSeriesToNormal;
                    s.hit_kind = startedHitKind(payout);
                    s.hit_reels = startedReels(payout, s.hit_kind);
                    s.after = last_after;
                }
                out.push_back(s);
            }
            if (!inBonus(last_mode) && inBonus(now_mode)) {
                coins_before_bonus = userdata.coins;
                picked_ = false;
                first_tap_ = -1;
            }
            if (inBonus(last_mode) && !inBonus(now_mode)) {
                GameStep b;
                b.kind = StepKind::Bonus;
                b.pay = (userdata.coins - coins_before_bonus) / line_bet;  // the bet rate is the line bet
                if (mno == 1) {
                    b.collected = jackpot1.round.get_coin;
                    b.multi = jackpot1.round.multi();
                } else if (mno == 2) {
                    b.collected = jackpot2.round.get_coin;
                    b.multi = jackpot2.round.multi();
                } else {
                    b.collected = jackpot3.round.get_coin;
                    b.multi = jackpot3.round.multi();
                }
                out.push_back(b);
            }
            const bool left_series = (last_mode == kMachineFree || last_mode == kMachineZone) && now_mode != last_mode &&
                                     !inBonus(now_mode);
            if (left_series) {
                GameStep e;
                e.kind = StepKind::SeriesEnd;
                e.mode = static_cast<int>(now_mode);
                e.games = last_mode == kMachineFree ? m.free_game_count : m.hight_game_count;
                out.push_back(e);
            }
            last_mode = now_mode;
            last_state = now_state;
        }
        FAIL() << "machine " << mno << " did not play " << paid << " paid games: " << whereNow();
    }

    static constexpr int kTapEvery = 10;  // six taps a second, the model's rate
    bool picked_ = false;
    int first_tap_ = -1;
};

// Fixed seeds: every build walks the same games, so each checked path is
// walked in the sanitizer build too.
constexpr int kPaidGames = 200;

TEST_P(PaidGameAgainstGame, EachPaidGameIsWhatSettlePaidGameListsFromTheSameDraws) {
    const int mno = GetParam();
    openMachine(mno, 40 + static_cast<uint32_t>(mno));
    if (HasFatalFailure()) return;
    userdata.coins = 1'000'000'000'000;
    busyStrips(drawpic.normal_pic_data, 7 + mno, 3, 3, 6);
    busyStrips(drawpic.free1_pic_data, 17 + mno, 2, 3, 7);
    busyStrips(drawpic.hight1_pic_data, 27 + mno, 2, 2, 9);
    drawpic.settingPicDataToList(0);

    MachineMath mm;
    mm.machine = mno;
    std::memcpy(mm.strips[0], drawpic.normal_pic_data, sizeof(StripSet));
    std::memcpy(mm.strips[1], drawpic.free1_pic_data, sizeof(StripSet));
    std::memcpy(mm.strips[2], drawpic.hight1_pic_data, sizeof(StripSet));
    std::memcpy(mm.pay, payout.pay_tbl, sizeof(PayTable));

    std::vector<PlayedGame> games;
    play(mno, kPaidGames, games);
    if (HasFatalFailure()) return;

    Tally seen;
    for (size_t i = 0; i < games.size(); ++i) {
        RandomReplay replay(games[i].from);
        PayOut out = payout;
        StepList settled;
        settlePaidGame(mm, replay, games[i].record, out, settled);
        EXPECT_TRUE(settled.steps == games[i].steps)
            << "paid game " << i + 1 << ": settlePaidGame lists" << describe(settled.steps) << "\nthe game showed"
            << describe(games[i].steps);
        seen.add(games[i].steps);
    }
    EXPECT_GT(seen.free_games, 0) << "free games";
    EXPECT_GT(seen.zone_games, 0) << "zone games";
    EXPECT_GT(seen.wild_games, 0) << "free games with wilds of the feature";
    EXPECT_GT(seen.restarts, 0) << "restarts";
    EXPECT_GT(seen.reel_backs, 0) << "reel backs";
    EXPECT_GT(seen.bonus_after[0], 0) << "bonus games started by a paid spin";
    EXPECT_GT(seen.bonus_after[1], 0) << "bonus games started in free games";
    EXPECT_GT(seen.bonus_after[2], 0) << "bonus games started in the zone";
    EXPECT_GT(seen.chained, 0) << "a series or zone handing over to the other";
}

std::vector<int> everyMachine() {
    std::vector<int> machines;
    for (const MachineDef& def : kMachineDefs)
        if (def.frame) machines.push_back(def.number);
    return machines;
}

INSTANTIATE_TEST_SUITE_P(EveryMachine, PaidGameAgainstGame, testing::ValuesIn(everyMachine()),
                         [](const testing::TestParamInfo<int>& p) { return "Machine" + std::to_string(p.param); });

}  // namespace
