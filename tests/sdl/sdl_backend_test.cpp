// The desktop back end in a real (usually virtual) X display: what lands on
// which pixel, how window input becomes touches, and the frame's allocations.
// Tests that need a window skip when SDL cannot open one (no $DISPLAY); run
// them under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <thread>

#include "engine/archive.h"
#include "engine/backends/sdl/sdl_backend.h"
#include "engine/backend.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render_target.h"
#include "engine/extra_nodes.h"
#include "engine/sprite.h"
#include "engine/textures.h"
#include "support/game_fixture.h"

// --- counting allocations (the idle-frame test) ------------------------------------

namespace {
// Switched on only around the two draws the idle-frame test measures. It is atomic because any
// thread in the program, not just the test's, passes through these allocation functions.
std::atomic<bool> g_counting{false};
// Number of allocations made while g_counting was on. The test sets it to 0 just before it turns
// counting on.
std::atomic<long> g_allocations{0};
}  // namespace

// Every form of new and delete is replaced, so libraries that mix them still pair up.
namespace {
// A request for 0 bytes is raised to 1, because malloc(0) may return null and operator new above
// it would take that for running out of memory. The counter is a plain atomic, so counting never
// allocates and cannot call back into itself.
void* counted(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 20
// bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
void* countedAligned(std::size_t n, std::align_val_t a) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto al = static_cast<std::size_t>(a);
    return std::aligned_alloc(al, (n + al - 1) / al * al);
}
}  // namespace

// The throwing forms turn a null from the counting helper into std::bad_alloc, since callers of
// plain new do not test for null.
void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
// The nothrow forms hand a null straight back, which is what their callers check for.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = countedAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = countedAligned(n, a)) return p;
    throw std::bad_alloc();
}
// Memory from malloc and from aligned_alloc both goes back through free, so each form of delete
// has the same body and the size and alignment arguments can be ignored. The forms stay out of
// line, so callers contain a call to delete and not a bare free.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using eng::Vec2;

// Channels from 0 to 255, kept as int so that near can subtract two colours and get a signed
// difference.
struct Rgb {
    int r, g, b;
};

// Hands the director a back end it does not own, so tests can swap it.
class Borrowed : public eng::Backend {
public:
    // Stores the pointer and nothing else. The director owns this wrapper through a unique_ptr,
    // and destroying the wrapper leaves the real back end and its window alone. The back end must
    // therefore outlive its time with the director.
    explicit Borrowed(eng::SdlBackend* b) : b_(b) {}
    bool openDisplay(const std::string& t, int& w, int& h) override { return b_->openDisplay(t, w, h); }
    void pollEvents(const std::function<void(const eng::PlatformEvent&)>& sink) override { b_->pollEvents(sink); }
    void draw(eng::Scene* s) override { b_->draw(s); }
    void capture(eng::Scene* s, int w, int h, std::vector<uint8_t>& px) override { b_->capture(s, w, h, px); }
    void textureLoaded(eng::Texture& t, eng::DecodedImage* i) override { b_->textureLoaded(t, i); }
    void textureReleased(eng::Texture& t) override { b_->textureReleased(t); }
    bool needsPixels() const override { return b_->needsPixels(); }
    bool pacedLoading() const override { return b_->pacedLoading(); }
    eng::AudioDevice& audio() override { return b_->audio(); }
    void waitForNextFrame() override { b_->waitForNextFrame(); }
    void openWebPage(const std::string& url) override { b_->openWebPage(url); }
    void showAlert(const std::string& m, const std::string& t) override { b_->showAlert(m, t); }

private:
    eng::SdlBackend* b_;
};

// A window for the whole program, never closed: closing the last OpenGL
// window unloads the GL driver, and LeakSanitizer then reports what the
// driver kept as leaks of an unknown module. Null without a display.
eng::SdlBackend* sharedWindow() {
    // The initialiser runs once, on the first call. A failure is remembered as well: the null
    // stays in the static, and later tests skip at once instead of trying to open a window again.
    static eng::SdlBackend* shared = [] {
        auto* b = new eng::SdlBackend();
        b->setInitialWindowSize(960, 640);
        int w = 0, h = 0;
        if (!b->init() || !b->openDisplay("sdl test", w, h)) {
            delete b;
            return static_cast<eng::SdlBackend*>(nullptr);
        }
        // Set once here, so it holds for each test that draws through the shared window.
        b->setPacing(false);
        return b;
    }();
    return shared;
}

