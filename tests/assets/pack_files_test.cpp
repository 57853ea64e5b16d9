// The generated pack itself: atlases where the game looks for them, frame
// lists that match their textures, archives keyed with the build key, fonts
// that parse, sounds of the right length and level.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <set>
#include <sstream>

#include "engine/archive.h"
#include "engine/fonts.h"
#include "engine/textures.h"
#include "pack_reader.h"
#include "rules/sound.h"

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

// ---- sounds -------------------------------------------------------------------
// The pack's OGG files decoded as the game's mixer would: lengths, peaks and
// loudness are measured on what a player hears, after the lossy encoding.

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> pcm;  // the first channel
    double seconds() const { return rate > 0 ? static_cast<double>(pcm.size()) / rate : 0.0; }
};

std::optional<Decoded> decodeOgg(const fs::path& p) {
    OggVorbis_File vf;
    if (ov_fopen(p.string().c_str(), &vf) != 0) return std::nullopt;
    Decoded d;
    const vorbis_info* vi = ov_info(&vf, -1);
    d.channels = vi->channels;
    d.rate = vi->rate;
    int section = 0;
    for (;;) {
        float** buf = nullptr;
        long n = ov_read_float(&vf, &buf, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return std::nullopt;
        }
        if (n == 0) break;
        d.pcm.insert(d.pcm.end(), buf[0], buf[0] + n);
    }
    ov_clear(&vf);
    return d;
}

// Loudness of the active part, in dBFS: the mean power of the 25 ms windows
// that come within 20 dB of the clip's loudest window. Silence before, after
// and between the hits of an effect does not count, so a short click and a
// minute of music are compared on what sounds.
double activeDb(const std::vector<float>& pcm, long rate) {
    const size_t win = static_cast<size_t>(rate / 40);
    std::vector<double> power;
    for (size_t i = 0; i + win <= pcm.size(); i += win) {
        double sum = 0;
        for (size_t k = i; k < i + win; ++k) sum += static_cast<double>(pcm[k]) * pcm[k];
        power.push_back(sum / static_cast<double>(win));
    }
    if (power.empty()) return -200;
    const double top = *std::max_element(power.begin(), power.end());
    double sum = 0;
    int n = 0;
    for (double w : power)
        if (w > 0 && w >= top / 100) sum += w, ++n;
    return n ? 10 * std::log10(sum / n) : -200;
}

constexpr const char* kJingle = "sound/Android/BGM/win_jingle1.ogg";

struct PackSound {
    std::string rel;
    bool music;  // a looping background music (the jingle is not one)
    Decoded d;
};

// Every sound of the game's two lists, decoded once for all the tests below.
const std::vector<PackSound>& packSounds() {
    static const std::vector<PackSound> all = [] {
        std::vector<PackSound> v;
        for (const char* rel : bgm_name_list) {
            auto d = decodeOgg(assetRoot() / rel);
            v.push_back({rel, std::string(rel) != kJingle, d ? *d : Decoded{}});
        }
        for (const char* rel : se_name_list) {
            auto d = decodeOgg(assetRoot() / rel);
            v.push_back({rel, false, d ? *d : Decoded{}});
        }
        return v;
    }();
    return all;
}

TEST(PackSounds, AreMonoVorbisOfTheirLengths) {
    for (const PackSound& s : packSounds()) {
        SCOPED_TRACE(s.rel);
        ASSERT_FALSE(s.d.pcm.empty()) << "missing or not Ogg Vorbis";
        EXPECT_EQ(1, s.d.channels);
        EXPECT_EQ(22050, s.d.rate);
        const double secs = s.d.seconds();
        if (s.music) {
            // A player keeps a machine open for an hour: a minute or more before it comes round.
            EXPECT_GE(secs, 60.0) << "background music of " << secs << " s";
        } else if (s.rel == kJingle) {
            // Heard once over a big-win plate of 410 frames (6.8 s).
            EXPECT_TRUE(secs >= 3.0 && secs <= 10.0) << "jingle of " << secs << " s";
        } else {
            EXPECT_TRUE(secs >= 0.04 && secs <= 2.5) << "effect of " << secs << " s";
        }
    }
}

