// Textures, frame lists, sprites from them, and the paced loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/backends/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/textures.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Checks the texture cache, the frame list parser and cache, and sprites by running them against a
// headless back end. The fixture writes small pictures and archives into a folder of its own, the
// tests load them through the singletons, and the results show up as returned textures, recorded
// log lines or events noted by back end subclasses. Asynchronous loads move forward when the
// director ticks, so those tests queue requests, tick a set number of times and compare frame
// numbers. The singletons outlive a test, which is why the fixture resets them on both sides, and
// a special back end has to be in place before the first load it should see.
const ArchiveKey kKey{{0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u}};

// Builds just the start of a PNG: the 8-byte signature, then one IHDR chunk with its length, name,
// 13 bytes of data and 4 bytes of CRC, 33 bytes in all. There is no pixel data, so it serves loads
// that measure a picture but could not serve one that decodes it.
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    // The explicit length keeps the zero bytes: built from the bare literal, the string would end
    // at the first zero and the chunk length would be lost.
    s += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h}) {
        // PNG stores its numbers with the high byte first, so a width of 64 is written as 00 00 00
        // 40.
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    }
    // These are the last five of the 13 IHDR data bytes: 8 bits a channel, colour type 6 (RGBA),
    // then zero for compression, filter and interlace.
    s += std::string("\x08\x06\0\0\0", 5);
    s += std::string("\0\0\0\0", 4);  // CRC: not checked by the measuring loader
    return s;
}

// Encodes a picture of one flat value with the given key. The key is a parameter so that a test
// can make an archive which the key installed by the fixture does not open.
std::string archiveBytes(int w, int h, const ArchiveKey& key) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    // Four bytes a pixel: a 4 x 2 picture holds 32 bytes, the count the pixel back end test
    // expects to be handed.
    img.rgba.assign(static_cast<size_t>(w * h * 4), 200);
    const std::vector<uint8_t> bytes = encodeArchive(img, key);
    return std::string(bytes.begin(), bytes.end());
}

// Both parts have to occur in the same recorded line, so a file name in one message and a reason
// in another do not count as a match.
bool logHas(const std::string& a, const std::string& b = "") {
    return std::any_of(recordedLog().begin(), recordedLog().end(), [&](const std::string& line) {
        return line.find(a) != std::string::npos && line.find(b) != std::string::npos;
    });
}

class TextureTest : public ::testing::Test {
protected:
    // The director is reset and given its back end first, then the caches are emptied, so nothing
    // loaded by an earlier test can answer a request here. The scene is started last, once files,
    // key and pacing are ready for the first tick.
    void SetUp() override {
        setLogEcho(false);
        Director::instance().reset();
        Director::instance().setBackend(createHeadlessBackend());
        TextureCache::instance().removeAll();
        SpriteFrameCache::instance().removeAll();
        // With one frame per archive the nth queued request completes in frame n, which lets the
        // tests below state exact frame numbers.
        setLoadFramesPerArchive(1);
        setArchiveKey(kKey);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder carries the test's name, so tests of this fixture do not see each other's
        // files. Removing it before creating it clears what an interrupted run may have left
        // behind.
        dir = (fs::path(::testing::TempDir()) / (std::string("core_tex_") + info->name())).string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        FileUtils::instance().setAssetRoot(dir);
        FileUtils::instance().setSearchPaths({});
        // Cleared after the set-up work, so a test that searches or counts log lines sees none
        // that came from resetting the singletons.
        clearRecordedLog();
        Director::instance().runWithScene(Scene::create());
    }
    // Resetting the director comes first and drops the queued loads, so none is left to complete
    // into the emptied caches. Reduction and key are put back because they are global; the pacing
    // is set anew by each SetUp instead.
    void TearDown() override {
        Director::instance().reset();
        TextureCache::instance().removeAll();
        SpriteFrameCache::instance().removeAll();
        setArchiveKey(ArchiveKey{});
        setTextureReduction(1);
        FileUtils::instance().setAssetRoot("");
        fs::remove_all(dir);
    }
    // Names may contain folders, which are created on the way. The stream is a temporary that
    // closes at the end of the statement, so the file is complete before the next line asks for
    // it, and binary mode keeps the picture bytes as they are.
    void put(const std::string& name, const std::string& bytes) {
        fs::create_directories(fs::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string dir;
};

// --- synchronous loads ----------------------------------------------------------

TEST_F(TextureTest, LoadsPngAndArchiveSizesAndKeysByRealPath) {
    put("a.png", pngHeader(64, 32));
    put("b.pvr.ccz", archiveBytes(16, 8, kKey));
    // The link gives the same file a second name. The cache has to resolve it before looking up
    // its key, or the two requests would end as two textures.
    fs::create_symlink(dir + "/a.png", dir + "/link.png");

    Texture* a = TextureCache::instance().addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 64);
    EXPECT_EQ(a->height, 32);
    EXPECT_EQ(TextureCache::instance().addImage("link.png"), a) << "a link and its target are one texture";
    // The key is the canonical path, so the test has to build it the same way: the temporary
    // folder may itself be reached through a link, and the plain joined path would then not match.
    EXPECT_EQ(TextureCache::instance().getTextureForKey(fs::canonical(dir + "/a.png").string()), a);

    Texture* b = TextureCache::instance().addImage("b.pvr.ccz");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 16);
    EXPECT_EQ(b->height, 8);
}

