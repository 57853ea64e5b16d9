// The free-game cycle (machine mode 62) and the High Chance Zone cycle
// (mode 72). Their awards, stocks and chaining are the plain functions of
// settle/free_series.h; each machine's wild feature lives in its own file,
// reached through its row of kMachineDefs (machines/machine_defs.h).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "machines/machine_defs.h"
#include "machines/machine_frame.h"
#include "machines/series_resume.h"
#include "machines/spin_cycle.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/free_series.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "reels/picture.h"
#include "reels/reel.h"
#include "reels/win_line.h"
#include "rules/amounts.h"
#include "rules/game_tables.h"
#include "rules/random.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/shared_values.h"
#include "ui/auto_play.h"
#include "ui/ui_layer.h"

namespace {

constexpr uint32_t kGameLeadFrames = 90;     // the game counter shows before the reels move
// Like the other uint32_t waits in this group, it is given to quickWait before it becomes a
// state's wait, so the frames really spent in the state are whatever quickWait returns.
constexpr uint32_t kWinWaitFrames = 60;
constexpr uint32_t kAnnounceFrames = 120;
constexpr uint32_t kRetriggerFrames = 75;
constexpr uint32_t kEndGameFrames = 45;
constexpr uint32_t kSeriesPayFrames = 410;
constexpr uint32_t kSeriesCloseFrames = 150;
// Handed to the burst object as it stands, without quickWait, and longer than kSeriesCloseFrames:
// the burst's 270 frames outlast the 150 asked for the closing state, so the object's time runs on
// after the series has handed over.
constexpr int kFlowerFrames = 270;
constexpr int kSeSettle = 38;
constexpr float kSpinSpeedDiv = 14.0f;
constexpr unsigned kCounterFree = 0;
constexpr unsigned kCounterZone = 1;

// Base for the experience award in both cycles. settleFreeGameInPlay calls the same getBetCoin
// with 1 as the last argument, so the two results are not interchangeable.
uint32_t totalBet() { return getBetCoin(static_cast<unsigned>(slot_type_id), static_cast<unsigned>(bet_coin_id), 50); }

// Takes a snapshot for the award and end functions to change. The braces fill SeriesCounters by
// position, so this order must follow its field order. The two games-to-play numbers belong to the
// frame, while the two stocks are globals shared beyond it.
SeriesCounters countersOf(const MachineFrame& m) {
    return {m.free_game_num, m.hight_game_num, free_game_stock, hight_game_stock};
}

// Counterpart of countersOf: changes made to a snapshot have no effect on the series until they
// pass through here, so each caller ends its award or closing step with this call.
void storeCounters(MachineFrame& m, const SeriesCounters& c) {
    m.free_game_num = c.free_game_num;
    m.hight_game_num = c.hight_game_num;
    free_game_stock = c.free_stock;
    hight_game_stock = c.hight_stock;
}

// A total below zero is shown as 0; free_total itself is not altered.
void showSeriesTotal(int64_t total) {
    uilayer.win_coin = std::max<int64_t>(total, 0);
    uilayer.disp_update_flag = true;
}

// A machine number with no definition row counts as one whose held reels do not extend the series.
bool heldReelsExtendSeries(int machine) {
    const MachineDef* d = machineDef(machine);
    return d && d->held_reels_extend_series;
}

// For display fields that are plain int: 3,000,000,000 becomes 2,147,483,647 and -5 becomes 0. The
// full amount has to travel separately, as the .whole fields do in kSpinPaySeries.
int clampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

}  // namespace

// --- the machines' wild features -----------------------------------------------------------

void MachineFrame::freeFeatureStart() {
    const MachineDef* d = machineDef(machine_no_);
    if (d && d->free_start) d->free_start();
}

// Unlike the start hook, this one is called on the first frame of kSpinAfter alone, once the reels
// have landed.
void MachineFrame::freeFeatureStop() {
    const MachineDef* d = machineDef(machine_no_);
    if (d && d->free_stop) d->free_stop();
}

