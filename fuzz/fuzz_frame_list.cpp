// Frame lists (.plist): parseFrameList on any text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/textures.h"
#include "fuzz_report.h"

// A refused list needs only its reason: frames and texture are not looked at after a failure, so
// the parser is free to leave them half filled.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<eng::SpriteFrame> frames;
    std::string texture, error;
    if (!eng::parseFrameList(text, 4.8f, frames, texture, &error)) {
        fuzz::rejected(error);
        return 0;
    }
    fuzz::require(!texture.empty(), "an accepted list names no texture");
    std::set<std::string> names;
    for (const eng::SpriteFrame& f : frames) {
        // The empty test comes first, so an empty name never enters the set. insert().second is
        // false for a name already there, so the list a, b, a stops at its third frame.
        fuzz::require(!f.name.empty() && names.insert(f.name).second, "an empty or repeated frame name");
        fuzz::require(f.rect.x >= 0 && f.rect.y >= 0 && f.rect.width > 0 && f.rect.height > 0,
                      "a frame with a negative place or no size");
        fuzz::require(f.size_points.width > 0 && f.size_points.height > 0, "a frame of no size in points");
    }
    fuzz::accepted();
    return 0;
}
