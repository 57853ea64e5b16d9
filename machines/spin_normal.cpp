// The normal spin cycle (machine mode 52) and the pieces the free-game and
// zone cycles share with it. Sections: shared starters, the paid spin's
// steps, the presentation before and after the reels, the win and its
// count-up, the cycle itself.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>

#include "bonus/jackpot.h"
#include "fx/effect.h"
#include "machines/machine_frame.h"
#include "machines/spin_cycle.h"
#include "reels/action_list.h"
#include "reels/draw_pic.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "reels/picture.h"
#include "reels/reel.h"
#include "reels/win_line.h"
#include "rules/amounts.h"
#include "rules/game_clock.h"
#include "rules/game_history.h"
#include "rules/game_tables.h"
#include "rules/random.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"
#include "settle/paid_game.h"
#include "ui/auto_play.h"
#include "ui/ui_layer.h"

namespace {

constexpr unsigned kSpinLines = 50;
constexpr uint32_t kUnlockFrames = 44;     // state 10 moves on when its count exceeds this
constexpr uint32_t kWinWaitFrames = 60;     // settlement and trigger waits
constexpr uint32_t kAnnounceFrames = 120;
constexpr uint32_t kWinExtraTail = 45;      // reels wait longer for a spin that wins
constexpr uint32_t kNoWinWait = 60;
constexpr uint32_t kRestartWait = 155;
constexpr uint32_t kFakeRestartWait = 60;
constexpr uint32_t kLineWinLead = 60;       // the line-win display's first wait
constexpr uint32_t kBigWinLead = 179;       // ... then, for a big win, +2 a frame past this
constexpr uint32_t kIdleAfterWin = 45;
constexpr int kSeSettle = 38;
constexpr int kSeStopOffset[kReels] = {-2, -1, 0, 1, 2};
constexpr float kSpinSpeedDiv = 14.0f;
constexpr float kJackpotShare = 0.05f;

// judgeAction's spin production.
constexpr int kSpinProductionFrames = 300;
constexpr int kSpinProductionLead = 10;
constexpr unsigned kSpinProductionParamNo = 15;
constexpr int kSpinProductionValue = 60;

// Notice presentations: object, time_frames, spin_wait.
struct NoticeRow {
    unsigned object;
    int time_frames;
    uint32_t wait;
};
constexpr NoticeRow kNoticeTbl[9] = {
    {0, 0, 0},                         // 0 none
    {kObjCellPattern1, 4, 60},         // 1 cell lights
    {kObjCellPattern2, 3, 60},         // 2 cell lights
    {kObjReelWaiting, 0, 90},          // 3 reels waiting, every reel shakes
    {0, 0, 0},                         // 4 lantern (the frame's lanterns)
    {kObjFallingPaper, 180, 60},       // 5 falling paper
    {kObjFallingPaper, 0, 60},         // 6..8 paper and thrown items for the spin's length
    {kObjFallingPaper, 0, 60},
    {kObjFallingPaper, 0, 60},
};
constexpr float kNoticeThrowParamA = 120.0f;
constexpr int kLanternTail = 45;

// After presentations: the effect's frames and draws, the waits by kind.
constexpr int kAfterEffectFrames = 45;
constexpr int kAfterEffectZ = 5;
constexpr uint32_t kAfterFakeOdds = 80;     // kind 1: param_b 1 when the draw is at most this
constexpr uint32_t kAfterRestartOdds = 25;  // kind 2
constexpr uint32_t kAfterWait[5] = {0, 90, 90, 130, 130};

// Line-win display rows (Part of the cycle's win classes), by class 0..4:
// below 200 R, 200 R, 500 R, 2000 R, 5000 R.
struct WinDisplayRow {
    uint32_t frames;       // spin_wait and the objects' time_frames
    unsigned plate_no;     // object 1's param_no
    float number_d;        // object 19's param_d
    float count_c;         // object 17's delay
    float count_d;         // object 17's frames
};
constexpr WinDisplayRow kWinDisplayTbl[5] = {
    {40, 0, 0.0f, 0.0f, 60.0f},     // small win: the count-up alone
    {180, 0, 0.0f, 60.0f, 120.0f},  // medium plate
    {230, 0, 110.0f, 0.0f, 120.0f}, // big-win plate 0
    {410, 1, 290.0f, 0.0f, 120.0f}, // big-win plate 1
    {590, 2, 470.0f, 0.0f, 120.0f}, // big-win plate 2
};
constexpr float kMediumPlateB = -500.0f;
constexpr float kMediumPlateC = -345.0f;
constexpr float kBigNumberC = 60.0f;

int winRow(int64_t w, uint32_t r) {
    const int64_t rate = r;
    if (w >= kWinGiant * rate) return 4;
    if (w >= kWinHuge * rate) return 3;
    if (w >= kWinBig * rate) return 2;
    if (w >= kWinMedium * rate) return 1;
    return 0;
}

int clampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

uint32_t betRate() { return getBetRate(static_cast<unsigned>(slot_type_id), static_cast<unsigned>(bet_coin_id)); }
uint32_t totalBet() {
    return getBetCoin(static_cast<unsigned>(slot_type_id), static_cast<unsigned>(bet_coin_id), kSpinLines);
}

uint32_t lineBet() { return getBetCoin(static_cast<unsigned>(slot_type_id), static_cast<unsigned>(bet_coin_id), 1); }

// What the game will credit of a settled spin's own win (a free-game start's
// with its series): every win shown is paid.
int64_t creditedPay(const PayOut& p) { return p.win_flag ? p.pay_total : 0; }

void credit(int64_t coins) {
    addTo(userdata.coins, coins);
    userdata.game.credit(coins);
    // A win is never lost to an interruption: the record follows every credit.
    userdata.saveUserData();
}

}  // namespace