// Each broken file must give a null texture and one log line holding both its name and the cause.
// The reasons come from different stages: finding the file, recognising its format, opening it
// with the key and reading it to the end.
TEST_F(TextureTest, BrokenPicturesAreLoggedWithNameAndReason) {
    const ArchiveKey other{{1, 2, 3, 4}};
    const std::string good = archiveBytes(8, 8, kKey);
    put("junk.png", "this is not a picture");
    put("other_key.pvr.ccz", archiveBytes(8, 8, other));
    put("short.pvr.ccz", good.substr(0, good.size() / 2));
    // Sixteen bytes keep the signature and the chunk's length and name but cut off width and
    // height, so the complaint is about truncation and not about the magic.
    put("short.png", pngHeader(8, 8).substr(0, 16));
    struct Case {
        const char* file;
        const char* reason;  // part of the logged reason
    };
    const Case cases[] = {
        {"missing.png", "not found"},
        {"junk.png", "magic"},
        {"other_key.pvr.ccz", archiveStatusText(ArchiveStatus::WrongKey)},
        {"short.pvr.ccz", archiveStatusText(ArchiveStatus::Truncated)},
        {"short.png", "truncated"},
    };
    for (const Case& c : cases) {
        // Without clearing here, a line logged for an earlier case could satisfy the check for a
        // later one.
        clearRecordedLog();
        EXPECT_EQ(TextureCache::instance().addImage(c.file), nullptr) << c.file;
        EXPECT_TRUE(logHas(c.file, c.reason)) << c.file << ": expected a log line with \"" << c.reason << "\"";
    }
}

// A back end that wants pixels, like the desktop one.
class PixelBackend : public HeadlessBackend {
public:
    bool needsPixels() const override { return true; }
    // The image pointer is null when the cache passes no decoded pixels, and the entry then ends
    // in "none"; otherwise it ends in the byte count of the pixels.
    void textureLoaded(Texture& t, DecodedImage* image) override {
        loaded.push_back(t.path + (image ? " " + std::to_string(image->rgba.size()) : " none"));
    }
    std::vector<std::string> loaded;
};

TEST_F(TextureTest, BackendThatNeedsPixelsGetsTheDecodedArchive) {
    auto owned = std::make_unique<PixelBackend>();
    // The plain pointer is taken before ownership moves to the director. It can be used as long as
    // the director keeps this back end.
    PixelBackend* pb = owned.get();
    Director::instance().setBackend(std::move(owned));
    put("b.pvr.ccz", archiveBytes(4, 2, kKey));
    put("c.pvr.ccz", archiveBytes(2, 2, kKey));
    ASSERT_NE(TextureCache::instance().addImage("b.pvr.ccz"), nullptr);
    Texture* async = nullptr;
    TextureCache::instance().addImageAsync("c.pvr.ccz", [&](Texture* t) { async = t; });
    Director::instance().tick();
    ASSERT_NE(async, nullptr);
    // Both routes deliver pixels: the direct load gives 4 x 2 x 4 = 32 bytes and the queued one 2
    // x 2 x 4 = 16. The entries hold full canonical paths, the same form as the cache keys.
    EXPECT_EQ(pb->loaded, (std::vector<std::string>{fs::canonical(dir + "/b.pvr.ccz").string() + " 32",
                                                    fs::canonical(dir + "/c.pvr.ccz").string() + " 16"}));
}

// --- asynchronous loads -----------------------------------------------------------

TEST_F(TextureTest, PacedLoadsCompleteInRequestOrderOnePerFrame) {
    // The widths are 4, 8 and 12, so the check for 12 in the third callback shows that it was
    // handed its own texture and not a neighbour's.
    for (int i = 1; i <= 3; ++i) put("t" + std::to_string(i) + ".pvr.ccz", archiveBytes(4 * i, 4, kKey));
    std::vector<std::string> done;  // "name@frame"
    // Makes a callback that notes its name and the frame it ran in. The name is captured by value
    // because the parameter is gone when the callback runs, while the list is captured by
    // reference and has to outlive the pending loads.
    auto note = [&](const std::string& name) {
        return [&done, name](Texture* t) {
            done.push_back(name + "@" + std::to_string(Director::instance().getAnimatedFrames()) +
                           (t ? "" : "(failed)"));
        };
    };
    TextureCache::instance().addImageAsync("t1.pvr.ccz", note("t1"));
    TextureCache::instance().addImageAsync("t2.pvr.ccz", note("t2"));
    // A missing file is not refused when it is asked for. It waits its turn, uses up frame 3 and
    // reports null there, which keeps completions in request order.
    TextureCache::instance().addImageAsync("missing.pvr.ccz", note("missing"));
    TextureCache::instance().addImageAsync("t3.pvr.ccz", [&](Texture* t) {
        done.push_back("t3@" + std::to_string(Director::instance().getAnimatedFrames()));
        // An ASSERT inside the lambda leaves the lambda and not the test. It still guards the
        // width read below against a null texture.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 12);
        // Asked for inside frame 4: completes in frame 5.
        TextureCache::instance().addImageAsync("t1.pvr.ccz", note("t1again"));
    });
    EXPECT_EQ(TextureCache::instance().pendingCount(), 4u);
    for (int i = 0; i < 6; ++i) Director::instance().tick();
    // The first texture is already in the cache when it is asked for again, yet its callback waits
    // for frame 5 and does not run inside the request. Five completions in six ticks leave the
    // last tick idle.
    EXPECT_EQ(done, (std::vector<std::string>{"t1@1", "t2@2", "missing@3(failed)", "t3@4", "t1again@5"}));
    EXPECT_EQ(TextureCache::instance().pendingCount(), 0u);
    EXPECT_TRUE(logHas("missing.pvr.ccz", "not found"));
}

