// The PNG writer and the render target's save.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render_target.h"

#include "support/game_fixture.h"  // makeTempDir: one folder per test process

using namespace eng;
namespace fs = std::filesystem;

namespace {

// PNG stores its numbers big-endian, so the bytes are joined by shifts whatever the host order: 00
// 00 00 0d gives 13. Each shifted byte is widened first, because a top byte of 0x80 or more
// shifted by 24 would not fit a signed int. The caller must have four bytes at p.
uint32_t be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
    bool crc_ok;
};

// Splits a PNG file into its chunks after checking the signature.
bool readPng(const std::string& path, std::vector<Chunk>& out) {
    // A file that cannot be opened leaves the vector empty, so the size test below turns it into
    // false.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 8 || std::memcmp(b.data(), sig, 8) != 0) return false;
    size_t at = 8;
    // 12 is the smallest chunk: four bytes each for length, type and CRC. An IHDR with 13 data
    // bytes moves at from 8 to 33.
    while (at + 12 <= b.size()) {
        const uint32_t len = be32(&b[at]);
        if (at + 12 + len > b.size()) return false;
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(&b[at + 4]), 4);
        c.data.assign(b.begin() + static_cast<long>(at + 8), b.begin() + static_cast<long>(at + 8 + len));
        // The CRC covers the type and the data but not the length field, hence the start at at + 4
        // and len + 4 bytes.
        const uLong crc = crc32(0L, &b[at + 4], len + 4);
        // A wrong CRC is recorded, not treated as a failed read, so the test can name the chunk it
        // belongs to.
        c.crc_ok = crc == be32(&b[at + 8 + len]);
        out.push_back(std::move(c));
        at += 12 + len;
    }
    // Fewer than 12 bytes left over end the loop early and make the file malformed.
    return at == b.size();
}

class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogEcho(false);
        Director::instance().reset();
        Director::instance().setBackend(createHeadlessBackend());
        dir = makeTempDir("core-png");
        // Tests of one process share this folder, so files of an earlier test are cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Director::instance().reset();
        FileUtils::instance().setWritablePath("");
        fs::remove_all(dir);
    }
    std::string dir;
};

TEST_F(PngTest, WrittenFileHasHeaderAndInflatesToTheRows) {
    const int w = 5, h = 3;
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    // The 60 bytes all differ, even after wrapping at 256 (byte 37 is 259, stored as 3), so a
    // shifted or swapped row cannot compare equal.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    const std::string path = dir + "/out.png";
    ASSERT_TRUE(writePng(path, w, h, rgba.data()));

    std::vector<Chunk> chunks;
    ASSERT_TRUE(readPng(path, chunks));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    for (const Chunk& c : chunks) EXPECT_TRUE(c.crc_ok) << c.type;
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(be32(&chunks[0].data[0]), static_cast<uint32_t>(w));
    EXPECT_EQ(be32(&chunks[0].data[4]), static_cast<uint32_t>(h));
    EXPECT_EQ(chunks[0].data[8], 8);  // bits per channel
    EXPECT_EQ(chunks[0].data[9], 6);  // RGBA

    // Three rows of 21 bytes make 63. The 16 spare bytes let a slightly longer stream inflate and
    // fail on its length below.
    std::vector<uint8_t> raw(static_cast<size_t>((w * 4 + 1) * h) + 16);
    uLongf raw_len = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_len, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
    ASSERT_EQ(raw_len, static_cast<uLongf>((w * 4 + 1) * h)) << "one filter byte and w*4 bytes a row";
    for (int y = 0; y < h; ++y) {
        // Filter type 0 stores a row unchanged, which is why its bytes can be compared directly
        // with rgba.
        EXPECT_EQ(raw[static_cast<size_t>(y * (w * 4 + 1))], 0) << "row " << y;
        EXPECT_EQ(0, std::memcmp(&raw[static_cast<size_t>(y * (w * 4 + 1) + 1)], &rgba[static_cast<size_t>(y * w * 4)],
                                 static_cast<size_t>(w * 4)))
            << "row " << y;
    }
}

TEST_F(PngTest, RefusesEmptyPicturesAndUnwritablePaths) {
    const uint8_t px[4] = {1, 2, 3, 4};
    EXPECT_FALSE(writePng(dir + "/a.png", 0, 1, px));
    EXPECT_FALSE(writePng(dir + "/a.png", 1, 1, nullptr));
    EXPECT_FALSE(writePng(dir + "/no/such/folder/a.png", 1, 1, px));
    // The same folder and pixels work here, so each refusal above comes from the one argument that
    // differs.
    EXPECT_TRUE(writePng(dir + "/a.png", 1, 1, px));
}

TEST_F(PngTest, RenderTargetSavesIntoWritableFolderAndCallsBackNextFrame) {
    FileUtils::instance().setWritablePath(dir + "/save");
    Director::instance().runWithScene(Scene::create());
    std::unique_ptr<RenderTarget> rt = RenderTarget::create(48, 32);
    rt->captureRunningScene();
    ASSERT_EQ(rt->getPixels().size(), 48u * 32u * 4u);
    int calls = 0;
    bool ok = false;
    std::string saved;
    rt->saveToFile("screenshot.png", [&](bool good, const std::string& path) {
        ++calls;
        ok = good;
        saved = path;
    });
    EXPECT_EQ(calls, 0) << "the callback waits for the next frame";
    Director::instance().tick();
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(saved, dir + "/save/screenshot.png");
    std::vector<Chunk> chunks;
    ASSERT_TRUE(readPng(saved, chunks));
    EXPECT_EQ(be32(&chunks[0].data[0]), 48u);

    FileUtils::instance().setWritablePath("");
    // ok is still true from the first save, so false below also proves that this callback ran.
    rt->saveToFile("x.png", [&](bool good, const std::string&) { ok = good; });
    Director::instance().tick();
    EXPECT_FALSE(ok) << "no writable folder";
}

}  // namespace