// Gives each test the shared window, an empty 480 x 320 scene and a temporary folder. A test adds
// nodes to the scene, calls grab to read it back and then checks single pixels with at and near.
// The world is cleared on both sides of a test, so nodes, cached textures and search paths do not
// reach the next one.
class SdlDisplay : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does. In
    // that case dir is empty.
    void SetUp() override {
        if (!sharedWindow()) GTEST_SKIP() << "SDL cannot open a display here (run under xvfb-run)";
        use(sharedWindow());
        dir = makeTempDir("sdl");
    }
    void TearDown() override {
        // Clears the world while the director still has its back end, so that textures dropped
        // here can be handed back to it. With the two steps swapped there would be nobody to
        // release them.
        clearWorld();
        eng::Director::instance().setBackend(nullptr);
        // An empty dir means SetUp skipped before it made the folder.
        if (!dir.empty()) removeTree(dir);
    }
    static void clearWorld() {
        // Goes from users to what they use: first the director with its scene, then the sprite
        // frames that refer to textures, then the textures themselves.
        eng::Director::instance().reset();
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
        eng::FontCache::instance().removeAll();
        eng::FileUtils::instance().setSearchPaths({});
    }
    // Makes `b` the director's back end with a fresh 480 x 320 scene.
    void use(eng::SdlBackend* b) {
        // Runs before the new back end is installed, so textures made through the previous one are
        // released through that one.
        clearWorld();
        backend = b;
        auto& d = eng::Director::instance();
        d.setBackend(std::make_unique<Borrowed>(b));
        // The back end has opened its window before it gets here, so this is a second openDisplay
        // on it, made this time through the director.
        ASSERT_TRUE(d.openDisplay("sdl test"));
        d.setDesignResolution(480, 320);
        // At 1 a picture pixel is one point, so a 16-pixel-wide file gives a sprite 16 points
        // wide. The tests with packaged fonts set 4.8 after this.
        d.setContentScaleFactor(1.0f);
        auto sc = eng::Scene::create();
        // The plain pointer is taken before the move, because the director owns the scene from
        // then on. It is valid until the next clearWorld.
        scene = sc.get();
        d.runWithScene(std::move(sc));
    }

    // The scene read back at width x height, top row first.
    void grab(int width, int height) {
        // Remembers the size because at needs the width to find a row. The size is free of the
        // window's: the same scene can be read back at 480 x 320 or 720 x 320.
        w = width;
        h = height;
        backend->capture(scene, w, h, pixels);
        // Four bytes per pixel, so 480 x 320 gives 614400 bytes. Checking it here means at can
        // index without a check of its own, as long as x and y lie inside the grabbed size.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    }
    Rgb at(int x, int y) const {
        // Rows count from the top while design y counts up from the bottom. Design point (100,
        // 100) in a 480 x 320 grab is therefore pixel (100, 220), at byte (220 * 480 + 100) * 4 =
        // 422800.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static ::testing::AssertionResult near(Rgb got, Rgb want, int tol = 4) {
        // Each channel has to be within the tolerance by itself. The slack absorbs rounding in
        // blending and scaling, such as 127 against 128 for half opacity.
        if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected " << want.r << "," << want.g << "," << want.b << ", got "
                                             << got.r << "," << got.g << "," << got.b;
    }
    eng::Sprite* rect(float width, float height, eng::Color3B c, Vec2 pos, int z = 0) {
        auto s = eng::Sprite::createRect(width, height);
        s->setColor(c);
        s->setPosition(pos);
        // The scene takes ownership. The returned pointer lets a test change the rectangle between
        // grabs, and it lives as long as the scene.
        return scene->addChild(std::move(s), z);
    }
    // A picture file of width x height where `paint` gives each pixel's colour.
    std::string writePicture(const std::string& name, int width, int height, Rgb (*paint)(int x, int y)) {
        std::vector<uint8_t> rgba;
        // Rows are written from the top down, so y = 0 in `paint` is the top of the picture. Alpha
        // is 255 throughout.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb c = paint(x, y);
                rgba.insert(rgba.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                         static_cast<uint8_t>(c.b), 255});
            }
        }
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(eng::writePng(path, width, height, rgba.data()));
        return path;
    }

    // Not owned: either the shared window or a back end that lives inside one test.
    eng::SdlBackend* backend = nullptr;
    eng::Scene* scene = nullptr;
    std::string dir;
    std::vector<uint8_t> pixels;
    // Size of the last grab, not of the window.
    int w = 0, h = 0;
};

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

// --- placement ----------------------------------------------------------------------------

TEST_F(SdlDisplay, RectangleLandsOnThePixelsItsPositionAnchorAndViewSay) {
    struct Case {
        const char* what;
        int cap_w, cap_h;  // capture size; the 480 x 320 view is fitted and centred
        Vec2 anchor;
        // With the centre anchor the rectangle covers x 80 to 120 and y 40 to 60, which is rows
        // 320 - 60 = 260 to 280. The bottom-left anchor moves it to x 100 to 140, rows 250 to 270.
        // A 720-wide capture still fits at 1 pixel per point and leaves (720 - 480) / 2 = 120 on
        // each side, so left is 80 + 120 = 200. A 520-high one adds 100 above, so top is 260 + 100
        // = 360.
        int left, top, right, bottom;  // expected red box in capture pixels (right/bottom exclusive)
    };
    // A 40 x 20 point rectangle at design point (100, 50).
    const Case cases[] = {
        {"centre anchor, 1 px per point", 480, 320, {0.5f, 0.5f}, 80, 260, 120, 280},
        {"bottom-left anchor", 480, 320, {0.0f, 0.0f}, 100, 250, 140, 270},
        {"2 px per point", 960, 640, {0.5f, 0.5f}, 160, 520, 240, 560},
        {"wider than 3:2: bars left and right", 720, 320, {0.5f, 0.5f}, 200, 260, 240, 280},
        {"taller than 3:2: bars above and below", 480, 520, {0.5f, 0.5f}, 80, 360, 120, 380},
    };
    // One sprite serves all the cases; only its anchor and the capture size change between grabs.
    eng::Sprite* r = rect(40, 20, {255, 0, 0}, {100, 50});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r->setAnchorPoint(c.anchor);
        grab(c.cap_w, c.cap_h);
        const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
        // The probes stay clear of the pixels that touch an edge, where filtering may mix colours.
        // For a box from 80 to 120 that means 81 and 118 must be red and 78 and 121 black, while
        // 79, 80, 119 and 120 are not looked at.
        EXPECT_TRUE(near(at(c.left + 1, c.top + 1), kRed)) << "inside top-left corner";
        EXPECT_TRUE(near(at(c.right - 2, c.bottom - 2), kRed)) << "inside bottom-right corner";
        EXPECT_TRUE(near(at(c.left - 2, cy), kBlack)) << "left of it";
        EXPECT_TRUE(near(at(c.right + 1, cy), kBlack)) << "right of it";
        EXPECT_TRUE(near(at(cx, c.top - 2), kBlack)) << "above it";
        EXPECT_TRUE(near(at(cx, c.bottom + 1), kBlack)) << "below it";
    }
}