// Covers two causes of delay: a pace of three frames per archive and a loop that stands still in
// the background. Asking twice for one file gives two callbacks, each waiting its own three
// frames.
TEST_F(TextureTest, SlowerPacingAndStoppedLoopDelayCompletions) {
    put("t.pvr.ccz", archiveBytes(4, 4, kKey));
    setLoadFramesPerArchive(3);
    std::vector<uint64_t> at;
    auto note = [&](Texture*) { at.push_back(Director::instance().getAnimatedFrames()); };
    TextureCache::instance().addImageAsync("t.pvr.ccz", note);
    TextureCache::instance().addImageAsync("t.pvr.ccz", note);
    Director::instance().tick();
    // The event goes in after one running frame, so the first load is caught partway through its
    // wait.
    Director::instance().postEvent({PlatformEvent::Background, {}});
    for (int i = 0; i < 10; ++i) Director::instance().tick();  // frozen: nothing completes
    EXPECT_TRUE(at.empty());
    Director::instance().postEvent({PlatformEvent::Foreground, {}});
    for (int i = 0; i < 6; ++i) Director::instance().tick();
    // One tick before the freeze and six after it make frames 1 to 7, and the two loads finish in
    // frames 3 and 6. The ten frozen ticks count neither as frames nor towards the pacing.
    EXPECT_EQ(at, (std::vector<uint64_t>{3, 6}));
}

// Callers waiting for a set of loads can count on one callback per request, whatever went wrong.
// An archive cut short, a foreign key and a missing file each have to arrive as null.
TEST_F(TextureTest, FailedAsyncLoadsStillCompleteWithNull) {
    put("junk.pvr.ccz", "SLTA but nothing after");
    put("bad_key.pvr.ccz", archiveBytes(4, 4, ArchiveKey{{9, 9, 9, 9}}));
    int nulls = 0;
    for (const char* f : {"junk.pvr.ccz", "bad_key.pvr.ccz", "none.pvr.ccz"}) {
        TextureCache::instance().addImageAsync(f, [&](Texture* t) { nulls += t == nullptr; });
    }
    // Failures are paced like successes, one a frame, so three requests need three ticks.
    for (int i = 0; i < 3; ++i) Director::instance().tick();
    EXPECT_EQ(nulls, 3);
    EXPECT_TRUE(logHas("bad_key.pvr.ccz", archiveStatusText(ArchiveStatus::WrongKey)));
    EXPECT_TRUE(logHas("junk.pvr.ccz"));
}

// A platform without threads (the browser) whose asset files may still be
// on their way.
class MainThreadBackend : public HeadlessBackend {
public:
    bool pacedLoading() const override { return false; }
    bool loadsOnMainThread() const override { return true; }
    bool assetsArriving() const override { return arriving; }
    // The test flips this directly: true makes an absent file something to wait for, false makes
    // it an error.
    bool arriving = false;
};

// Without paced loading, the queue still hands out one result a frame and keeps request order. A
// file that is absent while assets are arriving blocks the requests behind it instead of failing.
TEST_F(TextureTest, MainThreadLoadsOnePerFrameAndWaitForFilesStillArriving) {
    auto owned = std::make_unique<MainThreadBackend>();
    MainThreadBackend* b = owned.get();
    Director::instance().setBackend(std::move(owned));
    put("one/a.pvr.ccz", archiveBytes(4, 4, kKey));
    b->arriving = true;
    std::vector<std::string> done;
    auto note = [&](const std::string& name) {
        return [&done, name](Texture* t) {
            done.push_back(name + "@" + std::to_string(Director::instance().getAnimatedFrames()) +
                           (t ? " " + std::to_string(t->width) : " null"));
        };
    };
    FileUtils::instance().setSearchPaths({"one"});
    TextureCache::instance().addImageAsync("a.pvr.ccz", note("a"));
    TextureCache::instance().addImageAsync("late.pvr.ccz", note("late"));
    // This file is already there and loaded, but it stands behind the late one and must not
    // overtake it.
    TextureCache::instance().addImageAsync("a.pvr.ccz", note("a again"));
    // The folder asked in, not the one set when the file arrives, is where it is found.
    FileUtils::instance().setSearchPaths({"elsewhere"});
    // Frame 1 completes the first request. Frames 2 to 4 find the late file absent, so they
    // complete nothing, though they still count as frames.
    for (int i = 0; i < 4; ++i) Director::instance().tick();
    EXPECT_EQ(done, (std::vector<std::string>{"a@1 4"})) << "the late file holds the queue while it is coming";
    put("one/late.pvr.ccz", archiveBytes(8, 4, kKey));
    // The file was written after frame 4, so it is picked up in frame 5 and the request held up
    // behind it follows in frame 6.
    for (int i = 0; i < 2; ++i) Director::instance().tick();
    EXPECT_EQ(done, (std::vector<std::string>{"a@1 4", "late@5 8", "a again@6 4"}));

    // Once nothing is arriving, a missing file fails as anywhere else.
    b->arriving = false;
    TextureCache::instance().addImageAsync("never.pvr.ccz", note("never"));
    Director::instance().tick();
    EXPECT_EQ(done.back(), "never@7 null");
    EXPECT_TRUE(logHas("never.pvr.ccz", "not found"));
}

