// Bitmap fonts and label sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/log.h"

#include "support/game_fixture.h"  // makeTempDir: one folder per test process

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Checks bitmap font parsing and text measuring on strings in memory, then label sizes through the
// font cache and the file system. The parse tests call parseBitmapFont directly, while the
// LabelTest fixture writes the same font text to a temporary folder and points FileUtils at it, so
// that a label reaches its font by name. Director, FontCache, FileUtils and the recorded log are
// shared by the tests in the process, so the fixture resets them, and the expected pointers and
// log counts depend on that.
const char* kFont =
    "info face=\"Gyo\" size=48 bold=0 italic=0 charset=\"\" unicode=1\n"
    "common lineHeight=48 base=40 scaleW=256 scaleH=256 pages=1 packed=0\n"
    "page id=0 file=\"gyo_0.png\"\n"
    "chars count=3\n"
    "char id=48   x=0 y=0 width=20 height=30 xoffset=1 yoffset=4 xadvance=24 page=0 chnl=15\n"
    "char id=44   x=20 y=0 width=6 height=8 xoffset=0 yoffset=36 xadvance=12 page=0 chnl=15\n"
    "char id=12354 x=30 y=0 width=40 height=40 xoffset=0 yoffset=2 xadvance=48 page=0 chnl=15\n"
    "kernings count=0\n";

TEST(BitmapFontParse, ReadsTheTextLayout) {
    BitmapFont f;
    // The rest of the test reads f, so a failed parse has to end it here.
    ASSERT_TRUE(parseBitmapFont(kFont, f));
    EXPECT_EQ(f.line_height, 48);
    EXPECT_EQ(f.base, 40);
    ASSERT_EQ(f.pages.size(), 1u);
    EXPECT_EQ(f.pages[0], "gyo_0.png");
    ASSERT_EQ(f.glyphs.size(), 3u);
    EXPECT_EQ(f.glyphs.at('0').xadvance, 24);
    EXPECT_EQ(f.glyphs.at(',').yoffset, 36);
    EXPECT_EQ(f.glyphs.at(12354).width, 40);

    struct Case {
        const char* text;
        float width, height;
    };
    // Width is the xadvance sum of the widest line and height is 48 per line, so "0,0" gives 24 +
    // 12 + 24 = 60 and "00\n0" gives 48 by 96. Empty text still counts as one line. The three
    // bytes decode to character 12354, which advances 48, and the literal is split before the
    // digit because a hex escape would otherwise swallow the 0.
    const Case cases[] = {
        {"", 0, 48},
        {"0,0", 60, 48},
        {"00\n0", 48, 96},
        {"\xE3\x81\x82" "0", 72, 48},  // a three-byte character and a digit
        {"0?", 24, 48},                 // no glyph: takes no room
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output that measureBitmapText leaves unwritten shows up as a
        // failure.
        float w = -1, h = -1;
        measureBitmapText(f, c.text, w, h);
        EXPECT_FLOAT_EQ(w, c.width) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(h, c.height) << '"' << c.text << '"';
    }
}

TEST(BitmapFontParse, RejectsMalformedFilesSayingWhy) {
    // Line numbers in the messages count from 1. Problems that show only once the whole text is
    // read, such as a page without a file or a wrong chars count, are expected without one.
    const struct {
        const char* text;
        const char* why;
    } bad[] = {
        {"info face=x\n", "no common line"},
        {"common lineHeight=abc base=1\n", "line 1: common needs"},
        {"common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\"\nchar id=1 x=0\n", "line 3: char needs"},
        {"common lineHeight=10 base=8 pages=1\npage id=3 file=\"a.png\"\n", "line 2: page id 3 outside"},
        {"common lineHeight=10 base=8 pages=1\n", "page 0 has no file"},
        {"common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\n", "line 2: not key=value"},
        {"common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\"\nchars count=2\n"
         "char id=1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\n",
         "chars count 2 but 1 char lines"},
        {"common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\"\n"
         "char id=1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=4\n",
         "char 1 on page 4"},
        {"common lineHeight=10 base=8\nglyph id=1\n", "line 2: unknown record \"glyph\""},
        // Found by fuzzing: the count sized the page list, a 32 GB allocation.
        {"common lineHeight=25 base=19 pages=1000000000\n", "line 1: pages is not a count of 0..64"},
    };
    for (const auto& c : bad) {
        BitmapFont f;
        // A marker that none of the bad texts contains, so the check after the parse can tell
        // whether a half-read font leaked into f.
        f.line_height = 7;
        std::string error;
        EXPECT_FALSE(parseBitmapFont(c.text, f, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(f.line_height, 7) << "a failed parse leaves the font alone";
    }
    // Without a count, pages come in order, up to the same limit.
    std::string many = "common lineHeight=10 base=8\n";
    for (int i = 0; i <= kMaxFontPages; ++i) many += "page id=" + std::to_string(i) + " file=\"p.png\"\n";
    BitmapFont f;
    std::string error;
    EXPECT_FALSE(parseBitmapFont(many, f, &error));
    EXPECT_NE(error.find("line 66: page id 64 outside"), std::string::npos) << error;
}

class LabelTest : public ::testing::Test {
protected:
    // makeTempDir gives one folder per process, so files left by an earlier test are deleted
    // before the fonts are written. The log is cleared last, so that only what the test itself
    // causes is counted.
    void SetUp() override {
        setLogEcho(false);
        Director::instance().reset();
        FontCache::instance().removeAll();
        dir = makeTempDir("core-fonts");
        fs::remove_all(dir);
        fs::create_directories(dir + "/fonts");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a label reads it.
        std::ofstream(dir + "/fonts/gyo.fnt") << kFont;
        std::ofstream(dir + "/fonts/broken.fnt") << "common lineHeight=x\n";
        FileUtils::instance().setAssetRoot(dir);
        FileUtils::instance().setSearchPaths({"ld"});
        clearRecordedLog();
    }
    // Drops the cached fonts and leaves the folder as asset root before deleting it, so a later
    // test does not start with either.
    void TearDown() override {
        FontCache::instance().removeAll();
        Director::instance().reset();
        FileUtils::instance().setAssetRoot("");
        fs::remove_all(dir);
    }
    std::string dir;
};

TEST_F(LabelTest, BitmapLabelIsMeasuredInPoints) {
    Director::instance().setContentScaleFactor(4.8f);
    std::unique_ptr<Label> l = Label::createWithBMFont("fonts/gyo.fnt", "00");
    ASSERT_NE(l->getBitmapFont(), nullptr);
    EXPECT_EQ(l->getFontKind(), FontKind::Bitmap);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 48 / 4.8f);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 48 / 4.8f);
    // Changing the string must measure again: three zeros and two commas make 72 + 24 = 96 pixels,
    // or 20 points.
    l->setString("0,0,0");
    EXPECT_FLOAT_EQ(l->getContentSize().width, 96 / 4.8f);
    EXPECT_EQ(FontCache::instance().getBitmapFont("fonts/gyo.fnt"), l->getBitmapFont()) << "loaded once";
}