// This hook receives the frame itself, so it can change the series' members. It runs once per free
// game, before the decision whether another game follows.
void MachineFrame::freeFeatureEnd() {
    const MachineDef* d = machineDef(machine_no_);
    if (d && d->free_end) d->free_end(*this);
}

// --- free games ------------------------------------------------------------------------------

void MachineFrame::settleFreeGameInPlay() {
    GameRandom rng;
    // The series' wild bookkeeping as numeric keeps it between the games.
    FreeWilds wilds;
    // The copy takes its length from the numeric array, so wilds.hold_count must be at least that
    // long. Two lines down it is the other way round: the size comes from wilds.sticky, and
    // free3_row_mark must cover it.
    std::copy(std::begin(numeric.free1_hold_count), std::end(numeric.free1_hold_count), wilds.hold_count);
    wilds.holding = numeric.free1_flag != 0;
    std::memcpy(wilds.sticky, numeric.free3_row_mark, sizeof(wilds.sticky));
    wilds.sticky_any = numeric.free3_flag != 0;
    settled_pay_ = payout;  // the open machine's pay table
    const auto machine = static_cast<unsigned>(slot_type_id);
    const auto step = static_cast<unsigned>(bet_coin_id);
    // free_show_ serves twice here: its stop member goes in as an argument and its address goes in
    // to receive the results. The lines below rely on stops, drawn_pay and drawn_pic_status having
    // been filled by this call.
    const FreeGameOutcome g = settleFreeGame(rng, machine_no_, drawpic.pic_list, settled_pay_, getBetCoin(machine, step, 1),
                                             getBetRate(machine, step), wilds, free_show_.stop, nullptr, &free_show_);
    free_wild_cells_ = g.wild_cells;
    // The stops and the cleared restart marks are put in place before the two table setters run;
    // keep that order, so the tables are not set up from the previous game's reels.
    std::copy(std::begin(free_show_.stops), std::end(free_show_.stops), drawpic.draw_reel);
    std::fill(std::begin(drawpic.restart_reel), std::end(drawpic.restart_reel), 0);
    drawpic.settingDrawPicTbl();
    drawpic.settingStopPicTbl();
    // The reels land on the drawn cells; the feature turns them as it shows.
    showSettledPay(free_show_.drawn_pay, free_show_.drawn_pic_status);
}

// The game's hand-over inside a series: a bonus won in it starts now and
// comes back to this game's end step; otherwise the game ends.
uint32_t MachineFrame::stepHandOver() {
    // Zero tells the caller to stay in its series; a nonzero value is the mode to enter, and the
    // caller returns it at once.
    if (!tickPast()) return 0;
    if (payout.bonus_flag) {
        // Remembers which series was interrupted, since this step serves both the free games and
        // the zone.
        return_mode = machine_mode;
        uilayer.unlockAutoButton();
        nextState(kSpinGone);
        return kMachineBonusEnter;
    }
    nextState(kSpinEndGame, quickWait(kEndGameFrames));
    return 0;
}