ObjectItem* startCycleObject(unsigned script, const ObjectStart& s) {
    eng::Node* layer = machineLayer();
    if (!layer) return nullptr;
    ObjectItem& o = startObject(script, layer);
    o.pos_x = s.x;
    o.pos_y = s.y;
    o.time_frames = s.time_frames;
    o.param_no = s.param_no;
    o.value = s.value;
    o.whole_value = s.whole;
    o.param_a = s.a;
    o.param_b = s.b;
    o.param_c = s.c;
    o.param_d = s.d;
    return &o;
}

void MachineFrame::clearModeStatus() {
    hight_game_num = free_game_num = 0;
    free_total = 0;
    hight_game_count = free_game_count = 0;
}

void MachineFrame::releaseIdleLocks(bool bet) {
    // The unlock on the way into the wait is skipped while auto-play runs; if
    // it was switched off in that very frame, nothing else would give the
    // buttons back and the machine would wait for a press it cannot get.
    if (uilayer.auto_flag) return;
    if (uilayer.spin_lock_flag) uilayer.unlockSpinButton();
    if (bet && uilayer.bet_lock_flag) uilayer.unlockBetButton();
}

bool MachineFrame::isIdleForClose() const {
    switch (machine_mode) {
        case kMachineNormalEnter:
        case kMachineNormalLead:
            return true;
        case kMachineNormal:
            return spin_state == kSpinLock || spin_state == kSpinLockWait || spin_state == kSpinIdle;
        default:
            return false;
    }
}

// --- the paid spin -----------------------------------------------------------------------------

bool MachineFrame::spinStart() {
    const uint32_t bet = totalBet();
    if (userdata.coins < static_cast<int64_t>(bet)) {
        coin_charge_flag = true;
        uilayer.unlockAutoButton();
        // Auto-play kept them locked: the player must be able to spin by hand or lower the bet.
        uilayer.unlockSpinButton();
        uilayer.unlockBetButton();
        return false;
    }
    numeric.setPicStatus(0);
    userdata.coins -= bet;
    // The pool grows in single precision, as the machines always have.
    const float pool = static_cast<float>(userdata.jackpot) + static_cast<float>(bet) * kJackpotShare;
    if (std::isfinite(pool) && pool < 9.0e18f) userdata.jackpot = static_cast<int64_t>(pool);
    addTo(userdata.experience, 5);
    uilayer.updateGameLevel();
    resetWinPicAction(kPicKindSpin);
    settleSpinInPlay(true);
    setWinLampStatus(kLampOff, 0);
    action.judgeReelAction(machine_mode);
    uilayer.lockSpinButton();
    uilayer.lockBetButton();
    uilayer.disp_update_flag = true;
    countUp(userdata.spin_counter);
    settlePaidSpin(bet);
    // The bet and everything the spin will credit, in one save.
    userdata.saveUserData();
    return true;
}

