// The generated pack itself: atlases where the game looks for them, frame
// lists that match their textures, archives keyed with the build key, fonts
// that parse, sounds that are short mono Vorbis clips.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <sstream>

#include "engine/archive.h"
#include "engine/fonts.h"
#include "engine/textures.h"
#include "pack_reader.h"

namespace {

using namespace packtest;
using eng::ArchiveStatus;

// Opens the generated pack under assetRoot() and checks its files with the engine's own parsers,
// plus small header readers for PNG and Ogg. The atlas tests begin with the names in
// gameAtlases(), then walk the lists and archives found on disk, following a list to its texture
// and, for archives, to the decoded pixels. Fonts and sounds are checked in the same way, from the
// file to its contents. The pack must be generated first, with the key that buildKey() returns.
// kContentScale is texture pixels per point: a frame 480 pixels high is 100 points.
constexpr float kContentScale = 4.8f;

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the subtraction is unsigned and would wrap for a string
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Without v > 0, a size of 0 would count as a power of two, since 0 & -1 is 0.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Size of a texture of the pack (PNG header or archive header).
bool textureSize(const fs::path& p, int& w, int& h) {
    auto b = readBytes(p);
    if (!b) return false;
    if (endsWith(p.string(), ".png")) return pngSize(*b, w, h);
    // A wrong key or a damaged header comes back as false, just like a missing file, so callers
    // need only one check.
    return eng::peekArchive(*b, buildKey(), w, h) == ArchiveStatus::Ok;
}

struct ListedAtlas {
    std::string plist;    // as the game registers it, from the pack root
    std::string texture;  // texture name resolved next to the list
    std::string loaded;   // where the asynchronous load finds the archive ("" = loaded through the list)
};

// Seventeen entries: the base atlas, four common ones and three folders of four slot atlases. Only
// the common ones have a texture path that differs from the loaded path, so the same-file check
// below matters for them.
std::vector<ListedAtlas> gameAtlases() {
    std::vector<ListedAtlas> v = {{"ld/tex_base.plist", "ld/tex_base.png", ""}};
    for (int i = 1; i <= 4; ++i) {
        std::string n = std::to_string(i);
        v.push_back({"ld/android/tex_common" + n + ".plist", "ld/android/tex_common" + n + ".pvr.ccz",
                     "ld/android/kanzashi/tex_common" + n + ".pvr.ccz"});
    }
    for (const char* folder : {"kanzashi", "nangoku", "sengoku"}) {
        for (int i = 1; i <= 4; ++i) {
            std::string base = std::string("ld/android/") + folder + "/tex_slot" + std::to_string(i);
            v.push_back({base + ".plist", base + ".pvr.ccz", base + ".pvr.ccz"});
        }
    }
    return v;
}

TEST(PackAtlases, LieWhereTheGameLooksForThem) {
    const fs::path root = assetRoot();
    for (const ListedAtlas& a : gameAtlases()) {
        SCOPED_TRACE(a.plist);
        auto text = readText(root / a.plist);
        ASSERT_TRUE(text) << "missing frame list";
        std::vector<eng::SpriteFrame> frames;
        std::string texture_file;
        ASSERT_TRUE(eng::parseFrameList(*text, kContentScale, frames, texture_file));
        EXPECT_FALSE(frames.empty());
        // The list holds a bare file name, so only the last part of the path is compared here; the
        // next check covers the folder.
        EXPECT_EQ(fs::path(a.texture).filename().string(), texture_file);
        EXPECT_TRUE(fs::is_regular_file(root / a.texture)) << a.texture;
        if (!a.loaded.empty()) {
            // The cache keys textures by canonical path: both names must be one file.
            std::error_code ec;
            // fs::equivalent follows links. With an error code it returns false for a missing file
            // instead of throwing, so the loop goes on to the next atlas.
            EXPECT_TRUE(fs::equivalent(root / a.texture, root / a.loaded, ec)) << a.loaded;
        }
    }
    for (int i = 1; i <= 4; ++i) {
        const fs::path link = root / ("ld/android/tex_common" + std::to_string(i) + ".pvr.ccz");
        // is_symlink looks at the entry itself, while the checks above follow it. A hard link
        // would pass those and fail here.
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_TRUE(fs::read_symlink(link).is_relative()) << "a moved pack must keep working: " << link;
    }
}

TEST(PackAtlases, EveryFrameListMatchesItsTexture) {
    const fs::path root = assetRoot();
    const std::vector<std::string> lists = packFiles(".plist");
    // packFiles returns an empty list when the folder cannot be opened; without this lower bound
    // the loop would pass having checked nothing.
    ASSERT_GE(lists.size(), gameAtlases().size());
    for (const std::string& rel : lists) {
        SCOPED_TRACE(rel);
        auto text = readText(root / rel);
        ASSERT_TRUE(text);
        std::vector<eng::SpriteFrame> frames;
        std::string texture_file;
        ASSERT_TRUE(eng::parseFrameList(*text, kContentScale, frames, texture_file));
        const fs::path tex = (root / rel).parent_path() / texture_file;
        int tw = 0, th = 0;
        ASSERT_TRUE(textureSize(tex, tw, th)) << tex;
        EXPECT_TRUE(powerOfTwo(tw) && powerOfTwo(th) && tw <= 4096 && th <= 4096) << tw << "x" << th;

        // The list's own texture line must state the real size.
        std::istringstream first(*text);
        std::string word, file;
        // A line that cannot be read leaves zeros here, which then fail against the real size.
        int lw = 0, lh = 0;
        first >> word >> file >> lw >> lh;
        EXPECT_EQ(tw, lw);
        EXPECT_EQ(th, lh);

        // Filled for archives only. For a PNG just the header is read, so its frames are checked
        // for position and not for paint.
        std::optional<eng::DecodedImage> pixels;
        if (endsWith(tex.string(), ".pvr.ccz")) {
            eng::DecodedImage img;
            ASSERT_EQ(ArchiveStatus::Ok, eng::decodeArchive(*readBytes(tex), buildKey(), img));
            pixels = std::move(img);
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            const eng::Rect& r = frames[i].rect;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= tw && r.y + r.height <= th)
                << frames[i].name << " at " << r.x << "," << r.y << " size " << r.width << "x" << r.height;
            EXPECT_FLOAT_EQ(r.height / kContentScale, frames[i].size_points.height) << frames[i].name;
            for (size_t j = 0; j < i; ++j) {
                const eng::Rect& o = frames[j].rect;
                // Frames may touch here, unlike in the packer test: a frame ending at x = 100 and
                // one starting at 100 are apart.
                bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x || r.y + r.height <= o.y ||
                             o.y + o.height <= r.y;
                EXPECT_TRUE(apart) << frames[i].name << " overlaps " << frames[j].name;
            }
            if (pixels) {
                // Something is painted where the list says the frame is.
                uint64_t ink = 0;
                for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
                    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                        ink += pixels->rgba[(static_cast<size_t>(y) * pixels->width + x) * 4 + 3];
                EXPECT_GT(ink, 0u) << frames[i].name << " is blank";
            }
        }
    }
}

