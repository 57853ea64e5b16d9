// The desktop window's settings in a real (usually virtual) X display: F11,
// moves and resizes reported once a frame, a placement fitted to the screen,
// and the game opening where it was left, full screen included. Skips
// without a display; run under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/game_session.h"
#include "engine/backends/sdl/sdl_backend.h"
#include "engine/director.h"
#include "engine/store.h"
#include "engine/window.h"
#include "rules/desktop_settings.h"
#include "support/game_fixture.h"

namespace {

using eng::PlatformEvent;

// One window for the program, never closed (closing the last OpenGL window
// unloads the driver and LeakSanitizer blames what it kept). Null without a display.
eng::SdlBackend* window() {
    // The lambda runs once, on the first call. A failed opening is kept as null too, so later
    // tests skip without trying again.
    static eng::SdlBackend* shared = [] {
        auto* b = new eng::SdlBackend();
        int w = 0, h = 0;
        if (!b->init() || !b->openDisplay("window test", w, h)) {
            delete b;
            // The cast gives both returns the same type, which the lambda's deduced return type
            // requires.
            return static_cast<eng::SdlBackend*>(nullptr);
        }
        b->setPacing(false);
        return b;
    }();
    return shared;
}

// Polls so the X server's answers (configure events) arrive; returns every
// event the back end reported. A window change is reported at most once a
// poll (a frame). With `until`, polling goes on past `rounds` until it holds:
// a busy X server answers late, and how late must not decide the test (the
// far bound only ends a wait for an answer that never comes).
std::vector<PlatformEvent::Kind> settle(eng::SdlBackend* b, int rounds = 20,
                                        const std::function<bool(const std::vector<PlatformEvent::Kind>&)>& until = {}) {
    std::vector<PlatformEvent::Kind> got;
    for (int i = 0; i < rounds || (until && !until(got) && i < 100 * rounds); ++i) {
        int changes = 0;
        b->pollEvents([&](const PlatformEvent& e) {
            got.push_back(e.kind);
            changes += e.kind == PlatformEvent::WindowChanged;
        });
        EXPECT_LE(changes, 1) << "poll " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
}

size_t count(const std::vector<PlatformEvent::Kind>& v, PlatformEvent::Kind k) {
    size_t n = 0;
    for (auto x : v) n += x == k;
    return n;
}

// The whole window must lie within one display, edges included; one that straddles two displays
// does not count. On a 1280x800 display at 0,0, a 720 wide window passes for x from 0 to 560.
bool insideADisplay(SDL_Window* w) {
    int x = 0, y = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &ww, &wh);
    for (const eng::ScreenRect& d : eng::SdlBackend::displayAreas()) {
        if (x >= d.x && y >= d.y && x + ww <= d.x + d.width && y + wh <= d.y + d.height) return true;
    }
    return false;
}

// All other fields are zero, so the key comes without modifiers and not as a repeat.
SDL_Event pressed(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

// For a move `a` and `b` are the new x and y, for a size change the new width and height. Pushing
// such an event tells the back end of a change without touching the real window, so a test can
// choose the numbers.
SDL_Event windowEvent(SDL_Window* w, Uint8 what, int a, int b) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w);
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

// The tests share one window, so each has to leave it out of full screen for the next. SetUp polls
// a few rounds first, so that events left over from an earlier test are not counted in this one.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        b = window();
        if (!b) GTEST_SKIP() << "SDL cannot open a display here (run under xvfb-run)";
        settle(b, 5);
    }
    eng::SdlBackend* b = nullptr;
};

