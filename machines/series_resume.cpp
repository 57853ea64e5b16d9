#include "machines/series_resume.h"

#include <algorithm>

#include "scene/shared_values.h"
#include "machines/machine_frame.h"
#include "machines/spin_cycle.h"
#include "reels/draw_pic.h"
#include "reels/free_series.h"
#include "reels/numeric_data.h"
#include "rules/random.h"
#include "rules/user_data.h"
#include "settle/machine_table.h"
#include "ui/ui_layer.h"

namespace {

// What of the wild state a machine's series carries from game to game.
bool holdsReels(const MachineFrame& m) { return freeWildOf(m.machineNo()) == FreeWild::HeldReels; }
bool keepsWilds(const MachineFrame& m) { return freeWildOf(m.machineNo()) == FreeWild::StandingWilds; }

uint32_t stickyBits() {
    uint32_t bits = 0;
    for (int k = 0; k < kReels; ++k)
        for (int r = 0; r < kVisibleRows; ++r)
            if (numeric.free3_row_mark[k][r]) bits |= 1u << (k * kVisibleRows + r);
    return bits;
}

// The series as it stands now, with what the game and the record hold.
SeriesPoint pointNow(const MachineFrame& m, SeriesPoint::Mode mode, SeriesPoint::Next next) {
    SeriesPoint p;
    p.mode = mode;
    p.next = next;
    p.free_count = m.free_game_count;
    p.free_num = m.free_game_num;
    p.zone_count = m.hight_game_count;
    p.zone_num = m.hight_game_num;
    p.free_stock = free_game_stock;
    p.zone_stock = hight_game_stock;
    p.free_total = std::max<int64_t>(m.free_total, 0);
    // numeric's fields are shared by the machines: only the machine's own count.
    if (holdsReels(m)) {
        std::copy(std::begin(numeric.free1_hold_count), std::end(numeric.free1_hold_count), p.hold);
        p.holding = numeric.free1_flag != 0;
    }
    if (keepsWilds(m)) p.sticky = stickyBits();
    p.from = randomPosition();
    keepTallies(userdata, p);
    return p;
}

SeriesPoint::Mode seriesMode(const MachineFrame& m) {
    const uint32_t mode = m.return_mode;
    if (mode == kMachineFree) return SeriesPoint::Mode::Free;
    if (mode == kMachineZone) return SeriesPoint::Mode::Zone;
    return SeriesPoint::Mode::None;
}

void keep(const SeriesPoint& p) {
    if (userdata.game.open && userdata.game.feature_running) userdata.game.series = p;
}

}  // namespace

void keepSeriesStart(const MachineFrame& m, SeriesPoint::Mode mode) {
    if (!userdata.game.open) return;
    keep(pointNow(m, mode, SeriesPoint::Next::Game));
    // While the first game waits for the player, the series is in the record.
    userdata.saveUserData();
}

void keepSeriesGame(const MachineFrame& m, SeriesPoint::Mode mode) { keep(pointNow(m, mode, SeriesPoint::Next::Game)); }

void keepSeriesPaid(const MachineFrame& m) { keep(pointNow(m, SeriesPoint::Mode::Free, SeriesPoint::Next::Close)); }

void keepSeriesAtBonus(const MachineFrame& m, bool ended) {
    const SeriesPoint::Mode mode = seriesMode(m);
    if (mode == SeriesPoint::Mode::None || !userdata.game.open) return;
    // Where the series stands once the game that won the bonus has ended:
    // its end step (the wild state it hands on, machine 1's extra game) as
    // the cycle will take it after the bonus game.
    SeriesPoint p = pointNow(m, mode, SeriesPoint::Next::Game);
    p.after_bonus = true;
    p.draws_saved = ended;  // a bonus game begun draws on from here
    if (mode == SeriesPoint::Mode::Free) {
        FreeWilds w;
        std::copy(std::begin(p.hold), std::end(p.hold), w.hold_count);
        w.holding = p.holding;
        for (int k = 0; k < kReels; ++k)
            for (int r = 0; r < kVisibleRows; ++r) w.sticky[k][r] = (p.sticky >> (k * kVisibleRows + r)) & 1u;
        const bool more = m.free_game_count < m.free_game_num;
        if (holdsReels(m) || keepsWilds(m))
            endFreeGameFeature(m.machineNo(), drawpic.stop_pic_tbl, more, w);
        if (holdsReels(m)) {
            std::copy(std::begin(w.hold_count), std::end(w.hold_count), p.hold);
            p.holding = w.holding;
        }
        if (keepsWilds(m)) {
            p.sticky = 0;
            for (int k = 0; k < kReels; ++k)
                for (int r = 0; r < kVisibleRows; ++r)
                    if (w.sticky[k][r]) p.sticky |= 1u << (k * kVisibleRows + r);
        }
        if (!more) {
            if (holdsReels(m) && p.holding) {
                ++p.free_num;  // a reel still holds: one more game
            } else {
                p.next = SeriesPoint::Next::Pay;
            }
        }
    } else if (m.hight_game_count >= m.hight_game_num) {
        p.next = SeriesPoint::Next::Close;
    }
    keep(p);
    if (ended) userdata.saveUserData();
}

uint32_t enterSavedSeries(MachineFrame& m) {
    const GameInPlay& g = userdata.game;
    m.resume_series = g.open && g.series.active() && g.record.machine == m.machineNo();
    if (!m.resume_series) return 0;
    return g.series.mode == SeriesPoint::Mode::Free ? kMachineFreeEnter : kMachineZoneEnter;
}

void playOnSavedSeries(MachineFrame& m) {
    if (!m.resume_series) return;
    m.resume_series = false;
    const SeriesPoint& p = userdata.game.series;
    if (!userdata.game.open || !p.active()) return;
    m.free_game_count = p.free_count;
    m.free_game_num = p.free_num;
    m.hight_game_count = p.zone_count;
    m.hight_game_num = p.zone_num;
    free_game_stock = p.free_stock;
    hight_game_stock = p.zone_stock;
    m.free_total = p.free_total;
    if (holdsReels(m)) {
        std::copy(std::begin(p.hold), std::end(p.hold), numeric.free1_hold_count);
        numeric.free1_flag = p.holding ? 1 : 0;
    }
    if (keepsWilds(m)) {
        numeric.free3_flag = 0;
        for (int k = 0; k < kReels; ++k) {
            for (int r = 0; r < kVisibleRows; ++r) {
                const bool wild = (p.sticky >> (k * kVisibleRows + r)) & 1u;
                numeric.free3_row_mark[k][r] = wild ? 1 : 0;
                if (wild) numeric.free3_flag = 1;
            }
        }
    }
    // The next game draws what it would have drawn.
    if (p.draws_saved) continueRandomFrom(p.from);
    if (p.mode == SeriesPoint::Mode::Free) {
        uilayer.win_coin = m.free_total;
        uilayer.disp_update_flag = true;
    }
    m.spin_count = m.spin_wait = 0;
    switch (p.next) {
        case SeriesPoint::Next::Game: m.spin_state = kSpinIdle; break;
        case SeriesPoint::Next::Pay: m.spin_state = kSpinPaySeries; break;
        case SeriesPoint::Next::Close: m.spin_state = kSpinSeriesClose; break;
    }
}
