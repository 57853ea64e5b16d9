// The texture archive codec: round trips, and every kind of bad input gives
// its status (never a crash, never a half-filled image).
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "engine/archive.h"
#include "pack_reader.h"

namespace {

using eng::ArchiveStatus;
using eng::DecodedImage;

// Encodes small generated pictures, decodes them whole or reduced, and then repeats this with
// altered bytes, keys and sizes to pin the status of each failure. The tests rely on this layout:
// the magic at byte 0, then 32-bit values, lowest byte first, for version at 4, width at 8, height
// at 12, key check at 16 and payload length at 20, with the payload from byte 24. peekArchive
// judges only what the header and the total length can tell, while decodeArchive also has to
// unscramble and inflate the payload. A changed layout means changing the offsets in the damage
// and random-byte tests too.
constexpr size_t kHeader = 24;

// The same size and seed give the same pixels, so a failure can be repeated. In the flat half i /
// 4 is the pixel's index, so the four bytes of a pixel share one value from 0 to 6.
DecodedImage makeImage(int w, int h, uint32_t seed) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    std::mt19937 rng(seed);
    // Half noise, half flat: both the incompressible and the easy case.
    for (size_t i = 0; i < img.rgba.size(); ++i)
        img.rgba[i] = i < img.rgba.size() / 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i / 4 % 7);
    return img;
}

// Overwrites four bytes in place, lowest first, so 17 becomes 11 00 00 00 in hex. The buffer must
// already reach at + 4.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(ArchiveCodec, RoundTripKeepsEveryPixel) {
    // The sizes include a single pixel and odd sides. In zlib's terms level 0 stores without
    // compressing, 9 compresses hardest and -1 is the default.
    struct Case {
        int w, h, level;
    } cases[] = {{1, 1, 6}, {3, 5, 6}, {64, 32, 0}, {257, 3, 9}, {128, 128, -1}};
    const eng::ArchiveKey key = packtest::buildKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " level " << c.level);
        // The seed comes from the size, so each case has its own repeatable noise: 3x5 gives 3 *
        // 31 + 5 = 98.
        DecodedImage in = makeImage(c.w, c.h, static_cast<uint32_t>(c.w * 31 + c.h));
        std::vector<uint8_t> bytes = eng::encodeArchive(in, key, c.level);
        ASSERT_GT(bytes.size(), kHeader);
        // The magic is stored unscrambled, so a file can be recognised without the key.
        EXPECT_EQ(0, std::memcmp(bytes.data(), "SLTA", 4));

        int w = 0, h = 0;
        EXPECT_EQ(ArchiveStatus::Ok, eng::peekArchive(bytes, key, w, h));
        EXPECT_EQ(c.w, w);
        EXPECT_EQ(c.h, h);
        DecodedImage out;
        ASSERT_EQ(ArchiveStatus::Ok, eng::decodeArchive(bytes, key, out));
        EXPECT_EQ(c.w, out.width);
        EXPECT_EQ(c.h, out.height);
        EXPECT_EQ(in.rgba, out.rgba);
    }
}

TEST(ArchiveCodec, PayloadIsNotPlainZlib) {
    const eng::ArchiveKey key = packtest::buildKey();
    DecodedImage in = makeImage(32, 32, 7);
    std::vector<uint8_t> bytes = eng::encodeArchive(in, key, 6);
    // Inflating the stored payload as it is must not give the pixels back.
    std::vector<uint8_t> raw(in.rgba.size());
    // uncompress takes the buffer's capacity here and replaces it with the length it wrote.
    uLongf raw_len = static_cast<uLongf>(raw.size());
    int rc = uncompress(raw.data(), &raw_len, bytes.data() + kHeader, static_cast<uLong>(bytes.size() - kHeader));
    // Either outcome passes: zlib refusing the bytes, or inflating them to something else. The
    // buffer has the exact picture size, so a plain stream would fit and be caught.
    EXPECT_FALSE(rc == Z_OK && raw == in.rgba);

    // And another key scrambles the same picture differently.
    eng::ArchiveKey other = key;
    // One flipped bit is enough to make a different key.
    other.w[2] ^= 0x10000u;
    std::vector<uint8_t> again = eng::encodeArchive(in, other, 6);
    // Scrambling must not change the length. The comparison below starts after the header, because
    // the key check there may differ by itself and would hide two equal payloads.
    ASSERT_EQ(bytes.size(), again.size());
    EXPECT_NE(std::vector<uint8_t>(bytes.begin() + kHeader, bytes.end()),
              std::vector<uint8_t>(again.begin() + kHeader, again.end()));
}

