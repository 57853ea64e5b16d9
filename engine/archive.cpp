// Texture archive codec: header layout and keystream are described in archive.h.
#include "engine/archive.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace eng {

namespace {

constexpr uint8_t kMagic[4] = {'S', 'L', 'T', 'A'};
constexpr uint32_t kVersion = 1;
// Four magic bytes plus five 32-bit words.
constexpr size_t kHeaderSize = 24;
// deflate never shrinks data by more than about 1032:1; a header claiming
// more pixels than its payload could ever hold is damaged, and checking it
// first keeps garbage from asking for a huge buffer.
constexpr uint64_t kMaxInflateRatio = 1032;

// Every step can be undone (the multipliers are odd), so different inputs never give the same
// output.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

// The stream depends on the key alone and starts from the beginning in each new object, so
// encoding and decoding each need a fresh one.
class Keystream {
public:
    explicit Keystream(const ArchiveKey& key) {
        // The factor i + 1 makes equal key words give different state words.
        for (uint32_t i = 0; i < 4; ++i) s_[i] = mix(key.w[i] ^ (0x7f4a7c15u * (i + 1)));
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // xorshift must not start at all zeros
    }

    // XORs the stream onto `data` in place (so the same call encrypts and decrypts).
    void apply(uint8_t* data, size_t n) {
        // Ten bytes use two full words and the low two bytes of a third, whose rest is discarded.
        // Splitting a payload over several calls therefore works only at multiples of four bytes.
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            uint32_t k = next();
            data[i] ^= static_cast<uint8_t>(k);
            data[i + 1] ^= static_cast<uint8_t>(k >> 8);
            data[i + 2] ^= static_cast<uint8_t>(k >> 16);
            data[i + 3] ^= static_cast<uint8_t>(k >> 24);
        }
        if (i < n) {
            uint32_t k = next();
            for (; i < n; ++i, k >>= 8) data[i] ^= static_cast<uint8_t>(k);
        }
    }

private:
    // t has to be taken from the old s_[0] before the words shift down.
    uint32_t next() {
        uint32_t t = s_[0] ^ (s_[0] << 11);
        s_[0] = s_[1];
        s_[1] = s_[2];
        s_[2] = s_[3];
        s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
        return s_[3];
    }

    uint32_t s_[4];
};

// Low byte first on any host: 0x01020304 is stored as 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller guarantees four readable bytes. Widening before the shift keeps a high top byte from
// overflowing a signed int.
uint32_t getU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t payload = 0;
};

// The order of the checks decides which status a file with several problems gets. h is filled
// before the later checks, so its values count only when the result is Ok.
ArchiveStatus readHeader(const std::vector<uint8_t>& bytes, const ArchiveKey& key, Header& h) {
    // Too short for the magic is "not ours"; magic present but header cut is truncation.
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        // A file holding just "SL" is a truncated archive, while an empty one is BadMagic.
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
    // Tested ahead of the sizes, so an archive made with another key is reported as that and not
    // as damage.
    if (getU32(p + 16) != archiveKeyCheck(key)) return ArchiveStatus::WrongKey;
    if (h.width == 0 || h.height == 0 || h.width > static_cast<uint32_t>(kArchiveMaxSide) ||
        h.height > static_cast<uint32_t>(kArchiveMaxSide))
        return ArchiveStatus::Corrupt;
    // Cannot wrap, as the length was checked against kHeaderSize above.
    const uint64_t have = bytes.size() - kHeaderSize;
    if (have < h.payload) return ArchiveStatus::Truncated;
    if (have > h.payload) return ArchiveStatus::Corrupt;  // trailing bytes: not what the generator wrote
    const uint64_t pixels = static_cast<uint64_t>(h.width) * h.height * 4;
    // A payload of 100 bytes allows 103264 bytes of pixels: 160 x 160 (102400) passes, 161 x 161
    // (103684) does not.
    if (pixels > static_cast<uint64_t>(h.payload) * kMaxInflateRatio + 64) return ArchiveStatus::Corrupt;
    return ArchiveStatus::Ok;
}

}  // namespace

// Each round feeds the previous result back in, so the order of the key words matters too. Encoder
// and reader share this function; changing it would make existing archives report WrongKey.
uint32_t archiveKeyCheck(const ArchiveKey& key) {
    uint32_t h = 0x534c5441u;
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
    if (image.rgba.size() != raw) return {};
    // An unusable level falls back to zlib's default instead of failing the encode.
    if (zlib_level < -1 || zlib_level > 9) zlib_level = Z_DEFAULT_COMPRESSION;

    // The worst-case size, so compress2 has room even for pixels that do not shrink.
    uLongf packed = compressBound(static_cast<uLong>(raw));
    std::vector<uint8_t> out(kHeaderSize + packed);
    // compress2 replaces packed with the real length before the second test reads it; that length
    // must fit the header's 32-bit field.
    if (compress2(out.data() + kHeaderSize, &packed, image.rgba.data(), static_cast<uLong>(raw), zlib_level) != Z_OK ||
        packed > std::numeric_limits<uint32_t>::max())
        return {};
    out.resize(kHeaderSize + packed);
    // Encrypted after compression, since keystream output would hardly compress. The header stays
    // readable.
    Keystream(key).apply(out.data() + kHeaderSize, packed);

    std::vector<uint8_t> head;
    head.reserve(kHeaderSize);
    head.insert(head.end(), kMagic, kMagic + 4);
    putU32(head, kVersion);
    putU32(head, static_cast<uint32_t>(image.width));
    putU32(head, static_cast<uint32_t>(image.height));
    putU32(head, archiveKeyCheck(key));
    putU32(head, static_cast<uint32_t>(packed));
    // Filled in last because the payload length is known only after compression.
    std::memcpy(out.data(), head.data(), kHeaderSize);
    return out;
}

ArchiveStatus peekArchive(const std::vector<uint8_t>& bytes, const ArchiveKey& key, int& width, int& height) {
    Header h;
    ArchiveStatus st = readHeader(bytes, key, h);
    if (st != ArchiveStatus::Ok) return st;
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    return ArchiveStatus::Ok;
}

ArchiveStatus decodeArchive(const std::vector<uint8_t>& bytes, const ArchiveKey& key, DecodedImage& out) {
    Header h;
    ArchiveStatus st = readHeader(bytes, key, h);
    if (st != ArchiveStatus::Ok) return st;

    // A copy, because decryption works in place and the input is const.
    std::vector<uint8_t> packed(bytes.begin() + kHeaderSize, bytes.end());
    Keystream(key).apply(packed.data(), packed.size());

    const size_t raw = static_cast<size_t>(h.width) * h.height * 4;
    // Allocated only once readHeader has accepted the size, which caps it at 8192 * 8192 * 4 =
    // 268435456 bytes.
    std::vector<uint8_t> pixels(raw);
    // Zeroed fields make zlib use its default allocators.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return ArchiveStatus::Corrupt;
    zs.next_in = packed.data();
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = pixels.data();
    zs.avail_out = static_cast<uInt>(raw);
    // One call is enough, as all input is present and the output buffer has the full declared
    // size.
    int rc = inflate(&zs, Z_FINISH);
    // The stream must end exactly when the pixels are full and use up the
    // whole payload; anything else means damaged data.
    bool whole = rc == Z_STREAM_END && zs.avail_out == 0 && zs.avail_in == 0;
    // Runs before the result is judged, so zlib's state is freed on failure as well.
    inflateEnd(&zs);
    if (!whole) return ArchiveStatus::Corrupt;

    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.rgba = std::move(pixels);
    return ArchiveStatus::Ok;
}

}  // namespace eng
