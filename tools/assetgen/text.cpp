// TrueType text through SDL2_ttf. FreeType shares one library object across
// every font, so all calls go through one lock; the pool's workers only hold
// it while a string or glyph is rasterised, the compositing runs unlocked.
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

std::mutex g_text_lock;
TTF_Font* g_bold = nullptr;  // resized per request (TTF_SetFontSize)

// Alpha of a rendered ARGB8888 surface, cropped to `keep` or to the inked
// pixels; reports where the crop starts.
Mask maskFromSurface(SDL_Surface* s, bool crop, int& crop_x, int& crop_y) {
    Mask m;
    crop_x = crop_y = 0;
    if (!s) return m;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return m;
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    auto alpha = [&](int x, int y) {
        const uint8_t* row = static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
        uint32_t px;
        std::copy_n(row + static_cast<size_t>(x) * 4, 4, reinterpret_cast<uint8_t*>(&px));
        return static_cast<uint8_t>(px >> 24);
    };
    int x0 = 0, y0 = 0, x1 = argb->w, y1 = argb->h;
    if (crop) {
        x0 = argb->w, y0 = argb->h, x1 = 0, y1 = 0;
        for (int y = 0; y < argb->h; ++y)
            for (int x = 0; x < argb->w; ++x)
                if (alpha(x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
    }
    if (x1 > x0 && y1 > y0) {
        m.width = x1 - x0;
        m.height = y1 - y0;
        m.a.resize(static_cast<size_t>(m.width) * m.height);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) m.a[static_cast<size_t>(y) * m.width + x] = alpha(x0 + x, y0 + y);
        crop_x = x0;
        crop_y = y0;
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return m;
}

}  // namespace

bool initText(const std::string& regular_ttf, const std::string& bold_ttf, std::string& error) {
    std::lock_guard<std::mutex> lock(g_text_lock);
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    // The regular face is only copied into the pack, but it must be a font.
    TTF_Font* regular = TTF_OpenFont(regular_ttf.c_str(), 20);
    if (!regular) {
        error = "cannot open font " + regular_ttf + ": " + TTF_GetError();
        return false;
    }
    TTF_CloseFont(regular);
    g_bold = TTF_OpenFont(bold_ttf.c_str(), 40);
    if (!g_bold) {
        error = "cannot open font " + bold_ttf + ": " + TTF_GetError();
        return false;
    }
    return true;
}

void shutdownText() {
    std::lock_guard<std::mutex> lock(g_text_lock);
    if (g_bold) TTF_CloseFont(g_bold);
    g_bold = nullptr;
    TTF_Quit();
}

Mask renderLabel(const std::string& text, int max_w, int max_h) {
    if (text.empty() || max_w <= 0 || max_h <= 0) return {};
    std::lock_guard<std::mutex> lock(g_text_lock);
    constexpr int kProbe = 100;
    int tw = 0, th = 0;
    if (TTF_SetFontSize(g_bold, kProbe) != 0 || TTF_SizeUTF8(g_bold, text.c_str(), &tw, &th) != 0 || tw <= 0 ||
        th <= 0)
        return {};
    int size = static_cast<int>(kProbe * std::min(static_cast<float>(max_w) / tw, static_cast<float>(max_h) / th));
    size = std::min(size, 400);
    // Sizes do not scale exactly; step down until the rendered box fits.
    for (; size >= 6; size = size * 9 / 10) {
        if (TTF_SetFontSize(g_bold, size) != 0 || TTF_SizeUTF8(g_bold, text.c_str(), &tw, &th) != 0) return {};
        if (tw <= max_w && th <= max_h) break;
    }
    if (size < 6) return {};
    SDL_Surface* s = TTF_RenderUTF8_Blended(g_bold, text.c_str(), SDL_Color{255, 255, 255, 255});
    int cx, cy;
    Mask m = maskFromSurface(s, false, cx, cy);
    SDL_FreeSurface(s);
    return m;
}

bool renderGlyphs(int point_size, int first, int last, GlyphSet& out, std::string& error) {
    std::lock_guard<std::mutex> lock(g_text_lock);
    if (TTF_SetFontSize(g_bold, point_size) != 0) {
        error = std::string("cannot size font: ") + TTF_GetError();
        return false;
    }
    const char* family = TTF_FontFaceFamilyName(g_bold);
    const char* style = TTF_FontFaceStyleName(g_bold);
    out.face = std::string(family ? family : "unknown") + (style ? std::string(" ") + style : std::string());
    out.line_skip = TTF_FontLineSkip(g_bold);
    out.ascent = TTF_FontAscent(g_bold);
    out.glyphs.clear();
    for (int cp = first; cp <= last; ++cp) {
        int minx, maxx, miny, maxy, advance;
        if (!TTF_GlyphIsProvided32(g_bold, static_cast<Uint32>(cp)) ||
            TTF_GlyphMetrics32(g_bold, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) != 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "font has no glyph for code %d", cp);
            error = buf;
            return false;
        }
        GlyphMask g;
        g.advance = advance;
        if (cp != ' ') {
            SDL_Surface* s = TTF_RenderGlyph32_Blended(g_bold, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255});
            if (!s) {
                error = std::string("cannot render glyph: ") + TTF_GetError();
                return false;
            }
            int cx, cy;
            g.mask = maskFromSurface(s, true, cx, cy);
            SDL_FreeSurface(s);
            // The rendered box starts at the pen, or at the ink when a glyph
            // reaches left of the pen; its top is the line top.
            g.xoffset = cx + std::min(0, minx);
            g.yoffset = cy;
        }
        out.glyphs.emplace_back(cp, std::move(g));
    }
    return true;
}

}  // namespace assetgen