// A name is resolved on disk once, not for every label made with it, and
// again when the search paths or the asset root change.
TEST_F(LabelTest, FontNameIsResolvedOnceUntilTheSearchPathsChange) {
    const BitmapFont* first = FontCache::instance().getBitmapFont("fonts/gyo.fnt");
    ASSERT_NE(first, nullptr);
    // With the file gone, a second request can only succeed from what the cache remembers.
    fs::remove(dir + "/fonts/gyo.fnt");
    EXPECT_EQ(FontCache::instance().getBitmapFont("fonts/gyo.fnt"), first) << "not looked for again";

    fs::create_directories(dir + "/other/fonts");
    std::ofstream(dir + "/other/fonts/gyo.fnt") << kFont;
    FileUtils::instance().setSearchPaths({"other"});
    const BitmapFont* other = FontCache::instance().getBitmapFont("fonts/gyo.fnt");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first) << "the other folder's file";
    EXPECT_EQ(other->file, dir + "/other/fonts/gyo.fnt");

    // The root copy was deleted above and "other" is no longer searched, so a null result shows
    // that neither earlier answer is still served.
    FileUtils::instance().setSearchPaths({"ld"});
    EXPECT_EQ(FontCache::instance().getBitmapFont("fonts/gyo.fnt"), nullptr) << "gone from the root";
}

// Three rounds ask for one malformed and one absent font. The failure has to be remembered as well
// as a success is, or the log would hold three mentions of each name.
TEST_F(LabelTest, UnreadableFontIsLoggedOnceAndEstimated) {
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Label> l = Label::createWithBMFont("fonts/broken.fnt", "abc");
        EXPECT_EQ(l->getBitmapFont(), nullptr);
        EXPECT_GT(l->getContentSize().width, 0.0f);
        Label::createWithBMFont("fonts/nowhere.fnt", "abc");
    }
    // Counts log entries that contain the text. The two recordedLog() calls supply the ends of one
    // range, so they must yield the same container.
    const auto mentions = [](const char* name) {
        return std::count_if(recordedLog().begin(), recordedLog().end(),
                             [&](const std::string& s) { return s.find(name) != std::string::npos; });
    };
    EXPECT_EQ(mentions("fonts/broken.fnt"), 1);
    EXPECT_EQ(mentions("fonts/broken.fnt: malformed font file: line 1: common needs"), 1) << "with the reason";
    EXPECT_EQ(mentions("fonts/nowhere.fnt"), 1);
}

// The fixture writes no arial.ttf, so these sizes come from the text and font size alone: 0.6 of
// the size per character and 1.2 per line. "abcd" at 10 gives 4 * 6 = 24 by 12.
TEST_F(LabelTest, TrueTypeAndSystemLabelsGetAnEstimatedSize) {
    std::unique_ptr<Label> ttf = Label::createWithTTF("abcd", "fonts/arial.ttf", 10);
    EXPECT_EQ(ttf->getFontKind(), FontKind::TrueType);
    EXPECT_EQ(ttf->getFontName(), "fonts/arial.ttf");
    EXPECT_FLOAT_EQ(ttf->getFontSize(), 10.0f);
    EXPECT_FLOAT_EQ(ttf->getContentSize().width, 24.0f);
    EXPECT_FLOAT_EQ(ttf->getContentSize().height, 12.0f);
    // The widest line is "ab", 2 * 12 = 24. The second line is one three-byte character; counted
    // as bytes it would give 36.
    std::unique_ptr<Label> sys = Label::createWithSystemFont("ab\n\xE3\x81\x82", "Arial", 20);
    EXPECT_EQ(sys->getFontKind(), FontKind::System);
    EXPECT_FLOAT_EQ(sys->getContentSize().width, 24.0f);
    EXPECT_FLOAT_EQ(sys->getContentSize().height, 48.0f);
}

}  // namespace