void MachineFrame::settleSpinInPlay(bool paid) {
    GameRandom rng;
    spin_show_.bet = lineBet();
    spin_show_.bet_rate = betRate();
    settled_pay_ = payout;  // the open machine's pay table
    const RecordView record{.spin_counter = userdata.spin_counter, .free_game_count = userdata.free_game_count,
                            .game_order = true};
    if (paid) {
        bool jackpot = false;
        settleGamePaidSpin(drawpic.pic_list, settled_pay_, rng, record, jackpot, spin_show_);
        numeric.jackpot_flag = jackpot ? 1 : 0;
    } else {
        // A zone game's stops are forced by the record as a paid spin's.
        settleGameSpin(drawpic.pic_list, settled_pay_, rng,
                       forcedFreeStops(record.spin_counter, record.free_game_count), spin_show_);
    }
    std::copy(std::begin(spin_show_.drawn), std::end(spin_show_.drawn), drawpic.draw_reel);
    std::fill(std::begin(drawpic.restart_reel), std::end(drawpic.restart_reel), 0);
    drawpic.settingDrawPicTbl();
    drawpic.settingStopPicTbl();
    showSettledPay(spin_show_.drawn_pay, spin_show_.drawn_pic_status);
}

void MachineFrame::showProduction() {
    const Production& p = spin_show_.production;
    numeric.production_notice = p.notice;
    numeric.production_spin = p.spin;
    numeric.production_reel = p.reel;
    numeric.production_after = p.after;
    // Without an after kind nothing is marked: the last marks stay, unread.
    if (p.after != kAfterNone)
        std::copy(std::begin(spin_show_.marks), std::end(spin_show_.marks), numeric.reel_after_mark);
}

void MachineFrame::settlePaidSpin(uint32_t bet) {
    showProduction();
    production_drawn_ = true;

    const SpinShow& settled = spin_show_;
    GameRecord spin;
    spin.id = userdata.nextGameId();
    spin.time = gameUnixTime();
    spin.machine = machine_no_;
    spin.bet_step = bet_coin_id;
    spin.bet = bet;
    std::copy(std::begin(settled.stops), std::end(settled.stops), spin.stops);
    buildDrawWindow(drawpic.pic_list, settled.stops, spin.window);
    for (int l = 0; l < kLines; ++l) {
        const PayRecord& r = settled_pay_.line_pay[l];
        if (r.pay != 0) spin.lines.push_back({l + 1, r.pic, r.count, r.pay});
    }
    for (int kind : {kSpecialFree, kSpecialHight, kSpecialBonus}) {
        const PayRecord& r = settled_pay_.special_pay[kind];
        if (r.pay != 0) spin.lines.push_back({0, r.pic, r.count, r.pay});
    }
    // As the hand-over reads the flags: free games first, then the bonus, then the zone.
    const bool win = settled_pay_.win_flag;
    if (win && settled_pay_.free_flag) {
        spin.feature = kHistoryFree;
    } else if (win && settled_pay_.bonus_flag) {
        spin.feature = kHistoryBonus;
    } else if (win && settled_pay_.hight_flag) {
        spin.feature = kHistoryZone;
    }
    spin.jackpot = numeric.jackpot_flag != 0;
    userdata.game.start(spin, creditedPay(settled_pay_), spin.feature == kHistoryBonus ? 1 : 0,
                        spin.feature != kHistoryNoFeature, betRate());
}

// --- before the reels --------------------------------------------------------------------------

