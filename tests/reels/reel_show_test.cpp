// Presentation of a settled spin: reel motion and its after-stop motions, the
// reel action list (stop frames, reaches, stop sounds), the picture tables
// and the lamp and line geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/globals.h"
#include "engine/audio.h"
#include "machines/machine_defs.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/picture.h"
#include "reels/picture_kinds.h"
#include "reels/reel.h"
#include "reels/win_lamp.h"
#include "rules/sound.h"

namespace {

// One cell height, about 53.33 points. SetUp stores the same value in pic_ajust_h, so the expected
// offsets and speeds below can be written as fractions of a cell.
constexpr float kH = 256.0f / 4.8f;

// --- reel motion ------------------------------------------------------------------------

class ReelMotion : public ::testing::Test {
protected:
    void SetUp() override {
        resetWorld();
        // The tests' expected distances are multiples of kH, so the cell height has to be in place
        // before a reel is initialised or moved.
        pic_ajust_w = 332.0f / 4.8f;
        pic_ajust_h = kH;
        // Strips and the stop window tell where each symbol came from.
        for (int k = 0; k < kReels; ++k)
            for (int p = 0; p < kStripLength; ++p) drawpic.pic_list[k][p] = 1 + (p + k) % 8;
        // Strip symbols run from 1 to 8 while stop symbols start at 100, so the ranges never
        // overlap. Row 3 of reel 0 holds 130, for example, and a cell showing 130 can only have
        // come from the stop window.
        for (int r = 0; r < kStopRows; ++r)
            for (int k = 0; k < kReels; ++k) drawpic.stop_pic_tbl[r][k] = 100 + 10 * r + k;
        // The drawn stop of reel 0. A landed reel must report this as its strip position, however
        // far it spun before.
        drawpic.draw_reel[0] = 17;
        // The audio event list belongs to a shared instance, and stopSounds() counts all of it, so
        // it has to be empty when a test begins.
        eng::Audio::instance().clearEvents();
    }
    // Reels, pictures, the action list and drawpic are globals shared with other tests, so the
    // state left here must be wiped afterwards as well as before.
    void TearDown() override { resetWorld(); }

    // Counts every played effect, not just reel stops. Tests therefore compare the count before
    // and after a single frame to find the frame on which a sound was added.
    int stopSounds() const {
        int n = 0;
        for (const auto& e : eng::Audio::instance().events())
            n += e.kind == eng::Audio::Event::PlayEffect ? 1 : 0;
        return n;
    }