TEST(ArchiveCodec, AnyChangedKeyWordIsWrongKey) {
    const eng::ArchiveKey key = packtest::buildKey();
    std::vector<uint8_t> bytes = eng::encodeArchive(makeImage(8, 8, 1), key);
    for (int word = 0; word < 4; ++word) {
        // The lowest and highest bit of each of the four words make eight wrong keys, so a check
        // that drops a word or one end of it is noticed.
        for (uint32_t bit : {1u, 0x80000000u}) {
            SCOPED_TRACE(testing::Message() << "word " << word << " bit " << bit);
            eng::ArchiveKey wrong = key;
            wrong.w[word] ^= bit;
            int w = -1, h = -1;
            EXPECT_EQ(ArchiveStatus::WrongKey, eng::peekArchive(bytes, wrong, w, h));
            EXPECT_EQ(-1, w);  // untouched unless Ok
            DecodedImage out;
            // 99 is a marker: a decode that wrote the header's width before checking the key would
            // replace it.
            out.width = 99;
            EXPECT_EQ(ArchiveStatus::WrongKey, eng::decodeArchive(bytes, wrong, out));
            EXPECT_EQ(99, out.width);
            EXPECT_TRUE(out.rgba.empty());
        }
    }
}

TEST(ArchiveCodec, EveryShorterPrefixIsTruncated) {
    const eng::ArchiveKey key = packtest::buildKey();
    std::vector<uint8_t> bytes = eng::encodeArchive(makeImage(16, 16, 3), key);
    // Starts at 1 because an empty input is BadMagic, as checked after the loop. A prefix of one
    // to three bytes holds part of the right magic and must still be Truncated. The last prefix
    // lacks a single payload byte, so even peekArchive has to compare the payload length with what
    // is there.
    for (size_t len = 1; len < bytes.size(); ++len) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(len));
        int w, h;
        DecodedImage out;
        ASSERT_EQ(ArchiveStatus::Truncated, eng::peekArchive(cut, key, w, h)) << "prefix of " << len << " bytes";
        ASSERT_EQ(ArchiveStatus::Truncated, eng::decodeArchive(cut, key, out)) << "prefix of " << len << " bytes";
    }
    DecodedImage out;
    EXPECT_EQ(ArchiveStatus::BadMagic, eng::decodeArchive({}, key, out));
}

TEST(ArchiveCodec, DamageGivesItsStatus) {
    const eng::ArchiveKey key = packtest::buildKey();
    const std::vector<uint8_t> good = eng::encodeArchive(makeImage(16, 16, 5), key);
    // The two verdicts differ where only the payload can reveal the damage. With width 17 instead
    // of 16 the header is still plausible, but the pixels need 17 * 16 * 4 = 1088 bytes and the
    // stream holds 1024. A trailing byte already fails the peek, because the total length no
    // longer matches the header.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        ArchiveStatus peek;    // header-only verdict
        ArchiveStatus decode;  // full verdict
    } cases[] = {
        {"first magic byte", [](auto& b) { b[0] = 'X'; }, ArchiveStatus::BadMagic, ArchiveStatus::BadMagic},
        {"version 2", [](auto& b) { putU32(b, 4, 2); }, ArchiveStatus::Corrupt, ArchiveStatus::Corrupt},
        {"width 0", [](auto& b) { putU32(b, 8, 0); }, ArchiveStatus::Corrupt, ArchiveStatus::Corrupt},
        {"height beyond the limit",
         [](auto& b) { putU32(b, 12, eng::kArchiveMaxSide + 1); }, ArchiveStatus::Corrupt, ArchiveStatus::Corrupt},
        // far more pixels than a payload this small could inflate to
        {"huge size, tiny payload",
         [](auto& b) {
             // Neither side exceeds the limit, so it is the area against the payload length that
             // must be refused, before memory is taken for it.
             putU32(b, 8, eng::kArchiveMaxSide);
             putU32(b, 12, eng::kArchiveMaxSide);
         },
         ArchiveStatus::Corrupt, ArchiveStatus::Corrupt},
        {"one byte larger", [](auto& b) { putU32(b, 8, 17); }, ArchiveStatus::Ok, ArchiveStatus::Corrupt},
        {"payload byte flipped", [](auto& b) { b[b.size() / 2] ^= 0x5a; }, ArchiveStatus::Ok, ArchiveStatus::Corrupt},
        {"last byte flipped", [](auto& b) { b.back() ^= 1; }, ArchiveStatus::Ok, ArchiveStatus::Corrupt},
        {"trailing byte", [](auto& b) { b.push_back(0); }, ArchiveStatus::Corrupt, ArchiveStatus::Corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so the damage does not add up from case to case.
        std::vector<uint8_t> b = good;
        c.damage(b);
        int w, h;
        EXPECT_EQ(c.peek, eng::peekArchive(b, key, w, h));
        // A reduced decode reads the stream band by band: the same damage must
        // give the same verdict whatever the band.
        for (int reduction : {1, 2, 4, 8}) {
            DecodedImage out;
            EXPECT_EQ(c.decode, eng::decodeArchive(b, key, out, reduction)) << "reduction " << reduction;
            if (c.decode != ArchiveStatus::Ok) {
                EXPECT_TRUE(out.rgba.empty()) << "reduction " << reduction;
            }
        }
    }
}