TEST_F(SdlDisplay, RotationIsClockwiseAndNonUniformScaleStretches) {
    // A 100 x 10 bar at the centre.
    eng::Sprite* bar = rect(100, 10, {255, 0, 0}, {240, 160});
    bar->setRotation(45.0f);
    grab(480, 320);
    // Turned clockwise on a y-up screen: the right end goes down (larger pixel rows).
    EXPECT_TRUE(near(at(240 + 30, 160 + 30), kRed));
    EXPECT_TRUE(near(at(240 - 30, 160 - 30), kRed));
    EXPECT_TRUE(near(at(240 + 30, 160 - 30), kBlack));
    EXPECT_TRUE(near(at(240 + 48, 160), kBlack)) << "an unturned bar would be here";

    bar->setRotation(90.0f);
    bar->setScale(1.0f, 3.0f);  // 100 x 30 before turning: 30 wide, 100 tall after
    grab(480, 320);
    // The box now spans x 225 to 255 and rows 110 to 210. If scaling were applied after the turn,
    // the bar would be 10 wide and 300 tall, and the points 13 to the side and 53 below would both
    // come out wrong.
    EXPECT_TRUE(near(at(240, 160 - 45), kRed));
    EXPECT_TRUE(near(at(240 + 13, 160 + 45), kRed));
    EXPECT_TRUE(near(at(240 + 18, 160), kBlack));
    EXPECT_TRUE(near(at(240, 160 + 53), kBlack));
}

TEST_F(SdlDisplay, HiddenSubtreesAndZOrderDecideWhatShows) {
    auto parent = eng::Node::create();
    parent->setPosition(100, 100);
    // The scene owns the parent from here, so the children are added through the returned pointer.
    // They have no position of their own and all three sit on the parent's origin, design point
    // (100, 100), where only the topmost one can show.
    eng::Node* p = scene->addChild(std::move(parent));
    auto below = eng::Sprite::createRect(20, 20);
    below->setColor({0, 0, 255});
    p->addChild(std::move(below), 1);
    auto above = eng::Sprite::createRect(20, 20);
    above->setColor({255, 0, 0});
    p->addChild(std::move(above), 2);
    // Added later but with a lower z: must stay underneath.
    auto late = eng::Sprite::createRect(20, 20);
    late->setColor({0, 255, 0});
    p->addChild(std::move(late), 0);
    grab(480, 320);
    EXPECT_TRUE(near(at(100, 220), kRed));

    // Only the parent is hidden; the children keep their own visible flag, so black here means
    // that the flag is honoured for the whole subtree.
    p->setVisible(false);
    grab(480, 320);
    EXPECT_TRUE(near(at(100, 220), kBlack));
}

// --- blending -------------------------------------------------------------------------------

