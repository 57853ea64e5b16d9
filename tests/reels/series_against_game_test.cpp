// The free-game and zone cycles of the headless game against playFreeSeries
// and the math tool's playZone, the functions the tool plays them with. The game runs a whole series on
// busy hand-made free strips (retriggers, zone starts, bonus starts, a zone
// and a bonus symbol in one window, wilds for each machine's feature); the
// function then plays the same series from the stops and cell marks the game
// drew, fed back in the order it draws them. Both must pay the same total,
// play the same games, enter the bonus game after the same games and hand
// over to the same mode with the same counters. The zone is compared the
// same way, its production draw and reel back included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "app/globals.h"
#include "app/slot.h"
#include "machines/kanzashi_slot.h"
#include "machines/machine_frame.h"
#include "machines/nangoku_slot.h"
#include "machines/sengoku_slot.h"
#include "machines/spin_cycle.h"
#include "reels/draw_pic.h"
#include "reels/free_series.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "support/busy_strips.h"
#include "support/game_fixture.h"
#include "settle/paid_game.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

namespace {

MachineFrame& machine(int m) {
    if (m == 1) return kanzashislot;
    if (m == 2) return nangokuslot;
    return sengokuslot;
}

// Gives back the draws the game made, in order; a draw the game never made,
// or one outside the asked range, is a mismatch of the draw order.
struct ReplayRandom {
    std::vector<uint32_t> values;
    size_t at = 0;
    bool mismatch = false;
    uint32_t range(uint32_t min, uint32_t max) {
        if (at >= values.size()) {
            mismatch = true;
            return min;
        }
        const uint32_t v = values[at++];
        if (v < min || v > max) mismatch = true;
        return v;
    }
};

// Games whose draws the replay has given back, `game_at` being where each
// game's draws begin.
int gamesTaken(const std::vector<size_t>& game_at, const ReplayRandom& replay) {
    int played = 0;
    for (size_t at : game_at) played += at < replay.at ? 1 : 0;
    return played;
}

// Every stop of the normal strips shows `pic` on reels 1 to 3 and plain
// symbols on the others: the next spin starts that feature.
void showThreeOnNextSpin(int pic) {
    for (int k = 0; k < kReels; ++k)
        for (int p = 0; p < kStripLength; ++p) drawpic.pic_list[k][p] = k < 3 ? pic : k;
}

// Draws that make drawFree2Marks produce `marks` (`flag` as the game's free2_flag).
void pushFree2Draws(bool flag, const uint8_t marks[kReels][kVisibleRows], std::vector<uint32_t>& out) {
    if (!flag) {
        out.push_back(0);  // the empty set
        return;
    }
    bool marked[kReels] = {};
    for (int k = 0; k < kReels; ++k)
        for (int j = 0; j < kVisibleRows; ++j) marked[k] = marked[k] || marks[k][j];
    uint32_t before = 0;
    int set = -1;
    for (int i = 0; i < kReelSets && set < 0; ++i) {
        bool covers = kFree2RowTbl[i] > 0 && i > 0;
        for (int k = 0; k < kReels; ++k) covers = covers && (!marked[k] || kReelSetTbl[i][k]);
        if (covers) set = i;
        else before += static_cast<uint32_t>(kFree2RowTbl[i]);
    }
    ASSERT_GE(set, 0) << "no reel set gives the game's marks";
    out.push_back(before);
    for (int k = 0; k < kReels; ++k) {
        if (!kReelSetTbl[set][k]) continue;
        int rows = 0;
        for (int j = 0; j < kVisibleRows; ++j) rows += marks[k][j] ? 1 : 0;
        if (rows == 0) {
            out.push_back(256);  // past every count: no row on this reel
            continue;
        }
        uint32_t r = 0;
        for (int n = 0; n + 1 < rows; ++n) r += static_cast<uint32_t>(kFree2CountTbl[k][n]);
        out.push_back(r);
        for (int j = 0; j < kVisibleRows; ++j)
            if (marks[k][j]) out.push_back(static_cast<uint32_t>(j));
    }
}

// Free strips where every feature comes round within a series: free-game
// symbols on all reels, the zone symbol often, the bonus symbol on reels 2
// to 4 often enough to share windows with three zone symbols, wilds in
// pairs (machine 1 holds, machine 3 keeps them).
void busyFreeStrips(StripSet& strips) { busyStrips(strips, 20261224, 3, 6, 8); }

struct GameSeries {
    std::vector<uint32_t> draws;   // stops, then machine 2's mark draws, game by game
    std::vector<size_t> game_at;   // where each game's draws begin
    std::vector<int> bonus_after;  // the game (1-based) each bonus game followed
    int games = 0;
    int64_t trigger_pay = 0;       // the paid spin's win, paid with the series
    int64_t total = -1;            // what the series' own games paid
    uint32_t next_mode = 0;
    SeriesCounters after;
    int retriggers = 0, wild_games = 0, shared_windows = 0;
};

// One zone game as the game drew it.
struct ZoneGameDraws {
    int drawn[kReels] = {};  // the stops drawn
    int pic_status = 0;      // after the first evaluation
    int notice = 0, spin = 0, reel = 0, after = 0;
    uint8_t marks[kReels] = {};
    int final_stops[kReels] = {};  // where the reels settled
};

// The draws that make settleSpin play `z` on `strips`, in its order.
void pushZoneDraws(const ZoneGameDraws& z, const StripSet& strips, std::vector<uint32_t>& out) {
    for (int k = 0; k < kReels; ++k) out.push_back(static_cast<uint32_t>(z.drawn[k]));
    uint32_t b = 0;
    for (; b <= 65536; ++b) {
        const Production p = productionForDraw(0, z.pic_status, b);
        if (p.notice == z.notice && p.spin == z.spin && p.reel == z.reel && p.after == z.after) break;
    }
    ASSERT_LE(b, 65536u) << "no draw gives the game's production";
    out.push_back(b);
    if (z.after == kAfterNone) return;
    PicWindow window;
    buildDrawWindow(strips, z.drawn, window);
    const SpecialReels reels = specialReels(window);
    uint32_t r = 0;
    for (; r <= 256; ++r) {
        uint8_t marks[kReels] = {};
        if (z.after == kAfterRestart) restartMarksForDraw(r, reels, marks);
        else if (z.after == kAfterReelBack) reelBackMarksForDraw(r, reels, marks);
        else fakeMarksForDraw(r, reels, marks);
        if (std::memcmp(marks, z.marks, sizeof(marks)) == 0) break;
    }
    ASSERT_LE(r, 256u) << "no draw gives the game's after marks";
    out.push_back(r);
    uint32_t v = 0;
    if (z.after == kAfterReelBack) {
        for (; v <= 255; ++v) {
            int d[kReels], saved[kReels] = {};
            std::memcpy(d, z.drawn, sizeof(d));
            for (int k = 0; k < kReels; ++k)
                if (z.marks[k] && reelBackSwap(k, v, z.marks[k], d, saved)) d[k] = saved[k];
            if (std::memcmp(d, z.final_stops, sizeof(d)) == 0) break;
        }
        ASSERT_LE(v, 255u) << "no reel back gives the game's stops";
    }
    out.push_back(v);
}

struct GameZone {
    std::vector<uint32_t> draws;
    std::vector<size_t> game_at;
    std::vector<int> bonus_after;  // the game (1-based) each bonus game followed
    int games = 0;
    int64_t credited = 0;          // coins the zone's own games credited
    uint32_t next_mode = 0;
    SeriesCounters start, after;
    int reel_backs = 0, restarts = 0, free_starts = 0, zone_starts = 0;
};

class SeriesAgainstGame : public GameFixture {
protected:
    void openMachine(int m, uint32_t seed) {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(seed);
        if (launched_) {
            // The comparisons start in normal play: a series the last run
            // handed over to is finished by the relaunch, not played on.
            if (userdata.game.open) userdata.game.featuresOver();
            relaunch(o);
        } else {
            launch(o);
            launched_ = true;
        }
        ASSERT_TRUE(reachLobbyWithEveryMachine());
        ASSERT_TRUE(openMachineFromLobby(m, 0));
        ASSERT_TRUE(stepUntil([&] { return machine(m).machine_mode == kMachineNormal && machine(m).spin_state == kSpinIdle; },
                              200));
    }
    bool pressSpinWhenFree(const MachineFrame& m) {
        if (!stepUntil([&] { return m.spin_state == kSpinLockWait && !uilayer.spin_lock_flag; }, 600)) return false;
        return session.press("id_ui_layer/id_spin_btn");
    }
    void declineOffer() {
        eng::Node* master = Slot::getSlotScene();
        if (master && master->getChildByName(kMessageBoxName)) session.press(std::string(kMessageBoxName) + "/id_no_btn");
    }

