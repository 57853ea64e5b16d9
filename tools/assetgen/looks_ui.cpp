// Looks of the menu screens: the lobby's background, machine cards, key and
// stars; the modal plates, ribbons and row bands of the bet panel and the
// coin shop, its buy button, sale banner and badge; the login roulette's
// rings (dice faces with their triple prizes), pointer, stop highlights,
// glow and dice. Evening-casino palette: indigo base, gold and coral.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr Rgb kIndigoDark{31, 26, 58};
constexpr Rgb kIndigoLight{58, 47, 107};
constexpr Rgb kGold{242, 193, 78};
constexpr Rgb kCoral{232, 106, 95};
constexpr Rgb kIvory{248, 242, 228};
constexpr Rgb kInk{34, 28, 52};

// Coverage of a shape given as inside(x, y), 3 x 3 samples a pixel, over the
// box (x0, y0, w, h) of the image; returned with its box for blending.
template <class Inside>
Mask shapeMask(int x0, int y0, int w, int h, Inside inside) {
    constexpr int kS = 3;
    Mask m;
    m.width = std::max(0, w);
    m.height = std::max(0, h);
    m.a.assign(static_cast<size_t>(m.width) * m.height, 0);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kS; ++sy) {
                for (int sx = 0; sx < kS; ++sx) {
                    hits += inside(x0 + x + (sx + 0.5f) / kS, y0 + y + (sy + 0.5f) / kS) ? 1 : 0;
                }
            }
            m.a[static_cast<size_t>(y) * m.width + x] = static_cast<uint8_t>(hits * 255 / (kS * kS));
        }
    }
    return m;
}

template <class Inside>
void fillShape(Image& img, int x0, int y0, int w, int h, Rgb c, Inside inside, float alpha = 1.0f) {
    Mask m = shapeMask(x0, y0, w, h, inside);
    if (alpha < 1.0f) {
        for (uint8_t& v : m.a) v = static_cast<uint8_t>(v * alpha);
    }
    blendMask(img, m, x0, y0, c, 0, 0, img.width, img.height);
}
template <class Inside>
void fillShape(Image& img, Rgb c, Inside inside, float alpha = 1.0f) {
    fillShape(img, 0, 0, img.width, img.height, c, inside, alpha);
}

void fillCircle(Image& img, float cx, float cy, float r, Rgb c, float alpha = 1.0f) {
    const int x0 = static_cast<int>(cx - r) - 1, y0 = static_cast<int>(cy - r) - 1;
    const int s = static_cast<int>(2 * r) + 3;
    fillShape(img, x0, y0, s, s, c, [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
              alpha);
}

// Text centred on (cx, cy) within max_w x max_h, with a halo of `edge`.
void drawText(Image& img, const std::string& text, float cx, float cy, int max_w, int max_h, Rgb ink, Rgb edge) {
    Mask m = renderLabel(text, max_w, max_h);
    if (m.width == 0) return;
    const int r = std::max(1, m.height / 14);
    Mask halo = dilate(m, r);
    const int x = static_cast<int>(cx - m.width * 0.5f), y = static_cast<int>(cy - m.height * 0.5f);
    blendMask(img, halo, x - r, y - r, edge, 0, 0, img.width, img.height);
    blendMask(img, m, x, y, ink, 0, 0, img.width, img.height);
}

// A mask blended turned by `degrees` (counter-clockwise on screen) about its
// centre, which lands on (cx, cy).
void blendMaskTurned(Image& img, const Mask& m, float cx, float cy, float degrees, Rgb c) {
    if (m.width == 0) return;
    const float a = degrees * kPi / 180.0f, ca = std::cos(a), sa = std::sin(a);
    const float hw = m.width * 0.5f, hh = m.height * 0.5f;
    const int reach = static_cast<int>(std::sqrt(hw * hw + hh * hh)) + 2;
    Mask out;
    out.width = out.height = 2 * reach;
    out.a.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Screen offset to mask coordinates: the inverse turn (y down).
            const float dx = x + 0.5f - reach, dy = y + 0.5f - reach;
            const float u = ca * dx - sa * dy + hw - 0.5f, v = sa * dx + ca * dy + hh - 0.5f;
            const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
            const float fu = u - iu, fv = v - iv;
            auto at = [&](int i, int j) -> float {
                if (i < 0 || j < 0 || i >= m.width || j >= m.height) return 0.0f;
                return m.a[static_cast<size_t>(j) * m.width + i];
            };
            const float s = at(iu, iv) * (1 - fu) * (1 - fv) + at(iu + 1, iv) * fu * (1 - fv) +
                            at(iu, iv + 1) * (1 - fu) * fv + at(iu + 1, iv + 1) * fu * fv;
            out.a[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(std::clamp(s, 0.0f, 255.0f));
        }
    }
    blendMask(img, out, static_cast<int>(cx) - reach, static_cast<int>(cy) - reach, c, 0, 0, img.width, img.height);
}