// Runs one step per call and returns 0 while the series goes on. A game passes from kSpinIdle,
// where its result is fixed, through the feature, the reels and the settle step. It then takes
// either the announcement and hand-over or the count-up, and meets again at kSpinEndGame, which
// loops back or pays the series.
uint32_t MachineFrame::spinModeFree() {
    switch (spin_state) {
        case kSpinLock:
            resetWinPicAction(kPicKindSpin);
            setWinLampStatus(kLampOff, 0);
            free_game_count = 0;
            // No reach presentation runs in free games: the reach bookkeeping starts finished.
            stopped_reels = kReels;
            // Called after free_game_count is cleared, so the series start is kept with no games
            // played.
            keepSeriesStart(*this, SeriesPoint::Mode::Free);
            uilayer.unlockSpinButton();
            nextState(kSpinLockWait);
            break;
        case kSpinLockWait:
            releaseIdleLocks(false);
            // A lobby press waiting to close plays the series out by itself.
            if (uilayer.spin_flag || pending_close) {
                uilayer.lockSpinButton();
                uilayer.disp_update_flag = true;
                nextState(kSpinIdle);
            }
            break;
        case kSpinIdle:
            // The guard makes this block run once per game. A second pass would draw a new result
            // and count the game twice.
            if (spin_count == 0) {
                // Comes before the draw and before the count goes up, so at this point
                // free_game_count is still the number of games finished: 2 when the third game
                // begins.
                keepSeriesGame(*this, SeriesPoint::Mode::Free);
                numeric.setPicStatus(0);
                numeric.clearProduction();  // free games draw no production
                resetWinPicAction(kPicKindSpin);
                settleFreeGameInPlay();
                uilayer.lockSpinButton();
                uilayer.lockBetButton();
                setWinLampStatus(kLampOff, 0);
                action.judgeReelAction(machine_mode);
                // Raised before the counter object is built, so the first game of ten is passed on
                // as 1 with a value of 10.
                ++free_game_count;
                userdata.game.playedFreeGame();
                startCycleObject(kObjFreeGameCounter,
                                 {.x = center_pos_x, .y = center_pos_y, .time_frames = static_cast<int>(kGameLeadFrames),
                                  .param_no = kCounterFree, .value = free_game_num,
                                  .a = static_cast<float>(free_game_count)});
                spin_wait = quickWait(kGameLeadFrames);
            }
            if (tickReach()) {
                userdata.saveUserData();
                nextState(kSpinProduction);
            }
            break;
        case kSpinProduction:
            freeFeatureStart();
            if (tickReach()) {
                // The pay and what the game starts follow the cells after the feature.
                showSettledPay(settled_pay_, free_show_.pic_status);
                setWinLampStatus(kLampOff, 0);
                countSpinFeatures(payout, userdata);
                free_hit_kind = startedHitKind(payout);
                // Games are looked up for a free or zone hit; a bonus or an ordinary win leaves 0.
                // The result is kept in a member because kSpinAnnounce, several states later,
                // needs it for the zone award.
                free_hit_games = free_hit_kind == kHitFree || free_hit_kind == kHitHight
                                     ? numeric.getFreeGameNum(static_cast<unsigned>(free_hit_kind),
                                                              static_cast<unsigned>(startedReels(payout, free_hit_kind)))
                                     : 0;
                // free_total does not yet include this game's win, so the meter shows the earlier
                // games' total while the reels spin.
                showSeriesTotal(free_total);
                // The game is settled: its win joins the series total, paid at the series' end.
                if (settled_pay_.win_flag) {
                    userdata.game.settle(settled_pay_.pay_total);
                    if (settled_pay_.bonus_flag) userdata.game.bonusStarted();
                }
                userdata.saveUserData();
                nextState(kSpinStartReels);
            }
            break;
        case kSpinStartReels:
            for (int k = 0; k < kReels; ++k) reel[k].initSpinReel(k, pic_ajust_h / kSpinSpeedDiv);
            reel_frame = 0;
            // A negative spin end has to be cut to 0 before the cast. With -50 and 45 more frames,
            // unsigned arithmetic would give a wait of 4,294,967,291 and the reels would seem to
            // spin for ever.
            nextState(kSpinReels, static_cast<uint32_t>(std::max(0, action.getSpinEnd())) + quickWait(45));
            break;
        case kSpinReels:
            // tickReach stands first so that it is called on every frame; behind reelsLanded, the
            // short-circuit would hold the count back until the reels had stopped. Both must be
            // true, so a slow reel stretches the wait.
            if (tickReach() && reelsLanded()) nextState(kSpinAfter);
            break;
        case kSpinAfter:
            if (spin_count == 0) freeFeatureStop();
            if (tickPast()) {
                const MachineDef* d = machineDef(machine_no_);
                if (d && d->free_show) d->free_show();
                nextState(kSpinSettle);
            }
            break;
        case kSpinSettle:
            if (payout.win_flag) {
                setWinPicAction(kPicKindWin);
                sound.onSE(kSeSettle, false);
                // A win that starts a feature goes to the announcement, where its pay joins the
                // series total. Other wins switch to the count-up below.
                uint32_t next = kSpinAnnounce;
                if (free_hit_kind == kHitFree || free_hit_kind == kHitBonus) {
                    setWinLampStatus(kLampAllOn, 180);
                } else if (free_hit_kind == kHitHight) {
                    setWinPicAction(kPicKindHightStart);
                    setWinLampStatus(kLampAllOn, 180);
                } else {
                    setWinLampStatus(long_pic_flag ? kLampDelay : kLampAllOn, 180);
                    next = kSpinCountUp;
                }
                nextState(next, quickWait(kWinWaitFrames));
            } else {
                nextState(kSpinEndGame, quickWait(kEndGameFrames));
            }
            // Sits outside the win test, so losing games go through the experience award as well.
            addTo(userdata.experience, getExValue(totalBet(), static_cast<uint32_t>(payout.pay_total)));
            uilayer.updateGameLevel();
            userdata.saveUserData();
            break;
        case kSpinAnnounce: {
            if (!tickPast()) break;
            // Work on the snapshot and write it back below, after the award. Changing the members
            // directly in between would be undone by storeCounters.
            SeriesCounters c = countersOf(*this);
            uint32_t wait = kAnnounceFrames;
            if (free_hit_kind == kHitFree) {
                // A free hit during free games is awarded with 0 as its game count rather than
                // free_hit_games, leaving the amount to awardInFreeGames. The zone branch below
                // does pass the looked-up number.
                awardInFreeGames(machine_no_, kHitFree, 0, c);
                free_hit_games = 0;
                startAnnouncement(kAnnounceFree);
                wait = kRetriggerFrames;
            } else if (free_hit_kind == kHitHight) {
                awardInFreeGames(machine_no_, kHitHight, free_hit_games, c);
                startAnnouncement(kAnnounceZone);
            } else if (free_hit_kind == kHitBonus) {
                startAnnouncement(kAnnounceBonus);
            }
            storeCounters(*this, c);
            // This path skips kSpinCountUp, so the pay of a feature-starting win has to be added
            // here or it would be left out of the series payment.
            free_total += payout.pay_total;
            showSeriesTotal(free_total);
            nextState(kSpinHandOver, quickWait(wait));
            break;
        }
        case kSpinCountUp:
            // No state change is made in this case, so moving on to kSpinAfterCountUp is up to
            // lineWinDisplay.
            lineWinDisplay(false);
            break;
        case kSpinAfterCountUp:
            if (countUpDone(false)) {
                sound.stopBGM();
                sound.onBGM(row().music_feature, true);
                nextState(kSpinEndGame, quickWait(kEndGameFrames));
            }
            break;
        case kSpinHandOver:
            if (const uint32_t next = stepHandOver()) return next;
            break;
        case kSpinEndGame:
            if (!tickPast()) break;
            // Must stay ahead of the tests below, so that anything the hook does to the game
            // numbers or to free1_flag counts in deciding whether to play on.
            freeFeatureEnd();
            long_pic_flag = false;
            // A retrigger has already raised free_game_num by now. With 10 games, the count
            // reaches 10 in the last one and the test fails; after an award that makes it 15, five
            // more follow.
            if (free_game_count < free_game_num) {
                nextState(kSpinIdle);
            } else if (heldReelsExtendSeries(machine_no_) && numeric.free1_flag) {
                // With 10 of 10 played this makes 11, and the next kSpinIdle raises the count to
                // 11, so the hold is tested afresh after every extra game.
                ++free_game_num;  // a reel still holds: one more game
                nextState(kSpinIdle);
            } else {
                nextState(kSpinPaySeries);
            }
            break;
        case kSpinPaySeries: {
            const int shown = clampInt(free_total);
            startCycleObject(kObjPayoutPlate,
                             {.time_frames = static_cast<int>(kSeriesPayFrames), .value = shown, .a = 2.0f, .b = 4.0f});
            // A long series can pass 32 bits: the number and the count-up show it whole.
            startCycleObject(kObjBigWinNumber, {.x = center_pos_x, .y = center_pos_y,
                                                .time_frames = static_cast<int>(kSeriesPayFrames), .value = shown,
                                                .whole = free_total, .c = 60.0f, .d = 290.0f});
            // Has to be created before the coins are added: .a is the balance the count starts
            // from. With 1,000 coins and a total of 250 it starts at 1,000, while the stored
            // balance becomes 1,250.
            startCycleObject(kObjCoinCountUp, {.time_frames = static_cast<int>(kSeriesPayFrames), .value = shown,
                                               .whole = free_total, .a = static_cast<float>(userdata.coins),
                                               .c = 60.0f, .d = 290.0f});
            addTo(userdata.coins, free_total);
            userdata.game.credit(free_total);
            // Marks the series as paid after the credit and before the save. Keep the three
            // together with the save last, so that what is saved reflects all of them.
            keepSeriesPaid(*this);
            userdata.saveUserData();
            sound.stopBGM();
            sound.onBGM(kMusicJingle, false);
            nextState(kSpinSeriesOffer, quickWait(kSeriesPayFrames));
            break;
        }
        case kSpinSeriesOffer:
            ++spin_count;
            // Asks for the screenshot one frame before the state ends, while the total is still
            // up: with a wait of 410, the request comes at count 409 and the state is left at 410.
            if (spin_count + 1 == spin_wait) {
                screenshot_wanted = true;
            }
            if (spin_count >= spin_wait) {
                // The total is copied now because seriesEnd sets free_total to 0 when the free
                // series closes.
                post_offer_win = free_total;
                nextState(kSpinSeriesClose);
            }
            break;
        case kSpinSeriesClose:
        case kSpinSeriesLeave:
            return seriesEnd(false);
        default:
            break;
    }
    return 0;
}