    // A paid spin on three free-game symbols, then the whole series on `strips`.
    void playGameSeries(int mno, const StripSet& strips, GameSeries& g) {
        MachineFrame& m = machine(mno);
        std::memcpy(drawpic.free1_pic_data, strips, sizeof(StripSet));
        showThreeOnNextSpin(kPicFree);
        session.press("id_ui_layer/id_spin_btn");
        ASSERT_TRUE(stepUntil([&] { return m.machine_mode == kMachineFree && m.spin_state == kSpinLockWait; }, 3000));
        g.trigger_pay = m.free_total;  // the start's own win waits for the series' pay
        ASSERT_TRUE(pressSpinWhenFree(m));
        uint32_t last_state = m.spin_state;
        for (int frame = 0; frame < 200000; ++frame) {
            step();
            declineOffer();
            if (m.machine_mode == kMachineBonusEnter) {
                g.bonus_after.push_back(m.free_game_count);
                ASSERT_TRUE(playBonusThrough(mno, 20000));
                continue;
            }
            if (m.machine_mode != kMachineFree) {
                g.next_mode = m.machine_mode;
                g.after = {m.free_game_num, m.hight_game_num, free_game_stock, hight_game_stock};
                return;
            }
            if (m.spin_state != last_state && m.spin_state == kSpinStartReels) {
                // The game is drawn and settled after its feature: what it drew and what it starts.
                g.game_at.push_back(g.draws.size());
                for (int k = 0; k < kReels; ++k) g.draws.push_back(static_cast<uint32_t>(drawpic.draw_reel[k]));
                if (mno == 2) pushFree2Draws(numeric.free2_flag != 0, numeric.free2_row_mark, g.draws);
                g.games = m.free_game_count;
                g.retriggers += m.free_hit_kind == kHitFree ? 1 : 0;
                const SpecialReels s = specialReels(drawpic.draw_pic_tbl);
                int hight = 0;
                for (bool b : s.hight) hight += b ? 1 : 0;
                g.shared_windows += payout.bonus_flag && hight >= 3 ? 1 : 0;
                int wilds = 0;
                for (int k = 0; k < kReels; ++k)
                    for (int r = 0; r < kVisibleRows; ++r) wilds += drawpic.draw_pic_tbl[r][k] == kPicWild ? 1 : 0;
                g.wild_games += wilds > 0 ? 1 : 0;
            }
            if (m.spin_state == kSpinPaySeries) g.total = m.free_total - g.trigger_pay;
            last_state = m.spin_state;
        }
        FAIL() << "the series never ended: state " << m.spin_state << " game " << m.free_game_count;
    }

