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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// What the reels and the screens show of a settled spin, for the game: asked
// for by passing one to settleSpin, which then evaluates at `bet` and
// `bet_rate` (coins) instead of line-bet units and keeps every line record.
struct SpinShow {
    uint32_t bet = 1;                // in: coins per line
    uint32_t bet_rate = 1;           // in: the bet step's rate (the win classes)
    int drawn[kReels] = {};          // the stops drawn (the forced ones in place)
    int first[kReels] = {};          // where the reels first land: a restart's decoy, a reel back's first stop
    int saved[kReels] = {};          // restart_reel after the swaps: the stop a marked reel goes on to
    int stops[kReels] = {};          // where the reels end, what is paid
    int drawn_pic_status = 0;        // pic status after the evaluation of the drawn stops
    int pic_status = 0;              // ... after the last evaluation
    Production production = {};      // the presentation drawn from the pic status
    uint8_t marks[kReels] = {};      // reels marked for the after presentation (reel back: its hit kind)
    uint32_t swap = 0;               // the swap draw 0..255 (drawn only with an after kind)
    uint32_t after_light = 0;        // the after presentation's light draw 1..100 (settleGameSpin; 0 without one)
    PayOut drawn_pay;                // the evaluation of the drawn stops, shown until a reel back moves
};

// The decoys of a restart and a reel back on the drawn stops of `show`, as
// the reels play them: first and saved.
inline void placeSwaps(SpinShow& show) {
    for (int k = 0; k < kReels; ++k) {
        show.first[k] = show.drawn[k];
        show.saved[k] = 0;
    }
    const int after = show.production.after;
    for (int k = 0; k < kReels; ++k) {
        if (!show.marks[k]) continue;
        if (after == kAfterRestart) restartSwap(k, show.swap, show.first, show.saved);
        if (after == kAfterReelBack) reelBackSwap(k, show.swap, show.marks[k], show.first, show.saved);
    }
}

inline int64_t specialPays(const PayOut& out) {
    return int64_t{out.special_pay[kSpecialFree].pay} + out.special_pay[kSpecialHight].pay +
           out.special_pay[kSpecialBonus].pay;
}

// `out` holds the pay table; its result is the spin's final evaluation.
// `forced` puts the forced free-game stops in place of the drawn ones.
// With `masks` (of `strips`) the evaluation goes by line masks: the draws,
// the pays, the flags and the special records are the same, the line
// records of `out` are not written. With `show` the spin is settled for the
// screens (no masks, pays in coins) and `show` keeps what they present.
// (`Show` is SpinShow* or, for the long runs, nothing: they build none of it.)
template <SpinRandom R, class Show = std::nullptr_t>
SettledSpin settleSpin(const StripSet& strips, PayOut& out, R& rng, bool forced = false,
                       const LineMasks* masks = nullptr, Show show = nullptr) {
    constexpr bool kShow = !std::is_same_v<Show, std::nullptr_t>;
    SettledSpin s;
    int draw[kReels], saved[kReels];
    drawStops(rng, forced, draw, saved);
    uint32_t bet = 1, bet_rate = 1;
    if constexpr (kShow) {
        bet = show->bet;
        bet_rate = show->bet_rate;
        masks = nullptr;  // the screens read the line records
    }
    PicWindow window;
    auto evaluate = [&](int pic_status) {
        if (masks) return countWinLinesAt(*masks, draw, out, 1, 1, true, pic_status, false);
        buildDrawWindow(strips, draw, window);
        return countWinLines(window, out, bet, bet_rate, true, pic_status);
    };
    WinCount wc = evaluate(kPicStatusNone);
    s.drawn_scatter = specialPays(out);
    s.drawn_lines = int64_t{out.pay_total} - s.drawn_scatter;

    // Of the production only its after kind changes what is paid; the
    // screens take the whole of it.
    int after = kAfterNone;
    if constexpr (kShow) {
        const Production p = drawProduction(rng, 0, wc.pic_status);
        after = p.after;
        std::copy(draw, draw + kReels, show->drawn);
        show->drawn_pic_status = wc.pic_status;
        show->production = p;
        show->drawn_pay = out;
        std::fill(show->marks, show->marks + kReels, uint8_t{0});
        show->swap = 0;
    } else {
        after = drawProductionAfter(rng, 0, wc.pic_status);
    }
    if (after != kAfterNone) {
        // Only the reel back's marks move a reel; the others' draws are
        // taken all the same (and worked out only for the screens).
        uint8_t marks[kReels] = {};
        const bool back = after == kAfterReelBack;
        if (kShow || back)
            drawAfterMarks(rng, after, masks ? specialReelsAt(*masks, draw) : specialReels(window), marks);
        else
            skipAfterMarks(rng, after);
        const uint32_t r = rng.range(0, 255);
        if constexpr (kShow) {
            std::copy(marks, marks + kReels, show->marks);
            show->swap = r;
        }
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
    if constexpr (kShow) {
        placeSwaps(*show);
        std::copy(draw, draw + kReels, show->stops);
        show->pic_status = wc.pic_status;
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

// A spin as the game settles it: settleSpin for the screens, then the draws
// the game's presentation takes from the same source right after, so that
// the game's stream keeps its order. The swap value is drawn whether a swap
// comes or not, and an after presentation draws its light (whether the
// rings or the flash light up). Neither changes what is paid; the math
// tool's order leaves them out.
template <SpinRandom R>
SettledSpin settleGameSpin(const StripSet& strips, PayOut& out, R& rng, bool forced, SpinShow& show) {
    const SettledSpin s = settleSpin(strips, out, rng, forced, nullptr, &show);
    if (show.production.after == kAfterNone) rng.range(0, 255);
    show.after_light = show.production.after != kAfterNone ? rng.range(1, 100) : 0;
    return s;
}