TEST(PackAtlases, ArchivesOpenOnlyWithTheBuildKey) {
    const fs::path root = assetRoot();
    const std::vector<std::string> archives = packFiles(".pvr.ccz");
    // packFiles lists links as well, so a common archive is opened under both of its names.
    ASSERT_GE(archives.size(), 16u + 4u);  // sixteen files plus the four common links
    std::mt19937 rng(11);
    for (const std::string& rel : archives) {
        SCOPED_TRACE(rel);
        auto bytes = readBytes(root / rel);
        ASSERT_TRUE(bytes);
        eng::DecodedImage img;
        ASSERT_EQ(ArchiveStatus::Ok, eng::decodeArchive(*bytes, buildKey(), img));
        EXPECT_EQ(static_cast<size_t>(img.width) * img.height * 4, img.rgba.size());

        eng::ArchiveKey wrong = buildKey();
        // One key word off by one is enough, and it must be told apart from a damaged file.
        wrong.w[3] += 1;
        eng::DecodedImage out;
        EXPECT_EQ(ArchiveStatus::WrongKey, eng::decodeArchive(*bytes, wrong, out));

        // The front half keeps the start of the file intact, so the right key is still recognised
        // and the missing rest must be reported as Truncated.
        std::vector<uint8_t> half(bytes->begin(), bytes->begin() + static_cast<long>(bytes->size() / 2));
        EXPECT_EQ(ArchiveStatus::Truncated, eng::decodeArchive(half, buildKey(), out));

        std::vector<uint8_t> garbage = *bytes;
        // The first 24 bytes and the length stay as they were, so neither WrongKey nor Truncated
        // is the right answer for the noise that follows.
        for (size_t i = 24; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(rng());
        EXPECT_EQ(ArchiveStatus::Corrupt, eng::decodeArchive(garbage, buildKey(), out));
        // A failed decode must not hand back partly decoded pixels.
        EXPECT_TRUE(out.rgba.empty());
    }
}

TEST(PackFonts, EveryFontParsesAndItsPageHoldsEveryGlyph) {
    const fs::path root = assetRoot();
    // Fonts listed by name fail when absent, which a walk over existing files could not notice.
    // The set keeps a font found both ways from being checked twice.
    std::set<std::string> fonts = {"fonts/slot_font_gyo_black.fnt", "fonts/slot_font_gyo_white.fnt",
                                   "fonts/slot_font_gyo_gold.fnt",  "fonts/number_font_2.fnt",
                                   "fonts/number_font_3.fnt",       "fonts/number_font_4.fnt",
                                   "fonts/hggothicE_lv.fnt"};
    for (const std::string& f : packFiles(".fnt")) fonts.insert(f);
    for (const std::string& rel : fonts) {
        SCOPED_TRACE(rel);
        auto text = readText(root / rel);
        ASSERT_TRUE(text) << "missing";
        eng::BitmapFont font;
        ASSERT_TRUE(eng::parseBitmapFont(*text, font));
        EXPECT_GT(font.line_height, 0);
        EXPECT_TRUE(font.base > 0 && font.base <= font.line_height) << "base " << font.base;
        // Glyph rectangles are compared with the size of one page, so a second page would make the
        // bounds check below meaningless.
        ASSERT_EQ(1u, font.pages.size());
        int pw = 0, ph = 0;
        auto page = readBytes((root / rel).parent_path() / font.pages[0]);
        ASSERT_TRUE(page) << "page " << font.pages[0] << " missing";
        ASSERT_TRUE(pngSize(*page, pw, ph));
        // The printable ASCII codes. A space may have an empty rectangle but still needs a
        // positive advance, or words would run together.
        for (int cp = 32; cp <= 126; ++cp) {
            auto it = font.glyphs.find(cp);
            ASSERT_NE(font.glyphs.end(), it) << "no glyph for code " << cp;
            const eng::Glyph& g = it->second;
            EXPECT_GT(g.xadvance, 0) << "code " << cp;
            EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.width <= pw && g.y + g.height <= ph) << "code " << cp;
            if (cp != ' ') {
                EXPECT_TRUE(g.width > 0 && g.height > 0) << "code " << cp << " has no ink";
            }
        }
    }
    auto ttf = readBytes(root / "fonts/arial.ttf");
    ASSERT_TRUE(ttf) << "fonts/arial.ttf missing";
    ASSERT_GT(ttf->size(), 4u);
    // The expected bytes contain zeros, so they are compared by count; a string comparison would
    // stop at the first one.
    EXPECT_EQ(0, std::memcmp(ttf->data(), "\x00\x01\x00\x00", 4)) << "not a TrueType file";
}