// A reset empties the queue silently, without even a null result. Callbacks often capture
// references, as this one does, and what they refer to may no longer exist after a reset. The
// ticks that follow show that no load was left to fire late.
TEST_F(TextureTest, ResetDropsPendingLoadsWithoutCallingThem) {
    put("t.pvr.ccz", archiveBytes(4, 4, kKey));
    int calls = 0;
    TextureCache::instance().addImageAsync("t.pvr.ccz", [&](Texture*) { ++calls; });
    Director::instance().reset();
    for (int i = 0; i < 3; ++i) Director::instance().tick();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(TextureCache::instance().pendingCount(), 0u);
}

// --- frame lists ---------------------------------------------------------------------

TEST(FrameListParse, ReadsFramesInPointsAndRejectsMalformedLines) {
    // The list gives pixels and the parser divides sizes by the scale: at 4.8 pixels a point, 48 x
    // 24 becomes 10 x 5 points. Comments, blank lines and the trailing flag are part of the
    // accepted format.
    const std::string good =
        "# atlas of two\n"
        "texture tex.pvr.ccz 96 48\n"
        "\n"
        "frame a.png 0 0 48 24   # trailing comment\n"
        "frame b.png 48 0 24 48 r\n";
    std::vector<SpriteFrame> frames;
    std::string tex;
    ASSERT_TRUE(parseFrameList(good, 4.8f, frames, tex));
    EXPECT_EQ(tex, "tex.pvr.ccz");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].name, "a.png");
    EXPECT_FLOAT_EQ(frames[0].size_points.width, 10.0f);
    EXPECT_FLOAT_EQ(frames[0].size_points.height, 5.0f);
    EXPECT_TRUE(frames[1].rotated);
    // The rectangle stays in texture pixels; the point size alone is scaled.
    EXPECT_FLOAT_EQ(frames[1].rect.x, 48.0f);
    // Width and height are those of the upright picture, so the turned 24 x 48 frame is still 48 /
    // 4.8 = 10 points high. In the atlas it takes up 48 x 24, which ends exactly at the right
    // edge, 48 + 48 = 96.
    EXPECT_FLOAT_EQ(frames[1].size_points.height, 10.0f);

    // Each text breaks one rule of the format. The bounds check has to use the turned size: an 8 x
    // 4 frame fits an 8 x 4 texture upright but needs 8 rows once turned. It also has to survive
    // places close to the largest int, where a plain sum of place and size would overflow.
    const char* bad[] = {
        "frame a 0 0 4 4\n",                                 // no texture line
        "texture t.png 8 8\nframe a 0 0 4\n",                // too few numbers
        "texture t.png 8 8\nframe a 0 0 4 x\n",              // not a number
        "texture t.png 8 8\nframe a 6 0 4 4\n",              // outside the texture
        "texture t.png 8 4\nframe a 0 0 8 4 r\n",            // outside once turned
        "texture t.png 8 8\nframe a 0 0 4 4\nframe a 4 4 4 4\n",  // name twice
        "texture t.png 8 8\nframe a 0 0 4 4 q\n",            // unknown flag
        "texture t.png 8 8\nsprite a 0 0 4 4\n",             // unknown record
        "texture t.png 0 8\n",                               // no size
        "texture t.png 8 8\ntexture u.png 8 8\n",            // two textures
        "texture t.png 8 8\nframe a -1 0 4 4\n",             // negative place
        // Found by fuzzing: x + w overflowed int (UBSan stops the debug build).
        "texture t.png 4096 4096\nframe a 2606 2147483646 170 1180\n",
        "texture t.png 4096 4096\nframe a 2147483647 0 1 1 r\n",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(parseFrameList(text, 1.0f, frames, tex, &error)) << text;
        // An error has to name a line, since that is how a bad record is found in a long list.
        EXPECT_NE(error.find("line "), std::string::npos) << text << " -> " << error;
    }
    std::string error;
    parseFrameList("texture t.png 4096 4096\nframe a 2606 2147483646 170 1180\n", 1.0f, frames, tex, &error);
    EXPECT_EQ(error, "line 2: frame lies outside the texture");
}

