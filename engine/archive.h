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
//   then         the zlib-compressed RGBA pixels (top row first), encrypted
//                with a keystream derived from the four-word key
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

std::vector<uint8_t> encodeArchive(const DecodedImage& image, const ArchiveKey& key, int zlib_level = 6);

enum class ArchiveStatus { Ok, BadMagic, WrongKey, Truncated, Corrupt };
const char* archiveStatusText(ArchiveStatus s);

// Header only (size and key check), no inflate: what headless runs need.
ArchiveStatus peekArchive(const std::vector<uint8_t>& bytes, const ArchiveKey& key, int& width, int& height);
ArchiveStatus decodeArchive(const std::vector<uint8_t>& bytes, const ArchiveKey& key, DecodedImage& out);

}  // namespace eng
