// Small readers the asset tests share: the build's pack folder, whole files,
// PNG sizes and the build's archive key.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"

#include "engine/textures.h"

namespace packtest {

namespace fs = std::filesystem;

inline fs::path assetRoot() { return fs::path(SLOT_TEST_ASSET_DIR); }

inline eng::ArchiveKey buildKey() {
    eng::ArchiveKey k;
    for (int i = 0; i < 4; ++i) k.w[i] = build_settings::kArchiveKey[i];
    return k;
}

inline std::optional<std::vector<uint8_t>> readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::optional<std::string> readText(const fs::path& p) {
    auto b = readBytes(p);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}

// Width and height from the IHDR chunk; false when it is not a PNG.
inline bool pngSize(const std::vector<uint8_t>& b, int& w, int& h) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin())) return false;
    if (std::string(b.begin() + 12, b.begin() + 16) != "IHDR") return false;
    auto be = [&](size_t i) {
        return static_cast<int>(static_cast<uint32_t>(b[i]) << 24 | static_cast<uint32_t>(b[i + 1]) << 16 |
                                static_cast<uint32_t>(b[i + 2]) << 8 | b[i + 3]);
    };
    w = be(16);
    h = be(20);
    return w > 0 && h > 0;
}

// Pack files (relative paths, links included) whose name ends in `ext`.
inline std::vector<std::string> packFiles(const std::string& ext) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assetRoot(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), assetRoot()).generic_string();
        if (rel.size() >= ext.size() && rel.compare(rel.size() - ext.size(), ext.size(), ext) == 0) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace packtest
