// Texture archive codec: header layout and keystream are described in archive.h.
#include "engine/archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace eng {

namespace {

constexpr uint8_t kMagic[4] = {'S', 'L', 'T', 'A'};
constexpr uint32_t kVersion = 1;
// Four magic bytes plus five 32-bit words, 4 + 5 * 4 = 24. The offsets in readHeader and the write
// order in encodeArchive both rest on this layout.
constexpr size_t kHeaderSize = 24;
// deflate never shrinks data by more than about 1032:1; a header claiming
// more pixels than its payload could ever hold is damaged, and checking it
// first keeps garbage from asking for a huge buffer.
constexpr uint64_t kMaxInflateRatio = 1032;

// Each step can be undone, so different inputs give different outputs, and 0 maps to 0. Both the
// key check and the keystream depend on it: changing a constant makes existing archives
// unreadable.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

class Keystream {
public:
    explicit Keystream(const ArchiveKey& key) {
        for (uint32_t i = 0; i < 4; ++i) s_[i] = mix(key.w[i] ^ (0x7f4a7c15u * (i + 1)));
        // From an all-zero state next() would return 0 for ever and the XOR would leave the
        // payload as it was.
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // xorshift must not start at all zeros
    }

    // XORs the stream onto `data` in place (so the same call encrypts and decrypts).
    void apply(uint8_t* data, size_t n) {
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            uint32_t k = next();
            data[i] ^= static_cast<uint8_t>(k);
            data[i + 1] ^= static_cast<uint8_t>(k >> 8);
            data[i + 2] ^= static_cast<uint8_t>(k >> 16);
            data[i + 3] ^= static_cast<uint8_t>(k >> 24);
        }
        // The last one to three bytes use up a whole word and drop its unused high bytes. For 6
        // bytes, the second word covers bytes 4 and 5 and its upper half is lost, so data fed in
        // pieces matches a single call only when every piece but the last is a multiple of four
        // long.
        if (i < n) {
            uint32_t k = next();
            for (; i < n; ++i, k >>= 8) data[i] ^= static_cast<uint8_t>(k);
        }
    }

private:
    uint32_t next() {
        // t has to be taken before s_[0] is overwritten, and s_[3] must be copied down before it
        // gets its new value.
        uint32_t t = s_[0] ^ (s_[0] << 11);
        s_[0] = s_[1];
        s_[1] = s_[2];
        s_[2] = s_[3];
        s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
        return s_[3];
    }

    uint32_t s_[4];
};

// Shifting instead of copying memory gives the same file on any host byte order; 1 is written as
// 01 00 00 00.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getU32(const uint8_t* p) {
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would
    // overflow when shifted by 24.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t payload = 0;
};

// Checks run from the most general to the most specific, so the status names the first thing that
// is wrong. h may already be filled in when a later check fails, so callers read it only on Ok.
ArchiveStatus readHeader(const std::vector<uint8_t>& bytes, const ArchiveKey& key, Header& h) {
    // Too short for the magic is "not ours"; magic present but header cut is truncation.
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        // A file holding only "SL" counts as cut short, while an empty one is BadMagic.
        if (bytes.size() < sizeof kMagic && !bytes.empty() &&
            std::memcmp(bytes.data(), kMagic, bytes.size()) == 0)
            return ArchiveStatus::Truncated;
        return ArchiveStatus::BadMagic;
    }
    if (bytes.size() < kHeaderSize) return ArchiveStatus::Truncated;
    const uint8_t* p = bytes.data();
    if (getU32(p + 4) != kVersion) return ArchiveStatus::Corrupt;
    h.width = getU32(p + 8);
    h.height = getU32(p + 12);
    h.payload = getU32(p + 20);
    // Tested before the sizes, so an archive made with another key reports WrongKey even if its
    // other fields are bad too.
    if (getU32(p + 16) != archiveKeyCheck(key)) return ArchiveStatus::WrongKey;
    if (h.width == 0 || h.height == 0 || h.width > static_cast<uint32_t>(kArchiveMaxSide) ||
        h.height > static_cast<uint32_t>(kArchiveMaxSide))
        return ArchiveStatus::Corrupt;
    // Cannot wrap below zero, since shorter input was turned away above.
    const uint64_t have = bytes.size() - kHeaderSize;
    if (have < h.payload) return ArchiveStatus::Truncated;
    if (have > h.payload) return ArchiveStatus::Corrupt;  // trailing bytes: not what the generator wrote
    // Worked in 64 bits so that neither product overflows. A payload of 100 bytes allows 100 *
    // 1032 + 64 = 103264 bytes of pixels: 160 x 160 (102400) passes, 161 x 161 (103684) does not.
    const uint64_t pixels = static_cast<uint64_t>(h.width) * h.height * 4;
    if (pixels > static_cast<uint64_t>(h.payload) * kMaxInflateRatio + 64) return ArchiveStatus::Corrupt;
    return ArchiveStatus::Ok;
}

}  // namespace