// --- decoding at a fraction of the size -------------------------------------------------

DecodedImage pixels(int w, int h, const std::vector<std::array<uint8_t, 4>>& px) {
    // Pixels are given row by row from the top left, and the list must hold w * h of them.
    DecodedImage img;
    img.width = w;
    img.height = h;
    for (const auto& p : px) img.rgba.insert(img.rgba.end(), p.begin(), p.end());
    return img;
}

// Four bytes a pixel: in a picture 2 wide, (1, 1) starts at (1 * 2 + 1) * 4 = 12. There is no
// range check here, so callers assert the picture's size first.
std::array<uint8_t, 4> at(const DecodedImage& img, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

TEST(ArchiveCodec, ReducedDecodeAveragesBlocksByTheirAlpha) {
    const eng::ArchiveKey key = packtest::buildKey();
    // 3 x 3 at half size: one full block, a right column, a bottom row and a corner.
    const std::array<uint8_t, 4> red{255, 0, 0, 255}, clear{0, 0, 0, 0}, blue{0, 0, 255, 255},
        half_green{0, 200, 0, 128};
    const DecodedImage in = pixels(3, 3, {red, clear, blue,      //
                                          clear, clear, blue,    //
                                          half_green, red, clear});
    DecodedImage out;
    // Alpha is the plain mean of a block and colour is the mean weighted by alpha, both rounded to
    // the nearest. Red with three clear pixels gives 255 / 4 = 63.75, so 64. The bottom left pair
    // has alphas 128 + 255 = 383: green is 200 * 128 / 383 = 66.8, so 67, and alpha is 383 / 2 =
    // 191.5, so 192.
    ASSERT_EQ(ArchiveStatus::Ok, eng::decodeArchive(eng::encodeArchive(in, key), key, out, 2));
    ASSERT_EQ(2, out.width);
    ASSERT_EQ(2, out.height);
    ASSERT_EQ(16u, out.rgba.size());
    using P = std::array<uint8_t, 4>;
    // Clear pixels add coverage, never their black: the edge of a picture keeps its colour.
    EXPECT_EQ((P{255, 0, 0, 64}), at(out, 0, 0));
    // The right column's block holds only two pixels and is divided by two; dividing by four would
    // halve its alpha and fade the picture's edge.
    EXPECT_EQ((P{0, 0, 255, 255}), at(out, 1, 0));
    // 128 of green and 255 of red: weighted 1 : 2.
    EXPECT_EQ((P{170, 67, 0, 192}), at(out, 0, 1));
    // A block wholly clear stays clear.
    EXPECT_EQ((P{0, 0, 0, 0}), at(out, 1, 1));
}

TEST(ArchiveCodec, ReducedDecodeCoversEverySide) {
    const eng::ArchiveKey key = packtest::buildKey();
    // Output sides round up so that a partial block still gets a pixel: 17x9 at 1/4 becomes 5x3,
    // and 1x1 at 1/8 stays 1x1.
    struct Case {
        int w, h, reduction, out_w, out_h;
    } cases[] = {{16, 16, 1, 16, 16}, {16, 16, 2, 8, 8}, {16, 16, 8, 2, 2}, {17, 9, 4, 5, 3},
                 {1, 1, 8, 1, 1},     {3, 5, 3, 3, 5}};  // 3 is no power of two: taken whole
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at 1/" << c.reduction);
        DecodedImage in;
        in.width = c.w;
        in.height = c.h;
        in.rgba.assign(static_cast<size_t>(c.w) * c.h * 4, 0);
        // A flat opaque colour reduces to itself, whatever the block.
        for (size_t i = 0; i < in.rgba.size(); i += 4) {
            in.rgba[i] = 10;
            in.rgba[i + 1] = 120;
            in.rgba[i + 2] = 250;
            in.rgba[i + 3] = 255;
        }
        DecodedImage out;
        ASSERT_EQ(ArchiveStatus::Ok, eng::decodeArchive(eng::encodeArchive(in, key), key, out, c.reduction));
        EXPECT_EQ(c.out_w, out.width);
        EXPECT_EQ(c.out_h, out.height);
        ASSERT_EQ(static_cast<size_t>(c.out_w) * c.out_h * 4, out.rgba.size());
        // The last pixel comes from the smallest block: at 17x9 and 1/4 it covers only the source
        // pixel (16, 8), so counting pixels outside the picture would darken it or lower its
        // alpha.
        EXPECT_EQ((std::array<uint8_t, 4>{10, 120, 250, 255}), at(out, out.width - 1, out.height - 1));
    }
}