TEST_F(SdlDisplay, HalfRedOverBlueMixesWhenNormalAndAddsWhenAdditive) {
    // Blue covers x 170 to 230 and red 200 to 260. That gives three zones to probe: blue alone at
    // 180, the overlap at 215 and red alone at 250.
    rect(60, 60, {0, 0, 255}, {200, 160}, 0);
    eng::Sprite* top = rect(60, 60, {255, 0, 0}, {230, 160}, 1);
    top->setOpacity(128);

    struct Case {
        eng::BlendFunc blend;
        Rgb overlap;
        Rgb red_alone;
    };
    // Opacity 128 is 128 / 255, about 0.5. Normal blending gives red 128 and leaves blue 255 - 128
    // = 127, while additive blending adds red 128 and leaves blue at 255. Over black both give
    // 128, 0, 0, so it is the overlap that tells them apart.
    const Case cases[] = {
        {eng::kBlendNormal, {128, 0, 127}, {128, 0, 0}},
        {eng::kBlendAdditive, {128, 0, 255}, {128, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend.isAdditive() ? "additive" : "normal");
        top->setBlendFunc(c.blend);
        grab(480, 320);
        const Rgb o = at(215, 160), r = at(250, 160);
        EXPECT_TRUE(near(o, c.overlap)) << "overlap " << o.r << "," << o.g << "," << o.b;
        EXPECT_TRUE(near(r, c.red_alone)) << "red alone " << r.r << "," << r.g << "," << r.b;
        EXPECT_TRUE(near(at(180, 160), {0, 0, 255}));
    }
}

TEST_F(SdlDisplay, ColourLayerAndLineSegmentDrawInTheirColours) {
    auto layer = eng::LayerColor::create({0, 255, 0, 255}, 50, 30);
    layer->setPosition(10, 10);  // from its bottom-left corner
    scene->addChild(std::move(layer));
    auto lines = eng::DrawNode::create();
    lines->drawSegment({300, 100}, {400, 100}, 3.0f, eng::Color4F{1, 1, 1, 1});
    scene->addChild(std::move(lines));
    grab(480, 320);
    // The layer spans x 10 to 60 and y 10 to 40, which is rows 280 to 310. The first two probes
    // are near opposite corners, and x = 62 is just past its right side.
    EXPECT_TRUE(near(at(12, 308), {0, 255, 0}));
    EXPECT_TRUE(near(at(58, 282), {0, 255, 0}));
    EXPECT_TRUE(near(at(62, 300), kBlack));
    // The line lies on row 320 - 100 = 220. The 3.0 is a half width, so rows 217 to 223 are lit
    // and 225 is clear. At x = 405 the probe is beyond the end at 400 even if the end is rounded
    // by the same 3 points.
    EXPECT_TRUE(near(at(350, 220), {255, 255, 255}));
    EXPECT_TRUE(near(at(350, 222), {255, 255, 255})) << "3 points either side";
    EXPECT_TRUE(near(at(350, 225), kBlack));
    EXPECT_TRUE(near(at(405, 220), kBlack));
}

TEST_F(SdlDisplay, ClippingNodeKeepsChildrenInsideTheStencilBox) {
    auto stencil = eng::Sprite::createRect(40, 40);
    stencil->setPosition(100, 100);
    // The clipping node owns the stencil. The stencil gives only the shape, x 80 to 120 and rows
    // 200 to 240 here, and the children are what shows.
    auto clip = eng::ClippingNode::create(std::move(stencil));
    eng::ClippingNode* c = scene->addChild(std::move(clip));
    auto big = eng::Sprite::createRect(300, 300);
    big->setColor({255, 0, 0});
    big->setPosition(100, 100);
    c->addChild(std::move(big));
    // Also proves that clipping ends with the node: a clip box left switched on would swallow this
    // sibling.
    rect(10, 10, {0, 0, 255}, {300, 300});  // outside the clip node: unclipped

    grab(480, 320);
    EXPECT_TRUE(near(at(100, 220), kRed));
    EXPECT_TRUE(near(at(82, 202), kRed));
    // The child reaches from -50 to 250, so only the stencil can make x = 78 and row 243 black.
    EXPECT_TRUE(near(at(78, 220), kBlack));
    EXPECT_TRUE(near(at(100, 243), kBlack));
    EXPECT_TRUE(near(at(300, 20), {0, 0, 255}));
}

// --- pictures -------------------------------------------------------------------------------

// 8 x 16: top half red, bottom half green.
Rgb redOverGreen(int, int y) { return y < 8 ? Rgb{255, 0, 0} : Rgb{0, 255, 0}; }
// 16 x 8: left half red, right half blue.
Rgb redBesideBlue(int x, int) { return x < 8 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; }

TEST_F(SdlDisplay, PictureSpritesShowTheirFileFlippedAsAsked) {
    const std::string path = writePicture("lr.png", 16, 8, redBesideBlue);
    auto s = eng::Sprite::create(path);
    // Confirms that the file was found and read at 1 pixel per point, which the probe positions
    // below rely on.
    ASSERT_EQ(s->getContentSize().width, 16.0f);
    s->setScale(10.0f);  // 160 x 80 points around (240, 160)
    s->setPosition(240, 160);
    eng::Sprite* sp = scene->addChild(std::move(s));
    grab(480, 320);
    // The picture covers x 160 to 320 with the colour change at 240, so the probes are 60 pixels
    // to either side of it, far from the filtered seam.
    EXPECT_TRUE(near(at(180, 160), kRed));
    EXPECT_TRUE(near(at(300, 160), {0, 0, 255}));

    // The flip mirrors the sprite about its own centre: it stays where it is and the two colours
    // trade places.
    sp->setFlippedX(true);
    grab(480, 320);
    EXPECT_TRUE(near(at(180, 160), {0, 0, 255}));
    EXPECT_TRUE(near(at(300, 160), kRed));
}

TEST_F(SdlDisplay, TurnedAtlasFrameIsShownUpright) {
    // The texture holds 8 x 16 pixels; the frame shows 16 x 8, stored turned
    // a quarter clockwise, so the stored top (red) is the shown left.
    const std::string png = writePicture("turned.png", 8, 16, redOverGreen);
    const std::string plist = dir + "/turned.plist";
    // Both frames name the same stored pixels. The turned one gives its shown size, 16 x 8, and
    // the trailing r says it is stored as 8 x 16. The temporary stream closes at the end of the
    // statement, so the file is complete before the cache reads it.
    std::ofstream(plist) << "texture turned.png 8 16\nframe turned 0 0 16 8 r\nframe upright 0 0 8 16\n";
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile(plist, png);

    auto turned = eng::Sprite::createWithSpriteFrameName("turned");
    // The content size is the shown size, not the stored one, so code that lays out sprites need
    // not know how the atlas was packed.
    ASSERT_EQ(turned->getContentSize().width, 16.0f);
    turned->setScale(10.0f);
    turned->setPosition(140, 160);
    scene->addChild(std::move(turned));
    auto upright = eng::Sprite::createWithSpriteFrameName("upright");
    upright->setScale(10.0f);
    upright->setPosition(380, 160);
    scene->addChild(std::move(upright));

    grab(480, 320);
    // The turned frame covers x 60 to 220 with its colour change at 140; the upright one covers
    // rows 80 to 240 with its change at 160. A turn in the wrong direction would swap red and
    // green in the first pair.
    EXPECT_TRUE(near(at(90, 160), kRed)) << "turned frame, left part";
    EXPECT_TRUE(near(at(190, 160), {0, 255, 0})) << "turned frame, right part";
    EXPECT_TRUE(near(at(380, 110), kRed)) << "upright frame, top";
    EXPECT_TRUE(near(at(380, 210), {0, 255, 0})) << "upright frame, bottom";
}

TEST_F(SdlDisplay, AHeldArchiveUploadsNothingUntilItsFrameListComes) {
    eng::DecodedImage img;
    img.width = img.height = 8;
    img.rgba.assign(8 * 8 * 4, 255);
    // Starts at green and steps one pixel at a time, clearing green and blue. Red and alpha keep
    // the 255 from assign.
    for (size_t i = 1; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = 0;  // red, opaque
    const eng::ArchiveKey key{{1, 2, 3, 4}};
    // The loader needs the same key as the encoder below, so it is set before anything is read.
    eng::setArchiveKey(key);
    // Puts a default key back when the test returns, also when an ASSERT leaves early, so the key
    // set here does not stay for later tests.
    struct KeyBack {
        ~KeyBack() { eng::setArchiveKey(eng::ArchiveKey{}); }
    } key_back;
    const std::vector<uint8_t> bytes = eng::encodeArchive(img, key);
    std::ofstream(dir + "/held.pvr.ccz", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir + "/held.plist") << "texture held.pvr.ccz 8 8\nframe held 0 0 8 8\n";
    eng::FileUtils::instance().setSearchPaths({dir});
    // Leaves only what the load below writes, since the log is searched for lines of the back end.
    eng::clearRecordedLog();

    auto& cache = eng::TextureCache::instance();
    // Has to come before addImage: the hold tells the load to keep this texture from being
    // uploaded.
    cache.holdPixels("held.pvr.ccz");
    eng::Texture* tex = cache.addImage("held.pvr.ccz");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->backend_handle, nullptr) << "no screen shows it: nothing uploaded";
    for (const std::string& line : eng::recordedLog())
        EXPECT_EQ(line.find("sdl:"), std::string::npos) << "a held archive is not a picture to decode: " << line;

    // The arrival of the frame list ends the hold. The texture object is the one addImage
    // returned, so the same pointer now has a handle.
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile("held.plist", "held.pvr.ccz");
    EXPECT_NE(tex->backend_handle, nullptr);
    auto s = eng::Sprite::createWithSpriteFrameName("held");
    s->setScale(10.0f);
    s->setPosition(240, 160);
    scene->addChild(std::move(s));
    grab(480, 320);
    // Follows the pixels the whole way, from encoding with the key through the delayed upload to
    // the screen.
    EXPECT_TRUE(near(at(240, 160), kRed));
}

// --- text -----------------------------------------------------------------------------------

// Pixels brighter than `level` inside and outside a box (capture pixels).
void countLit(const std::vector<uint8_t>& px, int w, int h, int l, int t, int r, int b, int& in, int& out) {
    in = out = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            // A pixel counts as lit when its channels add up to 300 or more, an average of 100.
            // White text passes, while a faint edge pixel of 80, 80, 80 adds up to 240 and does
            // not. The box excludes its right and bottom edge, and each lit pixel goes into
            // exactly one of the two counts.
            if (px[i] + px[i + 1] + px[i + 2] < 3 * 100) continue;
            (x >= l && x < r && y >= t && y < b ? in : out)++;
        }
    }
}