bool option(const FrameSpec& f, const char* key, const char* value) {
    auto it = f.params.find(key);
    return it != f.params.end() && it->second == value;
}
std::string optionText(const FrameSpec& f, const char* key, const std::string& fallback = "") {
    auto it = f.params.find(key);
    return it == f.params.end() ? fallback : it->second;
}
float optionFloat(const FrameSpec& f, const char* key, float fallback) {
    auto it = f.params.find(key);
    return it == f.params.end() ? fallback : std::strtof(it->second.c_str(), nullptr);
}
// ---- shared pieces ------------------------------------------------------------------

// Pip layout of a die face on a unit square, per face 1..6.
struct Pips {
    int n;
    float xy[6][2];
};
constexpr Pips kPips[7] = {
    {0, {}},
    {1, {{0.5f, 0.5f}}},
    {2, {{0.27f, 0.27f}, {0.73f, 0.73f}}},
    {3, {{0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}}},
    {4, {{0.27f, 0.27f}, {0.73f, 0.27f}, {0.27f, 0.73f}, {0.73f, 0.73f}}},
    {5, {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}}},
    {6, {{0.28f, 0.22f}, {0.72f, 0.22f}, {0.28f, 0.5f}, {0.72f, 0.5f}, {0.28f, 0.78f}, {0.72f, 0.78f}}},
};

// A die face as two masks of size s: its body and its pips.
void dieMasks(int s, int face, Mask& body, Mask& pips, Mask& rim) {
    const float r = s * 0.18f;
    auto rounded = [=](float inset) {
        const float lo = inset, hi = s - inset, rr = std::max(0.0f, r - inset);
        return [=](float x, float y) {
            if (x < lo || x > hi || y < lo || y > hi) return false;
            const float dx = std::max({lo + rr - x, x - (hi - rr), 0.0f});
            const float dy = std::max({lo + rr - y, y - (hi - rr), 0.0f});
            return dx * dx + dy * dy <= rr * rr;
        };
    };
    rim = shapeMask(0, 0, s, s, rounded(0.0f));
    body = shapeMask(0, 0, s, s, rounded(s * 0.06f));
    const Pips& p = kPips[std::clamp(face, 0, 6)];
    const float pr = face == 1 ? s * 0.14f : s * 0.085f;
    pips = shapeMask(0, 0, s, s, [&](float x, float y) {
        for (int i = 0; i < p.n; ++i) {
            const float dx = x - p.xy[i][0] * s, dy = y - p.xy[i][1] * s;
            if (dx * dx + dy * dy <= pr * pr) return true;
        }
        return false;
    });
}

