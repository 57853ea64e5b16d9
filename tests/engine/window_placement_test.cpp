// Where a saved desktop window opens: fitted to the displays present, so it
// never opens out of sight, however the screens changed since it was saved.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/window.h"

namespace {

using eng::ScreenRect;
using eng::WindowPlacement;

// Checks eng::fitWindowPlacement in two ways over one shared set of display lists. A table pairs
// saved placements with exact answers and compares them field by field. A sweep of extreme
// positions and sizes then asks only that the fitted rectangle lies inside a single display. Both
// reach the lists through pointers, so a changed list shifts the expected numbers in the table and
// the range the sweep covers.
const std::vector<ScreenRect> kNone = {};
const std::vector<ScreenRect> kOne = {{0, 0, 1920, 1080}};
const std::vector<ScreenRect> kTwo = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};  // second to the right
// The second display spans x from -1280 to 0 and y from -200 to 824, so negative coordinates can
// be perfectly visible here.
const std::vector<ScreenRect> kLeftAbove = {{0, 0, 1366, 768}, {-1280, -200, 1280, 1024}};
const std::vector<ScreenRect> kSmall = {{0, 0, 800, 600}};
const std::vector<ScreenRect> kWithEmpty = {{0, 0, 0, 0}, {100, 50, 1024, 768}};  // a display that reports no area

WindowPlacement at(int x, int y, int w, int h, bool fullscreen = false) { return {{x, y, w, h}, true, fullscreen}; }
// has_position is false, yet the rectangle still carries the centre coordinates: 960 x 640 on 1920
// x 1080 gives (1920 - 960) / 2 = 480 and (1080 - 640) / 2 = 220.
WindowPlacement centred(int x, int y, int w, int h) { return {{x, y, w, h}, false, false}; }

struct Case {
    const char* what;
    const std::vector<ScreenRect>* displays;
    WindowPlacement saved;
    WindowPlacement want;
};

// Pushing in keeps the size: 1920 - 800 = 1120 and 1080 - 600 = 480. The window across two
// displays spans x 1700 to 2500, 220 columns on the first and 580 on the second, so it moves to x
// 1920. The minimum of 240 x 160 holds even with no display.
const Case kCases[] = {
    {"nothing saved: default size, centred", &kOne, {}, centred(480, 220, 960, 640)},
    {"nothing saved on a small screen: the screen's size", &kSmall, {}, centred(0, 0, 800, 600)},
    {"inside the primary: kept", &kOne, at(100, 100, 800, 600), at(100, 100, 800, 600)},
    {"past the right and bottom edges: pushed in", &kOne, at(1500, 900, 800, 600), at(1120, 480, 800, 600)},
    {"above and left of the screen: pushed in", &kOne, at(-300, -50, 800, 600), at(0, 0, 800, 600)},
    {"on the second display: kept", &kTwo, at(2000, 100, 800, 600), at(2000, 100, 800, 600)},
    {"second display unplugged: centred on the primary", &kOne, at(2000, 100, 800, 600), centred(560, 240, 800, 600)},
    {"across two displays: on the one it covers most", &kTwo, at(1700, 100, 800, 600), at(1920, 100, 800, 600)},
    {"on a display left of and above the primary", &kLeftAbove, at(-1000, -150, 800, 600), at(-1000, -150, 800, 600)},
    {"larger than its display: shrunk to it", &kSmall, at(0, 0, 3000, 2000), at(0, 0, 800, 600)},
    {"smaller than the minimum: grown", &kOne, at(10, 10, 50, 20), at(10, 10, 240, 160)},
    {"far out at the edge of int: centred, no overflow", &kOne, at(INT_MAX - 10, INT_MIN + 10, 800, 600),
     centred(560, 240, 800, 600)},
    {"huge size: the display's", &kOne, at(0, 0, INT_MAX, INT_MAX), at(0, 0, 1920, 1080)},
    {"full screen flag and window kept", &kTwo, at(2100, 50, 640, 480, true), at(2100, 50, 640, 480, true)},
    {"a display with no area is skipped", &kWithEmpty, at(0, 0, 400, 300), at(100, 50, 400, 300)},
    {"no displays known: only the size rules", &kNone, at(5000, 5000, 100, 100), at(5000, 5000, 240, 160)},
    {"a saved size of zero: default size, centred", &kOne, at(100, 100, 0, 600), centred(480, 220, 960, 640)},
};

TEST(WindowPlacement, SavedWindowsOpenInsideTheDisplaysPresent) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const WindowPlacement got = eng::fitWindowPlacement(c.saved, *c.displays, 960, 640);
        EXPECT_EQ(got.rect.x, c.want.rect.x);
        EXPECT_EQ(got.rect.y, c.want.rect.y);
        EXPECT_EQ(got.rect.width, c.want.rect.width);
        EXPECT_EQ(got.rect.height, c.want.rect.height);
        EXPECT_EQ(got.has_position, c.want.has_position);
        EXPECT_EQ(got.fullscreen, c.want.fullscreen);
    }
}

// Whatever was saved, a fitted window lies wholly on one display.
TEST(WindowPlacement, EveryFittedWindowLiesOnADisplay) {
    // 1919 and 1920 lie on either side of the seam in kTwo and 3199 is its last column; the ends
    // of int would overflow a 32-bit x + width.
    const int coords[] = {INT_MIN, -5000, -1280, -1, 0, 700, 1919, 1920, 3199, 100000, INT_MAX};
    const int sizes[] = {-1, 0, 1, 239, 800, 1920, 5000, INT_MAX};
    // kNone has to stay out: with no display to lie on, inside could never become true.
    for (const auto* displays : {&kOne, &kTwo, &kLeftAbove, &kSmall}) {
        for (int x : coords)
            for (int y : coords)
                for (int w : sizes) {
                    // One value serves as width and height, so 1920 fits across kOne but is taller
                    // than its 1080 rows.
                    const WindowPlacement got = eng::fitWindowPlacement(at(x, y, w, w), *displays, 960, 640);
                    bool inside = false;
                    for (const ScreenRect& d : *displays) {
                        // One display must hold all four edges, so a window straddling two fails.
                        // The sums are 64-bit so that the check itself can't overflow on a bad
                        // result.
                        inside = inside || (got.rect.x >= d.x && got.rect.y >= d.y &&
                                            int64_t{got.rect.x} + got.rect.width <= int64_t{d.x} + d.width &&
                                            int64_t{got.rect.y} + got.rect.height <= int64_t{d.y} + d.height);
                    }
                    ASSERT_TRUE(inside) << "saved " << x << "," << y << " " << w << "x" << w << " opened at "
                                        << got.rect.x << "," << got.rect.y << " " << got.rect.width << "x"
                                        << got.rect.height;
                }
    }
}

}  // namespace
