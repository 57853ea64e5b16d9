// The generator's manifest reader, shelf packer and sound synthesis (built
// into this test program from tools/assetgen).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "tools/assetgen/assetgen.h"

namespace {

using namespace assetgen;

// Exercises the generator's stages one by one: parseManifest turns text into records, shelfPack
// places frame sizes in a texture, renderSound and buildSound make samples and files, and
// polygonMask fills shapes. Manifests are given as strings and included files come from a map, so
// the parser tests touch no disk. Parser failures are checked by their message, which names the
// file, the line and the reason. The packer and polygon tests compare results with simple rules
// worked out in the test itself. Random input uses a fixed seed, so each run sees the same cases.
TEST(AssetgenManifest, ReadsRecordsAndOptions) {
    const std::string text =
        "# a comment\n"
        "atlas base ld/b/base.png ld/b/base.plist   # trailing comment\n"
        "frame back.png 2048 1536 color=6a3a8c look=gradient label=\"KANZASHI SLOTS\"\n"
        "frame spin.png 96 96 look=spinner label=\"\"\n"
        "frame plain.png 10 20\n"
        "atlas m1 ld/a/tex.pvr.ccz ld/a/tex.plist\n"
        "frame plain.png 30 40\n"  // the same name in an atlas of a sibling folder is allowed
        "link ld/tex.pvr.ccz a/tex.pvr.ccz\n"
        "font fonts/x.fnt color=ffffff outline=000000 size=30\n"
        "copy fonts/arial.ttf regular\n"
        "sound sound/SE/se1.ogg wood 7\n";
    Manifest m;
    std::string error;
    ASSERT_TRUE(parseManifest(text, "m.txt", m, error)) << error;

    ASSERT_EQ(2u, m.atlases.size());
    EXPECT_FALSE(m.atlases[0].isArchive());
    EXPECT_TRUE(m.atlases[1].isArchive());
    ASSERT_EQ(3u, m.atlases[0].frames.size());
    const FrameSpec& back = m.atlases[0].frames[0];
    EXPECT_EQ(2048, back.width);
    EXPECT_EQ(1536, back.height);
    EXPECT_TRUE(back.has_color);
    EXPECT_EQ(0x6a, back.color.r);
    EXPECT_EQ(0x3a, back.color.g);
    EXPECT_EQ(0x8c, back.color.b);
    EXPECT_EQ("gradient", back.look);
    EXPECT_EQ("KANZASHI SLOTS", back.label);
    EXPECT_EQ("spinner", m.atlases[0].frames[1].look);
    EXPECT_EQ("", m.atlases[0].frames[1].label);
    EXPECT_EQ("plain", m.atlases[0].frames[2].label) << "default label is the name without .png";
    EXPECT_FALSE(m.atlases[0].frames[2].has_color);
    ASSERT_EQ(1u, m.atlases[1].frames.size());
    EXPECT_EQ(30, m.atlases[1].frames[0].width);

    ASSERT_EQ(1u, m.links.size());
    EXPECT_EQ("a/tex.pvr.ccz", m.links[0].target);
    ASSERT_EQ(1u, m.fonts.size());
    EXPECT_TRUE(m.fonts[0].has_outline);
    EXPECT_EQ(30, m.fonts[0].size);
    ASSERT_EQ(1u, m.copies.size());
    EXPECT_FALSE(m.copies[0].bold);
    ASSERT_EQ(1u, m.sounds.size());
    EXPECT_EQ(SoundKind::Wood, m.sounds[0].kind);
    EXPECT_EQ(7, m.sounds[0].variant);
}

TEST(AssetgenManifest, IncludedFilesAddFramesToTheirAtlasesAndNameThemselvesInErrors) {
    std::map<std::string, std::string> files = {
        {"parts/ui.txt", "atlas base\nframe ui.png 4 4\natlas own ld/own.png ld/own.plist\nframe own.png 2 2\n"},
        {"parts/bad.txt", "\natlas base\nframe a.png 4 4 look=wavy\n"},
        {"parts/loop.txt", "include loop.txt\n"},
    };
    // Takes the place of the file system: returning false means there is no such file. The parser
    // asks for a path already joined to the including file's folder, so "include ui.txt" in
    // parts/main.txt looks up parts/ui.txt.
    IncludeReader reader = [&](const std::string& path, std::string& text) {
        auto it = files.find(path);
        if (it == files.end()) return false;
        text = it->second;
        return true;
    };
    const std::string head = "atlas base ld/base.png ld/base.plist\nframe a.png 4 4\n";
    Manifest m;
    std::string error;
    // The included text says "atlas base" without paths, which reopens the atlas declared in the
    // main file instead of declaring another. Its frame therefore comes second there, after a.png,
    // and "own" becomes the second atlas.
    ASSERT_TRUE(parseManifest(head + "include ui.txt\n", "parts/main.txt", m, error, reader)) << error;
    ASSERT_EQ(2u, m.atlases.size());
    ASSERT_EQ(2u, m.atlases[0].frames.size());
    EXPECT_EQ("ui.png", m.atlases[0].frames[1].name);
    // An atlas remembers the file that declared it, not the file the read began with.
    EXPECT_EQ("parts/ui.txt", m.atlases[1].source);

    const struct {
        std::string text;
        std::string error;
    } bad[] = {
        {head + "include bad.txt\n", "parts/bad.txt:3: look must be"},
        {head + "include gone.txt\n", "parts/main.txt:3: cannot read included file parts/gone.txt"},
        {head + "include loop.txt\n", "nested too deep"},
        {head + "include ui.txt\nframe b.png 1 1\n", "parts/main.txt:4: frame before any atlas"},
        {head + "include ui.txt\ninclude ui.txt\n", "frame 'ui.png' twice in atlas 'base'"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        // The manifest still holds the good read from above; only the result and the message
        // matter here.
        EXPECT_FALSE(parseManifest(c.text, "parts/main.txt", m, error, reader));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AssetgenManifest, BadRecordsNameTheLineAndTheReason) {
    const std::string atlas = "atlas a x.png x.plist\n";
    // The reason is only a part of the expected message, while the line must match exactly. An
    // atlas without frames is reported on the line that declares it, though its lack shows only
    // later. Equal frame names are refused when one atlas lies in a folder below the other's,
    // whereas the first test allows them in sibling folders.
    struct Case {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"frame a.png 1 1\n", 1, "frame before any atlas"},
        {atlas + "frame a.png 0 10\n", 2, "1..4096"},
        {atlas + "frame a.png 4097 10\n", 2, "1..4096"},
        {atlas + "frame a.png 10 ten\n", 2, "1..4096"},
        {atlas + "frame a.png 10 10 color=zz0000\n", 2, "six hex digits"},
        {atlas + "frame a.png 10 10 look=wavy\n", 2, "look must be"},
        {atlas + "frame a.png 10 10 label=\"open\n", 2, "unclosed quote"},
        {atlas + "frame a.png 10 10 shape=round\n", 2, "unknown option 'shape' for look tile"},
        {"atlas b\n", 1, "'b' is not declared before"},
        {"atlas c ld/android/c.png ld/android/c.plist\nframe x.png 1 1\n"
         "atlas m ld/android/m1/m.png ld/android/m1/m.plist\nframe x.png 1 1\n",
         4, "also in atlas 'c'"},
        {"include x.txt\n", 1, "include is not available"},
        {atlas + "frame a.png 10 10 color=ffffff color=000000\n", 2, "given twice"},
        {atlas + "frame a.png 1 1\nframe a.png 2 2\n", 3, "twice in atlas"},
        {"atlas a x.jpg x.plist\n", 1, ".png or .pvr.ccz"},
        {"atlas a ../x.png x.plist\n", 1, "bad pack path"},
        {"atlas a /x.png x.plist\n", 1, "bad pack path"},
        {atlas + "frame a.png 1 1\natlas b x.png y.plist\n", 3, "written by an earlier record"},
        {atlas + "frame a.png 1 1\natlas a y.png y.plist\n", 3, "declared twice"},
        {atlas, 1, "has no frames"},
        {"font f.fnt size=20\n", 1, "needs color"},
        {"font f.txt color=ffffff\n", 1, "must end in .fnt"},
        {"font f.fnt color=ffffff size=2\n", 1, "size must be"},
        {"sound s.ogg bell 1\n", 1, "sound kind"},
        {"sound s.wav click 1\n", 1, "must end in .ogg"},
        {"sound s.ogg click -1\n", 1, "variant"},
        {"copy c.ttf italic\n", 1, "regular|bold"},
        {"link a.pvr.ccz /abs/b.pvr.ccz\n", 1, "relative"},
        {"\n\nbogus thing\n", 3, "unknown record 'bogus'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Manifest m;
        // One empty atlas serves as a marker: if the parser cleared or filled the manifest before
        // it was sure of success, the count at the end would change.
        m.atlases.resize(1);
        std::string error;
        // No include reader is passed, which is what makes the include record in the table fail.
        ASSERT_FALSE(parseManifest(c.text, "m.txt", m, error));
        // Position 0 means that the message begins with the file and line, not merely that it
        // mentions them.
        EXPECT_EQ(0u, error.find("m.txt:" + std::to_string(c.line) + ": ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        EXPECT_EQ(1u, m.atlases.size()) << "a failed read leaves the manifest untouched";
    }
}

// v & (v - 1) clears the lowest set bit, so nothing is left of a power of two: 64 & 63 is 0, but
// 96 & 95 is 64. Zero would pass that test as well, hence v > 0.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST(AssetgenPacker, PlacesEverythingInsideWithoutOverlap) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::pair<int, int>> sizes;
        const int count = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < count; ++i)
            sizes.emplace_back(1 + static_cast<int>(rng() % 300), 1 + static_cast<int>(rng() % 300));
        int w = 0, h = 0;
        std::vector<Placement> at;
        // The arguments are a padding of 2 and a largest side of 4096. Packing must succeed for
        // any draw: even 60 items of 300x300 go 13 to a row with their padding, and five rows take
        // about 1510 in height.
        ASSERT_TRUE(shelfPack(sizes, 2, 4096, w, h, at));
        ASSERT_EQ(sizes.size(), at.size());
        EXPECT_TRUE(powerOfTwo(w) && powerOfTwo(h)) << w << "x" << h;
        for (size_t i = 0; i < sizes.size(); ++i) {
            auto [fw, fh] = sizes[i];
            // The padding is needed only between items, so one may touch the texture's border.
            EXPECT_TRUE(at[i].x >= 0 && at[i].y >= 0 && at[i].x + fw <= w && at[i].y + fh <= h) << "item " << i;
            // Looking only at earlier items checks each pair once and never an item against
            // itself.
            for (size_t j = 0; j < i; ++j) {
                // A gap on one axis is enough. An item at x = 0 that is 10 wide is clear of a
                // neighbour starting at x = 12, but not of one at x = 11 unless they are apart in
                // y.
                auto [ow, oh] = sizes[j];
                // the padding must separate neighbours too
                bool apart = at[i].x + fw + 2 <= at[j].x || at[j].x + ow + 2 <= at[i].x ||
                             at[i].y + fh + 2 <= at[j].y || at[j].y + oh + 2 <= at[i].y;
                ASSERT_TRUE(apart) << "items " << i << " and " << j << " in round " << round;
            }
        }
    }
}

TEST(AssetgenPacker, PicksTheSmallestTextureAndRefusesWhatCannotFit) {
    // Stacking does not save the pair of 512x512 either: 512 + 2 + 512 = 1026 is too high for 1024
    // as well as too wide. In the case of three frames the small ones go below the large one,
    // where 1536 + 2 + 420 = 1958 still fits 2048. The 1x1 beside a full 4096x4096 has no room
    // left at all.
    struct Case {
        std::vector<std::pair<int, int>> sizes;
        bool fits;
        int w, h;
    } cases[] = {
        {{{512, 512}}, true, 512, 512},
        {{{510, 512}, {510, 512}}, true, 1024, 512},  // 510 + 2 padding + 510 fits one row
        {{{512, 512}, {512, 512}}, true, 2048, 512},  // the padding pushes the second beyond 1024
        {{{2048, 1536}, {240, 420}, {96, 96}}, true, 2048, 2048},
        {{{100, 30}}, true, 128, 32},
        {{{4097, 10}}, false, 0, 0},
        {{{4096, 4096}, {1, 1}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        std::vector<Placement> at;
        bool ok = shelfPack(c.sizes, 2, 4096, w, h, at);
        EXPECT_EQ(c.fits, ok) << c.sizes.size() << " items, first " << c.sizes[0].first << "x" << c.sizes[0].second;
        // The sizes of a refused case are only fillers in the table, so they are not compared.
        if (ok && c.fits) {
            EXPECT_EQ(c.w, w);
            EXPECT_EQ(c.h, h);
        }
    }
}

// Every sound kind renders, to numbers only, and to the same samples each
// time: the pack is built twice in CI and an unchanged file keeps its date.
TEST(AssetgenSounds, EveryKindRendersTheSameSamplesEachTime) {
    // SoundKind::Music is not in this list: its variant has to name an existing piece, which the
    // next test covers. A new kind must be added here by hand to be covered.
    const SoundKind kinds[] = {SoundKind::Jingle, SoundKind::Click,   SoundKind::Tick,    SoundKind::Whoosh,
                               SoundKind::Accent, SoundKind::Riser,   SoundKind::Chime,   SoundKind::Coins,
                               SoundKind::Wood,   SoundKind::Sparkle, SoundKind::Fanfare, SoundKind::Tap,
                               SoundKind::Boom,   SoundKind::Gong,    SoundKind::Bubble};
    for (SoundKind k : kinds) {
        for (int variant : {0, 1, 11}) {
            SoundSpec sound{"s.ogg", k, variant, 1};
            SCOPED_TRACE(std::to_string(static_cast<int>(k)) + "/" + std::to_string(variant));
            const std::vector<float> a = renderSound(sound), b = renderSound(sound);
            ASSERT_FALSE(a.empty());
            // The samples must be exactly equal, with no tolerance. Comparing inside EXPECT_TRUE
            // keeps long lists of samples out of the failure message.
            EXPECT_TRUE(a == b) << "two renders differ";
            size_t bad = 0;
            // Infinities count as bad too. They need this check of their own, because two equal
            // infinities pass the comparison above.
            for (float x : a) bad += std::isfinite(x) ? 0 : 1;
            EXPECT_EQ(0u, bad) << "samples that are not numbers";
        }
    }
}

TEST(AssetgenSounds, AMusicThatNamesNoPieceIsAnErrorAndWritesNothing) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "assetgen_sound_error";
    // A folder left by an earlier run could already hold the file and spoil the check that nothing
    // was written.
    std::filesystem::remove_all(root);
    Output out;
    out.root = root;
    std::string error;
    // Pieces are numbered from 0, so the count itself is the first variant that names none.
    EXPECT_FALSE(buildSound(out, SoundSpec{"sound/x.ogg", SoundKind::Music, musicPieceCount(), 1}, error));
    EXPECT_NE(std::string::npos, error.find("no such piece")) << error;
    EXPECT_FALSE(std::filesystem::exists(root / "sound/x.ogg"));
}

// The fill by scanlines must cover exactly the samples a plain
// point-in-polygon test (even-odd, 4 x 4 samples a pixel) finds inside.
TEST(AssetgenShapes, PolygonFillMatchesThePointTestSampleForSample) {
    // The slow but simple yardstick: it tests each sample against every edge and keeps no state
    // between samples, so it is easy to check by eye.
    auto reference = [](int w, int h, const std::vector<Point>& pts) {
        Mask m{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0)};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in both directions.
                        const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
                        bool in = false;
                        // j trails i by one and starts at the last point, so the edge that closes
                        // the shape is included.
                        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                            const Point& a = pts[i];
                            const Point& b = pts[j];
                            // Each edge crossed to the right of the sample flips inside and
                            // outside. Using > on both ends counts a corner shared by two edges
                            // consistently, and it skips horizontal edges, so the division by b.y
                            // - a.y never sees zero.
                            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
                        }
                        hits += in ? 1 : 0;
                    }
                }
                // Sixteen hits give 255, and the integer division rounds down: 8 hits give 127.
                m.a[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(hits * 255 / 16);
            }
        }
        return m;
    };
    std::vector<Point> star;  // concave, with points on sample centres and beyond the box
    // The points alternate between radius 26 and 9, 36 degrees apart. The first lies at x = 20.125
    // + 26 = 46.125, beyond the mask's width of 40, so clipping is tested as well.
    for (int i = 0; i < 10; ++i) {
        const float a = 3.14159265f * i / 5.0f, r = i % 2 ? 9.0f : 26.0f;
        star.push_back({20.125f + r * std::cos(a), 18.0f + r * std::sin(a)});
    }
    // The square's corners fall exactly on samples, where the fill has to break ties as the point
    // test does. The bow tie crosses itself, and the sliver is at most 0.2 high, so few samples or
    // none hit it in each column.
    const struct Case {
        const char* what;
        int w, h;
        std::vector<Point> pts;
    } cases[] = {
        {"square on sample centres", 12, 10, {{2.125f, 1.125f}, {9.125f, 1.125f}, {9.125f, 8.375f}, {2.125f, 8.375f}}},
        {"star crossing the edges", 40, 36, star},
        {"bow tie (self-crossing)", 30, 20, {{1, 1}, {29, 19}, {29, 1}, {1, 19}}},
        {"sliver", 50, 8, {{0, 3.9f}, {50, 4.0f}, {0, 4.1f}}},
        {"too few points", 8, 8, {{1, 1}, {6, 6}}},
    };
    for (const Case& c : cases) {
        // Fewer than three points enclose nothing, so the expected mask is all zero without
        // running the point test.
        const Mask want = c.pts.size() < 3 ? Mask{c.w, c.h, std::vector<uint8_t>(static_cast<size_t>(c.w) * c.h, 0)}
                                            : reference(c.w, c.h, c.pts);
        const Mask got = polygonMask(c.w, c.h, c.pts);
        // Must hold before the loop below, which uses one index for both masks.
        ASSERT_EQ(got.a.size(), want.a.size()) << c.what;
        // Counting first gives one message for a shape instead of one for each differing pixel.
        int wrong = 0;
        for (size_t i = 0; i < got.a.size(); ++i) wrong += got.a[i] != want.a[i] ? 1 : 0;
        EXPECT_EQ(wrong, 0) << c.what << ": " << wrong << " pixels differ from the point test";
    }
}

}  // namespace