// Rate, channels and length in seconds of an Ogg Vorbis file; false when it
// is not one.
bool vorbisInfo(const std::vector<uint8_t>& b, int& channels, int& rate, double& seconds) {
    // The 64-byte minimum keeps the scan below in range: i ends at 47, so id[15] is at most byte
    // 62. It also keeps b.size() - 27 from wrapping.
    if (b.size() < 64 || std::memcmp(b.data(), "OggS", 4) != 0) return false;
    const uint8_t* id = nullptr;
    for (size_t i = 0; i + 16 < 64 && !id; ++i)
        if (std::memcmp(&b[i], "\x01vorbis", 7) == 0) id = &b[i];
    if (!id) return false;
    channels = id[11];
    // The rate is stored low byte first: 22050 is 0x5622, so the bytes are 22 56 00 00.
    rate = id[12] | id[13] << 8 | id[14] << 16 | id[15] << 24;
    // The last page's granule position counts every sample.
    for (size_t i = b.size() - 27; i > 0; --i) {
        if (std::memcmp(&b[i], "OggS", 4) == 0) {
            int64_t g = 0;
            // The position is eight bytes from offset 6, low byte first, so it is built from the
            // top byte down. A value of 11025 at rate 22050 gives 0.5 seconds.
            for (int k = 7; k >= 0; --k) g = g << 8 | b[i + 6 + k];
            seconds = static_cast<double>(g) / rate;
            return rate > 0;
        }
    }
    return false;
}

TEST(PackSounds, AreShortMonoVorbisClips) {
    // The count is exact, so adding or removing a sound in either folder means changing this
    // table. Lengths are in seconds, both ends included.
    struct Folder {
        const char* dir;
        size_t count;
        double min_s, max_s;
    } folders[] = {{"sound/Android/BGM/", 9, 1.0, 8.0}, {"sound/Android/SE/", 45, 0.09, 0.65}};
    for (const Folder& f : folders) {
        std::vector<std::string> files;
        // rfind with position 0 tries only the start of the path, which makes it a prefix test.
        for (const std::string& rel : packFiles(".ogg"))
            if (rel.rfind(f.dir, 0) == 0) files.push_back(rel);
        EXPECT_EQ(f.count, files.size()) << f.dir;
        for (const std::string& rel : files) {
            SCOPED_TRACE(rel);
            auto bytes = readBytes(assetRoot() / rel);
            ASSERT_TRUE(bytes);
            int channels = 0, rate = 0;
            double secs = 0;
            ASSERT_TRUE(vorbisInfo(*bytes, channels, rate, secs)) << "not Ogg Vorbis";
            EXPECT_EQ(1, channels);
            EXPECT_EQ(22050, rate);
            EXPECT_TRUE(secs >= f.min_s && secs <= f.max_s) << secs << " s";
        }
    }
}

}  // namespace