    // Starts reel 0 with the action list's stop at `spin_frame`; the caller's
    // counter starts at 1 on the first frame, as controlReel counts.
    void start(int spin_frame, int stop_se = 3) {
        // The reel takes its stop from the shared action list, so both entries are filled before
        // initSpinReel runs.
        action.spin_frame[0] = spin_frame;
        action.spin_stop_se[0] = stop_se;
        reel[0].initSpinReel(0, kH / kReelStartSpeedDiv);
    }
    // A reference to the global reel, not a copy: the tests drive the same object that
    // resetWorld() resets.
    Reel& r = reel[0];
};

// The first call only changes status, so recording starts at counter 2 and speeds[i] belongs to
// running frame i + 1. Seven frames have positive speed (the lift) and the eighth is already
// negative. Full speed is -0.3 of a cell, or -16 points a frame, first reached at speeds[39], the
// fortieth frame. Stop frame 1000 keeps the stop phase out of the 59 frames played.
TEST_F(ReelMotion, LiftsFirstThenReachesTopSpeedAfterFortyFrames) {
    start(1000);
    r.mainSpinReel(0, 1);  // status 10 -> 20, no motion
    EXPECT_EQ(r.reel_status, kReelRun);
    EXPECT_FLOAT_EQ(r.offset_y, 0.0f);
    std::vector<float> speeds;
    for (unsigned n = 2; n < 60; ++n) {
        r.mainSpinReel(0, n);
        speeds.push_back(r.speed);
    }
    for (int i = 0; i < 7; ++i) EXPECT_GT(speeds[i], 0.0f) << "frame " << i + 1 << " of running";
    EXPECT_LT(speeds[7], 0.0f);
    // The small margin keeps a rounding difference from passing as "not yet at top speed".
    EXPECT_GT(speeds[38], -0.3f * kH + 1e-4f) << "not yet at top speed after 39 frames";
    for (size_t i = 39; i < speeds.size(); ++i) EXPECT_FLOAT_EQ(speeds[i], -0.3f * kH) << "frame " << i + 1;
    EXPECT_EQ(r.reel_status, kReelRun);
}

// The strip is read backwards: from position 10 the entering symbols come from 9, 8 and so on down
// to 0, then 63. The stop frame lies far beyond the 200 frames, so no symbol from the stop window
// can mix in.
TEST_F(ReelMotion, StripSymbolsEnterAtTheTopInStripOrder) {
    start(100000);
    // Set after start(), so that nothing done while initialising the reel can replace the chosen
    // position.
    r.strip_pos = 10;
    std::vector<int> entered;
    for (unsigned n = 1; n < 200; ++n) {
        const int before = r.strip_pos;
        r.mainSpinReel(0, n);
        if (r.strip_pos != before) {
            entered.push_back(r.cell_pic[0]);
            EXPECT_EQ(r.strip_pos, before == 0 ? 63 : before - 1);
            EXPECT_EQ(pic[0][0].pending_kind, kPicKindSpin);
            EXPECT_EQ(pic[0][0].cell_symbol, r.cell_pic[0]);
        }
    }
    // Ten entries use up positions 9 to 0 and the eleventh is the first from 63, so more than
    // twelve proves that the wrap was really exercised.
    ASSERT_GT(entered.size(), 12u) << "wraps past position 0";
    for (size_t i = 0; i < entered.size(); ++i) {
        // The C++ remainder keeps the sign of a negative value, hence the added 64. For i = 10 the
        // inner result is -1, which becomes 63.
        const int pos = ((10 - 1 - static_cast<int>(i)) % 64 + 64) % 64;
        EXPECT_EQ(entered[i], drawpic.pic_list[0][pos]);
    }
}

// The stop frame is 5 but the first counter seen is 9, so a test for equality would never stop
// this reel. Counter 9 is spent on the change from start to run; counter 10 moves the reel once
// and enters the stop phase in the same call.
TEST_F(ReelMotion, ACounterAlreadyPastTheStopFrameStopsAfterOneFrameOfMotion) {
    start(5);
    r.mainSpinReel(0, 9);
    EXPECT_EQ(r.reel_status, kReelRun);
    r.mainSpinReel(0, 10);
    EXPECT_EQ(r.reel_status, kReelStopIn);
    EXPECT_NE(r.offset_y, 0.0f) << "that frame still moved";
}

// Follows a whole stop by comparing stop_count and the number of sounds before and after each
// frame. The seven slides bring in the seven rows of the stop window, so the cells end as column 0
// of stop_pic_tbl: 100, 110, up to 160.
TEST_F(ReelMotion, SevenStopSlidesThenTheSoundOnceThenTheBounceToRest) {
    start(60, 7);
    int slides = 0, sound_frame = -1, seventh_frame = -1, landed_frame = -1;
    // The limit of 400 only prevents an endless loop. If the reel never lands, landed_frame stays
    // -1 and the order check below fails.
    for (unsigned n = 1; n < 400 && r.reel_status != kReelLanded; ++n) {
        const int before_count = r.stop_count;
        const int before_sounds = stopSounds();
        r.mainSpinReel(0, n);
        if (r.stop_count != before_count) {
            ++slides;
            // The first six symbols enter with the stop-in picture; the seventh already has the
            // spin picture again.
            EXPECT_EQ(pic[0][0].pending_kind, r.stop_count < 7 ? kPicKindStopIn : kPicKindSpin);
            if (r.stop_count == 7) {
                seventh_frame = static_cast<int>(n);
                EXPECT_FLOAT_EQ(r.offset_y, -0.25f * kH) << "the last symbol enters a quarter cell low";
            }
        }
        if (stopSounds() != before_sounds) {
            // sound_frame is still -1 only until the first sound, so a second one fails here
            // instead of silently overwriting the frame.
            EXPECT_EQ(sound_frame, -1) << "a second stop sound";
            sound_frame = static_cast<int>(n);
            EXPECT_EQ(eng::Audio::instance().events().back().path, se_name_list[7]);
        }
        if (r.reel_status == kReelLanded) landed_frame = static_cast<int>(n);
    }
    EXPECT_EQ(slides, 7);
    EXPECT_EQ(sound_frame, seventh_frame) << "the sound plays as the seventh symbol enters";
    EXPECT_GT(landed_frame, sound_frame) << "and before the bounce ends";
    for (int row = 0; row < kStopRows; ++row) EXPECT_EQ(r.cell_pic[row], drawpic.stop_pic_tbl[row][0]) << row;
    EXPECT_FLOAT_EQ(r.offset_y, 0.0f);
    EXPECT_EQ(pic[0][3].pending_kind, kPicKindLanded);
    // One more call after landing, with a counter far past the stop. It must leave the reel on
    // draw_reel[0], which SetUp made 17.
    r.mainSpinReel(0, 999);
    EXPECT_EQ(r.strip_pos, 17) << "a landed reel stands on its drawn stop";
}

// A jolt in place: the reel dips and returns, while strip position and cells stay as they were.
// The limit is 0.2 of a cell, about 10.67 points. The comparison is strict because the call that
// reaches the limit also resets the offset, so no caller ever sees it.
TEST_F(ReelMotion, FakeRestartJoltsToAFifthOfACellAndSnapsBackWithoutASlide) {
    r.reel_status = kReelLanded;
    const int strip = r.strip_pos = 17;
    const std::vector<int> cells(r.cell_pic, r.cell_pic + kStopRows);
    r.restartFake();
    float lowest = 0.0f;
    int frames = 0;
    while (r.reel_status == kReelFakeRestart && frames < 200) {
        // The counter stays 0 throughout, so the jolt has to end by its own motion and not by a
        // stop frame.
        r.mainSpinReel(0, 0);
        lowest = std::min(lowest, r.offset_y);
        ++frames;
    }
    EXPECT_EQ(r.reel_status, kReelLanded);
    EXPECT_GT(lowest, -0.2f * kH) << "the offset that reached -0.2 H is never kept";
    EXPECT_FLOAT_EQ(r.offset_y, 0.0f);
    EXPECT_EQ(r.strip_pos, strip);
    EXPECT_EQ(std::vector<int>(r.cell_pic, r.cell_pic + kStopRows), cells);
    EXPECT_EQ(pic[0][1].pending_kind, kPicKindLanded);
}

// Runs both variants of shakeReelBack to their end. Sliding moves each symbol one cell towards
// index 0, so 50 to 56 becomes 51 to 56, and the free last cell takes row 6 of the stop window,
// 160. Shaking leaves all seven cells alone and takes two frames fewer.
TEST_F(ReelMotion, SlideOnLastsNinetySixFramesAndShakeNinetyFour) {
    struct Case {
        bool slide;
        int frames;
        bool shifted;
    };
    for (const Case c : {Case{true, 96, true}, Case{false, 94, false}}) {
        SCOPED_TRACE(c.slide ? "slide one on" : "shake in place");
        // Refilled for each variant, because the sliding one has shifted the cells by the time the
        // second begins.
        for (int row = 0; row < kStopRows; ++row) r.cell_pic[row] = 50 + row;
        r.reel_status = kReelLanded;
        r.shakeReelBack(c.slide);
        int frames = 0;
        float highest = 0.0f;
        while (r.reel_status != kReelLanded && frames < 300) {
            r.mainSpinReel(0, 0);
            highest = std::max(highest, r.offset_y);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_FLOAT_EQ(highest, 4.5f) << "three shiver steps of 1.5 points (frames 21, 24, 27)";
        EXPECT_FLOAT_EQ(r.offset_x, 0.0f);
        EXPECT_FLOAT_EQ(r.offset_y, 0.0f);
        for (int row = 0; row < kStopRows - 1; ++row) EXPECT_EQ(r.cell_pic[row], c.shifted ? 51 + row : 50 + row);
        EXPECT_EQ(r.cell_pic[6], c.shifted ? drawpic.stop_pic_tbl[6][0] : 56);
    }
}

// The 555 in the action list must be ignored: a restarted reel uses the fixed restart frame and
// sound, whatever the last spin planned.
TEST_F(ReelMotion, ARestartRunsItsOwnStopFrameAndSound) {
    action.spin_frame[2] = 555;
    reel[2].initReSpinReel(2, 1.0f);
    EXPECT_EQ(reel[2].spin_frame, kRestartSpinFrame);
    EXPECT_EQ(reel[2].stop_se, kRestartStopSe);
    EXPECT_EQ(reel[2].reel_status, kReelStart);
    reel[2].mainSpinReel(7, 0);  // a reel index past the five does nothing
    EXPECT_EQ(reel[2].reel_status, kReelStart);
}

// --- the reel action list ------------------------------------------------------------------

// A window with the given symbols placed at (row, reel); every other cell is 1.
struct Placed {
    // Row and reel count from 0, so the case texts' "reel 1" is reel 0 here. In the cases below
    // symbol 9 is free, 10 high chance and 11 bonus.
    int row, reel, symbol;
};
void fill(PicWindow& w, std::initializer_list<Placed> cells) {
    for (auto& row : w)
        for (int& c : row) c = 1;
    for (const Placed& p : cells) w[p.row][p.reel] = p.symbol;
}

// Without a reach the reels stop 20 frames apart, from 110 to 190. A reel with a reach stops 190
// frames after the one before it: with free on reels 1 and 2, reel 3 stops at 130 + 190 = 320. A
// free reach that has begun carries on to reel 5, even after a third free symbol lands. A fifth
// reel left out of a bonus reach follows 45 frames after the fourth, as in 340 to 385.
TEST(ReelActionList, StopFramesFollowTheReachesAndTheMode) {
    struct Case {
        const char* what;
        std::vector<Placed> cells;
        unsigned mode;
        int frames[kReels];
        int spin_end;
        int reach[kReels];
    };
    // The spin ends 45 frames after the last stop, or 60 in the rows with three or more free
    // symbols: 190 gives 235 or 250. Mode 62 drops the reaches for the same window but keeps the
    // longer end.
    const Case cases[] = {
        {"nothing special", {}, 52, {110, 130, 150, 170, 190}, 235, {0, 0, 0, 0, 0}},
        {"free on reels 1, 2, 3, 5", {{0, 0, 9}, {1, 1, 9}, {2, 2, 9}, {3, 4, 9}}, 52, {110, 130, 320, 510, 700}, 760,
         {0, 0, 1, 1, 1}},
        {"the same in free games", {{0, 0, 9}, {1, 1, 9}, {2, 2, 9}, {3, 4, 9}}, 62, {110, 130, 150, 170, 190}, 250,
         {0, 0, 0, 0, 0}},
        {"two high chance on reel 4", {{0, 3, 10}, {2, 3, 10}}, 52, {110, 130, 150, 170, 360}, 405, {0, 0, 0, 0, 1}},
        {"two bonus on reels 2 and 3: reel 5 gets no reach", {{1, 1, 11}, {1, 2, 11}}, 52, {110, 130, 150, 340, 385}, 430,
         {0, 0, 0, 1, 0}},
        {"two bonus on reel 1: every later reel but the fifth", {{0, 0, 11}, {3, 0, 11}}, 52, {110, 300, 490, 680, 725},
         770, {0, 1, 1, 1, 0}},
        {"three free on one reel never stand at exactly two", {{0, 0, 9}, {1, 0, 9}, {2, 0, 9}}, 52,
         {110, 130, 150, 170, 190}, 250, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicWindow w;
        for (auto& row : w)
            for (int& x : row) x = 1;
        for (const Placed& p : c.cells) w[p.row][p.reel] = p.symbol;
        ActionList a;
        a.judgeReelAction(w, c.mode);
        for (int k = 0; k < kReels; ++k) {
            EXPECT_EQ(a.getSpinFrame(k), c.frames[k]) << "reel " << k + 1;
            EXPECT_EQ(a.getReachFlag(k), c.reach[k] != 0) << "reel " << k + 1;
        }
        EXPECT_EQ(a.getSpinEnd(), c.spin_end);
    }
}

TEST(ReelActionList, ThreeFreeOnOneReelCountsCellsButTheReachNeedsExactlyTwo) {
    // The case above: cells are counted (3 at once), so no reel after "exactly 2"
    // exists, yet each later reel is flagged as a free reach (2 or more so far).
    PicWindow w;
    fill(w, {{0, 0, 9}, {1, 0, 9}, {2, 0, 9}});
    ActionList a;
    a.judgeReelAction(w, 52);
    EXPECT_TRUE(a.getFreeReachFlag(1));
    // The flag looks only at reels already stopped. Reel 0 has none before it, so the three
    // symbols it holds itself do not count.
    EXPECT_FALSE(a.getFreeReachFlag(0));
    EXPECT_EQ(a.getHitPic(), kHitNone) << "one reel is not three reels";
}

// Sounds 12, 13, 14 (free and high chance) and 6, 7, 8 (bonus) rise with each reel that shows the
// symbol, not with the reel's position. Free on reels 1, 3 and 4 gives 12, silence, 13, 14. Zero
// means no special stop sound.
TEST(ReelActionList, StopSoundsByTheFirstRuleThatMatches) {
    struct Case {
        const char* what;
        std::vector<Placed> cells;
        int se[kReels];
        int hit;
    };
    const Case cases[] = {
        {"no special symbol", {}, {0, 0, 0, 0, 0}, kHitNone},
        {"free on reels 1, 3, 4: rising free stops", {{0, 0, 9}, {1, 2, 9}, {2, 3, 9}}, {12, 0, 13, 14, 0}, kHitFree},
        {"three bonus on 2, 3, 4", {{0, 1, 11}, {1, 2, 11}, {2, 3, 11}}, {0, 6, 7, 8, 0}, kHitBonus},
        {"three high on 1, 2, 5", {{0, 0, 10}, {1, 1, 10}, {2, 4, 10}}, {12, 13, 0, 0, 14}, kHitHight},
        {"a lone free symbol on reel 1", {{0, 0, 9}}, {12, 0, 0, 0, 0}, kHitNone},
        {"a lone free symbol on reel 4 is silent", {{0, 3, 9}}, {0, 0, 0, 0, 0}, kHitNone},
        {"two high on 1, 2: reach sounds", {{0, 0, 10}, {0, 1, 10}}, {12, 13, 0, 0, 0}, kHitNone},
        {"three high with one on reel 5", {{0, 0, 10}, {0, 1, 10}, {3, 4, 10}}, {12, 13, 0, 0, 14}, kHitHight},
        {"bonus on reel 2 only", {{0, 1, 11}}, {0, 6, 0, 0, 0}, kHitNone},
        {"bonus reach, bonus on reel 4", {{0, 1, 11}, {1, 2, 11}, {0, 3, 1}}, {0, 6, 7, 0, 0}, kHitNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicWindow w;
        for (auto& row : w)
            for (int& x : row) x = 1;
        for (const Placed& p : c.cells) w[p.row][p.reel] = p.symbol;
        ActionList a;
        a.judgeReelAction(w, 52);
        for (int k = 0; k < kReels; ++k) EXPECT_EQ(a.getSpinStopSE(k), c.se[k]) << "reel " << k + 1;
        EXPECT_EQ(a.getHitPic(), c.hit);
    }
}

// The delay is added equally to every stop and to the end, so the gaps between them stay: 110
// becomes 140, 190 becomes 220 and 235 becomes 265.
TEST(ReelActionList, AddedFramesDelayEveryStopAndTheEnd) {
    PicWindow w;
    fill(w, {});
    ActionList a;
    a.judgeReelAction(w, 52);
    a.AddSpinFrame(30);
    EXPECT_EQ(a.getSpinFrame(0), 140);
    EXPECT_EQ(a.getSpinFrame(4), 220);
    EXPECT_EQ(a.getSpinEnd(), 265);
    EXPECT_EQ(a.getSpinFrame(5), 0) << "a reel past the five reads as nothing";
    EXPECT_FALSE(a.getReachFlag(-1));
}

// --- picture tables ------------------------------------------------------------------------

TEST(PictureTables, EveryActionIndexLiesInsideItsSymbolsList) {
    // Starts at 1 because row 0 is no playable machine; picFrameName likewise returns nullptr for
    // it.
    for (int m = 1; m < kMachineDefRows; ++m) {
        const MachineDef& def = kMachineDefs[m];
        // Has to end the test on failure, since the loops below read through both pointers.
        ASSERT_TRUE(def.pic_names && def.pic_actions) << "machine " << m << " has no picture tables";
        for (int s = 0; s < kSymbolIds; ++s) {
            const size_t size = def.pic_names[s].size();
            for (int a = 0; a < kPicActions; ++a) {
                const PicAction& e = def.pic_actions[s][a];
                SCOPED_TRACE("machine " + std::to_string(m) + " symbol " + std::to_string(s) + " action " +
                             std::to_string(a));
                // All four values index the same name list. With first <= last and last < size,
                // first needs no check of its own, and an empty list fails too.
                EXPECT_LE(e.first, e.last);
                EXPECT_LT(e.last, size);
                EXPECT_LT(e.effect, size);
                EXPECT_LT(e.mask, size);
            }
        }
    }
}

// The index counts from 0 within one symbol's list, and the lists differ by machine: symbol 13 has
// 35 names on machine 1 (last index 34) but only three on machine 3. A machine, symbol or index
// outside its range gives nullptr.
TEST(PictureTables, NamesFollowTheSymbolClassFrameScheme) {
    struct Case {
        int machine, symbol, index;
        const char* name;  // nullptr: outside the list
    };
    const Case cases[] = {
        {1, 0, 9, "pic1_1_1.png"},    {1, 0, 10, nullptr},           {2, 4, 1, "pic4_6_1.png"},
        {3, 10, 2, "pic10_8_1.png"},  {1, 9, 18, "pic9_5_060.png"},  {1, 11, 4, "pic11_5_024.png"},
        {1, 12, 3, "pic12_5_001.png"}, {2, 13, 12, "pic13_5_055.png"}, {2, 13, 18, "pic13_5_059.png"},
        {3, 12, 11, "pic12_5_055.png"}, {3, 11, 18, "pic11_5_104.png"}, {1, 13, 4, "pic13_1_5.png"},
        {1, 13, 20, "pic13_3_14.png"}, {1, 13, 34, "pic13_5_37.png"}, {1, 13, 35, nullptr},
        {3, 13, 2, "pic13_8_2.png"},  {3, 13, 3, nullptr},           {0, 1, 0, nullptr},
        {4, 1, 0, nullptr},           {1, 14, 0, nullptr},           {1, -1, 0, nullptr},
        {1, 1, -1, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = picFrameName(c.machine, c.symbol, c.index);
        SCOPED_TRACE("machine " + std::to_string(c.machine) + " symbol " + std::to_string(c.symbol) + " index " +
                     std::to_string(c.index));
        if (!c.name) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.name);
        }
    }
}

// The number in the file name is the symbol's own, except that symbol 0 shares the pic1 picture.
TEST(PictureTables, TheLiftedCopyShowsTheSymbolsOwnPicture) {
    EXPECT_EQ(reelSymbolPicture(9), "pic9_1_1.png") << "not the high-chance symbol's";
    EXPECT_EQ(reelSymbolPicture(13), "pic13_1_1.png");
    EXPECT_EQ(reelSymbolPicture(0), "pic1_1_1.png");
    EXPECT_EQ(reelSymbolPicture(14), "");
    EXPECT_EQ(reelSymbolPicture(-1), "");
}

// --- lamps and lines ------------------------------------------------------------------------

TEST(WinLampLayout, TwentyFiveLampsEachSideTopToBottom) {
    std::set<std::pair<float, float>> seen;
    int left = 0;
    for (int l = 0; l < kLines; ++l) {
        const LampPos p = lampPosition(l);
        EXPECT_TRUE(seen.insert({p.x, p.y}).second) << "two lamps at one place, line " << l + 1;
        left += p.x < 0 ? 1 : 0;
    }
    EXPECT_EQ(left, 25);
    struct Case {
        int line;  // 1-based
        float x, y;
    };
    for (const Case c : {Case{1, -456.0f, 261.0f}, Case{13, -456.0f, 138.0f}, Case{7, 456.0f, 261.0f},
                         Case{25, 456.0f, 261.0f - 20.5f * 12}, Case{44, -456.0f, 261.0f - 20.5f * 24},
                         Case{50, 456.0f, 261.0f - 20.5f * 24}}) {
        EXPECT_FLOAT_EQ(lampPosition(c.line - 1).x, c.x) << "line " << c.line;
        EXPECT_FLOAT_EQ(lampPosition(c.line - 1).y, c.y) << "line " << c.line;
    }
}

TEST(WinLampLayout, LinesRunFromLampToLampThroughTheirRows) {
    // Line 4 is rows 0, 1, 2, 1, 0: its points fall 128 units a row below its lamp.
    const float y0 = lampPosition(3).y;
    // Points 0 and 6 lie 20 units inside the lamp columns; points 1 to 5 are the reels, 166.4
    // units apart. Heights count from the line's own first row, not from the top of the window, so
    // a line that starts on the bottom row and climbs two rows rises 2 * 128 = 256 above its lamp.
    const float want[7][2] = {{-436, y0},     {-332.8f, y0}, {-166.4f, y0 - 128}, {0, y0 - 256},
                              {166.4f, y0 - 128}, {332.8f, y0}, {436, y0}};
    for (int p = 0; p < 7; ++p) {
        EXPECT_FLOAT_EQ(linePoint(3, p).x, want[p][0]) << p;
        EXPECT_FLOAT_EQ(linePoint(3, p).y, want[p][1]) << p;
    }
    // Line 39 starts on the bottom row; line 48 climbs to row 1 on reel 3.
    EXPECT_FLOAT_EQ(linePoint(47, 3).y, lampPosition(47).y + 256);
    EXPECT_FLOAT_EQ(lineColor(0).r, 0.8f);
    EXPECT_FLOAT_EQ(lineColor(49).b, 0.67f);
    // Lamp pictures and node names add one to the zero-based line, so index 49 is lamp 50.
    EXPECT_EQ(lampPicture(49), "lamp50_2.png");
    EXPECT_EQ(lampNodeName(0), "Winlamp1");
    // Here the line number goes into the name unchanged: 3 stays 3, unlike in the lamp names.
    EXPECT_EQ(lineSegmentName(3, 5), "id_winLine3_5");
    EXPECT_EQ(lampPicture(50), "");
}

}  // namespace