// Follows a frame from its list file to a sprite. With 4.8 art pixels a point, 48 x 24 pixels
// become 10 x 5 points, and the 96-pixel frame and the whole 96-pixel picture both come to 20
// points.
TEST_F(TextureTest, RegisteredFramesMakeSpritesSizedInPoints) {
    Director::instance().setContentScaleFactor(4.8f);
    put("ld/tex.png", pngHeader(96, 96));
    put("ld/tex.plist", "texture tex.png 96 96\nframe btn.png 0 0 48 24\nframe pic9_1_1.png 48 0 48 96\n");
    FileUtils::instance().setSearchPaths({"ld"});
    SpriteFrameCache::instance().addSpriteFramesWithFile("tex.plist", "tex.png");
    EXPECT_TRUE(SpriteFrameCache::instance().isSpriteFramesWithFileLoaded("tex.plist"));

    std::unique_ptr<Sprite> s = Sprite::createWithSpriteFrameName("btn.png");
    EXPECT_TRUE(s->hasPicture());
    EXPECT_FLOAT_EQ(s->getContentSize().width, 10.0f);
    EXPECT_FLOAT_EQ(s->getContentSize().height, 5.0f);
    // Changing the frame also changes the content size, here from 5 to 20 points in height, so
    // layout that depends on the size has to be done after the change.
    s->setSpriteFrame("pic9_1_1.png");
    EXPECT_FLOAT_EQ(s->getContentSize().height, 20.0f);
    EXPECT_EQ(s->getSpriteFrame()->texture_path, fs::canonical(dir + "/ld/tex.png").string());

    std::unique_ptr<Sprite> file = Sprite::create("tex.png");
    EXPECT_TRUE(file->hasPicture());
    EXPECT_FLOAT_EQ(file->getContentSize().width, 20.0f);

    // Sprites keep a usable frame after their list is removed.
    SpriteFrameCache::instance().removeSpriteFramesFromFile("tex.plist");
    EXPECT_FALSE(SpriteFrameCache::instance().isSpriteFramesWithFileLoaded("tex.plist"));
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("btn.png"), nullptr);
    // The sprite holds a share of its frame, so taking the list out of the cache ends the look-up
    // by name but leaves the shown frame valid.
    EXPECT_EQ(s->getSpriteFrame()->name, "pic9_1_1.png");
}

// --- pixels sized and kept for what the screen shows -------------------------------------

TEST(TextureReduction, LargestThatStillCoversThePixelsShown) {
    // A reduction fits while art divided by it is at least what is shown. For 4.8 shown at 2.0,
    // halving leaves 2.4, which is enough, while a quarter leaves 1.2, which is not, so the answer
    // is 2. Equality counts as covered, the result stops at 8, and a zero on either side gives 1.
    struct Case {
        float art, shown;
        int reduction;
    } cases[] = {
        {4.8f, 2.0f, 2},    // 960 x 640: 640 of the 1,536 art pixels
        {4.8f, 2.25f, 2},   // 1560 x 720
        {4.8f, 2.4f, 2},    // exactly half
        {4.8f, 2.41f, 1},   // a pixel more than half covers
        {4.8f, 3.375f, 1},  // 1920 x 1080 full screen
        {4.8f, 1.0f, 4},    // 480 x 320
        {4.8f, 0.1f, 8},    // never below an eighth
        {4.8f, 6.0f, 1},    // a screen sharper than the art
        {1.0f, 1.0f, 1},
        {4.8f, 0.0f, 1},    // nothing known yet: whole
        {0.0f, 2.0f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reduction, chooseTextureReduction(c.art, c.shown))
            << c.art << " art pixels a point shown at " << c.shown;
    }
}

namespace {
// Records what the cache hands a back end that keeps pixels.
class PixelLedger : public HeadlessBackend {
public:
    bool needsPixels() const override { return true; }
    // Entries use the bare file name and the size of the pixels handed over, with "file" standing
    // for a load that came without decoded pixels. That size can be smaller than the texture's own
    // width and height.
    void textureLoaded(Texture& t, DecodedImage* image) override {
        events.push_back("load " + fs::path(t.path).filename().string() + " " +
                         (image ? std::to_string(image->width) + "x" + std::to_string(image->height) : "file"));
    }
    void textureReleased(Texture& t) override { events.push_back("release " + fs::path(t.path).filename().string()); }
    std::vector<std::string> events;
};

// Replaces the fixture's back end, so it has to be called before the first load a test wants
// recorded. The director owns the ledger; the returned pointer is just for reading it.
PixelLedger* useLedger() {
    auto owned = std::make_unique<PixelLedger>();
    PixelLedger* p = owned.get();
    Director::instance().setBackend(std::move(owned));
    return p;
}
}  // namespace