// States 190 and 191 of both series: the flower burst, then the hand-over.
uint32_t MachineFrame::seriesEnd(bool zone) {
    if (spin_state == kSpinSeriesClose) {
        startCycleObject(kObjFlowerBurst, {.time_frames = kFlowerFrames});
        nextState(kSpinSeriesLeave, quickWait(kSeriesCloseFrames));
        return 0;
    }
    if (!tickPast()) return 0;
    // Neither series' switch has a case for kSpinGone, so a further call does nothing and the end
    // functions below cannot run twice for one series.
    nextState(kSpinGone);
    SeriesCounters c = countersOf(*this);
    int next = kSeriesToNormal;
    // endZone and endFreeSeries work on the snapshot and choose what follows. The zone has no
    // total of its own to clear here, since its wins do not go through free_total.
    if (zone) {
        next = endZone(machine_no_, c);
    } else {
        next = endFreeSeries(machine_no_, c);
        free_total = 0;
    }
    storeCounters(*this, c);
    // When another series follows, the auto button is released unless auto play carries on through
    // it.
    if (next != kSeriesToNormal && !autoplay.carriesThrough(false)) uilayer.unlockAutoButton();
    // A chained series keeps the game record open; it is closed when play returns to normal.
    if (next == kSeriesToNormal && userdata.game.open) {
        // The game's features are over: this save writes its history row.
        userdata.game.featuresOver();
        userdata.saveUserData();
    }
    return static_cast<uint32_t>(next);
}