TEST(PackSounds, NeverClip) {
    for (const PackSound& s : packSounds()) {
        float peak = 0;
        for (float x : s.d.pcm) peak = std::max(peak, std::fabs(x));
        // 0.94 is -0.5 dBFS: room for the mixer's resampling too.
        EXPECT_LT(peak, 0.94f) << s.rel << " peaks at " << 20 * std::log10(peak) << " dBFS";
        EXPECT_GT(peak, 0.1f) << s.rel << " is nearly silent";
    }
}

// The game plays every effect over some music (reel stops and coins over a
// machine's music, buttons over the lobby's, gates over the bonus music) at
// the same channel volumes, so every clip's active loudness must sit within
// 3 dB of the music's average.
TEST(PackSounds, EffectsAndMusicShareOneLoudness) {
    double music_sum = 0;
    int music_n = 0;
    for (const PackSound& s : packSounds())
        if (s.music) music_sum += activeDb(s.d.pcm, s.d.rate), ++music_n;
    ASSERT_GT(music_n, 0);
    const double music_db = music_sum / music_n;
    EXPECT_TRUE(music_db > -24 && music_db < -12) << "music at " << music_db << " dBFS";
    for (const PackSound& s : packSounds()) {
        const double db = activeDb(s.d.pcm, s.d.rate);
        EXPECT_NEAR(music_db, db, 3.0) << s.rel << " at " << db << " dBFS against the music's " << music_db;
    }
}

// A looping music must not click where it comes round: the step from its
// last sample to its first is no larger than the steps just before and after.
TEST(PackSounds, MusicDoesNotClickWhereItLoops) {
    for (const PackSound& s : packSounds()) {
        const std::vector<float>& x = s.d.pcm;
        const size_t around = static_cast<size_t>(s.d.rate / 50);  // 20 ms each side
        if (!s.music || x.size() < 4 * around) continue;
        float local = 0;
        for (size_t i = 1; i < around; ++i) {
            local = std::max(local, std::fabs(x[i] - x[i - 1]));
            local = std::max(local, std::fabs(x[x.size() - i] - x[x.size() - i - 1]));
        }
        const float seam = std::fabs(x.front() - x.back());
        EXPECT_LE(seam, local) << s.rel << ": the loop jumps by " << seam << ", the steps around it by at most "
                               << local;
        // Music that played through its loop point from silence would prove nothing here.
        EXPECT_GT(local, 0.001f) << s.rel << " is silent at its loop point";
    }
}

// In-place radix-2 FFT (size a power of two); `inverse` without the 1/n.
void fft(std::vector<std::complex<double>>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = 2 * M_PI / static_cast<double>(len) * (inverse ? 1 : -1);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// The strongest likeness of a piece to itself shifted by 1 s up to half its
// length: 1 for a piece that is a shorter loop played over and over.
double strongestSelfLikeness(const std::vector<float>& pcm, long rate, double& at_s) {
    constexpr int kDecimate = 8;  // 2.8 kHz keeps the tunes and the drums
    std::vector<double> x;
    for (size_t i = 0; i + kDecimate <= pcm.size(); i += kDecimate) {
        double sum = 0;
        for (int k = 0; k < kDecimate; ++k) sum += pcm[i + k];
        x.push_back(sum / kDecimate);
    }
    const size_t n = x.size();
    size_t size = 1;
    while (size < 2 * n) size <<= 1;
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < n; ++i) a[i] = x[i];
    fft(a, false);
    for (auto& v : a) v = v * std::conj(v);
    fft(a, true);
    std::vector<double> energy(n + 1, 0.0);  // prefix sums of x^2
    for (size_t i = 0; i < n; ++i) energy[i + 1] = energy[i] + x[i] * x[i];
    const double r = static_cast<double>(rate) / kDecimate;
    double best = 0;
    for (size_t lag = static_cast<size_t>(r); lag < n / 2; ++lag) {
        const double e1 = energy[n - lag], e2 = energy[n] - energy[lag];
        const double c = a[lag].real() / static_cast<double>(size) / std::sqrt(e1 * e2);
        if (c > best) best = c, at_s = static_cast<double>(lag) / r;
    }
    return best;
}

TEST(PackSounds, MusicDoesNotRepeatAShortLoop) {
    for (const PackSound& s : packSounds()) {
        if (!s.music || s.d.pcm.empty()) continue;
        double at_s = 0;
        const double likeness = strongestSelfLikeness(s.d.pcm, s.d.rate, at_s);
        EXPECT_LT(likeness, 0.85) << s.rel << " repeats itself after " << at_s << " s (likeness " << likeness << ")";
    }
}

}  // namespace