// Reduction changes the pixels and not the geometry. The back end gets 96 x 48 halved to 48 x 24,
// while the texture still reports 96 x 48; otherwise frame rectangles written in full pixels would
// point at the wrong place.
TEST_F(TextureTest, ReducedPixelsLeaveTheTextureAndItsFramesAtTheirSize) {
    PixelLedger* ledger = useLedger();
    Director::instance().setContentScaleFactor(4.8f);
    setTextureReduction(2);
    put("a.pvr.ccz", archiveBytes(96, 48, kKey));
    put("a.plist", "texture a.pvr.ccz 96 48\nframe btn.png 48 0 48 24\n");
    SpriteFrameCache::instance().addSpriteFramesWithFile("a.plist", "");
    Texture* t = TextureCache::instance().addImage("a.pvr.ccz");
    ASSERT_NE(t, nullptr);
    // There is one event although both the list and the direct request name this texture: the
    // pixels are decoded once and shared.
    EXPECT_EQ(ledger->events, (std::vector<std::string>{"load a.pvr.ccz 48x24"}));
    EXPECT_EQ(t->width, 96);
    EXPECT_EQ(t->height, 48);
    EXPECT_EQ(t->reduction, 2);
    const SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName("btn.png");
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->rect.x, 48.0f);
    EXPECT_FLOAT_EQ(f->rect.width, 48.0f);
    // The point size comes from the full 48 pixels, 48 / 4.8 = 10, and not from the 24 that were
    // decoded.
    EXPECT_FLOAT_EQ(f->size_points.width, 10.0f);
    EXPECT_FLOAT_EQ(f->size_points.height, 5.0f);
}

TEST_F(TextureTest, AGrowingDisplayDecodesArchivesAgainAShrinkingOneKeepsThem) {
    PixelLedger* ledger = useLedger();
    Director::instance().setContentScaleFactor(4.8f);
    // Starting at an eighth turns 64 x 32 into 8 x 4, which leaves room for the display to grow
    // twice below.
    setTextureReduction(8);
    put("a.pvr.ccz", archiveBytes(64, 32, kKey));
    put("p.png", pngHeader(8, 8));
    ASSERT_NE(TextureCache::instance().addImage("a.pvr.ccz"), nullptr);
    ASSERT_NE(TextureCache::instance().addImage("p.png"), nullptr);
    // Holds the whole expected history and grows with the steps. Comparing all of it each time
    // also catches a decode that should not have happened.
    std::vector<std::string> want{"load a.pvr.ccz 8x4", "load p.png file"};
    EXPECT_EQ(ledger->events, want);

    fitTexturesToDisplay(2.0f);  // a 640-pixel window: half
    want.push_back("load a.pvr.ccz 32x16");
    EXPECT_EQ(ledger->events, want) << "pictures are kept whole, archives follow the window";
    EXPECT_EQ(textureReduction(), 2);

    // A scale of 1.0 would by itself allow a quarter, but the setting stays at 2. Going back to
    // 2.0 therefore costs no decode, and resizing a window to and fro does not reload the archives
    // each time.
    fitTexturesToDisplay(1.0f);  // smaller: the sharper pixels stay
    fitTexturesToDisplay(2.0f);
    EXPECT_EQ(ledger->events, want);
    EXPECT_EQ(textureReduction(), 2);

    // Half the art gives 2.4 pixels a point, less than the 3.375 shown, so the archive is decoded
    // whole at 64 x 32.
    fitTexturesToDisplay(3.375f);  // full screen at 1080 lines
    want.push_back("load a.pvr.ccz 64x32");
    EXPECT_EQ(ledger->events, want);
    EXPECT_EQ(TextureCache::instance().addImage("a.pvr.ccz")->reduction, 1);
}

// A 960 x 640 display over a 480 x 320 design shows 2 pixels a point, and art at 4.8 may then be
// halved. The reduction has to be settled as soon as the scale factor is set, before any tick, or
// the first archive would be decoded whole and then again.
TEST_F(TextureTest, TheFirstArchiveOfASceneComesAtTheOpenDisplaysScale) {
    PixelLedger* ledger = useLedger();
    ledger->setDisplaySize(960, 640);
    put("a.pvr.ccz", archiveBytes(64, 32, kKey));
    Director& d = Director::instance();
    ASSERT_TRUE(d.openDisplay("test"));
    d.setDesignResolution(480, 320);
    d.setContentScaleFactor(4.8f);  // what the launcher sets before the scene starts loading
    EXPECT_EQ(textureReduction(), 2);

    // Asked for before the first frame fits the display: decoded once, at half.
    TextureCache::instance().addImageAsync("a.pvr.ccz", [](Texture*) {});
    d.tick();
    // The load is done after the first tick; the second gives a mistaken extra decode the chance
    // to show up in the ledger.
    d.tick();
    EXPECT_EQ(ledger->events, (std::vector<std::string>{"load a.pvr.ccz 32x16"}));
}

