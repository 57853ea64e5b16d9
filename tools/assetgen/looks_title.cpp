// Looks of the title screen: the evening-casino background (wide enough for
// the widest phone plus the sway), the hairpin emblem hung with one medallion
// a machine, and the gold lettering of the logos.
//
//   look=title_back                 (indigo, gold rays from the logo's side, soft lights)
//   look=title_pin                  (the hairpin and the three machines' medallions)
//   look=title_letter text="..."    (gold lettering, dark outline, a coral underline with ribbon=1)
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr Rgb kIndigoDark{31, 26, 58};
constexpr Rgb kIndigoLight{58, 47, 107};
constexpr Rgb kGold{242, 193, 78};
constexpr Rgb kGoldDeep{150, 100, 20};
constexpr Rgb kGoldLight{255, 236, 170};
constexpr Rgb kCoral{232, 106, 95};

void fill(Image& img, const Mask& m, int x, int y, Rgb c) { blendMask(img, m, x, y, c, 0, 0, img.width, img.height); }
Mask faded(Mask m, float k) {
    for (uint8_t& v : m.a) v = static_cast<uint8_t>(v * k);
    return m;
}

void paintBack(Image& img, const FrameSpec&, Rgb) {
    const int w = img.width, h = img.height;
    // Rays fan out from a point up to the right, behind the logo.
    const float ox = w * 0.62f, oy = h * -0.1f;
    for (int y = 0; y < h; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(h - 1);
        const Rgb base{static_cast<uint8_t>(kIndigoLight.r + (kIndigoDark.r - kIndigoLight.r) * v),
                       static_cast<uint8_t>(kIndigoLight.g + (kIndigoDark.g - kIndigoLight.g) * v),
                       static_cast<uint8_t>(kIndigoLight.b + (kIndigoDark.b - kIndigoLight.b) * v)};
        uint8_t* p = img.at(0, y);
        for (int x = 0; x < w; ++x, p += 4) {
            const float ang = std::atan2(y - oy, x - ox);
            const bool ray = std::fmod(ang * 24.0f / kPi + 48.0f, 2.0f) < 0.7f;
            const float a = ray ? 0.10f * (1.0f - v * 0.7f) : 0.0f;
            p[0] = static_cast<uint8_t>(base.r + (kGold.r - base.r) * a);
            p[1] = static_cast<uint8_t>(base.g + (kGold.g - base.g) * a);
            p[2] = static_cast<uint8_t>(base.b + (kGold.b - base.b) * a);
            p[3] = 255;
        }
    }
    // Soft round lights, like a casino floor out of focus.
    for (int i = 0; i < 60; ++i) {
        const int r = h / 60 + (i * 29) % (h / 22);
        const int x = (i * 617 + 131) % w, y = (i * 389 + i * i * 7) % h;
        const Rgb c = i % 3 == 0 ? kCoral : i % 3 == 1 ? kGold : Rgb{246, 184, 200};
        fill(img, faded(ellipseMask(2 * r, 2 * r), 0.08f), x - r, y - r, c);
    }
    // A gold rule near the foot, the stage the emblem stands on.
    fillRect(img, 0, h * 92 / 100, w, std::max(2, h / 200), kGold, 120);
}

// Five petals round a heart.
void blossom(Image& img, int cx, int cy, int r, Rgb petal, Rgb heart) {
    for (int i = 0; i < 5; ++i) {
        const float a = (i * 72.0f - 90.0f) * kPi / 180.0f;
        const int pr = r * 11 / 20;
        fill(img, ellipseMask(2 * pr, 2 * pr), cx + static_cast<int>(r * 0.5f * std::cos(a)) - pr,
             cy + static_cast<int>(r * 0.5f * std::sin(a)) - pr, petal);
    }
    fill(img, ellipseMask(r * 2 / 3, r * 2 / 3), cx - r / 3, cy - r / 3, heart);
}

// A medallion: gold rim, the machine's colour, its emblem.
void medallion(Image& img, int cx, int cy, int r, Rgb back, int machine) {
    fill(img, ellipseMask(2 * r, 2 * r), cx - r, cy - r, kGoldDeep);
    blendMaskGradient(img, ellipseMask(2 * r - 6, 2 * r - 6), cx - r + 3, cy - r + 3, kGoldLight, kGold);
    blendMaskGradient(img, ellipseMask(2 * r - 16, 2 * r - 16), cx - r + 8, cy - r + 8, shade(back, 1.3f), back);
    if (machine == 1) {
        blossom(img, cx, cy, r * 7 / 10, Rgb{246, 184, 200}, kGold);
    } else if (machine == 2) {
        blossom(img, cx, cy, r * 7 / 10, Rgb{214, 40, 57}, Rgb{244, 213, 141});
        fillRect(img, cx - 2, cy - r / 2, 4, r / 2, Rgb{244, 213, 141});  // the stamen
    } else {
        const int kw = r * 9 / 10, kh = r * 13 / 10;  // an upright koban
        fill(img, ellipseMask(kw, kh), cx - kw / 2, cy - kh / 2, kGoldDeep);
        blendMaskGradient(img, ellipseMask(kw - 6, kh - 6), cx - kw / 2 + 3, cy - kh / 2 + 3, kGoldLight, kGold);
        for (int i = -1; i <= 1; ++i) fillRect(img, cx + i * kw / 5 - 1, cy - kh / 4, 3, kh / 2, kGoldDeep);
    }
}