void MachineFrame::productionDraw() {
    if (!production_drawn_) {
        showProduction();
        if (machine_mode == kMachineZone) {
            // The zone game was settled with its stops; it is written here,
            // after its last draw: what settleWin will credit is due from now.
            userdata.game.settle(creditedPay(settled_pay_));
            if (settled_pay_.win_flag && settled_pay_.bonus_flag) userdata.game.bonusStarted();
            userdata.saveUserData();
        }
    }
    production_drawn_ = false;
    // A restart or a reel back first lands the marked reels on their decoys.
    bool changed = false;
    const int after = numeric.production_after;
    if (after == kAfterRestart || after == kAfterReelBack) {
        for (int k = 0; k < kReels; ++k) {
            if (!numeric.reel_after_mark[k]) continue;
            drawpic.draw_reel[k] = spin_show_.first[k];
            drawpic.restart_reel[k] = spin_show_.saved[k];
            changed = true;
        }
    }
    drawpic.settingDrawPicTbl();
    drawpic.settingStopPicTbl();
    if (changed) action.judgeReelAction(machine_mode);
    judgeAction(0);
}

void MachineFrame::judgeAction(unsigned) {
    const SpinCycleRow& c = kSpinCycleTbl[machine_no_];
    if (numeric.production_spin == 1) {
        // Quick spin stops the reels at their earliest frames: the production waits for nothing.
        action.AddSpinFrame(action.quick ? 0 : kSpinProductionFrames);
        const bool with_reel = numeric.production_reel == 1;
        startCycleObject(with_reel ? c.spin_reel_object : kObjProductionPlain,
                         {.time_frames = action.getSpinFrame(0) - kSpinProductionLead,
                          .param_no = kSpinProductionParamNo,
                          .value = kSpinProductionValue,
                          .a = with_reel ? 160.0f : c.spin_plain_param_a});
    }
    const int notice = numeric.production_notice;
    if (notice < 0 || notice > 8) return;
    const NoticeRow& n = kNoticeTbl[notice];
    const Reel& first = reel[0];
    // A notice with a time of its own plays before the reels start, in the
    // wait below: quick spin shortens both alike, so the reels never turn
    // under it. Those timed by the spin keep the reels' pace.
    const int steps_before = fx_start_steps;
    if (action.quick && n.time_frames != 0) fx_start_steps = static_cast<int>(kQuickSpeed);
    switch (notice) {
        case 1:
        case 2:
            startCycleObject(n.object, {.time_frames = n.time_frames,
                                        .value = static_cast<int>(first.pos_x),
                                        .a = first.pos_y + 0.375f * static_cast<float>(first.clip_h) + 7.0f,
                                        .b = pic_ajust_w,
                                        .c = pic_ajust_h});
            break;
        case 3:
            startCycleObject(n.object, {});
            for (Reel& r : reel) r.shakeReelPic();
            break;
        case 4:
            lantern_on_frame = action.getSpinEnd() + kLanternTail;
            lantern_on_flag = true;
            break;
        case 5:
            startCycleObject(n.object, {.time_frames = n.time_frames});
            break;
        case 6:
        case 7:
        case 8:
            startCycleObject(n.object, {.time_frames = action.getSpinEnd()});
            startCycleObject(kObjThrownItems, {.time_frames = action.getSpinEnd(),
                                               .value = 8 - notice,
                                               .a = kNoticeThrowParamA,
                                               .b = static_cast<float>(numeric.pic_status),
                                               .c = static_cast<float>(numeric.production_spin),
                                               .d = static_cast<float>(numeric.production_reel)});
            break;
        default:
            break;
    }
    fx_start_steps = steps_before;
    if (n.wait != 0) spin_wait = quickWait(n.wait);
}

void MachineFrame::startReels() {
    for (int k = 0; k < kReels; ++k) reel[k].initSpinReel(k, pic_ajust_h / kSpinSpeedDiv);
    reel_frame = 0;
    slammed_ = false;
    // Quick spin has no reach to examine: the bookkeeping starts finished.
    stopped_reels = action.quick ? kReels : 0;
    nextState(kSpinReels, static_cast<uint32_t>(std::max(0, action.getSpinEnd())) +
                              (payout.win_flag ? quickWait(kWinExtraTail) : 0));
}

// --- after the reels ---------------------------------------------------------------------------