// Follows one archive whose pixels are tied to its frame lists: they are decoded when the first
// list is registered and released when the last one is removed. The texture object, its size and
// its address stay the same throughout, so pointers to it remain usable.
TEST_F(TextureTest, HeldPixelsComeWithAFrameListAndGoWithTheLastOne) {
    PixelLedger* ledger = useLedger();
    put("m/tex.pvr.ccz", archiveBytes(16, 16, kKey));
    put("m/one.plist", "texture tex.pvr.ccz 16 16\nframe a.png 0 0 8 8\n");
    put("m/two.plist", "texture tex.pvr.ccz 16 16\nframe b.png 8 8 8 8\n");
    FileUtils::instance().setSearchPaths({"m"});
    auto& frames = SpriteFrameCache::instance();

    // Held back: the staged load measures it and decodes nothing.
    TextureCache::instance().holdPixels("tex.pvr.ccz");
    Texture* tex = nullptr;
    TextureCache::instance().addImageAsync("tex.pvr.ccz", [&](Texture* t) { tex = t; });
    Director::instance().tick();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 16);
    // Zero marks a texture that is measured but has no pixels in the back end; it changes to 1 or
    // more once they are loaded.
    EXPECT_EQ(tex->reduction, 0);
    std::vector<std::string> want{"load tex.pvr.ccz file"};
    EXPECT_EQ(ledger->events, want) << "a held archive reaches the back end without pixels";

    frames.addSpriteFramesWithFile("one.plist", "tex.pvr.ccz");  // its screen opens
    want.push_back("load tex.pvr.ccz 16x16");
    frames.addSpriteFramesWithFile("two.plist", "tex.pvr.ccz");
    EXPECT_EQ(ledger->events, want) << "pixels come once, with the first list";
    EXPECT_EQ(tex->reduction, 1);

    frames.removeSpriteFramesFromFile("one.plist");
    EXPECT_EQ(ledger->events, want) << "another list still shows the texture";
    frames.removeSpriteFramesFromFile("two.plist");  // the screen closes
    want.push_back("release tex.pvr.ccz");
    EXPECT_EQ(ledger->events, want);
    EXPECT_EQ(tex->reduction, 0);
    EXPECT_EQ(TextureCache::instance().getTextureForKey(tex->path), tex) << "the texture stays, only its pixels go";

    frames.addSpriteFramesWithFile("one.plist", "tex.pvr.ccz");  // and opens again
    want.push_back("load tex.pvr.ccz 16x16");
    EXPECT_EQ(ledger->events, want);
    ASSERT_NE(frames.getSpriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(frames.getSpriteFrameByName("a.png")->texture_path, tex->path);

    // Held while its pixels are in: they go at once.
    TextureCache::instance().holdPixels("tex.pvr.ccz");
    want.push_back("release tex.pvr.ccz");
    EXPECT_EQ(ledger->events, want);
}

// A prefetch readies pixels ahead of a list but hands them over when the list is registered. Until
// then the back end hears nothing, and the archive is not loaded a second time afterwards.
TEST_F(TextureTest, PrefetchedPixelsAreTheOnesTheFrameListGets) {
    PixelLedger* ledger = useLedger();
    setTextureReduction(2);
    put("m/tex.pvr.ccz", archiveBytes(16, 8, kKey));
    put("m/one.plist", "texture tex.pvr.ccz 16 8\nframe a.png 0 0 8 8\n");
    FileUtils::instance().setSearchPaths({"m"});
    TextureCache::instance().holdPixels("tex.pvr.ccz");
    Texture* tex = TextureCache::instance().addImage("tex.pvr.ccz");
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->reduction, 0);

    TextureCache::instance().prefetchPixels("tex.pvr.ccz");
    EXPECT_EQ(ledger->events, (std::vector<std::string>{"load tex.pvr.ccz file"})) << "a prefetch uploads nothing yet";
    SpriteFrameCache::instance().addSpriteFramesWithFile("one.plist", "tex.pvr.ccz");
    EXPECT_EQ(ledger->events, (std::vector<std::string>{"load tex.pvr.ccz file", "load tex.pvr.ccz 8x4"}));
    EXPECT_EQ(tex->reduction, 2);

    // A prefetch for a screen that never opened is dropped with the pixels; the next list decodes anew.
    SpriteFrameCache::instance().removeSpriteFramesFromFile("one.plist");
    TextureCache::instance().prefetchPixels("tex.pvr.ccz");
    TextureCache::instance().holdPixels("tex.pvr.ccz");
    // Changing the reduction tells old pixels from new: if the dropped prefetch were still used,
    // the last event would read 8x4, while a fresh decode of 16 x 8 at a quarter gives 4x2.
    setTextureReduction(4);
    SpriteFrameCache::instance().addSpriteFramesWithFile("one.plist", "tex.pvr.ccz");
    EXPECT_EQ(ledger->events.back(), "load tex.pvr.ccz 4x2");
    EXPECT_EQ(tex->reduction, 4);
}

// A list is known by the file its name resolves to and not by the name itself. After the search
// path moves to the second folder, the same name asks about another list, while the frames of the
// first stay registered.
TEST_F(TextureTest, SameListNameInTwoFoldersIsTwoLists) {
    put("one/tex.png", pngHeader(8, 8));
    put("one/tex.plist", "texture tex.png 8 8\nframe one.png 0 0 8 8\n");
    put("two/tex.png", pngHeader(8, 8));
    put("two/tex.plist", "texture tex.png 8 8\nframe two.png 0 0 8 8\n");
    FileUtils::instance().setSearchPaths({"one"});
    SpriteFrameCache::instance().addSpriteFramesWithFile("tex.plist", "tex.png");
    FileUtils::instance().setSearchPaths({"two"});
    EXPECT_FALSE(SpriteFrameCache::instance().isSpriteFramesWithFileLoaded("tex.plist"));
    SpriteFrameCache::instance().addSpriteFramesWithFile("tex.plist", "tex.png");
    EXPECT_NE(SpriteFrameCache::instance().getSpriteFrameByName("one.png"), nullptr);
    EXPECT_NE(SpriteFrameCache::instance().getSpriteFrameByName("two.png"), nullptr);
}

