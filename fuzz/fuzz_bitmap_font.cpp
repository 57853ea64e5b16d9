// Bitmap fonts (.fnt): parseBitmapFont on any text, then measuring with the
// font the way labels do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/fonts.h"
#include "fuzz_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::BitmapFont font;
    font.line_height = -3;
    std::string error;
    if (!eng::parseBitmapFont(text, font, &error)) {
        fuzz::require(font.line_height == -3 && font.glyphs.empty(), "a refused font changed the font");
        fuzz::rejected(error);
        return 0;
    }
    fuzz::require(font.line_height > 0, "an accepted font has no line height");
    for (const auto& [id, g] : font.glyphs) {
        fuzz::require(g.page >= 0 && (font.pages.empty() ? g.page == 0 : static_cast<size_t>(g.page) < font.pages.size()),
                      "a glyph on a page the font lacks");
        fuzz::require(g.width >= 0 && g.height >= 0, "a glyph of negative size");
    }
    // The input itself as label text: every byte sequence walks to its end.
    float w = 0, h = 0;
    eng::measureBitmapText(font, text, w, h);
    fuzz::require(w >= 0 || font.glyphs.size() > 0, "a negative width without glyphs");
    size_t i = 0, steps = 0;
    while (i < text.size()) {
        const size_t before = i;
        eng::nextCodePoint(text, i);
        fuzz::require(i > before && i <= text.size(), "nextCodePoint did not move on inside the text");
        ++steps;
    }
    fuzz::accepted();
    return 0;
}
