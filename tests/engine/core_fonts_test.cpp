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
    const Case cases[] = {
        {"", 0, 48},
        {"0,0", 60, 48},
        {"00\n0", 48, 96},
        {"\xE3\x81\x82" "0", 72, 48},  // a three-byte character and a digit
        {"0?", 24, 48},                 // no glyph: takes no room
    };
    for (const Case& c : cases) {
        float w = -1, h = -1;
        measureBitmapText(f, c.text, w, h);
        EXPECT_FLOAT_EQ(w, c.width) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(h, c.height) << '"' << c.text << '"';
    }
}

TEST(BitmapFontParse, RejectsMalformedFiles) {
    const char* bad[] = {
        "info face=x\n",                                                        // no common line
        "common lineHeight=abc base=1\n",                                       // not a number
        "common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\"\nchar id=1 x=0\n",  // missing fields
        "common lineHeight=10 base=8 pages=1\npage id=3 file=\"a.png\"\n",       // page out of range
        "common lineHeight=10 base=8 pages=1\n",                                // page never named
        "common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\n",         // open quote
        "common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\"\nchars count=2\n"
        "char id=1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\n",  // count differs
        "common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\"\n"
        "char id=1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=4\n",  // unknown page
        "common lineHeight=10 base=8\nglyph id=1\n",                            // unknown record
    };
    for (const char* text : bad) {
        BitmapFont f;
        f.line_height = 7;
        EXPECT_FALSE(parseBitmapFont(text, f)) << text;
        EXPECT_EQ(f.line_height, 7) << "a failed parse leaves the font alone";
    }
}

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogEcho(false);
        Director::instance().reset();
        FontCache::instance().removeAll();
        dir = makeTempDir("core-fonts");
        fs::remove_all(dir);
        fs::create_directories(dir + "/fonts");
        std::ofstream(dir + "/fonts/gyo.fnt") << kFont;
        std::ofstream(dir + "/fonts/broken.fnt") << "common lineHeight=x\n";
        FileUtils::instance().setAssetRoot(dir);
        FileUtils::instance().setSearchPaths({"ld"});
        clearRecordedLog();
    }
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
    l->setString("0,0,0");
    EXPECT_FLOAT_EQ(l->getContentSize().width, 96 / 4.8f);
    EXPECT_EQ(FontCache::instance().getBitmapFont("fonts/gyo.fnt"), l->getBitmapFont()) << "loaded once";
}

TEST_F(LabelTest, UnreadableFontIsLoggedOnceAndEstimated) {
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Label> l = Label::createWithBMFont("fonts/broken.fnt", "abc");
        EXPECT_EQ(l->getBitmapFont(), nullptr);
        EXPECT_GT(l->getContentSize().width, 0.0f);
        Label::createWithBMFont("fonts/nowhere.fnt", "abc");
    }
    const auto mentions = [](const char* name) {
        return std::count_if(recordedLog().begin(), recordedLog().end(),
                             [&](const std::string& s) { return s.find(name) != std::string::npos; });
    };
    EXPECT_EQ(mentions("fonts/broken.fnt"), 1);
    EXPECT_EQ(mentions("fonts/nowhere.fnt"), 1);
}

TEST_F(LabelTest, TrueTypeAndSystemLabelsGetAnEstimatedSize) {
    std::unique_ptr<Label> ttf = Label::createWithTTF("abcd", "fonts/arial.ttf", 10);
    EXPECT_EQ(ttf->getFontKind(), FontKind::TrueType);
    EXPECT_EQ(ttf->getFontName(), "fonts/arial.ttf");
    EXPECT_FLOAT_EQ(ttf->getFontSize(), 10.0f);
    EXPECT_FLOAT_EQ(ttf->getContentSize().width, 24.0f);
    EXPECT_FLOAT_EQ(ttf->getContentSize().height, 12.0f);
    std::unique_ptr<Label> sys = Label::createWithSystemFont("ab\n\xE3\x81\x82", "Arial", 20);
    EXPECT_EQ(sys->getFontKind(), FontKind::System);
    EXPECT_FLOAT_EQ(sys->getContentSize().width, 24.0f);
    EXPECT_FLOAT_EQ(sys->getContentSize().height, 48.0f);
}

}  // namespace
