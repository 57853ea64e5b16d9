/*
 * Reads symbol windows off the strips, wrapping at the strip's end, and turns a drawn value into a
 * decoy stop by walking table weights. The swaps change one reel in the caller's arrays, so a
 * window built before them goes stale.
 */
#include "settle/stops.h"

void buildDrawWindow(const StripSet& strips, const int draw_reel[kReels], PicWindow& out) {
    for (int k = 0; k < kReels; ++k) {
        for (int r = 0; r < kVisibleRows; ++r) out[r][k] = strips[k][stripIndex(draw_reel[k] + r)];
    }
}

void buildStopWindow(const StripSet& strips, const int draw_reel[kReels], StopWindow& out) {
    for (int k = 0; k < kReels; ++k) {
        // Rows 1..4 match the visible window; stop 0 takes its top row from position 63.
        for (int r = 0; r < kStopRows; ++r) out[r][k] = strips[k][stripIndex(draw_reel[k] - 1 + r)];
    }
}

bool restartSwap(int reel, uint32_t value, int draw_reel[kReels], int restart_reel[kReels]) {
    if (reel < 0 || reel >= kReels) return false;
    uint32_t sum = 0;
    for (const RestartRow& row : kRestartTbl) {
        sum += static_cast<uint32_t>(row.weight);
        // Value 30 passes the sums 14 and 28 and stops at 40, the third row.
        if (value < sum) {
            // Saved first, because the decoy overwrites the drawn stop.
            restart_reel[reel] = draw_reel[reel];
            draw_reel[reel] = row.pos[reel];
            return true;
        }
    }
    return false;
}

bool reelBackSwap(int reel, uint32_t value, int hit_kind, int draw_reel[kReels], int restart_reel[kReels]) {
    if (reel < 0 || reel >= kReels) return false;
    // The two rows of a kind follow each other in the table.
    const ReelBackRow* pair = nullptr;
    for (const ReelBackRow& row : kReelBackTbl) {
        if (row.hit_kind == hit_kind) {
            pair = &row;
            break;
        }
    }
    if (!pair) return false;
    const ReelBackRow* chosen = nullptr;
    if (value < static_cast<uint32_t>(pair[0].weight)) {
        chosen = &pair[0];
    } else if (value < static_cast<uint32_t>(pair[0].weight + pair[1].weight)) {
        chosen = &pair[1];
    }
    if (!chosen) return false;
    // Unlike a restart, this discards the drawn stop.
    draw_reel[reel] = chosen->pos[reel];
    restart_reel[reel] = chosen->pos[reel] + 1;  // rows hold at most 62, so no wrap is needed
    return true;
}