// The hairpin: a gold shaft, a cluster of blossoms at its head and three
// strands hanging from it, each ending in a machine's medallion.
void paintPin(Image& img, const FrameSpec&, Rgb) {
    const int w = img.width, h = img.height;
    // The shaft, leaning a little, from the head down past the strands.
    const std::vector<Point> shaft{{w * 0.48f, h * 0.16f}, {w * 0.56f, h * 0.16f}, {w * 0.66f, h * 0.5f}, {w * 0.62f, h * 0.52f}};
    blendMaskGradient(img, polygonMask(w, h, shaft), 0, 0, kGoldLight, kGoldDeep);
    // The strands and their medallions.
    const int r = w * 17 / 100;
    const int strand_x[3] = {w * 22 / 100, w * 50 / 100, w * 78 / 100};
    const int strand_y[3] = {h * 58 / 100, h * 80 / 100, h * 66 / 100};
    const Rgb backs[3] = {Rgb{91, 42, 78}, Rgb{15, 94, 110}, Rgb{27, 27, 31}};
    for (int i = 0; i < 3; ++i) {
        const int top = h * 22 / 100;
        for (int y = top; y < strand_y[i] - r; y += std::max(6, h / 50)) {  // a chain of small beads
            const float t = static_cast<float>(y - top) / std::max(1, strand_y[i] - r - top);
            const int x = static_cast<int>(w * 0.5f + (strand_x[i] - w * 0.5f) * t);
            fill(img, ellipseMask(7, 7), x - 3, y - 3, kGold);
        }
        medallion(img, strand_x[i], strand_y[i], r, backs[i], i + 1);
    }
    // The head: three blossoms and a gold bar they sit on.
    fill(img, roundRectMask(w * 70 / 100, h / 28, 4.0f), w * 15 / 100, h * 21 / 100, kGoldDeep);
    blossom(img, w * 30 / 100, h * 15 / 100, w * 19 / 100, Rgb{242, 150, 180}, kGold);
    blossom(img, w * 72 / 100, h * 14 / 100, w * 17 / 100, Rgb{246, 184, 200}, kGold);
    blossom(img, w * 51 / 100, h * 9 / 100, w * 22 / 100, Rgb{214, 69, 110}, kGoldLight);
}

// Gold lettering with a dark outline and a soft shadow; ribbon=1 lays a
// coral ribbon under it.
void paintLetter(Image& img, const FrameSpec& f, Rgb c) {
    const auto it = f.params.find("text");
    const std::string t = it == f.params.end() ? f.label : it->second;
    const bool ribbon = flagParam(f, "ribbon");
    const int w = img.width, h = img.height;
    if (ribbon) {
        const int rh = h * 62 / 100, ry = (h - rh) / 2;
        const std::vector<Point> band{{0, ry + 0.0f},         {w + 0.0f, ry + 0.0f}, {w * 0.96f, ry + rh * 0.5f},
                                      {w + 0.0f, ry + rh + 0.0f}, {0, ry + rh + 0.0f}, {w * 0.04f, ry + rh * 0.5f}};
        blendMaskGradient(img, polygonMask(w, h, band), 0, 0, shade(kCoral, 1.1f), shade(kCoral, 0.75f));
    }
    Mask m = renderLabel(t, w * 86 / 100, h * 78 / 100);
    if (m.width == 0) return;
    const int r = std::max(3, m.height / 9);
    const int x = (w - m.width) / 2, y = (h - m.height) / 2;
    fill(img, faded(dilate(m, r + 2), 0.45f), x - r - 2 + r / 2, y - r - 2 + r, Rgb{0, 0, 0});
    fill(img, dilate(m, r), x - r, y - r, Rgb{60, 30, 0});
    blendMaskGradient(img, m, x, y, shade(c, 1.35f), shade(c, 0.78f));
}

const bool kTitleLooks = [] {
    registerLook({"title_back", {}, paintBack, true, 0});
    registerLook({"title_pin", {}, paintPin, true, 0});
    registerLook({"title_letter", {"text", "ribbon"}, paintLetter, true, 0});
    return true;
}();

}  // namespace

}  // namespace assetgen