uint32_t archiveKeyCheck(const ArchiveKey& key) {
    uint32_t h = 0x534c5441u;
    // Each round feeds on the previous result, so the order of the key words matters as well as
    // their values.
    for (uint32_t i = 0; i < 4; ++i) h = mix(h + key.w[i] + 0x9e3779b9u * (i + 1));
    return h;
}

const char* archiveStatusText(ArchiveStatus s) {
    switch (s) {
        case ArchiveStatus::Ok: return "ok";
        case ArchiveStatus::BadMagic: return "not a texture archive (bad magic)";
        case ArchiveStatus::WrongKey: return "texture archive made with another key";
        case ArchiveStatus::Truncated: return "texture archive is truncated";
        case ArchiveStatus::Corrupt: return "texture archive is damaged";
    }
    return "unknown archive status";
}

std::vector<uint8_t> encodeArchive(const DecodedImage& image, const ArchiveKey& key, int zlib_level) {
    if (image.width <= 0 || image.height <= 0 || image.width > kArchiveMaxSide || image.height > kArchiveMaxSide)
        return {};
    const size_t raw = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    // compress2 is told to read raw bytes, so a shorter buffer would be read past its end.
    if (image.rgba.size() != raw) return {};
    if (zlib_level < -1 || zlib_level > 9) zlib_level = Z_DEFAULT_COMPRESSION;

    // The worst-case size goes in as the room available; compress2 replaces it with the real
    // length, and out is cut to that below.
    uLongf packed = compressBound(static_cast<uLong>(raw));
    std::vector<uint8_t> out(kHeaderSize + packed);
    if (compress2(out.data() + kHeaderSize, &packed, image.rgba.data(), static_cast<uLong>(raw), zlib_level) != Z_OK ||
        packed > std::numeric_limits<uint32_t>::max())
        return {};
    out.resize(kHeaderSize + packed);
    // Encryption has to follow compression, as scrambled bytes hardly compress. decodeArchive
    // undoes the two in reverse order.
    Keystream(key).apply(out.data() + kHeaderSize, packed);

    std::vector<uint8_t> head;
    head.reserve(kHeaderSize);
    head.insert(head.end(), kMagic, kMagic + 4);
    putU32(head, kVersion);
    putU32(head, static_cast<uint32_t>(image.width));
    putU32(head, static_cast<uint32_t>(image.height));
    putU32(head, archiveKeyCheck(key));
    putU32(head, static_cast<uint32_t>(packed));
    // The header goes in last, into the space left at the front, because the payload length is
    // known only after compression.
    std::memcpy(out.data(), head.data(), kHeaderSize);
    return out;
}

// Ok vouches for the header and the payload length only; decodeArchive can still find the same
// bytes Corrupt.
ArchiveStatus peekArchive(const std::vector<uint8_t>& bytes, const ArchiveKey& key, int& width, int& height) {
    Header h;
    ArchiveStatus st = readHeader(bytes, key, h);
    if (st != ArchiveStatus::Ok) return st;
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    return ArchiveStatus::Ok;
}