void MachineFrame::setAfterAction() {
    const int after = numeric.production_after;
    if (after <= kAfterNone || after > kAfterReelBack) return;
    const uint32_t d = spin_show_.after_light;  // drawn with the spin
    eng::Node* layer = machineLayer();
    for (int k = 0; k < kReels; ++k) {
        if (!numeric.reel_after_mark[k]) continue;
        const float x = center_pos_x + static_cast<float>(kSeStopOffset[k]) * pic_ajust_w;
        switch (after) {
            case kAfterFake:
            case kAfterRestart: {
                const float lit = d <= (after == kAfterFake ? kAfterFakeOdds : kAfterRestartOdds) ? 1.0f : 0.0f;
                if (kSpinCycleTbl[machine_no_].after_effect) {
                    if (layer) {
                        startEffect(kEffFlashingPicture, layer,
                                    {.x = x, .y = center_pos_y, .time_frames = kAfterEffectFrames,
                                     .z = kAfterEffectZ, .b = lit});
                    }
                } else {
                    startCycleObject(kObjReelRings,
                                     {.x = x, .y = center_pos_y, .time_frames = kAfterEffectFrames, .b = lit});
                }
                break;
            }
            case kAfterFakeShake: reel[k].shakeReelBack(false); break;
            case kAfterReelBack: reel[k].shakeReelBack(true); break;
            default: break;
        }
    }
    // A reel that shakes or slides back keeps its whole motion.
    spin_wait = after == kAfterFakeShake || after == kAfterReelBack ? kAfterWait[after] : quickWait(kAfterWait[after]);
}

void MachineFrame::restartReels() {
    // A spin stopped by SPIN restarts at quick pace too.
    const bool quick = action.quick || slammed_;
    reel_frame = 0;
    stopped_reels = quick ? kReels : 0;
    resetWinPicAction(kPicKindSpin);
    for (int k = 0; k < kReels; ++k) {
        if (!numeric.reel_after_mark[k]) continue;
        drawpic.draw_reel[k] = spin_show_.stops[k];
        reel[k].initReSpinReel(k, pic_ajust_h / kSpinSpeedDiv);
        if (quick) reel[k].spin_frame = kQuickFirstStop;
    }
    drawpic.settingDrawPicTbl();
    drawpic.settingStopPicTbl();
    showSettledPay(settled_pay_, spin_show_.pic_status);
    setWinLampStatus(kLampOff, 0);
    // The second pass through the after step has nothing to show.
    numeric.clearProduction();
    nextState(kSpinReels, quick ? kQuickFirstStop + kQuickEndTail : kRestartWait);
}

void MachineFrame::reelBack() {
    for (int k = 0; k < kReels; ++k) {
        if (numeric.reel_after_mark[k]) drawpic.draw_reel[k] = spin_show_.stops[k];
    }
    drawpic.settingDrawPicTbl();
    drawpic.settingStopPicTbl();
    showSettledPay(settled_pay_, spin_show_.pic_status);
    setWinLampStatus(kLampOff, 0);
    ++spin_count;
    spin_state = kSpinAfter;
}

uint32_t MachineFrame::stepAfter(bool jackpot_branch) {
    if (spin_count == 0) {
        for (int k = 0; k < kReels; ++k) {
            for (int s : {kPicFree, kPicHight, kPicBonus}) reel[k].changeSpinPicPriority(k, s, 1, 0);
        }
        setAfterAction();
        if (numeric.production_after == kAfterReelBack) {
            spin_state = kSpinReelBack;
            return 0;
        }
    }
    if (!tickPast() || !reelsLanded()) return 0;
    // A restart goes first, so that a jackpot's screen closes over the true stops.
    if (numeric.production_after == kAfterRestart) return kSpinRestart;
    if (jackpot_branch && numeric.jackpot_flag) return kSpinJackpot;
    if (numeric.production_after == kAfterFake) return kSpinFakeRestart;
    return kSpinSettle;
}

// --- the win -------------------------------------------------------------------------------------

void MachineFrame::settleWin(bool zone_pays_free) {
    setWinPicAction(kPicKindWin);
    sound.onSE(kSeSettle, false);
    uint32_t next = kSpinAnnounce;
    if (payout.free_flag) {
        // In normal play the trigger's win is paid with the series; the zone pays it now.
        if (zone_pays_free) {
            creditStartPay();
        } else {
            free_total += payout.pay_total;
        }
        setWinLampStatus(kLampAllOn, 180);
    } else if (payout.bonus_flag) {
        // The lines lit and the win shown are paid here; the bonus award comes with its game.
        creditStartPay();
        setWinLampStatus(kLampAllOn, 180);
    } else if (payout.hight_flag) {
        setWinPicAction(kPicKindHightStart);
        creditStartPay();
        setWinLampStatus(kLampAllOn, 180);
    } else {
        setWinLampStatus(long_pic_flag ? kLampDelay : kLampAllOn, 180);
        next = kSpinCountUp;
    }
    uilayer.win_coin = payout.pay_total;
    uilayer.disp_update_flag = true;
    nextState(next, quickWait(kWinWaitFrames));
}

