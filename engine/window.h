// The desktop window's place on the screen, for a launcher that keeps it
// between runs: the game reads a saved placement at launch, hands it over
// before the display opens, and hears of every later move, resize and full
// screen switch (F11) so it can save them. The SDL back end applies and
// reports placements; headless has no window and ignores all of it.
//
// Callers: the launcher (app/game_session.cpp) only. Every call is on the
// main thread.
#pragma once

#include <functional>
#include <vector>

namespace eng {

// A rectangle in desktop screen coordinates (what the window manager uses;
// not pixels on a high-density screen), top-left origin, y down.
struct ScreenRect {
    int x = 0;       // left edge
    int y = 0;       // top edge
    int width = 0;   // 0 or less: no size
    int height = 0;
};

struct WindowPlacement {
    ScreenRect rect;            // the window's area out of full screen (kept while full screen)
    bool has_position = false;  // false: rect.x/y mean nothing; the window opens centred
    bool fullscreen = false;    // covering its display (desktop full screen, no mode change)
};

// The smallest window the game opens: half the design screen.
constexpr int kMinWindowWidth = 240;
constexpr int kMinWindowHeight = 160;

// Where a window saved as `saved` opens when `displays` (their usable areas,
// the first one the primary) are there now: a missing size becomes
// default_width x default_height; a size is at least the minimum above and at
// most its display; the window goes on the display it overlaps most (the
// primary when it overlaps none, e.g. a screen since unplugged) and is
// pushed wholly inside it. An unpositioned window comes back centred on the
// primary display, its has_position still false. No displays: only the size
// rules apply. Pure; the SDL back end calls it at open and on every set.
WindowPlacement fitWindowPlacement(const WindowPlacement& saved, const std::vector<ScreenRect>& displays,
                                   int default_width, int default_height);

// Launcher, before openPlatformDisplay: the placement the window opens with
// (fitted to the displays present). After the display is open it moves the
// window there at once. Headless: kept, without effect.
void setWindowPlacement(const WindowPlacement& placement);

// The window's placement now; false when there is no desktop window.
bool getWindowPlacement(WindowPlacement& out);

// Called in step 1 of a frame after the player moved or resized the window
// or switched full screen (at most once a frame, with the placement after
// the change), also while the game is in the background. Set by the launcher
// once the display is open; the window manager's answer to a placement the
// launcher set may come back once through it. Cleared by resetEngine.
void setWindowChangedListener(std::function<void(const WindowPlacement&)> on_change);

}  // namespace eng