TEST_F(SdlDisplay, LabelsDrawInsideTheirBoxes) {
    eng::FileUtils::instance().setAssetRoot(SLOT_TEST_ASSET_DIR);
    // Set before the labels are made, so that both are built with this scale in place.
    eng::Director::instance().setContentScaleFactor(4.8f);
    auto bitmap = eng::Label::createWithBMFont("fonts/slot_font_gyo_white.fnt", "88 88");
    ASSERT_NE(bitmap->getBitmapFont(), nullptr) << "the asset pack has this font";
    bitmap->setScale(2.0f);
    bitmap->setPosition(120, 240);
    eng::Label* bl = scene->addChild(std::move(bitmap));
    auto ttf = eng::Label::createWithSystemFont("Hello", "sans", 16.0f);
    ttf->setPosition(340, 80);
    eng::Label* tl = scene->addChild(std::move(ttf));

    grab(480, 320);
    for (const eng::Label* l : {bl, tl}) {
        const eng::Size s = l->getContentSize();
        // The conversion includes the label's scale and position, so the doubled bitmap label gets
        // a doubled box. Its y counts upwards, so the top row is taken from hi.y and the bottom
        // row from lo.y: y 230 to 250 becomes rows 70 to 90.
        const Vec2 lo = l->convertToWorldSpace({0, 0});
        const Vec2 hi = l->convertToWorldSpace({s.width, s.height});
        int in = 0, out = 0;
        // A pixel of slack for filtering at the edges.
        countLit(pixels, w, h, static_cast<int>(lo.x) - 1, 320 - static_cast<int>(hi.y) - 1,
                 static_cast<int>(hi.x) + 2, 320 - static_cast<int>(lo.y) + 2, in, out);
        // Without a minimum, a label that draws nothing at all would pass the check on stray
        // pixels.
        EXPECT_GT(in, 50) << l->getString();
        // The other label's pixels are the only ones allowed outside.
        int in_other = 0, unused = 0;
        const eng::Label* other = l == bl ? tl : bl;
        const eng::Size os = other->getContentSize();
        const Vec2 olo = other->convertToWorldSpace({0, 0});
        const Vec2 ohi = other->convertToWorldSpace({os.width, os.height});
        countLit(pixels, w, h, static_cast<int>(olo.x) - 1, 320 - static_cast<int>(ohi.y) - 1,
                 static_cast<int>(ohi.x) + 2, 320 - static_cast<int>(olo.y) + 2, in_other, unused);
        // The labels are far apart, so what is lit outside one box should be exactly what is lit
        // inside the other. A glyph spilling out of either box makes `out` the larger number.
        EXPECT_EQ(out, in_other) << l->getString() << ": lit pixels outside both label boxes";
    }
}

TEST_F(SdlDisplay, AnUnchangedFrameAllocatesNothingAndRendersNoText) {
    // On SDL's software renderer: a GPU driver may allocate inside SDL's calls
    // (llvmpipe compiles with LLVM), which is not this back end's doing.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Declared before `release`. Locals are destroyed in reverse order, so the world is cleared
    // and the director lets go of this back end while it still exists.
    eng::SdlBackend soft;
    // Its textures go back before it does, however the test ends.
    struct Release {
        ~Release() {
            clearWorld();
            eng::Director::instance().setBackend(nullptr);
        }
    } release;
    soft.setInitialWindowSize(480, 320);
    int pw = 0, ph = 0;
    const bool opened = soft.init() && soft.openDisplay("sdl test, software", pw, ph);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    ASSERT_TRUE(opened);
    // Replaces the shared window for this test. The next test's SetUp installs the shared one
    // again.
    use(&soft);
    eng::FileUtils::instance().setAssetRoot(SLOT_TEST_ASSET_DIR);
    eng::Director::instance().setContentScaleFactor(4.8f);
    // Twenty rectangles turned by 0 to 190 degrees, so the measured frames include rotated drawing
    // as well as text and clipping.
    for (int i = 0; i < 20; ++i) {
        eng::Sprite* s = rect(10, 10, {200, 100, 50}, {10.0f + 20.0f * static_cast<float>(i), 30});
        s->setRotation(static_cast<float>(i) * 10.0f);
    }
    eng::Label* coins = scene->addChild(eng::Label::createWithSystemFont("1,000", "sans", 10.0f));
    coins->setPosition(240, 200);
    scene->addChild(eng::Label::createWithBMFont("fonts/number_font_2.fnt", "12345"))->setPosition(240, 100);
    auto clip = eng::ClippingNode::create(eng::Sprite::createRect(100, 100));
    clip->addChild(eng::Sprite::createRect(50, 50));
    scene->addChild(std::move(clip));

    backend->draw(scene);  // first frame: text rendered, font pages loaded
    const uint64_t renders = backend->textRenders();
    // One label uses a system font, and it is the one that counts. The bitmap-font label is drawn
    // from its font page and adds nothing.
    EXPECT_EQ(renders, 1u);
    // Between switching on and off there is nothing but the draws. The checks wait until counting
    // is off, because they may allocate themselves. Drawing twice also catches work done on every
    // second frame.
    g_allocations = 0;
    g_counting = true;
    backend->draw(scene);
    backend->draw(scene);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(backend->textRenders(), renders);

    // The new text has the same length as the old one, so the change has to be noticed by content.
    // The count goes up by exactly one, so no other label is rendered with it.
    coins->setString("2,000");
    backend->draw(scene);
    EXPECT_EQ(backend->textRenders(), renders + 1) << "a changed text is rendered again";
}

