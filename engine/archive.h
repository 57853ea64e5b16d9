// Our texture archive format (.pvr.ccz), shared by the asset generator and the
// engine's texture loader:
//
//   bytes 0..3   magic "SLTA"
//   bytes 4..7   format version (1), little endian
//   bytes 8..11  width in pixels
//   bytes 12..15 height in pixels
//   bytes 16..19 key check: a word derived from the key, so a wrong key is
//                told apart from damaged data
//   bytes 20..23 length of the compressed payload
//   then         the zlib-compressed RGBA pixels (top row first, straight
//                alpha as in a PNG), encrypted with a keystream derived from
//                the four-word key
//
// The keystream keeps casual eyes off the art; it is not real protection.
// With mix(x) the 32-bit avalanche finaliser (x ^= x >> 16; x *= 0x85ebca6b;
// x ^= x >> 13; x *= 0xc2b2ae35; x ^= x >> 16):
//   key check  h = 0x534c5441 ("SLTA"), then for i = 0..3:
//              h = mix(h + w[i] + 0x9e3779b9 * (i + 1)); the check is h
//   state      s[i] = mix(w[i] ^ (0x7f4a7c15 * (i + 1))), s[0] = 1 if all are 0
//   stream     xorshift128 (t = s0 ^ s0 << 11; s0 = s1; s1 = s2; s2 = s3;
//              s3 = s3 ^ s3 >> 19 ^ t ^ t >> 8; output s3), each output word
//              giving four bytes, low byte first, XORed onto the payload bytes
//
// Called by the asset generator (encode) and by the engine's texture loader
// on its loader thread (peek / decode); every function is pure and
// thread-safe. Damaged input of any kind gives a status, never a crash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/textures.h"

namespace eng {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first
};

// Largest width or height an archive may declare; bigger is treated as damage.
constexpr int kArchiveMaxSide = 8192;

// Empty when the image is unusable (a side <= 0 or above kArchiveMaxSide, or
// rgba not width * height * 4 bytes). zlib_level 0..9, or -1 for zlib's default.
std::vector<uint8_t> encodeArchive(const DecodedImage& image, const ArchiveKey& key, int zlib_level = 6);

enum class ArchiveStatus {
    Ok,
    BadMagic,   // not one of our archives at all
    WrongKey,   // an archive, but made with another key
    Truncated,  // shorter than its header says
    Corrupt,    // header or payload damaged (bad version or size, inflate fails, wrong length)
};
const char* archiveStatusText(ArchiveStatus s);

// Header only (size, key check and that the whole payload is there), no
// inflate: what headless runs need. width/height are set only on Ok.
ArchiveStatus peekArchive(const std::vector<uint8_t>& bytes, const ArchiveKey& key, int& width, int& height);
// Full decode; `out` is left untouched unless the result is Ok. With a
// reduction r > 1 (1, 2, 4 or 8) each r x r block of pixels becomes one, the
// colours weighted by their alpha (so clear pixels do not darken an edge):
// out is ceil(width / r) x ceil(height / r). The full-size picture is never
// held, only r rows of it at a time.
ArchiveStatus decodeArchive(const std::vector<uint8_t>& bytes, const ArchiveKey& key, DecodedImage& out,
                            int reduction = 1);

// The key check word stored in the header (the generator and tests use it).
uint32_t archiveKeyCheck(const ArchiveKey& key);

}  // namespace eng
