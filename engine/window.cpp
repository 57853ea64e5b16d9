/*
 * Keeps the last requested window placement, passes it to the back end, and works out where a
 * saved window fits on the displays present. A request is stored before it is sent, so one made
 * while there is no back end waits for applyPendingWindowPlacement. Changes travel the other way:
 * windowChanged reads the placement from the back end and hands it to the one listener. The
 * fitting uses none of this shared state.
 */
#include "engine/window.h"

#include <algorithm>
#include <cstdint>

#include "engine/backend.h"
#include "engine/director.h"
#include "engine/engine_internal.h"

namespace eng {
namespace {

struct WindowState {
    WindowPlacement pending;  // asked for before the back end could take it
    bool has_pending = false;
    std::function<void(const WindowPlacement&)> on_change;
};

WindowState& state() {
    static auto* s = new WindowState;
    return *s;
}

// Overlap area in 64 bits: saved sizes come from a file and may be huge.
int64_t overlap(const ScreenRect& a, const ScreenRect& b) {
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t right = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t bottom = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    // Also keeps two negative extents from multiplying into a positive area.
    if (right <= left || bottom <= top) return 0;
    return (right - left) * (bottom - top);
}

}  // namespace

WindowPlacement fitWindowPlacement(const WindowPlacement& saved, const std::vector<ScreenRect>& displays,
                                   int default_width, int default_height) {
    WindowPlacement out = saved;
    ScreenRect& r = out.rect;
    if (r.width <= 0 || r.height <= 0) {
        r.width = default_width;
        r.height = default_height;
        out.has_position = false;
    }
    // The minimum comes before the display limit below, so on a display 200 wide the window ends
    // up 200, not 240.
    r.width = std::max(r.width, kMinWindowWidth);
    r.height = std::max(r.height, kMinWindowHeight);

    std::vector<ScreenRect> usable;
    for (const ScreenRect& d : displays) {
        if (d.width > 0 && d.height > 0) usable.push_back(d);
    }
    if (usable.empty()) return out;

    const ScreenRect* home = &usable.front();
    if (out.has_position) {
        int64_t best = 0;
        for (const ScreenRect& d : usable) {
            const int64_t a = overlap(r, d);
            // Strictly greater: on a tie the earlier display in the list wins.
            if (a > best) best = a, home = &d;
        }
        // Nowhere on any screen now: open where a player will see it.
        if (best == 0) out.has_position = false;
    }
    // Shrinking first keeps the upper bound of each clamp from falling below its lower one. An 800
    // wide window at x = 1500 on a display spanning 0 to 1920 then moves to x = 1120.
    r.width = std::min(r.width, home->width);
    r.height = std::min(r.height, home->height);
    if (out.has_position) {
        r.x = static_cast<int>(std::clamp<int64_t>(r.x, home->x, int64_t{home->x} + home->width - r.width));
        r.y = static_cast<int>(std::clamp<int64_t>(r.y, home->y, int64_t{home->y} + home->height - r.height));
    } else {
        r.x = home->x + (home->width - r.width) / 2;
        r.y = home->y + (home->height - r.height) / 2;
    }
    return out;
}

void setWindowPlacement(const WindowPlacement& placement) {
    WindowState& s = state();
    s.pending = placement;
    s.has_pending = true;
    if (Backend* b = Director::instance().getBackend()) b->setWindowPlacement(placement);
}

bool getWindowPlacement(WindowPlacement& out) {
    Backend* b = Director::instance().getBackend();
    return b && b->getWindowPlacement(out);
}

void setWindowChangedListener(std::function<void(const WindowPlacement&)> on_change) {
    state().on_change = std::move(on_change);
}

namespace detail {

void applyPendingWindowPlacement(Backend& backend) {
    // The flag stays set, so a later call applies the same placement again until resetWindow
    // clears it.
    if (state().has_pending) backend.setWindowPlacement(state().pending);
}

void windowChanged() {
    WindowState& s = state();
    if (!s.on_change) return;
    WindowPlacement now;
    // With no placement to report, the listener is not called.
    if (getWindowPlacement(now)) s.on_change(now);
}

void resetWindow() {
    WindowState& s = state();
    s.pending = WindowPlacement{};
    s.has_pending = false;
    s.on_change = nullptr;
}

}  // namespace detail
}  // namespace eng
