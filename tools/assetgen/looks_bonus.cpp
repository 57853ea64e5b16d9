// Looks of the bonus games' own pictures: machine 3's catching box, an open
// black-lacquer chest with gold edges and koban heaped inside, drawn to fill
// its frame so that the box's catching rectangle is the picture; the centre
// gate and the shutter pillars in each machine's material; the cards of
// machine 2's game, backs and faces.
//
//   look=bonus_box
//   look=bonus_gate   material=paper|palm|lacquer
//   look=bonus_pillar material=paper|palm|lacquer
//   look=bonus_card   value=0..6 (0: the back) tint=0..5
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr Rgb kLacquer{27, 27, 31};
constexpr Rgb kCrimson{140, 28, 19};
constexpr Rgb kGold{212, 160, 23};
constexpr Rgb kGoldLight{255, 232, 150};

void fill(Image& img, const Mask& m, int x, int y, Rgb c) { blendMask(img, m, x, y, c, 0, 0, img.width, img.height); }

// One koban seen from above: an oval with a rim and three vertical strokes.
void koban(Image& img, int x, int y, int w, int h) {
    fill(img, ellipseMask(w, h), x, y, shade(kGold, 0.6f));
    const int rim = std::max(2, w / 14);
    blendMaskGradient(img, ellipseMask(w - 2 * rim, h - 2 * rim), x + rim, y + rim, kGoldLight, kGold);
    for (int i = -1; i <= 1; ++i) {
        const int sx = x + w / 2 + i * w / 5 - std::max(1, w / 40);
        fill(img, roundRectMask(std::max(2, w / 20), h / 2, 1.0f), sx, y + h / 4, shade(kGold, 0.7f));
    }
}

// The chest: the back wall's inside, the heap of koban, the front wall with
// a crimson band and gold studs.
void drawBox(Image& img, int w, int h) {
    const int inset = w / 24;
    const int back_h = h * 45 / 100;
    // Inside of the back wall, seen over the front.
    blendMaskGradient(img, roundRectMask(w - 2 * inset, back_h, back_h / 6.0f), inset, 0, shade(kCrimson, 0.6f),
                      shade(kCrimson, 0.3f));
    // The heap.
    const int kw = w / 6, kh = h / 5;
    for (int row = 0; row < 2; ++row) {
        const int n = row == 0 ? 4 : 5;
        for (int i = 0; i < n; ++i) {
            const int x = inset + (w - 2 * inset - kw) * (2 * i + (row == 0 ? 1 : 0)) / (2 * n - (row == 0 ? 0 : 2));
            koban(img, std::clamp(x, inset, w - inset - kw), h / 10 + row * kh / 2, kw, kh);
        }
    }
    // The front wall.
    const int front_y = h * 38 / 100, front_h = h - front_y;
    fill(img, roundRectMask(w, front_h, front_h / 6.0f), 0, front_y, shade(kLacquer, 0.6f));
    blendMaskGradient(img, roundRectMask(w - 4, front_h - 4, front_h / 6.0f), 2, front_y + 2, shade(kLacquer, 2.2f),
                      kLacquer);
    fillRect(img, 4, front_y + 4, w - 8, std::max(2, h / 60), kGoldLight, 140);  // highlight along the top
    const int band_y = front_y + front_h * 40 / 100, band_h = front_h / 4;
    blendMaskGradient(img, roundRectMask(w - 2 * inset, band_h, band_h / 4.0f), inset, band_y, shade(kCrimson, 1.3f),
                      shade(kCrimson, 0.8f));
    // Gold edges and studs.
    fill(img, roundRectMask(w - 2 * inset, std::max(3, h / 40), 1.0f), inset, front_y + front_h / 6, kGold);
    fill(img, roundRectMask(w - 2 * inset, std::max(3, h / 40), 1.0f), inset, h - front_h / 6, kGold);
    const int stud = std::max(6, h / 14);
    for (int i = 0; i < 6; ++i) {
        const int sx = inset + (w - 2 * inset - stud) * i / 5;
        fill(img, ellipseMask(stud, stud), sx, band_y + (band_h - stud) / 2, shade(kGold, 0.6f));
        fill(img, ellipseMask(stud - 4, stud - 4), sx + 2, band_y + (band_h - stud) / 2 + 2, kGoldLight);
    }
}

