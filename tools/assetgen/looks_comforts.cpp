// Looks of the play comforts: the auto-play panel's window and its focus
// rings, and the small tags the HUD shows on its play buttons (quick spin,
// the auto-play counter).
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr Rgb kGold{242, 193, 78};
constexpr Rgb kIndigoDark{31, 26, 58};

void fill(Image& img, const Mask& m, int x, int y, Rgb c) { blendMask(img, m, x, y, c, 0, 0, img.width, img.height); }

// The ring between a rounded rectangle and the same shrunk by `t`.
Mask ringMask(int w, int h, float radius, int t) {
    Mask outer = roundRectMask(w, h, radius);
    const Mask inner = roundRectMask(w - 2 * t, h - 2 * t, std::max(0.0f, radius - t));
    for (int y = 0; y < inner.height; ++y) {
        for (int x = 0; x < inner.width; ++x) {
            uint8_t& o = outer.a[static_cast<size_t>(y + t) * w + (x + t)];
            o = static_cast<uint8_t>(std::max(0, o - inner.a[static_cast<size_t>(y) * inner.width + x]));
        }
    }
    return outer;
}

// The panel's window: the casino's indigo from light to dark, a dark
// outline, a gold rule inside it, a lighter header band under a soft top
// highlight, and a gold line under the header.
void paintWindow(Image& img, const FrameSpec& f, Rgb c) {
    const Rgb dark = colorParam(f, "color2", kIndigoDark);
    const int w = f.width, h = f.height;
    const float radius = std::min(w, h) / 12.0f;
    const int outline = std::max(2, h / 200);
    const int rule = std::max(3, h / 120);
    fill(img, roundRectMask(w, h, radius), 0, 0, shade(dark, 0.6f));
    fill(img, roundRectMask(w - 2 * outline, h - 2 * outline, radius - outline), outline, outline, kGold);
    const int in = outline + rule;
    const Mask body = roundRectMask(w - 2 * in, h - 2 * in, std::max(0.0f, radius - in));
    blendMaskGradient(img, body, in, in, c, dark);
    // The header band: the title's place, a little lighter, ended by a gold line.
    const int header = std::clamp(static_cast<int>(h * 0.105f), 8, h / 3);
    Mask band = body;
    for (int y = header; y < band.height; ++y) std::fill_n(band.a.begin() + static_cast<std::ptrdiff_t>(y) * band.width, band.width, 0);
    for (uint8_t& v : band.a) v = static_cast<uint8_t>(v * 0.35f);
    fill(img, band, in, in, shade(c, 1.5f));
    const int line_h = std::max(2, h / 180);
    Mask line = roundRectMask(w - 2 * in - 2 * static_cast<int>(radius), line_h, line_h / 2.0f);
    fill(img, line, in + static_cast<int>(radius), in + header, kGold);
    Mask top = roundRectMask(w - 2 * in - 2 * static_cast<int>(radius), std::max(1, line_h / 2), 0.0f);
    for (uint8_t& v : top.a) v = static_cast<uint8_t>(v / 2);
    fill(img, top, in + static_cast<int>(radius), in + 2, shade(c, 1.8f));
}

// A focus ring: a rounded outline with a soft glow inside, clear in the
// middle so the row it rings shows through.
void paintRing(Image& img, const FrameSpec& f, Rgb c) {
    const int w = f.width, h = f.height;
    const float radius = h / 4.0f;
    const int t = std::max(3, h / 14);
    Mask glow = ringMask(w, h, radius, t * 3);
    for (uint8_t& v : glow.a) v = static_cast<uint8_t>(v * 0.22f);
    fill(img, glow, 0, 0, c);
    fill(img, ringMask(w, h, radius, t), 0, 0, c);
    Mask edge = ringMask(w, h, radius, std::max(1, t / 3));
    fill(img, edge, 0, 0, shade(c, 0.55f));
}

// A lightning bolt in a box of s x s at (x, y).
void paintBolt(Image& img, int x, int y, int s, Rgb ink) {
    auto P = [&](float px, float py) { return Point{x + px * s, y + py * s}; };
    Mask m = polygonMask(img.width, img.height,
                         {P(0.58f, 0.02f), P(0.18f, 0.56f), P(0.46f, 0.56f), P(0.34f, 0.98f), P(0.82f, 0.40f),
                          P(0.54f, 0.40f), P(0.70f, 0.02f)});
    fill(img, dilate(m, std::max(1, s / 16)), 0, 0, shade(ink, 0.35f));
    fill(img, m, 0, 0, ink);
}

// A small tag: a round-ended pill with the panel's outline and gradient;
// with bolt=1 a lightning bolt before its word. The word is drawn here, in
// the space the bolt leaves.
void paintTag(Image& img, const FrameSpec& f, Rgb c) {
    const Rgb dark = colorParam(f, "color2", shade(c, 0.6f));
    const int w = f.width, h = f.height;
    const float radius = h / 2.0f;
    fill(img, roundRectMask(w, h, radius), 0, 0, shade(dark, 0.6f));
    blendMaskGradient(img, roundRectMask(w - 4, h - 4, radius - 2), 2, 2, shade(c, 1.1f), dark);
    Mask top = roundRectMask(std::max(1, w - static_cast<int>(2 * radius)), 1, 0.0f);
    for (uint8_t& v : top.a) v = static_cast<uint8_t>(v / 2);
    fill(img, top, static_cast<int>(radius), 3, shade(c, 1.5f));
    int text_x = 0;
    if (flagParam(f, "bolt")) {
        const int s = h - 12;
        paintBolt(img, static_cast<int>(radius * 0.6f), 6, s, Rgb{255, 250, 225});
        text_x = static_cast<int>(radius * 0.6f) + s - 4;
    }
    if (f.label.empty()) return;
    Mask m = renderLabel(f.label, static_cast<int>((w - text_x - radius) * 0.92f), static_cast<int>(h * 0.6f));
    if (m.width == 0) return;
    const int x = text_x + (w - text_x - m.width) / 2, y = (h - m.height) / 2;
    const int r = std::max(1, m.height / 12);
    fill(img, dilate(m, r), x - r, y - r, Rgb{40, 22, 10});
    fill(img, m, x, y, Rgb{255, 255, 255});
}

const bool kComfortLooks = [] {
    // look=comfort_window [color2=RRGGBB dark end]
    registerLook({"comfort_window", {"color2"}, paintWindow, true, 0});
    // look=comfort_ring
    registerLook({"comfort_ring", {}, paintRing, true, 0});
    // look=comfort_tag [color2=RRGGBB dark end] [bolt=1]
    registerLook({"comfort_tag", {"color2", "bolt"}, paintTag, true, 0});
    return true;
}();

}  // namespace

}  // namespace assetgen