void MachineFrame::creditStartPay() {
    // The small win's count-up, run under the settlement's wait before the announcement.
    const WinDisplayRow& d = kWinDisplayTbl[0];
    startCycleObject(kObjCoinCountUp, {.time_frames = static_cast<int>(d.frames), .value = clampInt(payout.pay_total),
                                       .a = static_cast<float>(userdata.coins), .c = d.count_c, .d = d.count_d});
    credit(payout.pay_total);
}

void MachineFrame::startAnnouncement(unsigned param_no) {
    startCycleObject(kObjAnnouncement,
                     {.x = center_pos_x, .y = center_pos_y, .time_frames = 120, .param_no = param_no});
}

// The line-win display; `credit_win` false in free games, whose wins wait for
// the series' end.
void MachineFrame::lineWinDisplay(bool credit_win) {
    const int64_t w = payout.pay_total;
    const int row = winRow(w, betRate());
    if (row < 2) {
        if (++spin_count < quickWait(kLineWinLead)) return;
    } else {
        if (spin_count < quickWait(kLineWinLead)) {
            ++spin_count;
            return;
        }
        spin_count += 2;
        if (spin_count <= quickWait(kBigWinLead)) return;
    }
    const WinDisplayRow& d = kWinDisplayTbl[row];
    const int shown = clampInt(w);
    const float coins_before = static_cast<float>(userdata.coins);
    if (row == 1) {
        startCycleObject(kObjMediumPlate,
                         {.time_frames = static_cast<int>(d.frames), .value = shown, .b = kMediumPlateB, .c = kMediumPlateC});
    } else if (row >= 2) {
        startCycleObject(kObjBigWinPlate, {.time_frames = static_cast<int>(d.frames), .param_no = d.plate_no, .value = shown});
        startCycleObject(kObjBigWinNumber, {.x = center_pos_x, .y = center_pos_y,
                                            .time_frames = static_cast<int>(d.frames), .value = shown,
                                            .c = kBigNumberC, .d = d.number_d});
        sound.stopBGM();
        sound.onBGM(kMusicJingle, false);
    }
    if (credit_win) {
        startCycleObject(kObjCoinCountUp, {.time_frames = static_cast<int>(d.frames), .value = shown,
                                           .a = coins_before, .c = d.count_c, .d = d.count_d});
        credit(w);
    } else {
        free_total += w;
        uilayer.win_coin = free_total;
        uilayer.disp_update_flag = true;
    }
    nextState(kSpinAfterCountUp, quickWait(d.frames));
}

// State 70 of normal play and the zone: the screenshot and the offer of a
// big win. True in the frame it ends.
bool MachineFrame::countUpDone(bool offer) {
    const bool big = payout.pay_total >= static_cast<int64_t>(kWinBig) * betRate();
    ++spin_count;
    if (offer && big && spin_count + 1 == spin_wait) {
        screenshot_wanted = true;
    }
    if (spin_count < spin_wait) return false;
    if (offer && big) offerPost();
    return true;
}

void MachineFrame::offerPost() { post_offer_win = payout.pay_total; }

// --- the cycle -------------------------------------------------------------------------------------

// The reel states a paid spin shares with the zone's games: the production,
// the start, a restart, the turning reels, the after step and the reel back.
void MachineFrame::stepSpinReels(bool normal_play) {
    switch (spin_state) {
        case kSpinProduction:
            if (spin_count == 0) productionDraw();
            if (tickReach()) spin_state = kSpinStartReels;
            break;
        case kSpinStartReels:
            startReels();
            break;
        case kSpinRestart:
            restartReels();
            break;
        case kSpinReels:
            offerSlamStop();
            // The after step's wait starts from 0, not from the reels' wait.
            if (tickReach() && reelsLanded()) nextState(kSpinAfter);
            break;
        case kSpinAfter:
            if (const uint32_t next = stepAfter(normal_play); next != 0) nextState(next);
            break;
        case kSpinReelBack:
            reelBack();
            break;
        default:
            break;
    }
}