namespace {

// One output row from `rows` input rows of `width` pixels, r x r blocks.
void reduceBand(const uint8_t* band, uint32_t width, uint32_t rows, uint32_t r, uint8_t* out) {
    const size_t stride = static_cast<size_t>(width) * 4;
    // Rounds up so that a partial block at the right edge still gives a pixel: width 10 with r = 4
    // makes 3, the last from 2 columns.
    const uint32_t out_w = (width + r - 1) / r;
    for (uint32_t ox = 0; ox < out_w; ++ox) {
        const uint32_t x0 = ox * r;
        const uint32_t cols = std::min(r, width - x0);
        // With r at most 8 a block has 64 pixels, so a weighted sum reaches at most 64 * 255 * 255
        // = 4161600 and fits in 32 bits.
        uint32_t n = 0, sa = 0, sr = 0, sg = 0, sb = 0, pr = 0, pg = 0, pb = 0;
        for (uint32_t y = 0; y < rows; ++y) {
            const uint8_t* p = band + y * stride + static_cast<size_t>(x0) * 4;
            for (uint32_t x = 0; x < cols; ++x, p += 4, ++n) {
                const uint32_t a = p[3];
                sa += a;
                sr += p[0] * a;
                sg += p[1] * a;
                sb += p[2] * a;
                pr += p[0];
                pg += p[1];
                pb += p[2];
            }
        }
        uint8_t* o = out + static_cast<size_t>(ox) * 4;
        // Adding half the divisor rounds to nearest. One opaque pixel with red 255 beside one
        // clear black pixel keeps red 255, where a plain average would give 128; alpha becomes
        // (255 + 1) / 2 = 128.
        if (sa > 0) {
            o[0] = static_cast<uint8_t>((sr + sa / 2) / sa);
            o[1] = static_cast<uint8_t>((sg + sa / 2) / sa);
            o[2] = static_cast<uint8_t>((sb + sa / 2) / sa);
        } else {
            // A fully clear block has no weights to divide by, so its colours are averaged
            // plainly.
            o[0] = static_cast<uint8_t>((pr + n / 2) / n);
            o[1] = static_cast<uint8_t>((pg + n / 2) / n);
            o[2] = static_cast<uint8_t>((pb + n / 2) / n);
        }
        o[3] = static_cast<uint8_t>((sa + n / 2) / n);
    }
}

}  // namespace

ArchiveStatus decodeArchive(const std::vector<uint8_t>& bytes, const ArchiveKey& key, DecodedImage& out,
                            int reduction) {
    Header h;
    ArchiveStatus st = readHeader(bytes, key, h);
    if (st != ArchiveStatus::Ok) return st;
    // Any other value, such as 0 or 3, means full size.
    const uint32_t r = reduction == 2 || reduction == 4 || reduction == 8 ? static_cast<uint32_t>(reduction) : 1;

    // The keystream works in place and the caller's bytes are const, so it needs a copy.
    std::vector<uint8_t> packed(bytes.begin() + kHeaderSize, bytes.end());
    Keystream(key).apply(packed.data(), packed.size());

    const uint32_t out_w = (h.width + r - 1) / r;
    const uint32_t out_h = (h.height + r - 1) / r;
    const size_t stride = static_cast<size_t>(h.width) * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(out_w) * out_h * 4);
    // Left empty at full size, where rows are inflated straight into pixels.
    std::vector<uint8_t> band(r > 1 ? stride * r : 0);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return ArchiveStatus::Corrupt;
    zs.next_in = packed.data();
    zs.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    bool whole = true;
    for (uint32_t oy = 0; oy < out_h && whole; ++oy) {
        // The last band may be shorter: height 10 with r = 4 gives 4, 4 and 2 rows.
        const uint32_t rows = std::min(r, h.height - oy * r);
        zs.next_out = r > 1 ? band.data() : pixels.data() + oy * stride;
        zs.avail_out = static_cast<uInt>(stride * rows);
        while (zs.avail_out > 0 && rc == Z_OK) rc = inflate(&zs, Z_NO_FLUSH);
        if (zs.avail_out != 0) whole = false;  // the stream ended early or broke
        else if (r > 1) reduceBand(band.data(), h.width, rows, r, pixels.data() + static_cast<size_t>(oy) * out_w * 4);
    }
    // inflate can fill the last row and still return Z_OK, with the end of the stream and its
    // checksum unread. This extra call reads them; a surplus pixel byte would land in spare and
    // bring avail_out to 0.
    if (whole && rc == Z_OK) {
        // Every pixel is in; the stream must end here, without a byte more.
        uint8_t spare = 0;
        zs.next_out = &spare;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        whole = zs.avail_out == 1;
    }
    // The stream must end exactly when the pixels are full and use up the
    // whole payload; anything else means damaged data.
    whole = whole && rc == Z_STREAM_END && zs.avail_in == 0;
    // Reached on success and failure alike, so zlib's state is released before either return.
    inflateEnd(&zs);
    if (!whole) return ArchiveStatus::Corrupt;

    out.width = static_cast<int>(out_w);
    out.height = static_cast<int>(out_h);
    out.rgba = std::move(pixels);
    return ArchiveStatus::Ok;
}

}  // namespace eng
