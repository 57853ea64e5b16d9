// Looks of the in-game HUD: the bottom plate, the framed panels that carry
// its texts, the coin icon and the sound switch.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr Rgb kGold{242, 193, 78};

// One half of the bottom bar: a gradient from `color` down to color2, a gold
// rule along the top and a rounded outer (left) corner; the game mirrors the
// right half, so the middle stays square and the halves meet without a seam.
void paintPlate(Image& img, const FrameSpec& f, Rgb c) {
    const Rgb dark = colorParam(f, "color2", shade(c, 0.5f));
    const int w = f.width, h = f.height;
    const float r = h / 3.0f;
    // A rounded rectangle twice as wide, cut at the middle: only the left corners round.
    Mask m = roundRectMask(w * 2, h + static_cast<int>(r), r);
    Mask half;
    half.width = w;
    half.height = h;
    half.a.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        std::copy_n(m.a.begin() + static_cast<std::ptrdiff_t>(y) * m.width, w,
                    half.a.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    blendMaskGradient(img, half, 0, 0, c, dark);
    const int rule = std::max(2, h / 40);
    // The rule follows the rounded corner: the plate's edge less the plate shrunk by the rule.
    const Mask inside = shrink(half, rule);
    Mask top = half;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const bool upper = y < h / 2 && x < w - rule;  // not down the sides, not at the seam
            top.a[i] = upper ? static_cast<uint8_t>(std::max(0, top.a[i] - inside.a[i])) : 0;
        }
    }
    blendMask(img, top, 0, 0, kGold, 0, 0, w, h);
}

// A rounded panel with a coloured frame: a light plate for black text, a
// dark window for white text.
void paintFramed(Image& img, const FrameSpec& f, Rgb c) {
    const Rgb dark = colorParam(f, "color2", shade(c, 0.75f));
    const Rgb edge = colorParam(f, "edge", kGold);
    const int w = f.width, h = f.height;
    const float radius = std::min(w, h) / 5.0f;
    const int frame = std::max(3, std::min(w, h) / 22);
    blendMask(img, roundRectMask(w, h, radius), 0, 0, shade(edge, 0.55f), 0, 0, w, h);
    blendMask(img, roundRectMask(w - 2, h - 2, radius - 1), 1, 1, edge, 0, 0, w, h);
    const Mask inner = roundRectMask(w - 2 * frame, h - 2 * frame, std::max(0.0f, radius - frame));
    blendMaskGradient(img, inner, frame, frame, c, dark);
}

// A gold coin: dark rim, face, inner ring and a highlight.
void paintCoin(Image& img, const FrameSpec& f, Rgb c) {
    const int w = f.width, h = f.height;
    blendMask(img, ellipseMask(w, h), 0, 0, shade(c, 0.5f), 0, 0, w, h);
    const int rim = std::max(2, w / 12);
    blendMaskGradient(img, ellipseMask(w - 2 * rim, h - 2 * rim), rim, rim, shade(c, 1.2f), shade(c, 0.8f));
    const int ring = rim * 3;
    Mask inner = ellipseMask(w - 2 * ring, h - 2 * ring);
    Mask ring_mask = inner;
    const Mask hole = shrink(inner, std::max(1, rim / 2));
    for (size_t i = 0; i < ring_mask.a.size(); ++i) {
        ring_mask.a[i] = static_cast<uint8_t>(std::max(0, ring_mask.a[i] - hole.a[i]));
    }
    blendMask(img, ring_mask, ring, ring, shade(c, 0.7f), 0, 0, w, h);
    Mask shine = ellipseMask(w / 3, h / 5);
    for (uint8_t& v : shine.a) v = static_cast<uint8_t>(v * 3 / 5);
    blendMask(img, shine, w / 4, h / 6, Rgb{255, 250, 225}, 0, 0, w, h);
}

// The sound switch: a speaker on a round-cornered button, with waves when
// on=1 and a cross when off. The game squeezes the picture to two thirds of
// its width, so the speaker is drawn half as wide again as it should look.
void paintSound(Image& img, const FrameSpec& f, Rgb c) {
    const bool on = flagParam(f, "on");
    const bool pressed = flagParam(f, "pressed");
    Rgb light = on ? c : grey(c);
    Rgb dark = shade(light, 0.55f);
    drawPanel(img, 0, 0, f.width, f.height, light, dark, pressed);
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    const float sx = 1.5f;             // undoes the squeeze
    const float u = h / 10.0f;         // drawing unit
    const float ox = w * 0.5f - 3.2f * u * sx, oy = h * 0.5f + (pressed ? 1.0f : 0.0f);
    auto P = [&](float x, float y) { return Point{ox + x * u * sx, oy + y * u}; };
    const Rgb ink{255, 255, 255};
    blendMask(img,
              polygonMask(f.width, f.height,
                          {P(0, -1.2f), P(1.4f, -1.2f), P(3.0f, -2.8f), P(3.0f, 2.8f), P(1.4f, 1.2f), P(0, 1.2f)}),
              0, 0, ink, 0, 0, f.width, f.height);
    if (on) {
        for (int k = 0; k < 2; ++k) {  // two arcs of waves
            const float r0 = 1.3f + 1.3f * k, r1 = r0 + 0.6f;
            std::vector<Point> arc;
            for (int i = -6; i <= 6; ++i) arc.push_back(P(3.4f + r1 * std::cos(i * 0.12f), r1 * std::sin(i * 0.12f)));
            for (int i = 6; i >= -6; --i) arc.push_back(P(3.4f + r0 * std::cos(i * 0.12f), r0 * std::sin(i * 0.12f)));
            blendMask(img, polygonMask(f.width, f.height, arc), 0, 0, ink, 0, 0, f.width, f.height);
        }
    } else {
        const float t = 0.35f;  // half the stroke
        blendMask(img,
                  polygonMask(f.width, f.height,
                              {P(4.0f - t, -1.6f), P(4.0f + t, -1.6f), P(6.4f + t, 1.6f), P(6.4f - t, 1.6f)}),
                  0, 0, Rgb{232, 106, 95}, 0, 0, f.width, f.height);
        blendMask(img,
                  polygonMask(f.width, f.height,
                              {P(6.4f - t, -1.6f), P(6.4f + t, -1.6f), P(4.0f + t, 1.6f), P(4.0f - t, 1.6f)}),
                  0, 0, Rgb{232, 106, 95}, 0, 0, f.width, f.height);
    }
}

const bool kHudLooks = [] {
    // look=hud_plate [color2=RRGGBB dark end]
    registerLook({"hud_plate", {"color2"}, paintPlate, true, 0});
    // look=hud_framed [color2=RRGGBB dark end] [edge=RRGGBB frame colour]
    registerLook({"hud_framed", {"color2", "edge"}, paintFramed, true, 0});
    // look=hud_coin
    registerLook({"hud_coin", {}, paintCoin, true, 0});
    // look=hud_sound [on=1] [pressed=1]
    registerLook({"hud_sound", {"on", "pressed"}, paintSound, true, 0});
    return true;
}();

}  // namespace

}  // namespace assetgen
