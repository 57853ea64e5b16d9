// One settled spin of normal play or of the High Chance Zone, in the order
// the spin cycle settles it, through the game's settlement functions: the
// stop draw, the window, the win evaluation, the production draw with its
// after marks, and the reel back that moves marked reels and is evaluated
// again (what it shows is what is paid). A restart lands on the drawn stops
// again and a fake moves nothing, so neither changes the pay.
//
// Pays are in units of the line bet (bet 1 per line, bet rate 1: the win
// classes compare the same ratios as at any bet step).
#pragma once

#include <cstdint>

#include "settle/line_masks.h"
#include "settle/pay_out.h"
#include "settle/production.h"
#include "settle/spin_defs.h"
#include "settle/stops.h"
#include "settle/win_eval.h"

struct SettledSpin {
    int64_t drawn_lines = 0;    // line pays at the drawn stops
    int64_t drawn_scatter = 0;  // special-symbol pays at the drawn stops
    int64_t total = 0;          // what the spin pays after its reel back (= drawn when none)
    bool reel_back = false;     // a reel back moved a reel
    bool win = false;           // total is not 0
    bool free_flag = false;     // the final evaluation started free games
    bool bonus_flag = false;    // ... the bonus game
    bool hight_flag = false;    // ... the High Chance Zone
    int hit_kind = kHitNone;    // what the spin cycle starts from it (startedHitKind)
    int hit_reels = 0;          // reels showing the started symbol (free games or the zone)
};

inline int64_t specialPays(const PayOut& out) {
    return int64_t{out.special_pay[kSpecialFree].pay} + out.special_pay[kSpecialHight].pay +
           out.special_pay[kSpecialBonus].pay;
}

// `out` holds the pay table; its result is the spin's final evaluation.
// `forced` puts the forced free-game stops in place of the drawn ones.
// With `masks` (of `strips`) the evaluation goes by line masks: the draws,
// the pays, the flags and the special records are the same, the line
// records of `out` are not written.
template <SpinRandom R>
SettledSpin settleSpin(const StripSet& strips, PayOut& out, R& rng, bool forced = false,
                       const LineMasks* masks = nullptr) {
    SettledSpin s;
    int draw[kReels], saved[kReels];
    drawStops(rng, forced, draw, saved);
    PicWindow window;
    auto evaluate = [&](int pic_status) {
        if (masks) return countWinLinesAt(*masks, draw, out, 1, 1, true, pic_status, false);
        buildDrawWindow(strips, draw, window);
        return countWinLines(window, out, 1, 1, true, pic_status);
    };
    WinCount wc = evaluate(kPicStatusNone);
    s.drawn_scatter = specialPays(out);
    s.drawn_lines = int64_t{out.pay_total} - s.drawn_scatter;

    // Of the production only its after kind changes what is paid.
    const int after = drawProductionAfter(rng, 0, wc.pic_status);
    if (after != kAfterNone) {
        // Only the reel back's marks move a reel; the others' draws are
        // taken all the same.
        uint8_t marks[kReels] = {};
        const bool back = after == kAfterReelBack;
        if (back)
            drawAfterMarks(rng, after, masks ? specialReelsAt(*masks, draw) : specialReels(window), marks);
        else
            skipAfterMarks(rng, after);
        const uint32_t r = rng.range(0, 255);
        if (back) {
            for (int k = 0; k < kReels; ++k) {
                if (marks[k] && reelBackSwap(k, r, marks[k], draw, saved)) {
                    draw[k] = saved[k];
                    s.reel_back = true;
                }
            }
            if (s.reel_back) wc = evaluate(wc.pic_status);
        }
    }
    s.total = out.pay_total;
    s.win = out.win_flag;
    s.free_flag = out.free_flag;
    s.bonus_flag = out.bonus_flag;
    s.hight_flag = out.hight_flag;
    s.hit_kind = startedHitKind(out);
    s.hit_reels = startedReels(out, s.hit_kind);
    return s;
}