// --- input ----------------------------------------------------------------------------------

SDL_Event mouseButton(Uint32 type, int x, int y) {
    // Zeroed first, so the fields not set here, such as the window id, have a fixed value. The
    // same goes for the other event makers below.
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y, bool held) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    // In a motion event this is a mask of the buttons held down, unlike the pressed or released
    // value in a button event.
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    return e;
}
SDL_Event mouseWheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // In SDL's normal direction a positive count is away from the user, so -2 is two notches
    // towards them.
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}
SDL_Event key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // Leaves repeat and the modifiers at zero, which makes it a fresh press with nothing held.
    // Tests that need either set it on the returned event.
    e.key.keysym.sym = k;
    return e;
}

TEST_F(SdlDisplay, WindowInputBecomesTouchesAndLifecycleEventsInDesignPoints) {
    // The 960 x 640 window shows the 480 x 320 view at 2 pixels per point.
    SDL_PumpEvents();
    // Pumping first moves what the real window has sent into the queue, and flushing then empties
    // it. Otherwise a focus or expose event could mix with the scripted ones.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const SDL_Event script[] = {
        mouseMotion(10, 10, false),               // hovering: nothing
        mouseButton(SDL_MOUSEBUTTONDOWN, 200, 100),
        mouseMotion(300, 600, true),
        mouseButton(SDL_MOUSEBUTTONUP, 960, 640),
        mouseButton(SDL_MOUSEBUTTONUP, 0, 0),     // no press open: nothing
        key(SDLK_p),
        key(SDLK_p),
        key(SDLK_h),
        mouseWheel(-2),                           // two notches towards the player
        key(SDLK_ESCAPE),                         // a key: the director quits unless a panel takes it
    };
    // Each event is copied because SDL_PushEvent takes a pointer to non-const. It returns 1 when
    // the event was queued; a filtered event gives 0.
    for (SDL_Event e : script) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();

    std::vector<eng::PlatformEvent> got;
    backend->pollEvents([&](const eng::PlatformEvent& e) { got.push_back(e); });

    // Key and wheel have defaults, so a row names them only where they matter.
    struct Want {
        eng::PlatformEvent::Kind kind;
        Vec2 point;
        eng::Key key = eng::Key::None;
        float wheel = 0.0f;
    };
    // Window pixels are halved and y is turned over: (200, 100) becomes (100, 320 - 50) = (100,
    // 270), and the corner (960, 640) becomes (480, 0). The first P gives Background and the
    // second Foreground.
    const Want want[] = {
        {eng::PlatformEvent::TouchBegan, {100, 270}},
        {eng::PlatformEvent::TouchMoved, {150, 20}},
        {eng::PlatformEvent::TouchEnded, {480, 0}},
        {eng::PlatformEvent::Background, {}},
        {eng::PlatformEvent::Foreground, {}},
        {eng::PlatformEvent::KeyDown, {}, eng::Key::H},
        {eng::PlatformEvent::Wheel, {}, eng::Key::None, -2.0f},
        {eng::PlatformEvent::KeyDown, {}, eng::Key::Escape},
    };
    // Ten events go in and eight come out, so the hover and the stray release gave nothing. It is
    // an ASSERT because the loop below indexes both lists.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].key, want[i].key);
        EXPECT_EQ(got[i].wheel, want[i].wheel);
        // The wheel reports where the pointer is, which this test does not set.
        if (got[i].kind == eng::PlatformEvent::Wheel) continue;
        EXPECT_NEAR(got[i].point.x, want[i].point.x, 0.01f);
        EXPECT_NEAR(got[i].point.y, want[i].point.y, 0.01f);
    }
}

TEST_F(SdlDisplay, AHeldKeyRepeatsOnlyForMovingThroughAList) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (SDL_Keycode k : {SDLK_SPACE, SDLK_h, SDLK_DOWN, SDLK_UP}) {
        SDL_Event held = key(k);
        // SDL marks the key events it generates while a key stays down with a nonzero repeat.
        held.key.repeat = 1;
        ASSERT_EQ(SDL_PushEvent(&held), 1) << SDL_GetError();
    }
    std::vector<eng::Key> got;
    backend->pollEvents([&](const eng::PlatformEvent& e) {
        if (e.kind == eng::PlatformEvent::KeyDown) got.push_back(e.key);
    });
    // Space and H are dropped when they repeat, while the two arrows pass in the order they were
    // queued.
    EXPECT_EQ(got, (std::vector<eng::Key>{eng::Key::Down, eng::Key::Up}));
}

