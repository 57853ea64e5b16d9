// A paid game's steps and the game's own draw order, on the shipped
// machines: listing the steps changes nothing of what a game pays or draws,
// the steps add up to what the game pays, and the game's order of a spin
// takes exactly one draw more than the math tool's and pays the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "settle/line_masks.h"
#include "settle/machine_table.h"
#include "settle/paid_game.h"
#include "settle/strip_data.h"

namespace {

// Counts calls to range, not steps of the engine, since one call may take several engine values.
// The distribution is built anew each time and keeps nothing between calls, so two objects with
// one seed stay equal as long as they are asked for the same ranges in the same order. Both bounds
// are included.
struct CountingRandom {
    std::mt19937 mt;
    uint64_t draws = 0;
    explicit CountingRandom(uint32_t seed) : mt(seed) {}
    uint32_t range(uint32_t lo, uint32_t hi) {
        ++draws;
        return std::uniform_int_distribution<uint32_t>(lo, hi)(mt);
    }
};

// Opened as binary so the parser gets the bytes exactly as they are in the file.
std::string readFile(const std::string& name) {
    std::ifstream in(std::string(SLOT_TEST_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

::testing::AssertionResult loadShipped(int machine, MachineMath& m, PayOut& out) {
    const MachineDataRow* row = machineDataRow(machine);
    if (!row) return ::testing::AssertionFailure() << "no row for machine " << machine;
    m.machine = machine;
    // The order fixes the index of each strip set: 0 is normal, 1 free and 2 high. The single-spin
    // test relies on this when it takes strips[0].
    const char* files[kStripSets] = {row->normal_file, row->free_file, row->high_file};
    std::string error;
    for (int i = 0; i < kStripSets; ++i) {
        const std::string bytes = readFile(files[i]);
        if (!parseStripXml(bytes.data(), bytes.size(), m.strips[i], error))
            return ::testing::AssertionFailure() << files[i] << ": " << error;
    }
    const std::string pays = readFile(row->payout_file);
    if (!parsePayoutXml(pays.data(), pays.size(), m.pay, error))
        return ::testing::AssertionFailure() << row->payout_file << ": " << error;
    // The settling calls get their pay table through out, so it needs its own copy of the parsed
    // one.
    std::memcpy(out.pay_tbl, m.pay, sizeof(PayTable));
    buildMachineMasks(m);  // the long runs' evaluation; the listed steps evaluate the windows
    return ::testing::AssertionSuccess();
}

TEST(PaidGameSteps, ListingThemChangesNothingAndTheyAddUpToThePay) {
    // Starts at 1, so row 0 is not played.
    for (int machine = 1; machine < kMachineRows; ++machine) {
        MachineMath m;
        PayOut out;
        ASSERT_TRUE(loadShipped(machine, m, out));
        for (const bool game_order : {false, true}) {
            SCOPED_TRACE(testing::Message() << "machine " << machine << (game_order ? ", the game's order" : ""));
            // Both generators start from one seed and run on through all 20000 games. A single
            // extra draw in either would shift every later game, not just its own.
            CountingRandom a(77), b(77);
            // Each run gets its own pay-out state, copied at the start of the round, so neither
            // call can affect the other through it.
            PayOut out_b = out;
            int features = 0;
            for (int i = 0; i < 20000; ++i) {
                const RecordView record{.game_order = game_order};
                const PaidGame plain = settlePaidGame(m, a, record, out);
                // New for each game, or the steps of earlier games would be added to this one's
                // sums.
                StepList list;
                const PaidGame listed = settlePaidGame(m, b, record, out_b, list);
                // The counts are running totals, so equality after every game means that each game
                // drew equally often.
                ASSERT_EQ(a.draws, b.draws) << "game " << i;
                ASSERT_EQ(plain.spin.total, listed.spin.total) << "game " << i;
                ASSERT_EQ(plain.features.free_pay, listed.features.free_pay) << "game " << i;
                ASSERT_EQ(plain.features.zone_pay, listed.features.zone_pay) << "game " << i;
                ASSERT_EQ(plain.features.bonus_pay, listed.features.bonus_pay) << "game " << i;

                ASSERT_FALSE(list.steps.empty());
                EXPECT_EQ(list.steps[0].kind, StepKind::Jackpot);
                EXPECT_EQ(list.steps[0].won, listed.jackpot);
                // Only spins and bonuses add to the sum; the jackpot step is checked on its own
                // above. With a first spin of 50, free games paying 30 and a bonus of 20, the
                // steps must reach 100.
                int64_t paid = 0;
                uint32_t free_games = 0, zone_games = 0, bonus_games = 0;
                for (const GameStep& s : list.steps) {
                    if (s.kind == StepKind::Spin || s.kind == StepKind::Bonus) paid += s.pay;
                    // Each comparison adds 0 or 1. The mode tells free games from zone games, and
                    // the paid spin itself is in neither count.
                    free_games += s.kind == StepKind::Spin && s.mode == kSeriesToFree;
                    zone_games += s.kind == StepKind::Spin && s.mode == kSeriesToZone;
                    bonus_games += s.kind == StepKind::Bonus;
                }
                const FeatureTally& t = listed.features;
                ASSERT_EQ(paid, listed.spin.total + t.free_pay + t.zone_pay + t.bonus_pay) << "game " << i;
                ASSERT_EQ(free_games, t.free_games) << "game " << i;
                ASSERT_EQ(zone_games, t.zone_games) << "game " << i;
                ASSERT_EQ(bonus_games, t.bonus_games) << "game " << i;
                features += t.free_games > 0 || t.zone_games > 0 || t.bonus_games > 0;
            }
            // Guards against an empty proof: without features the pays and counts above would only
            // compare zeros.
            EXPECT_GT(features, 20) << "games that started a feature";
        }
    }
}

TEST(PaidGameSteps, TheGamesOrderOfASpinDrawsOneMoreAndPaysTheSame) {
    MachineMath m;
    PayOut out;
    ASSERT_TRUE(loadShipped(1, m, out));
    int with_after = 0;
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        // New generators for every seed, so a difference in one spin cannot carry over into the
        // next, and the message names the seed that shows it.
        CountingRandom tool(seed), game(seed);
        PayOut out_game = out;
        // This call is given the prepared masks and the game's call below is not, so equal totals
        // also show that both ways of evaluating agree.
        const SettledSpin t = settleSpin(m.strips[0], out, tool, false, m.masks[0].get());
        SpinShow show;
        const SettledSpin g = settleGameSpin(m.strips[0], out_game, game, false, show);
        // If the tool draws 7 times, the game must draw 8, whatever kind of after presentation was
        // chosen, including none.
        ASSERT_EQ(game.draws, tool.draws + 1) << "seed " << seed << ", after kind " << show.production.after;
        ASSERT_EQ(t.total, g.total) << "seed " << seed;
        ASSERT_EQ(t.hit_kind, g.hit_kind) << "seed " << seed;
        ASSERT_EQ(t.reel_back, g.reel_back) << "seed " << seed;
        // A reel a restart or reel back moves lands first on its decoy and
        // goes on to where the spin is paid; every other reel stays put.
        const int after = show.production.after;
        for (int k = 0; k < kReels; ++k) {
            // A mark alone is not enough: a marked reel counts as moving only under a restart or a
            // reel back.
            const bool moves = show.marks[k] && (after == kAfterRestart || after == kAfterReelBack);
            if (moves) {
                EXPECT_EQ(show.saved[k], show.stops[k]) << "seed " << seed << " reel " << k;
            } else {
                EXPECT_EQ(show.first[k], show.stops[k]) << "seed " << seed << " reel " << k;
            }
            // Only a reel back may pay on other stops than the ones drawn. A restart moves reels
            // for show and still ends on the drawn stops.
            if (after != kAfterReelBack) {
                EXPECT_EQ(show.stops[k], show.drawn[k]) << "seed " << seed << " reel " << k;
            }
        }
        // The light is drawn only for an after presentation, from 1 to 100.
        if (show.production.after == kAfterNone) {
            EXPECT_EQ(show.after_light, 0u) << "seed " << seed;
        } else {
            ++with_after;
            EXPECT_GE(show.after_light, 1u) << "seed " << seed;
            EXPECT_LE(show.after_light, 100u) << "seed " << seed;
        }
    }
    // Makes sure the checks on moving reels and the light had spins to work on.
    EXPECT_GT(with_after, 10) << "spins with an after presentation";
}

}  // namespace
