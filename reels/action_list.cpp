/*
 * Turns a drawn window of symbols into a plan for the reels: the frame at which each one stops,
 * whether it stops under reach, which sound it makes and when the whole spin ends. judgeReelAction
 * clears the old plan and builds the new one in order, since the stop frames depend on the reach
 * flags and the sounds on the symbol totals. The other methods work on that stored plan, so they
 * are meaningful only after it has run.
 */
#include "reels/action_list.h"

#include "reels/draw_pic.h"

namespace {

// Running counters of the stop sounds, one per special symbol.
struct StopSeCounters {
    int free = 0;
    int hight = 0;
    int bonus = 0;
};

// Free and hight share one run of sound numbers but count separately, so the first of either
// symbol gets kStopSeSpecialFirst and the third gets that plus 2. The count moves once per reel,
// even if the reel shows two such cells.
int freeSound(StopSeCounters& c) { return kStopSeSpecialFirst + c.free++; }
int hightSound(StopSeCounters& c) { return kStopSeSpecialFirst + c.hight++; }
int bonusSound(StopSeCounters& c) { return kStopSeBonusFirst + c.bonus++; }

}  // namespace

void ActionList::judgeReelAction(const PicWindow& window, unsigned mode) {
    spin_end = 0;
    for (int k = 0; k < kReels; ++k) {
        spin_frame[k] = 0;
        reach_flag[k] = 0;
        free_pic_flag[k] = hight_pic_flag[k] = bonus_pic_flag[k] = 0;
        free_reach_flag[k] = hight_reach_flag[k] = bonus_reach_flag[k] = 0;
    }

    // Cells (not reels) of each special symbol, counted reel by reel.
    int free_total = 0, hight_total = 0, bonus_total = 0;
    bool free_reach = false, hight_reach = false, bonus_reach = false;
    int reach_start = -1;  // reel after which a total first stood at exactly 2
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kVisibleRows; ++r) {
            const int s = window[r][k];
            if (s == kPicFree) {
                free_pic_flag[k] = 1;
                ++free_total;
            } else if (s == kPicHight) {
                hight_pic_flag[k] = 1;
                ++hight_total;
            } else if (s == kPicBonus) {
                bonus_pic_flag[k] = 1;
                ++bonus_total;
            }
        }
        // With free symbols on reels 0 and 2, the total reaches 2 at k = 2, so reels 3 and 4 stop
        // under reach. Later pairs do not move the start.
        if (reach_start < 0 && (free_total == 2 || hight_total == 2 || bonus_total == 2)) reach_start = k;
        if (k < kReels - 1) {
            if (free_total >= 2) {
                free_reach_flag[k + 1] = 1;
                free_reach = true;
            }
            if (hight_total >= 2) {
                hight_reach_flag[k + 1] = 1;
                hight_reach = true;
            }
            if (bonus_total >= 2) {
                bonus_reach_flag[k + 1] = 1;
                bonus_reach = true;
            }
        }
    }
    if (reach_start >= 0) {
        for (int k = reach_start + 1; k < kReels; ++k) reach_flag[k] = 1;
    }
    // Only the bonus can still come on reel 5, and it cannot (reels 2..4 start it).
    const int free_before_5 = free_total - (free_pic_flag[4] ? 1 : 0);
    const int hight_before_5 = hight_total - (hight_pic_flag[4] ? 1 : 0);
    // For bonus symbols on reels 1 and 2, reel 3 keeps its reach and reel 4 loses it, so reel 4
    // takes the shorter-named after-reach gap below. A free or hight pair before the last reel
    // keeps the reach alive.
    if (bonus_total >= 2 && free_before_5 <= 1 && hight_before_5 <= 1) {
        reach_flag[4] = free_reach_flag[4] = hight_reach_flag[4] = bonus_reach_flag[4] = 0;
    }

    spin_frame[0] = kFirstStopFrame;
    // Each stop builds on the one before, so a long gap delays the later reels too. Going left to
    // right also means reach_flag[k - 1] is final when it is read.
    for (int k = 1; k < kReels; ++k) {
        if (mode == kModeNoReach) {
            spin_frame[k] = spin_frame[k - 1] + kStopGapPlain;
            reach_flag[k] = 0;
        } else if (reach_flag[k]) {
            spin_frame[k] = spin_frame[k - 1] + kStopGapReach;
        } else if (reach_flag[k - 1]) {
            spin_frame[k] = spin_frame[k - 1] + kStopGapAfterReach;
        } else {
            spin_frame[k] = spin_frame[k - 1] + kStopGapPlain;
        }
    }
    spin_end = spin_frame[kReels - 1] + kSpinEndTail + (free_total >= 3 ? kSpinEndFreeTail : 0);
    // Replaces the plan just made, including the free tail, so it has to come after it. The sounds
    // below use the local totals and stay the same.
    if (quick) {
        // The stop sounds and the symbol flags stay: only the waiting goes.
        for (int k = 0; k < kReels; ++k) {
            spin_frame[k] = kQuickFirstStop + k * kQuickStopGap;
            reach_flag[k] = free_reach_flag[k] = hight_reach_flag[k] = bonus_reach_flag[k] = 0;
        }
        spin_end = spin_frame[kReels - 1] + kQuickEndTail;
    }

    StopSeCounters c;
    for (int k = 0; k < kReels; ++k) {
        const bool reel4 = k == 3, reel5 = k == 4;
        int se = kStopSePlain;
        // The order of these tests is the priority: a completed set, then a reach, then a single
        // symbol. Totals cover the whole window, so even the first reel's sound depends on later
        // ones. With free symbols on reels 0 and 4 only, reel 0 gets the free sound and reel 4 the
        // plain one.
        if (free_total >= 3 && free_pic_flag[k]) {
            se = freeSound(c);
        } else if (hight_total >= 3 && hight_pic_flag[k]) {
            se = hightSound(c);
        } else if (bonus_total >= 3 && bonus_pic_flag[k]) {
            se = bonusSound(c);
        } else if (bonus_pic_flag[k] && bonus_reach && !reel4) {
            se = bonusSound(c);
        } else if (free_pic_flag[k] && free_reach && !reel5) {
            se = freeSound(c);
        } else if (hight_pic_flag[k] && hight_reach) {
            se = reel5 ? kStopSePlain : hightSound(c);
        } else if (reel4 || reel5) {
            se = kStopSePlain;
        } else if (free_pic_flag[k]) {
            se = freeSound(c);
        } else if (hight_pic_flag[k]) {
            se = hightSound(c);
        } else if (k <= 1 && bonus_pic_flag[k]) {
            se = bonusSound(c);
        }
        spin_stop_se[k] = se;
    }
}

void ActionList::judgeReelAction(unsigned mode) { judgeReelAction(drawpic.draw_pic_tbl, mode); }

// Counts reels, not cells: three free cells on one reel count as one here, though
// judgeReelAction's totals count three. If several kinds qualify, free wins over hight and hight
// over bonus.
int ActionList::getHitPic() const {
    int free = 0, hight = 0, bonus = 0;
    for (int k = 0; k < kReels; ++k) {
        free += free_pic_flag[k] ? 1 : 0;
        hight += hight_pic_flag[k] ? 1 : 0;
        bonus += bonus_pic_flag[k] ? 1 : 0;
    }
    if (free >= 3) return kHitFree;
    if (hight >= 3) return kHitHight;
    if (bonus >= 3) return kHitBonus;
    return kHitNone;
}

void ActionList::AddSpinFrame(int frames) {
    // Shifts the stops equally, so the gaps between reels stay. spin_end is rebuilt because it
    // depends on the last stop.
    for (int k = 0; k < kReels; ++k) spin_frame[k] += frames;
    spin_end = spin_frame[kReels - 1] + (quick ? kQuickEndTail : kSpinEndTail);
}