// The game's keys as the HUD and the auto-play panel hear them, Shift with them.
TEST_F(SdlDisplay, GameKeysArriveWithTheShiftHeldWithThem) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Left and right Shift both arrive as kModShift, and Ctrl alone leaves mods at 0. Return and
    // the keypad's Enter arrive as the same key.
    const struct {
        SDL_Keycode sym;
        uint16_t mod;
        eng::Key key;
        uint8_t mods;
    } rows[] = {
        {SDLK_a, KMOD_LSHIFT, eng::Key::A, eng::kModShift}, {SDLK_a, KMOD_NONE, eng::Key::A, 0},
        {SDLK_a, KMOD_RSHIFT, eng::Key::A, eng::kModShift}, {SDLK_q, KMOD_NONE, eng::Key::Q, 0},
        {SDLK_UP, KMOD_NONE, eng::Key::Up, 0},              {SDLK_DOWN, KMOD_NONE, eng::Key::Down, 0},
        {SDLK_LEFT, KMOD_NONE, eng::Key::Left, 0},          {SDLK_RIGHT, KMOD_NONE, eng::Key::Right, 0},
        {SDLK_RETURN, KMOD_NONE, eng::Key::Enter, 0},       {SDLK_KP_ENTER, KMOD_NONE, eng::Key::Enter, 0},
        {SDLK_a, KMOD_LCTRL, eng::Key::A, 0},
    };
    for (const auto& r : rows) {
        SDL_Event e = key(r.sym);
        // The modifiers travel in the event itself. Pushing an event does not change SDL's own
        // keyboard state, so a back end asking for the current modifiers would miss this Shift.
        e.key.keysym.mod = r.mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    std::vector<eng::PlatformEvent> got;
    backend->pollEvents([&](const eng::PlatformEvent& e) { got.push_back(e); });
    ASSERT_EQ(got.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, eng::PlatformEvent::KeyDown);
        EXPECT_EQ(got[i].key, rows[i].key);
        EXPECT_EQ(got[i].mods, rows[i].mods);
    }
}

TEST_F(SdlDisplay, PausingWhileATouchIsHeldEndsTheTouchFirst) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, 480, 320);
    SDL_Event pause = key(SDLK_p);
    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, 480, 320);
    // All three are queued before one poll, so the pause is handled while the press is still open.
    for (SDL_Event* e : {&down, &pause, &up}) SDL_PushEvent(e);
    std::vector<eng::PlatformEvent::Kind> got;
    backend->pollEvents([&](const eng::PlatformEvent& e) { got.push_back(e.kind); });
    // The pause ends the touch itself, ahead of Background, so the game does not keep a finger
    // down while it is away. The real release then finds no open press and gives nothing.
    const std::vector<eng::PlatformEvent::Kind> want = {eng::PlatformEvent::TouchBegan, eng::PlatformEvent::TouchEnded,
                                                        eng::PlatformEvent::Background};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(backend->isPausedByKey());

    got.clear();
    // Resuming sends Foreground alone; the touch that was ended is not opened again. It also
    // leaves the shared window unpaused, which later tests need because they use the same back
    // end.
    SDL_PushEvent(&pause);
    backend->pollEvents([&](const eng::PlatformEvent& e) { got.push_back(e.kind); });
    EXPECT_EQ(got, std::vector<eng::PlatformEvent::Kind>{eng::PlatformEvent::Foreground});
    EXPECT_FALSE(backend->isPausedByKey());
}

// --- screenshot key -------------------------------------------------------------------------

TEST_F(SdlDisplay, F12WritesTheWindowPictureIntoTheSaveFolder) {
    // The folder is not made by the test, so the path does not exist yet when F12 is pressed.
    eng::FileUtils::instance().setWritablePath(dir + "/save");
    rect(40, 40, {255, 0, 0}, {240, 160});
    SDL_Event e = key(SDLK_F12);
    SDL_PushEvent(&e);
    // The key is handled inside this call and the sink hears nothing of interest. The picture is
    // on disk when it returns, since its name is read on the next line.
    backend->pollEvents([](const eng::PlatformEvent&) {});
    const std::string shot = backend->lastScreenshot();
    ASSERT_FALSE(shot.empty());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(shot.rfind(dir + "/save/", 0), 0u) << shot;
    std::ifstream in(shot, std::ios::binary);
    // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width at 16 and height at 20.
    std::string head(24, '\0');
    in.read(head.data(), 24);
    ASSERT_TRUE(in) << shot;
    auto be32 = [&](size_t at) {
        // PNG stores numbers with the high byte first. The casts matter where char is signed: 960
        // is 00 00 03 C0, and C0 taken as a negative char would spoil the bits above it.
        return (static_cast<uint8_t>(head[at]) << 24) | (static_cast<uint8_t>(head[at + 1]) << 16) |
               (static_cast<uint8_t>(head[at + 2]) << 8) | static_cast<uint8_t>(head[at + 3]);
    };
    EXPECT_EQ(head.substr(1, 3), "PNG");
    // The picture has the window's size, 2 pixels per point, and not the 480 x 320 of the design.
    EXPECT_EQ(be32(16), 960) << "window width";
    EXPECT_EQ(be32(20), 640) << "window height";
}

// --- without a window -------------------------------------------------------------------------

// Sets an environment variable for one scope.
class EnvVar {
public:
    // A null value removes the variable. The old value is copied into a string because setenv may
    // invalidate the pointer getenv returned. The name is kept as a pointer, so it must outlive
    // the object; the callers pass literals.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvVar() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was set but empty from one that was not set, so the destructor
    // restores the right one of the two.
    bool had_ = false;
};