    // A paid spin on three zone symbols, then the whole zone on `strips`.
    void playGameZone(int mno, const StripSet& strips, GameZone& g) {
        MachineFrame& m = machine(mno);
        std::memcpy(drawpic.hight1_pic_data, strips, sizeof(StripSet));
        showThreeOnNextSpin(kPicHight);
        session.press("id_ui_layer/id_spin_btn");
        ASSERT_TRUE(stepUntil([&] { return m.machine_mode == kMachineZone && m.spin_state == kSpinLockWait; }, 3000));
        g.start = {m.free_game_num, m.hight_game_num, free_game_stock, hight_game_stock};
        int64_t coins = userdata.coins;
        ZoneGameDraws z;
        uint32_t last_state = m.spin_state;
        // A busy zone chains retriggers for hundreds of games: the budget is generous.
        for (int frame = 0; frame < 2000000; ++frame) {
            if (m.spin_state == kSpinLockWait && !uilayer.spin_lock_flag) session.press("id_ui_layer/id_spin_btn");
            step();
            declineOffer();
            if (m.machine_mode == kMachineBonusEnter) {
                g.credited += userdata.coins - coins;
                g.bonus_after.push_back(m.hight_game_count);
                ASSERT_TRUE(playBonusThrough(mno, 20000));
                coins = userdata.coins;  // the bonus award is not the zone's
                continue;
            }
            if (m.machine_mode != kMachineZone) {
                g.credited += userdata.coins - coins;
                g.next_mode = m.machine_mode;
                g.after = {m.free_game_num, m.hight_game_num, free_game_stock, hight_game_stock};
                return;
            }
            const uint32_t state = m.spin_state;
            if (state != last_state && state == kSpinProduction) {
                std::memcpy(z.drawn, drawpic.draw_reel, sizeof(z.drawn));
                z.pic_status = numeric.pic_status;
            }
            if (last_state == kSpinProduction && state != kSpinProduction) {
                z.notice = numeric.production_notice;
                z.spin = numeric.production_spin;
                z.reel = numeric.production_reel;
                z.after = numeric.production_after;
                std::memcpy(z.marks, numeric.reel_after_mark, sizeof(z.marks));
            }
            if (state != last_state && state == kSpinSettle) {
                std::memcpy(z.final_stops, drawpic.draw_reel, sizeof(z.final_stops));
                g.game_at.push_back(g.draws.size());
                pushZoneDraws(z, strips, g.draws);
                if (HasFatalFailure()) return;
                g.games = m.hight_game_count;
                g.reel_backs += z.after == kAfterReelBack && std::memcmp(z.drawn, z.final_stops, sizeof(z.drawn)) != 0;
                g.restarts += z.after == kAfterRestart ? 1 : 0;
                g.free_starts += payout.free_flag ? 1 : 0;
                g.zone_starts += payout.hight_flag ? 1 : 0;
            }
            last_state = state;
        }
        FAIL() << "the zone never ended: state " << m.spin_state << " game " << m.hight_game_count;
    }