enum class Material { Paper, Palm, Lacquer };

Material materialOf(const FrameSpec& f) {
    const auto it = f.params.find("material");
    if (it == f.params.end() || it->second == "paper") return Material::Paper;
    return it->second == "palm" ? Material::Palm : Material::Lacquer;
}

// Writes one opaque pixel.
void put(Image& img, int x, int y, Rgb c) {
    uint8_t* p = img.at(x, y);
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
}

// Palm leaf strips woven over and under on the diagonals, each strip rounded
// by a little shading across it.
void weave(Image& img, int x0, int y0, int w, int h, int strip, Rgb light, Rgb dark) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const int u = x + y, v = x - y + 4 * h;
            const int iu = u / strip, iv = v / strip;
            const bool along = (iu + iv) % 2 == 0;
            const float across = static_cast<float>((along ? v : u) % strip) / static_cast<float>(strip);
            const float round = 0.78f + 0.34f * std::sin(across * 3.14159f);
            put(img, x, y, shade(along ? light : dark, round));
        }
    }
}

// Black lacquer: a soft vertical sheen over near-black.
void lacquer(Image& img, int x0, int y0, int w, int h) {
    for (int x = x0; x < x0 + w; ++x) {
        const float u = static_cast<float>(x - x0) / std::max(1, w - 1);
        const float sheen = 1.0f + 1.4f * std::exp(-40.0f * (u - 0.3f) * (u - 0.3f));
        for (int y = y0; y < y0 + h; ++y) put(img, x, y, shade(kLacquer, sheen));
    }
}

void stud(Image& img, int cx, int cy, int d) {
    fill(img, ellipseMask(d, d), cx - d / 2, cy - d / 2, shade(kGold, 0.55f));
    blendMaskGradient(img, ellipseMask(d - 4, d - 4), cx - d / 2 + 2, cy - d / 2 + 2, kGoldLight, kGold);
}

// A five-petal blossom (machine 1) or hibiscus (machine 2) medallion.
void blossom(Image& img, int cx, int cy, int r, Rgb petal, Rgb heart) {
    for (int i = 0; i < 5; ++i) {
        const float a = (i * 72.0f - 90.0f) * 3.14159f / 180.0f;
        const int pr = r * 11 / 20;
        fill(img, ellipseMask(2 * pr, 2 * pr), cx + static_cast<int>(r * 0.48f * std::cos(a)) - pr,
             cy + static_cast<int>(r * 0.48f * std::sin(a)) - pr, petal);
    }
    fill(img, ellipseMask(r * 2 / 3, r * 2 / 3), cx - r / 3, cy - r / 3, heart);
}