// In a separate program: once this one has a window, SDL's video stays up.
TEST(SdlWithoutDisplay, TheGameFallsBackToHeadlessWithOneLineWhy) {
    const std::string dir = makeTempDir("nodisplay");
    EnvVar display("DISPLAY", nullptr);
    EnvVar wayland("WAYLAND_DISPLAY", nullptr);
    // Left to itself SDL ends up on a driver that shows nothing; that is no display either.
    for (const char* driver : {static_cast<const char*>(nullptr), "x11"}) {
        SCOPED_TRACE(driver ? driver : "SDL's own choice");
        // Lives for one pass of the loop. The game is started as a separate program and inherits
        // these variables, so they decide what its SDL finds.
        EnvVar pick("SDL_VIDEODRIVER", driver);
        std::string out, err;
        ASSERT_EQ(runGameProgram({"--frames", "3", "--save-dir", dir + "/save", "--state-json"}, out, err), 0) << err;
        // Falling back must still leave a working game: it exits with 0 and its state shows that
        // the three frames were run.
        EXPECT_NE(out.find("\"frame\":3"), std::string::npos) << out;
        size_t lines = 0;
        // Counts the occurrences by searching on from one past the last hit. Exactly one is
        // wanted, so a message repeated on each frame fails as surely as a missing one.
        for (size_t at = err.find("sdl: no display"); at != std::string::npos; at = err.find("sdl: no display", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << err;
        EXPECT_NE(err.find("running headless"), std::string::npos) << err;
    }
    removeTree(dir);
}

TEST(SdlWithoutDisplay, WebPageAddressReachesXdgOpenAsOneArgument) {
    const std::string dir = makeTempDir("xdg");
    const std::string out = dir + "/args.txt";
    const std::string opener = dir + "/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << ".tmp'\nmv '" << out
                          << ".tmp' '" << out << "'\n";
    ::chmod(opener.c_str(), 0755);
    // Holds a space, a semicolon, an ampersand and $( ). A shell would split or run these, so the
    // address arrives whole only if it is passed as one plain argument.
    const std::string url = "https://example.com/more games?a=1;touch /tmp/x&b=$(id)";
    {
        // The test's folder comes first, so its opener is found ahead of an installed one. The
        // system folders stay on the path because the script calls mv.
        EnvVar path("PATH", (dir + ":/usr/bin:/bin").c_str());
        // Neither init nor openDisplay is called: opening a web page needs no window.
        eng::SdlBackend b;
        b.openWebPage(url);
        // The opener writes its arguments and ends; its end is awaited (not
        // reaped: the back end does that), however long a busy machine takes.
        auto openerEnded = [] {
            // Zeroed because with WNOHANG waitid also returns 0 when no child has ended, and then
            // si_pid stays 0. WNOWAIT leaves an ended child to be collected later. An error, such
            // as having no child at all, also counts as ended.
            siginfo_t info{};
            return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
        };
        // Either condition stops the wait, so an opener that fails without writing its file ends
        // the loop and lets the comparison below fail.
        while (!std::filesystem::exists(out) && !openerEnded()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        b.pollEvents([](const eng::PlatformEvent&) {});  // reaps the finished opener
    }
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    // The 1 is the argument count: the whole address arrived as a single argument, with no
    // character changed.
    EXPECT_EQ(got.str(), "1|" + url);
    removeTree(dir);
}

TEST(SdlWithoutDisplay, NoXdgOpenOnlyLogsTheAddress) {
    const std::string dir = makeTempDir("noxdg");
    // The path holds just the new, empty folder, so no opener can be found even on a machine that
    // has one.
    EnvVar path("PATH", dir.c_str());
    eng::clearRecordedLog();
    eng::SdlBackend b;
    b.openWebPage("https://example.com/x");
    // An ASSERT because the next lines index the log. The first line keeps the address for the
    // player, and the second names the program that could not be started.
    ASSERT_EQ(eng::recordedLog().size(), 2u);
    EXPECT_NE(eng::recordedLog()[0].find("https://example.com/x"), std::string::npos);
    EXPECT_NE(eng::recordedLog()[1].find("xdg-open"), std::string::npos);
    removeTree(dir);
}

}  // namespace

namespace {

bool playbackDeviceHere() {
    std::error_code ec;
    // With an error code, a missing /dev/snd gives an empty loop and the answer false, not an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec)) {
        const std::string n = e.path().filename().string();
        // ALSA names its devices by card, device and direction: pcmC0D0p is for playback and
        // pcmC0D0c for capture. The prefix test comes first, so back is never called on an empty
        // name.
        if (n.rfind("pcmC", 0) == 0 && n.back() == 'p') return true;
    }
    return false;
}

// Without a sound card or server the desktop game says so in one line of its
// own, and the sound libraries say nothing.
TEST(SdlWithoutSound, OneLineSaysThereIsNoSoundDevice) {
    // Looks at the variable instead of opening a window, because the game itself runs as a
    // separate program. An empty value counts as none.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    if (playbackDeviceHere()) GTEST_SKIP() << "this machine has a sound card";
    const std::string dir = makeTempDir("nosound");
    // Together these take away a forced driver, a named sound server and a server socket in the
    // runtime folder, so the game starts its search for a device with nothing to find there.
    EnvVar driver("SDL_AUDIODRIVER", nullptr);
    EnvVar server("PULSE_SERVER", nullptr);
    EnvVar runtime("XDG_RUNTIME_DIR", dir.c_str());  // no sound server's socket in it
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "--quiet" : "logging");
        std::vector<std::string> args = {"--frames", "5", "--save-dir", dir + "/save"};
        if (quiet) args.push_back("--quiet");
        std::string out, err;
        ASSERT_EQ(runGameProgram(args, out, err), 0) << err;
        // The sound library prints its own complaints to the error stream, so its name must not
        // show up there in either run.
        EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
        size_t lines = 0;
        for (size_t at = err.find("no sound device"); at != std::string::npos; at = err.find("no sound device", at + 1))
            ++lines;
        // The message belongs to the game's log: one line in a normal run, none with --quiet. In
        // both runs the game still exits with 0, so missing sound does not stop it.
        EXPECT_EQ(lines, quiet ? 0u : 1u) << err;
        if (quiet) {
            EXPECT_EQ(err.find("sdl:"), std::string::npos) << "--quiet keeps our own log off: " << err;
        }
    }
    removeTree(dir);
}

}  // namespace