// --- the High Chance Zone ---------------------------------------------------------------------

uint32_t MachineFrame::spinModeHiding() {
    switch (spin_state) {
        case kSpinLock:
            resetWinPicAction(kPicKindSpin);
            setWinLampStatus(kLampOff, 0);
            hight_game_count = 0;
            keepSeriesStart(*this, SeriesPoint::Mode::Zone);
            uilayer.unlockSpinButton();
            nextState(kSpinLockWait);
            break;
        case kSpinLockWait:
            releaseIdleLocks(false);
            if (uilayer.spin_flag || pending_close) {
                uilayer.lockSpinButton();
                uilayer.disp_update_flag = true;
                nextState(kSpinIdle);
            }
            break;
        case kSpinIdle:
            if (spin_count == 0) {
                // As in the free games, this runs before the draw and before hight_game_count goes
                // up.
                keepSeriesGame(*this, SeriesPoint::Mode::Zone);
                numeric.setPicStatus(0);
                resetWinPicAction(kPicKindSpin);
                settleSpinInPlay(false);
                setWinLampStatus(kLampOff, 0);
                uilayer.lockSpinButton();
                uilayer.lockBetButton();
                action.judgeReelAction(machine_mode);
                uilayer.disp_update_flag = true;
                ++hight_game_count;
                userdata.game.playedZoneGame();
                startCycleObject(kObjFreeGameCounter,
                                 {.x = center_pos_x, .y = center_pos_y, .time_frames = static_cast<int>(kGameLeadFrames),
                                  .param_no = kCounterZone, .value = hight_game_num,
                                  .a = static_cast<float>(hight_game_count)});
                spin_wait = quickWait(kGameLeadFrames);
            }
            if (tickReach()) {
                userdata.saveUserData();
                nextState(kSpinProduction);
            }
            break;
        case kSpinProduction:
        case kSpinStartReels:
        case kSpinRestart:
        case kSpinReels:
        case kSpinAfter:
        case kSpinReelBack:
            stepSpinReels(false);
            break;
        case kSpinFakeRestart:
            // Restarts just the reels marked in reel_after_mark, on the first frame. The state
            // then needs both the wait and every reel at rest before it settles.
            if (spin_count == 0) {
                for (int k = 0; k < kReels; ++k) {
                    if (numeric.reel_after_mark[k]) reel[k].restartFake();
                }
                spin_wait = quickWait(60);
            }
            if (tickPast() && reelsLanded()) nextState(kSpinSettle);
            break;
        case kSpinSettle:
            countSpinFeatures(payout, userdata);
            if (payout.win_flag) {
                // This branch sets no next state itself; settleWin has to do so, whereas a losing
                // game goes directly to its end step.
                settleWin(true);
            } else {
                nextState(kSpinEndGame, quickWait(kEndGameFrames));
            }
            addTo(userdata.experience, getExValue(totalBet(), static_cast<uint32_t>(payout.pay_total)));
            uilayer.updateGameLevel();
            userdata.saveUserData();
            break;
        case kSpinAnnounce: {
            if (!tickPast()) break;
            SeriesCounters c = countersOf(*this);
            // Read from payout again, where the free cycle uses the kind it stored before the
            // reels started.
            const int kind = startedHitKind(payout);
            if (kind == kHitFree || kind == kHitHight) {
                // Unlike awardInFreeGames, this takes the number of reels that started the
                // feature, not a number of games.
                awardInZone(machine_no_, kind, startedReels(payout, kind), c);
                startAnnouncement(kind == kHitHight ? kAnnounceZone : kAnnounceFree);
            } else if (kind == kHitBonus) {
                startAnnouncement(kAnnounceBonus);
                uilayer.win_coin = 0;
                uilayer.disp_update_flag = true;
            }
            storeCounters(*this, c);
            nextState(kSpinHandOver, quickWait(kAnnounceFrames));
            break;
        }
        case kSpinCountUp:
            lineWinDisplay(true);
            break;
        case kSpinAfterCountUp:
            if (countUpDone(true)) {
                sound.onBGM(row().music_feature, true);
                nextState(kSpinEndGame, quickWait(kEndGameFrames));
            }
            break;
        case kSpinHandOver:
            if (const uint32_t next = stepHandOver()) return next;
            break;
        case kSpinEndGame:
            if (!tickPast()) break;
            long_pic_flag = false;
            // Checked after any award has been stored, so games won in the zone's last game are
            // still played. With 5 games and none added, the fifth closes the series.
            nextState(hight_game_count < hight_game_num ? kSpinIdle : kSpinSeriesClose);
            break;
        case kSpinSeriesClose:
        case kSpinSeriesLeave:
            return seriesEnd(true);
        default:
            break;
    }
    return 0;
}