// The centre gate's half, the left one (the game mirrors it for the right):
// its meeting edge is the picture's right side.
void drawBonusGate(Image& img, int w, int h, Material m) {
    const int bar = std::max(6, w / 14);
    if (m == Material::Paper) {
        const Rgb wood{120, 62, 40}, paper{246, 236, 220};
        fillRect(img, 0, 0, w, h, wood);
        drawGradient(img, bar, bar, w - 2 * bar, h - 2 * bar, paper, Rgb{236, 218, 200});
        for (int i = 1; i < 4; ++i) fillRect(img, bar + (w - 2 * bar) * i / 4 - bar / 4, bar, bar / 2, h - 2 * bar, wood);
        for (int j = 1; j < 8; ++j) fillRect(img, bar, bar + (h - 2 * bar) * j / 8 - bar / 4, w - 2 * bar, bar / 2, wood);
        fillRect(img, w - bar * 3 / 2, 0, bar * 3 / 2, h, shade(wood, 0.7f));
        blossom(img, w / 2, h / 2, w / 4, Rgb{246, 184, 200}, Rgb{242, 193, 78});
        return;
    }
    if (m == Material::Palm) {
        const Rgb bamboo{150, 120, 60};
        fillRect(img, 0, 0, w, h, bamboo);
        weave(img, bar, bar, w - 2 * bar, h - 2 * bar, std::max(10, w / 8), Rgb{232, 200, 130}, Rgb{190, 150, 85});
        for (int j = 0; j <= 6; ++j) fillRect(img, 0, (h - bar) * j / 6, w, bar / 2, shade(bamboo, 0.75f));  // ties
        fillRect(img, w - bar * 3 / 2, 0, bar * 3 / 2, h, shade(bamboo, 0.8f));
        blossom(img, w / 2, h / 2, w / 4, Rgb{214, 40, 57}, Rgb{244, 213, 141});
        return;
    }
    lacquer(img, 0, 0, w, h);
    drawBorder(img, bar / 2, bar / 2, w - bar, h - bar, std::max(3, bar / 2), kGold);
    fillRect(img, bar, h * 45 / 100, w - 2 * bar, h / 10, kCrimson);
    fillRect(img, bar, h * 45 / 100, w - 2 * bar, std::max(2, h / 160), kGold);
    fillRect(img, bar, h * 55 / 100 - std::max(2, h / 160), w - 2 * bar, std::max(2, h / 160), kGold);
    const int d = std::max(10, w / 7);
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 2; ++i) {
            if (j == 2 || j == 3) continue;  // the crimson band
            stud(img, w * (1 + 2 * i) / 4, h * (1 + 2 * j) / 12, d);
        }
    }
    stud(img, w / 2, h / 2, d * 3 / 2);
}

// A shutter pillar: a post of the material with bands at both ends.
void drawPillar(Image& img, int w, int h, Material m) {
    const bool tall = h >= w;
    const int band = std::max(6, (tall ? h : w) / 12);
    auto bands = [&](Rgb c) {
        if (tall) {
            fillRect(img, 0, 0, w, band, c);
            fillRect(img, 0, h - band, w, band, c);
        } else {
            fillRect(img, 0, 0, band, h, c);
            fillRect(img, w - band, 0, band, h, c);
        }
    };
    if (m == Material::Paper) {
        // Plum lacquered wood with a blossom-pink inlay line.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float u = tall ? static_cast<float>(x) / w : static_cast<float>(y) / h;
                const float grain = 0.9f + 0.08f * std::sin((tall ? y : x) * 0.09f + 7.0f * u);
                put(img, x, y, shade(Rgb{122, 56, 92}, grain * (0.7f + 0.5f * std::sin(u * 3.14159f))));
            }
        }
        if (tall) fillRect(img, w / 2 - 2, band, 4, h - 2 * band, Rgb{246, 184, 200});
        else fillRect(img, band, h / 2 - 2, w - 2 * band, 4, Rgb{246, 184, 200});
        bands(Rgb{242, 193, 78});
        return;
    }
    if (m == Material::Palm) {
        weave(img, 0, 0, w, h, std::max(10, std::min(w, h) / 5), Rgb{232, 200, 130}, Rgb{190, 150, 85});
        bands(Rgb{42, 157, 143});
        return;
    }
    lacquer(img, 0, 0, w, h);
    bands(kGold);
    drawBorder(img, 0, 0, w, h, 3, shade(kGold, 0.7f));
    const int d = std::max(10, std::min(w, h) / 4);
    for (int k = 1; k <= 3; ++k) {
        if (tall) stud(img, w / 2, band + (h - 2 * band) * k / 4, d);
        else stud(img, band + (w - 2 * band) * k / 4, h / 2, d);
    }
}