uint32_t MachineFrame::spinModeNormal() {
    switch (spin_state) {
        case kSpinLock:
            uilayer.lockBetButton();
            uilayer.lockSpinButton();
            nextState(kSpinLockWait);
            break;
        case kSpinLockWait:
            if (++spin_count > quickWait(kUnlockFrames)) {
                uilayer.unlockSpinButton();
                uilayer.unlockBetButton();
                nextState(kSpinIdle);
            }
            break;
        case kSpinIdle:
            releaseIdleLocks(true);
            // No new spin once the machine is closing or asked to close.
            if (uilayer.spin_flag && !slot_close_flag && !pending_close && spinStart()) nextState(kSpinProduction);
            break;
        case kSpinProduction:
        case kSpinStartReels:
        case kSpinRestart:
        case kSpinReels:
        case kSpinAfter:
        case kSpinReelBack:
            stepSpinReels(true);
            break;
        case kSpinJackpot:
            if (spin_count++ == 0) jackpot.initJackpot();
            jackpot.updateJackpot();
            if (jackpot.back_flag) {
                jackpot.closeJackpot();
                // With no line win nothing else would redraw the coins or restart the music.
                uilayer.disp_update_flag = true;
                sound.onBGM(row().music_normal, true);
                nextState(kSpinSettle);
            }
            break;
        case kSpinFakeRestart:
            if (spin_count == 0) {
                for (int k = 0; k < kReels; ++k) {
                    if (numeric.reel_after_mark[k]) reel[k].restartFake();
                }
                spin_wait = quickWait(kFakeRestartWait);
            }
            // The jolt keeps its whole motion, however short the wait.
            if (tickPast() && reelsLanded()) nextState(kSpinSettle);
            break;
        case kSpinSettle: {
            // The spin's last evaluation: its features are counted once, here.
            countSpinFeatures(payout, userdata);
            if (payout.win_flag) {
                settleWin(false);
            } else {
                nextState(kSpinLockWait, kNoWinWait);
            }
            addTo(userdata.experience, getExValue(totalBet(), static_cast<uint32_t>(payout.pay_total)));
            userdata.game.spinCounted();
            uilayer.updateGameLevel();
            userdata.saveUserData();
            break;
        }
        case kSpinAnnounce:
            if (!tickPast()) break;
            if (payout.free_flag) {
                free_game_num = numeric.getFreeGameNum(1, static_cast<unsigned>(payout.special_pay[kSpecialFree].count));
                startAnnouncement(kAnnounceFree);
            } else if (payout.hight_flag) {
                hight_game_num =
                    numeric.getFreeGameNum(2, static_cast<unsigned>(payout.special_pay[kSpecialHight].count));
                startAnnouncement(kAnnounceZone);
            } else if (payout.bonus_flag) {
                startAnnouncement(kAnnounceBonus);
                uilayer.win_coin = 0;
                uilayer.disp_update_flag = true;
            }
            nextState(kSpinHandOver, quickWait(kAnnounceFrames));
            break;
        case kSpinCountUp:
            lineWinDisplay(true);
            break;
        case kSpinAfterCountUp:
            if (countUpDone(true)) {
                sound.onBGM(row().music_normal, true);
                nextState(kSpinLockWait, kIdleAfterWin);
            }
            break;
        case kSpinHandOver: {
            if (!tickPast()) break;
            uint32_t next = kMachineNormalEnter;
            if (payout.free_flag) next = kMachineFreeEnter;
            else if (payout.bonus_flag) next = kMachineBonusEnter;
            else if (payout.hight_flag) next = kMachineZoneEnter;
            if (next == kMachineBonusEnter) return_mode = machine_mode;
            if (!autoplay.carriesThrough(next == kMachineBonusEnter)) uilayer.unlockAutoButton();
            nextState(kSpinGone);
            return next;
        }
        default:
            break;
    }
    return 0;
}