    bool launched_ = false;  // the first machine launches, the others relaunch
};

// The sanitizer build runs some twenty times slower: fewer seeds, which
// still walk every path the comparisons ask for.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kSeedsPerMachine = 3;
constexpr uint32_t kZoneSeedsPerMachine = 1;
#else
constexpr uint32_t kSeedsPerMachine = 6;
constexpr uint32_t kZoneSeedsPerMachine = 4;
#endif

TEST_F(SeriesAgainstGame, PlayFreeSeriesPlaysWhatTheFreeGameCyclePlays) {
    StripSet strips;
    busyFreeStrips(strips);
    int bonus_series = 0, zone_series = 0, shared = 0, retriggers = 0;
    for (int mno = 1; mno <= 3; ++mno) {
        int wild_games = 0;
        for (uint32_t seed = 1; seed <= kSeedsPerMachine; ++seed) {
            SCOPED_TRACE(testing::Message() << "machine " << mno << " seed " << seed);
            openMachine(mno, seed);
            if (HasFatalFailure()) return;
            GameSeries g;
            const int started_with = numeric.getFreeGameNum(1, 3);
            playGameSeries(mno, strips, g);
            if (HasFatalFailure()) return;

            ReplayRandom replay;
            replay.values = g.draws;
            PayOut out = payout;  // the open machine's pay table
            SeriesCounters c{started_with, 0, 0, 0};
            std::vector<int> bonus_after;
            const uint32_t bet = getBetCoin(static_cast<unsigned>(mno), static_cast<unsigned>(bet_coin_id), 1);
            const uint32_t rate = getBetRate(static_cast<unsigned>(mno), static_cast<unsigned>(bet_coin_id));
            const FreeSeriesOutcome s = playFreeSeries(replay, mno, strips, out, bet, rate, c, [&] {
                bonus_after.push_back(gamesTaken(g.game_at, replay));
            });
            EXPECT_FALSE(replay.mismatch) << "the function drew what the game never drew";
            EXPECT_EQ(replay.at, replay.values.size()) << "the game drew what the function never drew";
            EXPECT_EQ(s.games, g.games);
            EXPECT_EQ(s.total, g.total);
            EXPECT_EQ(static_cast<uint32_t>(s.next_mode), g.next_mode);
            EXPECT_EQ(s.bonus_starts, static_cast<int>(g.bonus_after.size()));
            EXPECT_EQ(bonus_after, g.bonus_after);
            EXPECT_EQ(c.hight_game_num, g.after.hight_game_num);
            EXPECT_EQ(c.hight_stock, g.after.hight_stock);
            EXPECT_EQ(c.free_stock, g.after.free_stock);
            bonus_series += g.bonus_after.empty() ? 0 : 1;
            zone_series += g.next_mode == kMachineZoneEnter ? 1 : 0;
            shared += g.shared_windows;
            retriggers += g.retriggers;
            wild_games += g.wild_games;
        }
        EXPECT_GT(wild_games, 0) << "machine " << mno << ": wilds in some game";
    }
    // Each path must have been walked, or the comparison says nothing of it.
    EXPECT_GT(bonus_series, 0);
    EXPECT_GT(zone_series, 0);
    EXPECT_GT(shared, 0) << "a window with three zone symbols and the bonus on reels 2 to 4";
    EXPECT_GT(retriggers, 0);
}

TEST_F(SeriesAgainstGame, PlayZonePlaysWhatTheZoneCyclePlays) {
    StripSet strips;
    busyFreeStrips(strips);
    int bonus_zones = 0, reel_backs = 0, restarts = 0, free_starts = 0, zone_starts = 0, to_free = 0;
    for (int mno = 1; mno <= 3; ++mno) {
        for (uint32_t seed = 1; seed <= kZoneSeedsPerMachine; ++seed) {
            SCOPED_TRACE(testing::Message() << "machine " << mno << " seed " << seed);
            openMachine(mno, 100 + seed);
            if (HasFatalFailure()) return;
            GameZone g;
            playGameZone(mno, strips, g);
            if (HasFatalFailure()) return;

            MachineMath mm;
            mm.machine = mno;
            std::memcpy(mm.strips[2], strips, sizeof(StripSet));
            ReplayRandom replay;
            replay.values = g.draws;
            PayOut out = payout;  // the open machine's pay table
            SeriesCounters c = g.start;
            FeatureTally t;
            std::vector<int> bonus_after;
            const int next = feature_detail::playZone(mm, replay, out, c, t, [&] {
                bonus_after.push_back(gamesTaken(g.game_at, replay));
            });
            EXPECT_FALSE(replay.mismatch) << "the function drew what the game never drew";
            EXPECT_EQ(replay.at, replay.values.size()) << "the game drew what the function never drew";
            const int64_t bet = getBetCoin(static_cast<unsigned>(mno), static_cast<unsigned>(bet_coin_id), 1);
            EXPECT_EQ(t.zone_pay * bet, g.credited) << "pays in line bets, credited in coins";
            EXPECT_EQ(static_cast<int>(t.zone_games), g.games);
            EXPECT_EQ(bonus_after, g.bonus_after);
            EXPECT_EQ(static_cast<uint32_t>(next), g.next_mode);
            EXPECT_EQ(c.free_game_num, g.after.free_game_num);
            EXPECT_EQ(c.free_stock, g.after.free_stock);
            EXPECT_EQ(c.hight_game_num, g.after.hight_game_num);
            bonus_zones += g.bonus_after.empty() ? 0 : 1;
            reel_backs += g.reel_backs;
            restarts += g.restarts;
            free_starts += g.free_starts;
            zone_starts += g.zone_starts;
            to_free += g.next_mode == kMachineFreeEnter ? 1 : 0;
        }
    }
    EXPECT_GT(bonus_zones, 0);
    EXPECT_GT(reel_backs, 0) << "a reel back that moved a reel";
    EXPECT_GT(restarts, 0);
    EXPECT_GT(free_starts, 0);
    EXPECT_GT(zone_starts, 0);
    EXPECT_GT(to_free, 0) << "a zone that hands over to its stocked series";
}

}  // namespace