TEST(ArchiveCodec, RandomBytesNeverDecode) {
    const eng::ArchiveKey key = packtest::buildKey();
    std::mt19937 rng(2024);
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 199, so empty buffers and ones shorter than a header occur too.
        std::vector<uint8_t> b(rng() % 200);
        for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
        // A third of the rounds look like ours up to the payload: right magic,
        // version and key check, random sizes and bytes.
        if (round % 3 == 0 && b.size() >= kHeader) {
            std::memcpy(b.data(), "SLTA", 4);
            putU32(b, 4, 1);
            putU32(b, 8, rng() % 64 + 1);
            putU32(b, 12, rng() % 64 + 1);
            putU32(b, 16, eng::archiveKeyCheck(key));
            // The length field agrees with the buffer, which rules out Truncated and leaves only
            // the payload to fail. That is why these rounds can demand Corrupt exactly, while the
            // others only demand that decoding fails.
            putU32(b, 20, static_cast<uint32_t>(b.size() - kHeader));
        }
        DecodedImage out;
        ArchiveStatus st = eng::decodeArchive(b, key, out);
        ASSERT_NE(ArchiveStatus::Ok, st) << "round " << round;
        EXPECT_TRUE(out.rgba.empty());
        if (round % 3 == 0 && b.size() >= kHeader) {
            EXPECT_EQ(ArchiveStatus::Corrupt, st) << "round " << round;
        }
    }
}

TEST(ArchiveCodec, UnusableImagesAreNotEncoded) {
    const eng::ArchiveKey key = packtest::buildKey();
    DecodedImage short_pixels = makeImage(4, 4, 1);
    // 4 * 4 * 4 = 64 bytes are needed and 63 remain.
    short_pixels.rgba.pop_back();
    DecodedImage zero;
    DecodedImage too_wide;
    too_wide.width = eng::kArchiveMaxSide + 1;
    too_wide.height = 1;
    // The pixel count is right for the size, so the width alone is the reason for refusal.
    too_wide.rgba.resize(static_cast<size_t>(too_wide.width) * 4);
    // Encoding reports failure by an empty result. The list holds pointers so that the pictures
    // are not copied.
    for (const DecodedImage* img : {&short_pixels, &zero, &too_wide})
        EXPECT_TRUE(eng::encodeArchive(*img, key).empty()) << img->width << "x" << img->height;
}

TEST(ArchiveCodec, StatusTextsTellTheCasesApart) {
    std::set<std::string> texts;
    for (ArchiveStatus s : {ArchiveStatus::Ok, ArchiveStatus::BadMagic, ArchiveStatus::WrongKey,
                            ArchiveStatus::Truncated, ArchiveStatus::Corrupt})
        texts.insert(eng::archiveStatusText(s));
    // A set drops duplicates, so five entries mean that no two statuses share a text.
    EXPECT_EQ(5u, texts.size());
    EXPECT_EQ(0u, texts.count(""));
}

}  // namespace