TEST_F(SdlWindow, F11GoesFullScreenAndBackToTheSameWindow) {
    eng::WindowPlacement before;
    ASSERT_TRUE(b->getWindowPlacement(before));
    ASSERT_FALSE(before.fullscreen);
    SDL_Event f11 = pressed(SDLK_F11);
    SDL_PushEvent(&f11);
    auto fullscreen = [&](bool on) {
        return [this, on](const std::vector<PlatformEvent::Kind>& got) {
            const bool is = (SDL_GetWindowFlags(b->window()) & SDL_WINDOW_FULLSCREEN) != 0;
            return count(got, PlatformEvent::WindowChanged) >= 1 && is == on;
        };
    };
    std::vector<PlatformEvent::Kind> got = settle(b, 20, fullscreen(true));
    EXPECT_GE(count(got, PlatformEvent::WindowChanged), 1u);
    EXPECT_EQ(SDL_GetWindowFlags(b->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    eng::WindowPlacement full;
    ASSERT_TRUE(b->getWindowPlacement(full));
    EXPECT_TRUE(full.fullscreen);
    EXPECT_EQ(full.rect.width, before.rect.width) << "the window to come back to, not the screen";
    EXPECT_EQ(full.rect.height, before.rect.height);
    EXPECT_EQ(full.rect.x, before.rect.x);

    SDL_PushEvent(&f11);
    got = settle(b, 20, fullscreen(false));
    EXPECT_GE(count(got, PlatformEvent::WindowChanged), 1u);
    EXPECT_EQ(SDL_GetWindowFlags(b->window()) & SDL_WINDOW_FULLSCREEN, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(b->window(), &w, &h);
    EXPECT_EQ(w, before.rect.width);
    EXPECT_EQ(h, before.rect.height);
    eng::WindowPlacement after;
    ASSERT_TRUE(b->getWindowPlacement(after));
    EXPECT_EQ(after.rect.width, before.rect.width) << "no size of the full screen taken for the window's";
    EXPECT_EQ(after.rect.height, before.rect.height);
}

TEST_F(SdlWindow, MovesAndResizesComeAsOneReportAFrameAndFullScreenKeepsTheWindow) {
    SDL_Window* w = b->window();
    // Two moves with a resize between them: the last position, 30,40, has to win over 10,20, and
    // the resize must survive the move that follows it.
    SDL_Event moves[] = {windowEvent(w, SDL_WINDOWEVENT_MOVED, 10, 20),
                         windowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 700),
                         windowEvent(w, SDL_WINDOWEVENT_MOVED, 30, 40)};
    for (SDL_Event& e : moves) SDL_PushEvent(&e);
    std::vector<PlatformEvent::Kind> got;
    // One direct poll instead of settle(), because the claim is about what a single frame reports.
    b->pollEvents([&](const PlatformEvent& e) { got.push_back(e.kind); });
    EXPECT_EQ(got, std::vector<PlatformEvent::Kind>{PlatformEvent::WindowChanged});
    eng::WindowPlacement p;
    ASSERT_TRUE(b->getWindowPlacement(p));
    EXPECT_EQ(p.rect.x, 30);
    EXPECT_EQ(p.rect.y, 40);
    EXPECT_EQ(p.rect.width, 1000);
    EXPECT_EQ(p.rect.height, 700);

    got.clear();
    b->pollEvents([&](const PlatformEvent& e) { got.push_back(e.kind); });
    EXPECT_TRUE(got.empty()) << "nothing moved: nothing reported";

    // While full screen the window covers the display; that is not the size to keep.
    ASSERT_TRUE(b->toggleFullscreen());
    // The kind of size report that comes when the window covers a display. The width to keep must
    // still be 1000, not 1280.
    SDL_Event cover = windowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 800);
    SDL_PushEvent(&cover);
    b->pollEvents([](const PlatformEvent&) {});
    ASSERT_TRUE(b->getWindowPlacement(p));
    EXPECT_EQ(p.rect.width, 1000);
    EXPECT_TRUE(p.fullscreen);
    // Back to a normal window, as the next test gets the same one.
    ASSERT_TRUE(b->toggleFullscreen());
}

TEST_F(SdlWindow, APlacementOffTheScreenLandsOnIt) {
    b->setWindowPlacement({{100000, -100000, 700, 500}, true, false});
    settle(b, 10, [this](const std::vector<PlatformEvent::Kind>&) {
        int w = 0, h = 0;
        SDL_GetWindowSize(b->window(), &w, &h);
        return w == 700 && h == 500 && insideADisplay(b->window());
    });
    int w = 0, h = 0;
    SDL_GetWindowSize(b->window(), &w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 500);
    EXPECT_TRUE(insideADisplay(b->window()));
    eng::WindowPlacement p;
    ASSERT_TRUE(b->getWindowPlacement(p));
    EXPECT_EQ(p.rect.width, 700);
    b->setWindowPlacement({});  // back to the default window
    settle(b, 5);
}

// The whole game: a window saved off screen opens on it; F11 is saved at
// exit and the next launch opens full screen over the same window.
TEST(SdlGameWindow, TheGameOpensWhereItWasLeftFullScreenIncluded) {
    // Checked before the store is touched; an empty DISPLAY counts as none.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    const std::string dir = makeTempDir("window");
    // The store is a single shared instance, so it is closed again before the session starts on
    // the same folder.
    auto& store = eng::KeyValueStore::instance();
    ASSERT_TRUE(store.open(dir));
    store.setInt("WindowX", -4000);
    store.setInt("WindowY", 9000);
    store.setInt("WindowWidth", 720);
    store.setInt("WindowHeight", 480);
    store.close();

    LaunchOptions opt;
    opt.quiet = true;
    opt.unpaced = true;
    opt.asset_dir = SLOT_TEST_ASSET_DIR;
    opt.save_dir = dir;
    // Asks the director at each use instead of keeping a pointer, since two sessions run one after
    // the other here.
    auto backend = [] { return dynamic_cast<eng::SdlBackend*>(eng::Director::instance().getBackend()); };
    {
        // The block ends the first session's life before the second one begins.
        resetWorld();
        GameSession session;
        std::string error;
        ASSERT_TRUE(session.start(opt, error)) << error;
        if (session.fellBackToHeadless()) GTEST_SKIP() << "no window here";
        ASSERT_NE(backend(), nullptr);
        for (int i = 0; i < 5; ++i) session.step();
        int w = 0, h = 0;
        SDL_GetWindowSize(backend()->window(), &w, &h);
        EXPECT_EQ(w, 720);
        EXPECT_EQ(h, 480);
        EXPECT_TRUE(insideADisplay(backend()->window()));

        SDL_Event f11 = pressed(SDLK_F11);
        SDL_PushEvent(&f11);
        for (int i = 0; i < 5; ++i) session.step();
        // Checked before finish(), so a wrong value in the file further down can be told from a
        // key press that was not taken in.
        EXPECT_TRUE(desktop_settings.window.fullscreen);
        session.finish();
    }
    bool found = false;
    // Read from the file itself, not through the game's store, so this shows what reached the
    // disk. The width stays 720 although the game was left in full screen.
    EXPECT_EQ(readStoreInt(dir + "/store.db", "FullScreen", found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(readStoreInt(dir + "/store.db", "WindowWidth", found), 720);

    {
        resetWorld();
        GameSession session;
        std::string error;
        ASSERT_TRUE(session.start(opt, error)) << error;
        ASSERT_NE(backend(), nullptr);
        session.step();
        EXPECT_TRUE(backend()->isFullscreen());
        EXPECT_EQ(SDL_GetWindowFlags(backend()->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP,
                  SDL_WINDOW_FULLSCREEN_DESKTOP);
        eng::WindowPlacement p;
        ASSERT_TRUE(eng::getWindowPlacement(p));
        // Still the window beneath the full screen, so leaving it would give back 720x480.
        EXPECT_EQ(p.rect.width, 720);
        EXPECT_EQ(p.rect.height, 480);
        session.finish();
    }
    resetWorld();
    removeTree(dir);
}

}  // namespace