// A five-pointed star in a w x h box.
std::vector<Point> starPoints(float cx, float cy, float outer, float inner) {
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + i * kPi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

// A gold coin seen from the front (rim, face, highlight).
void drawCoin(Image& img, float cx, float cy, float r) {
    fillCircle(img, cx, cy, r, {150, 104, 20});
    fillCircle(img, cx, cy, r * 0.88f, kGold);
    fillCircle(img, cx, cy, r * 0.66f, {226, 170, 52});
    fillCircle(img, cx - r * 0.3f, cy - r * 0.32f, r * 0.18f, {255, 236, 170}, 0.8f);
}

// ---- the looks ---------------------------------------------------------------------

// Lobby background slice: indigo gradient with art-deco gold pin stripes; the
// slices sit edge to edge, so nothing touches the left and right edges.
void paintLobbyBack(Image& img, const FrameSpec& f, Rgb) {
    drawGradient(img, 0, 0, f.width, f.height, kIndigoLight, kIndigoDark);
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    for (float fx : {0.25f, 0.75f}) {
        fillShape(img, static_cast<int>(fx * w) - 3, 0, 6, f.height, kGold,
                  [&](float x, float) { return std::fabs(x - fx * w) < 1.5f; }, 0.22f);
    }
    // Fans of thin rays rising from the bottom, and a row of lamps.
    for (int i = 0; i < 7; ++i) {
        const float a = (-60.0f + 20.0f * i) * kPi / 180.0f;
        const float sx = std::sin(a), cy_ = std::cos(a);
        fillShape(img, kGold, [&](float x, float y) {
            const float dx = x - w * 0.5f, dy = h - y;
            const float along = dx * sx + dy * cy_;
            const float across = dx * cy_ - dy * sx;
            return along > 0 && along < h * 0.45f && std::fabs(across) < 1.6f;
        }, 0.16f);
    }
    for (int i = 0; i < 12; ++i) fillCircle(img, w * 0.5f, h * (0.06f + 0.08f * i), 5.0f, kGold, 0.35f);
}

// The modal plate: gold rim, indigo body, a faint inner line.
void paintPlate(Image& img, const FrameSpec& f, Rgb) {
    const int w = f.width, h = f.height;
    const float r = std::min(w, h) / 10.0f;
    blendMask(img, roundRectMask(w, h, r), 0, 0, {150, 104, 20}, 0, 0, w, h);
    blendMask(img, roundRectMask(w - 6, h - 6, r - 3), 3, 3, kGold, 0, 0, w, h);
    blendMaskGradient(img, roundRectMask(w - 16, h - 16, r - 8), 8, 8, kIndigoLight, kIndigoDark);
    Mask line = roundRectMask(w - 32, h - 32, r - 16);
    Mask inner = shrink(line, 2);
    for (size_t i = 0; i < line.a.size(); ++i) line.a[i] = static_cast<uint8_t>((line.a[i] - inner.a[i]) / 3);
    blendMask(img, line, 16, 16, kGold, 0, 0, w, h);
}

// A ribbon with its words: coral (or the frame's colour) band with folded
// ends, gold text.
void paintRibbon(Image& img, const FrameSpec& f, Rgb c) {
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    const float notch = h * 0.35f;
    std::vector<Point> band = {{0, h * 0.1f}, {w, h * 0.1f}, {w - notch, h * 0.5f}, {w, h * 0.9f}, {0, h * 0.9f},
                               {notch, h * 0.5f}};
    Mask m = polygonMask(f.width, f.height, band);
    blendMask(img, m, 0, 0, shade(c, 0.55f), 0, 0, f.width, f.height);
    Mask in = shrink(m, std::max(2, f.height / 24));
    blendMaskGradient(img, in, 0, 0, shade(c, 1.15f), shade(c, 0.8f));
    const Rgb ink = colorParam(f, "ink", kGold);
    drawText(img, f.label, w * 0.5f, h * 0.5f, static_cast<int>(w - 2.6f * notch), static_cast<int>(h * 0.62f), ink,
             {60, 20, 16});
}

// A row band of a panel: a light rounded strip with a gold edge.
void paintRowTag(Image& img, const FrameSpec& f, Rgb c) {
    const int w = f.width, h = f.height;
    blendMask(img, roundRectMask(w, h, h * 0.3f), 0, 0, kGold, 0, 0, w, h);
    blendMaskGradient(img, roundRectMask(w - 4, h - 4, h * 0.3f - 2), 2, 2, shade(c, 1.08f), shade(c, 0.9f));
}

// Machine card of the lobby: the machine's own colours, its name, a
// three-cell reel window with its emblem, and a PLAY strip.
void paintMachineCard(Image& img, const FrameSpec& f, Rgb c) {
    const int w = f.width, h = f.height;
    const Rgb dark = colorParam(f, "color2", shade(c, 0.45f));
    const Rgb accent = colorParam(f, "accent", kGold);
    blendMask(img, roundRectMask(w, h, w / 7.0f), 0, 0, {150, 104, 20}, 0, 0, w, h);
    blendMask(img, roundRectMask(w - 8, h - 8, w / 7.0f - 4), 4, 4, kGold, 0, 0, w, h);
    blendMaskGradient(img, roundRectMask(w - 20, h - 20, w / 7.0f - 10), 10, 10, c, dark);
    // Name on a dark plate at the top.
    blendMask(img, roundRectMask(w - 44, h / 6, h / 30.0f), 22, h / 20, shade(dark, 0.6f), 0, 0, w, h);
    drawText(img, optionText(f, "title", f.label), w * 0.5f, h / 20.0f + h / 12.0f, w - 64, h / 9, {255, 255, 255},
             shade(dark, 0.4f));
    // Reel window: three ivory cells with the emblem in the middle one.
    const int wy = h * 26 / 100, wh = h * 24 / 100, cw = (w - 60) / 3;
    blendMask(img, roundRectMask(w - 36, wh + 12, 10), 18, wy - 6, {20, 16, 30}, 0, 0, w, h);
    for (int k = 0; k < 3; ++k) {
        const int x = 24 + k * (cw + 6);
        blendMaskGradient(img, roundRectMask(cw, wh, 8), x, wy, kIvory, {214, 206, 190});
        const float ecx = x + cw * 0.5f, ecy = wy + wh * 0.5f, er = std::min(cw, wh) * 0.34f;
        const std::string emblem = optionText(f, "emblem", "coin");
        if (emblem == "blossom") {
            for (int p = 0; p < 5; ++p) {
                const float a = -kPi / 2 + p * 2 * kPi / 5;
                fillCircle(img, ecx + er * 0.55f * std::cos(a), ecy + er * 0.55f * std::sin(a), er * 0.5f, accent);
            }
            fillCircle(img, ecx, ecy, er * 0.3f, kGold);
        } else if (emblem == "shell") {
            fillShape(img, accent, [&](float x, float y) {
                const float dx = (x - ecx) / er, dy = (y - ecy) / er;
                return dy < 0.6f && dx * dx + (dy - 0.1f) * (dy - 0.1f) < 1.0f && dy > -0.9f;
            });
            for (int r = -2; r <= 2; ++r) {
                fillShape(img, shade(accent, 0.6f), [&](float x, float y) {
                    const float dx = x - ecx, dy = y - (ecy + er * 0.6f);
                    const float along = -dy, across = dx - r * 0.35f * along;
                    return along > 0 && along < er * 1.4f && std::fabs(across) < 2.0f;
                });
            }
        } else {  // koban: an oval gold coin with vertical strokes
            fillShape(img, {150, 104, 20}, [&](float x, float y) {
                const float dx = (x - ecx) / (er * 0.72f), dy = (y - ecy) / er;
                return dx * dx + dy * dy <= 1.0f;
            });
            fillShape(img, kGold, [&](float x, float y) {
                const float dx = (x - ecx) / (er * 0.62f), dy = (y - ecy) / (er * 0.9f);
                return dx * dx + dy * dy <= 1.0f;
            });
            for (int s = -1; s <= 1; ++s) {
                fillShape(img, {176, 122, 24}, [&](float x, float y) {
                    return std::fabs(x - (ecx + s * er * 0.25f)) < 1.8f && std::fabs(y - ecy) < er * 0.6f;
                });
            }
        }
    }
    // PLAY strip at the bottom.
    const int py = h * 87 / 100, ph = h * 9 / 100;
    drawPanel(img, 34, py, w - 68, ph, kCoral, shade(kCoral, 0.6f), false);
    drawText(img, "PLAY", w * 0.5f, py + ph * 0.5f, w - 100, ph * 70 / 100, {255, 255, 255}, {90, 30, 24});
}

// The key of a locked machine: a gold bow, shaft and bit.
void paintKey(Image& img, const FrameSpec& f, Rgb) {
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    const float bx = w * 0.3f, by = h * 0.3f, br = w * 0.22f;
    auto key = [&](float grow) {
        return [=](float x, float y) {
            const float dx = x - bx, dy = y - by;
            const float d2 = dx * dx + dy * dy;
            if (d2 <= (br + grow) * (br + grow) && d2 >= (br * 0.45f - grow) * (br * 0.45f - grow)) return true;
            // shaft along the diagonal
            const float u = (dx + dy) / std::sqrt(2.0f), v = (dx - dy) / std::sqrt(2.0f);
            if (u > br * 0.8f && u < w * 0.88f && std::fabs(v) < w * 0.05f + grow) return true;
            // two teeth
            for (float t : {0.62f, 0.78f}) {
                if (std::fabs(u - w * t) < w * 0.045f + grow && v > -grow && v < w * 0.16f + grow) return true;
            }
            return false;
        };
    };
    fillShape(img, {90, 60, 10}, key(3.0f));
    fillShape(img, kGold, key(0.0f));
}

// A level star: lit (gold with a highlight) or unlit (dark indigo, outlined).
void paintStar(Image& img, const FrameSpec& f, Rgb) {
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    const bool lit = !option(f, "lit", "0");
    const float r = std::min(w, h) * 0.48f;
    blendMask(img, polygonMask(f.width, f.height, starPoints(w / 2, h / 2 + r * 0.06f, r, r * 0.45f)), 0, 0,
              lit ? Rgb{130, 80, 10} : Rgb{16, 12, 30}, 0, 0, f.width, f.height);
    blendMask(img, polygonMask(f.width, f.height, starPoints(w / 2, h / 2 + r * 0.06f, r * 0.84f, r * 0.38f)), 0, 0,
              lit ? kGold : Rgb{70, 62, 104}, 0, 0, f.width, f.height);
    if (lit) {
        blendMask(img, polygonMask(f.width, f.height, starPoints(w / 2, h / 2 - r * 0.02f, r * 0.4f, r * 0.18f)), 0, 0,
                  {255, 240, 180}, 0, 0, f.width, f.height);
    }
}

// The buy button: a coin stack at the left and "BUY".
void paintBuyButton(Image& img, const FrameSpec& f, Rgb c) {
    const bool pressed = option(f, "pressed", "1");
    drawPanel(img, 0, 0, f.width, f.height, c, shade(c, 0.55f), pressed);
    const float h = static_cast<float>(f.height), dy = pressed ? 2.0f : 0.0f;
    const float r = h * 0.22f;
    for (int i = 0; i < 3; ++i) drawCoin(img, h * 0.34f, h * 0.62f - i * r * 0.55f + dy, r);
    // The word right of the coins, never over them.
    drawText(img, f.label, f.width * 0.62f, h * 0.5f + dy, static_cast<int>(f.width * 0.5f), static_cast<int>(h * 0.5f),
             {255, 255, 255}, shade(c, 0.35f));
}

// The "+50%" badge: a coral burst with white words.
void paintBadge(Image& img, const FrameSpec& f, Rgb c) {
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    std::vector<Point> burst;
    for (int i = 0; i < 24; ++i) {
        const float a = i * kPi / 12, r = (i % 2 ? 0.4f : 0.5f) * std::min(w, h);
        burst.push_back({w / 2 + r * std::cos(a), h / 2 + r * std::sin(a)});
    }
    Mask m = polygonMask(f.width, f.height, burst);
    blendMask(img, m, 0, 0, shade(c, 0.6f), 0, 0, f.width, f.height);
    blendMask(img, shrink(m, 3), 0, 0, c, 0, 0, f.width, f.height);
    drawText(img, f.label, w / 2, h / 2, static_cast<int>(w * 0.8f), static_cast<int>(h * 0.5f), {255, 255, 255},
             shade(c, 0.4f));
}

// A roulette ring: six sectors, face k (1..6) centred at (k - 1) x 60 degrees
// counter-clockwise from the top, so turning the ring (k - 1) x 60 degrees
// clockwise brings face k under the pointer. Each sector holds its die,
// upright when it is at the top, and on the outer ring the triple prize.
void paintRing(Image& img, const FrameSpec& f, Rgb c) {
    const float s = static_cast<float>(f.width), cx = s / 2, cy = s / 2;
    const float r0 = optionFloat(f, "inner", 0.3f) * s / 2, r1 = optionFloat(f, "outer", 0.5f) * s / 2;
    const Rgb c2 = colorParam(f, "color2", shade(c, 0.6f));
    auto angleOf = [&](float x, float y) {  // degrees counter-clockwise from the top, 0..360
        float a = std::atan2(-(x - cx), -(y - cy)) * 180.0f / kPi;
        return a < 0 ? a + 360.0f : a;
    };
    auto inRing = [&](float x, float y, float a, float b) {
        const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 >= a * a && d2 <= b * b;
    };
    fillShape(img, {120, 84, 16}, [&](float x, float y) { return inRing(x, y, r0, r1); });
    for (int k = 0; k < 6; ++k) {
        fillShape(img, k % 2 ? c2 : c, [&](float x, float y) {
            if (!inRing(x, y, r0 + 3, r1 - 3)) return false;
            const float a = std::fmod(angleOf(x, y) + 30.0f, 360.0f);
            return a >= k * 60.0f + 0.9f && a < (k + 1) * 60.0f - 0.9f;
        });
    }
    const bool prizes = option(f, "prizes", "1");
    static constexpr const char* kTriple[6] = {"500K", "250K", "200K", "150K", "125K", "100K"};
    for (int k = 0; k < 6; ++k) {
        const float a = k * 60.0f * kPi / 180.0f;
        const float mid = prizes ? r0 + (r1 - r0) * 0.62f : (r0 + r1) * 0.5f;
        const int ds = static_cast<int>(std::min((r1 - r0) * (prizes ? 0.52f : 0.7f), mid * 0.78f));
        Mask rim, body, pips;
        dieMasks(ds, k + 1, body, pips, rim);
        const float x = cx - std::sin(a) * mid, y = cy - std::cos(a) * mid;
        const float turn = k * 60.0f;  // counter-clockwise, like the sector
        blendMaskTurned(img, rim, x, y, turn, {90, 70, 40});
        blendMaskTurned(img, body, x, y, turn, kIvory);
        blendMaskTurned(img, pips, x, y, turn, k == 0 ? Rgb{214, 40, 57} : kInk);
        if (prizes) {
            Mask t = renderLabel(kTriple[k], static_cast<int>((r1 - r0) * 0.9f), static_cast<int>((r1 - r0) * 0.22f));
            const float tr = r0 + (r1 - r0) * 0.2f;
            Mask halo = dilate(t, 2);
            blendMaskTurned(img, halo, cx - std::sin(a) * tr, cy - std::cos(a) * tr, turn, {40, 16, 10});
            blendMaskTurned(img, t, cx - std::sin(a) * tr, cy - std::cos(a) * tr, turn, {255, 255, 255});
        }
    }
}

// The roulette's back plate: gold rim, dark face, a hub with a gem.
void paintRouletteBase(Image& img, const FrameSpec& f, Rgb) {
    const float s = static_cast<float>(f.width), c = s / 2;
    fillCircle(img, c, c, s / 2 - 1, {120, 84, 16});
    fillCircle(img, c, c, s / 2 - 5, kGold);
    fillCircle(img, c, c, s / 2 - 12, kIndigoDark);
    for (int i = 0; i < 24; ++i) {
        const float a = i * kPi / 12;
        fillCircle(img, c + (s / 2 - 8.5f) * std::cos(a), c + (s / 2 - 8.5f) * std::sin(a), 3.0f,
                   i % 2 ? Rgb{255, 244, 200} : kCoral);
    }
    const float hub = optionFloat(f, "hub", 0.1f) * s / 2;
    fillCircle(img, c, c, hub, {150, 104, 20});
    fillCircle(img, c, c, hub * 0.8f, kGold);
    fillCircle(img, c, c, hub * 0.4f, {214, 40, 57});
}

// The pointer: a gold wedge pointing down, with a red gem.
void paintPin(Image& img, const FrameSpec& f, Rgb) {
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    std::vector<Point> wedge = {{w * 0.05f, 0}, {w * 0.95f, 0}, {w * 0.5f, h}};
    Mask m = polygonMask(f.width, f.height, wedge);
    blendMask(img, m, 0, 0, {110, 70, 10}, 0, 0, f.width, f.height);
    blendMaskGradient(img, shrink(m, 3), 0, 0, {255, 226, 140}, {200, 140, 30});
    fillCircle(img, w * 0.5f, h * 0.3f, w * 0.16f, {214, 40, 57});
}

// A stop highlight: a 60-degree sector of the ring band from `from` to
// from + 1 picture heights, its centre `from` heights below the picture.
void paintRingSector(Image& img, const FrameSpec& f, Rgb c) {
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    const float from = optionFloat(f, "from", 0.0f);
    const float cx = w / 2, cy = h + from * h;
    const float r0 = from * h, r1 = (from + 1.0f) * h;
    auto sector = [&](float inset) {
        return [=](float x, float y) {
            const float dx = x - cx, dy = cy - y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < r0 + inset || d > r1 - inset) return false;
            return std::fabs(std::atan2(dx, dy)) * 180.0f / kPi <= 30.0f - inset * 0.2f;
        };
    };
    // A bright rim around a light veil, so the face below stays readable.
    Mask rim = shapeMask(0, 0, f.width, f.height, sector(0.0f));
    const Mask veil = shapeMask(0, 0, f.width, f.height, sector(4.0f));
    for (size_t i = 0; i < rim.a.size(); ++i) rim.a[i] = static_cast<uint8_t>(std::max(0, rim.a[i] - veil.a[i]));
    blendMask(img, rim, 0, 0, c, 0, 0, f.width, f.height);
    fillShape(img, c, sector(4.0f), 0.22f);
}