TEST_F(TextureTest, RegisteringAListAgainMakesItsOwnFramesWinAndUnusedFramesAreFreed) {
    put("one/tex.png", pngHeader(8, 8));
    put("one/tex.plist", "texture tex.png 8 8\nframe pic9_1_1.png 0 0 8 8\n");
    put("two/tex.png", pngHeader(16, 16));
    put("two/tex.plist", "texture tex.png 16 16\nframe pic9_1_1.png 0 0 16 16\n");
    auto& cache = SpriteFrameCache::instance();
    // Leaves the search path on the given folder, and the later removals by bare name depend on
    // that to find the right list.
    auto registerIn = [&](const char* folder) {
        FileUtils::instance().setSearchPaths({folder});
        cache.addSpriteFramesWithFile("tex.plist", "tex.png");
    };
    // The two frames share one name, so the folder of their texture is what tells which list
    // currently owns it.
    auto textureOf = [&](const char* name) {
        const SpriteFrame* f = cache.getSpriteFrameByName(name);
        return f ? fs::path(f->texture_path).parent_path().filename().string() : std::string("none");
    };
    registerIn("one");
    registerIn("two");
    EXPECT_EQ(textureOf("pic9_1_1.png"), "two");
    // This list is already registered. Registering it again must still give it back the shared
    // name, or the screen opened last would show the other folder's picture.
    registerIn("one");  // machine 1 opened again
    EXPECT_EQ(textureOf("pic9_1_1.png"), "one");
    std::unique_ptr<Sprite> shown = Sprite::createWithSpriteFrameName("pic9_1_1.png");
    EXPECT_FLOAT_EQ(shown->getTextureRect().width, 8.0f);

    // A removed list's frame lives while a sprite shows it, and no longer.
    std::weak_ptr<const SpriteFrame> one = cache.findSpriteFrame("pic9_1_1.png");
    FileUtils::instance().setSearchPaths({"one"});
    cache.removeSpriteFramesFromFile("tex.plist");
    EXPECT_EQ(textureOf("pic9_1_1.png"), "none");  // list two had lost the name to list one
    EXPECT_FALSE(one.expired());
    shown.reset();
    EXPECT_TRUE(one.expired());

    // A frame replaced by a newer list and then left by its list goes too.
    registerIn("two");
    std::weak_ptr<const SpriteFrame> two = cache.findSpriteFrame("pic9_1_1.png");
    cache.removeSpriteFramesFromFile("tex.plist");
    EXPECT_TRUE(two.expired());
}

// A list that cannot be parsed or found still reports as loaded, so callers cannot learn of the
// failure from that query; the log is where it appears. No frame of the bad list is kept, since 99
// x 99 does not fit its 8 x 8 texture.
TEST_F(TextureTest, UnreadableListIsLoggedAndCountsAsRegistered) {
    put("bad.plist", "texture t.png 8 8\nframe a 0 0 99 99\n");
    SpriteFrameCache::instance().addSpriteFramesWithFile("bad.plist", "t.png");
    SpriteFrameCache::instance().addSpriteFramesWithFile("gone.plist", "t.png");
    EXPECT_TRUE(SpriteFrameCache::instance().isSpriteFramesWithFileLoaded("bad.plist"));
    EXPECT_TRUE(SpriteFrameCache::instance().isSpriteFramesWithFileLoaded("gone.plist"));
    EXPECT_TRUE(logHas("bad.plist", "line 2"));
    EXPECT_TRUE(logHas("gone.plist"));
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("a"), nullptr);
}

// A missing frame gives a usable sprite of size zero that keeps the requested name. The message is
// limited to one per name: two sprites ask for the ghost frame and one line is logged, while
// another name gets its own.
TEST_F(TextureTest, MissingFrameIsLoggedOncePerNameAndDrawsNothing) {
    std::unique_ptr<Sprite> a = Sprite::createWithSpriteFrameName("ghost.png");
    std::unique_ptr<Sprite> b = Sprite::createWithSpriteFrameName("ghost.png");
    std::unique_ptr<Sprite> c = Sprite::createWithSpriteFrameName("other.png");
    EXPECT_FALSE(a->hasPicture());
    EXPECT_EQ(a->getContentSize().width, 0.0f);
    EXPECT_EQ(a->getPictureName(), "ghost.png");
    EXPECT_EQ(std::count(recordedLog().begin(), recordedLog().end(), "missing picture frame: ghost.png"), 1);
    EXPECT_EQ(std::count(recordedLog().begin(), recordedLog().end(), "missing picture frame: other.png"), 1);

    // A plain rectangle counts as having a picture without any frame, and its size is taken as
    // given, 30 x 12, with no scaling by the art.
    std::unique_ptr<Sprite> r = Sprite::createRect(30, 12);
    EXPECT_TRUE(r->hasPicture());
    EXPECT_TRUE(r->isRectangle());
    EXPECT_FLOAT_EQ(r->getTextureRect().width, 30.0f);
    EXPECT_FLOAT_EQ(r->getContentSize().height, 12.0f);
}

}  // namespace