// Machine 2's cards: a back in lagoon and sand, or a face with its value in
// big coral numerals over a row of pips.
void drawCard(Image& img, int w, int h, int value, int tint) {
    const Rgb lagoon{15, 94, 110}, teal{42, 157, 143}, sand{244, 213, 141}, coral{255, 127, 80};
    const float radius = std::min(w, h) / 8.0f;
    fill(img, roundRectMask(w, h, radius), 0, 0, Rgb{20, 40, 44});
    if (value <= 0) {
        const Rgb top = shade(teal, 1.0f + 0.05f * tint), bottom = shade(lagoon, 1.0f + 0.04f * tint);
        blendMaskGradient(img, roundRectMask(w - 6, h - 6, radius - 3), 3, 3, top, bottom);
        const int in = std::max(8, w / 12);
        Mask frame = roundRectMask(w - 2 * in, h - 2 * in, radius / 2);
        Mask inside = shrink(frame, 3);
        for (size_t i = 0; i < frame.a.size(); ++i) frame.a[i] = static_cast<uint8_t>(std::max(0, frame.a[i] - inside.a[i]));
        fill(img, frame, in, in, sand);
        // A lattice of small diamonds, then the hibiscus medallion.
        const int step = std::max(12, w / 8);
        const int r = step * 22 / 100, side = 2 * r + 2;
        Mask diamond = polygonMask(side, side, {{side * 0.5f, 1.0f}, {side - 1.0f, side * 0.5f},
                                                {side * 0.5f, side - 1.0f}, {1.0f, side * 0.5f}});
        for (uint8_t& a : diamond.a) a = static_cast<uint8_t>(a * 0.35f);
        for (int y = in + step / 2; y < h - in; y += step) {
            for (int x = in + step / 2 + ((y / step) % 2) * step / 2; x < w - in; x += step)
                fill(img, diamond, x - side / 2, y - side / 2, sand);
        }
        blossom(img, w / 2, h / 2, std::min(w, h) / 4, Rgb{214, 40, 57}, sand);
        return;
    }
    blendMaskGradient(img, roundRectMask(w - 6, h - 6, radius - 3), 3, 3, Rgb{255, 250, 238}, Rgb{246, 230, 196});
    drawBorder(img, std::max(6, w / 20), std::max(6, w / 20), w - 2 * std::max(6, w / 20), h - 2 * std::max(6, w / 20), 3,
               coral);
    Mask digit = renderLabel(std::to_string(value), w * 6 / 10, h * 62 / 100);
    if (digit.width > 0) {
        const int dx = (w - digit.width) / 2, dy = h * 6 / 100 + (h * 66 / 100 - digit.height) / 2;
        const int r = std::max(3, digit.height / 14);
        fill(img, dilate(digit, r), dx - r, dy - r, shade(lagoon, 0.8f));
        blendMaskGradient(img, digit, dx, dy, Rgb{255, 170, 120}, shade(coral, 0.85f));
    }
    // The pips: the die face the card waits for.
    const int pip = std::max(6, h / 12), gap = pip * 3 / 2;
    const int row_w = value * gap - (gap - pip);
    for (int i = 0; i < value; ++i)
        fill(img, ellipseMask(pip, pip), (w - row_w) / 2 + i * gap, h * 80 / 100, i % 2 ? teal : Rgb{214, 40, 57});
}

}  // namespace

const bool kBonusLooks = [] {
    registerLook({"bonus_box", {}, [](Image& img, const FrameSpec& f, Rgb) { drawBox(img, f.width, f.height); },
                  true});
    registerLook({"bonus_gate", {"material"},
                  [](Image& img, const FrameSpec& f, Rgb) { drawBonusGate(img, f.width, f.height, materialOf(f)); },
                  true});
    registerLook({"bonus_pillar", {"material"},
                  [](Image& img, const FrameSpec& f, Rgb) { drawPillar(img, f.width, f.height, materialOf(f)); },
                  true});
    registerLook({"bonus_card", {"value", "tint"},
                  [](Image& img, const FrameSpec& f, Rgb) {
                      drawCard(img, f.width, f.height, std::clamp(intParam(f, "value", 0), 0, 6),
                               std::clamp(intParam(f, "tint", 0), 0, 5));
                  },
                  true});
    return true;
}();

}  // namespace assetgen