// A soft round glow, strongest in the middle.
void paintGlow(Image& img, const FrameSpec& f, Rgb c) {
    const float cx = f.width / 2.0f, cy = f.height / 2.0f, r = std::min(cx, cy);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy)) / r;
            if (d >= 1.0f) continue;
            uint8_t* p = img.at(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = static_cast<uint8_t>(200.0f * (1.0f - d) * (1.0f - d));
        }
    }
}

// A die of the prize table and the result (face 0: blank).
void paintDie(Image& img, const FrameSpec& f, Rgb) {
    const int face = static_cast<int>(optionFloat(f, "face", 0));
    Mask rim, body, pips;
    dieMasks(std::min(f.width, f.height), face, body, pips, rim);
    blendMask(img, rim, 0, 0, {90, 70, 40}, 0, 0, f.width, f.height);
    blendMask(img, body, 0, 0, face == 0 ? Rgb{196, 190, 206} : kIvory, 0, 0, f.width, f.height);
    blendMask(img, pips, 0, 0, face == 1 ? Rgb{214, 40, 57} : kInk, 0, 0, f.width, f.height);
}

const bool kUiLooks = [] {
    registerLook({"lobby_back", {}, paintLobbyBack, true, 0});
    registerLook({"plate", {}, paintPlate, true, 0});
    registerLook({"ribbon", {"ink"}, paintRibbon, true, 0});
    registerLook({"row_tag", {}, paintRowTag, true, 0});
    registerLook({"machine_card", {"color2", "accent", "title", "emblem"}, paintMachineCard, true, 0});
    registerLook({"key", {}, paintKey, true, 0});
    registerLook({"star", {"lit"}, paintStar, true, 0});
    registerLook({"buy_button", {"pressed"}, paintBuyButton, true, 0});
    registerLook({"badge", {}, paintBadge, true, 0});
    registerLook({"ring", {"inner", "outer", "color2", "prizes"}, paintRing, true, 0});
    registerLook({"roulette_base", {"hub"}, paintRouletteBase, true, 0});
    registerLook({"pin", {}, paintPin, true, 0});
    registerLook({"ring_sector", {"from"}, paintRingSector, true, 0});
    registerLook({"glow", {}, paintGlow, true, 0});
    registerLook({"die", {"face"}, paintDie, true, 0});
    return true;
}();

}  // namespace

}  // namespace assetgen
