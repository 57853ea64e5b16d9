// Anti-aliased shapes as coverage masks (4 x 4 samples a pixel), and the
// rounded panel every button and plate of the game is drawn from.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

// Gives 16 samples a pixel, so a mask value has 17 possible levels. polygonMask uses the same
// grid, which keeps its edges consistent with the other shapes.
constexpr int kSamples = 4;  // per axis

template <class Inside>
Mask coverage(int w, int h, Inside inside) {
    Mask m;
    m.width = std::max(0, w);
    m.height = std::max(0, h);
    m.a.assign(static_cast<size_t>(m.width) * m.height, 0);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) ? 1 : 0;
                }
            }
            // All 16 hits give 255, 8 give 127 and 1 gives 15.
            m.a[static_cast<size_t>(y) * m.width + x] = static_cast<uint8_t>(hits * 255 / (kSamples * kSamples));
        }
    }
    return m;
}

}  // namespace

Mask roundRectMask(int w, int h, float radius) {
    const float r = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    return coverage(w, h, [=](float x, float y) {
        // dx and dy measure how far the sample lies outside the core left after cutting r off each
        // side. With w = 100 and r = 20, x = 5 gives 15 and x = 50 gives 0. Both are above zero
        // only in the corners, which the circle test rounds. With r = 0 both are 0, and the <=
        // keeps the full rectangle.
        const float dx = std::max({r - x, x - (w - r), 0.0f});
        const float dy = std::max({r - y, y - (h - r), 0.0f});
        return dx * dx + dy * dy <= r * r;
    });
}

// Scales the box to a unit circle, so the ellipse touches all four sides. With a zero size
// coverage() takes no samples, so the divisions by rx and ry are not reached.
Mask ellipseMask(int w, int h) {
    const float rx = w * 0.5f, ry = h * 0.5f;
    return coverage(w, h, [=](float x, float y) {
        const float nx = (x - rx) / rx, ny = (y - ry) / ry;
        return nx * nx + ny * ny <= 1.0f;
    });
}

// Even-odd fill by scanlines: on each row of samples the edges' crossings,
// sorted, bound the spans inside, so the cost follows the area rather than
// the area times the edges. A sample counts as inside exactly when a ray to
// its right crosses the outline an odd number of times.
Mask polygonMask(int w, int h, const std::vector<Point>& pts) {
    Mask m;
    m.width = std::max(0, w);
    m.height = std::max(0, h);
    m.a.assign(static_cast<size_t>(m.width) * m.height, 0);
    // Fewer than three points enclose nothing, so the mask stays blank at the asked size. The test
    // also protects pts.size() - 1 below, which would wrap for an empty list.
    if (pts.size() < 3 || m.width == 0) return m;
    std::vector<int> hits(static_cast<size_t>(m.width));
    std::vector<float> xs;
    for (int y = 0; y < m.height; ++y) {
        std::fill(hits.begin(), hits.end(), 0);
        for (int sy = 0; sy < kSamples; ++sy) {
            const float py = y + (sy + 0.5f) / kSamples;
            xs.clear();
            // j trails i and starts at the last point, which closes the outline without repeating
            // its first point.
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Point& a = pts[i];
                const Point& b = pts[j];
                // The edge counts when exactly one end lies below py. Horizontal edges therefore
                // drop out and the division is never by zero. A closed outline crosses each row an
                // even number of times, so the sorted crossings pair up.
                if ((a.y > py) != (b.y > py)) xs.push_back((b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x);
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // Samples at (i + 0.5) / kSamples with xs[k] <= centre < xs[k + 1].
                const int first = std::max(0, static_cast<int>(std::ceil(xs[k] * kSamples - 0.5f)));
                // last is exclusive. A span from 1.0 to 2.0 gives ceil(3.5) = 4 and ceil(7.5) = 8,
                // so samples 4 to 7 count, which is all of pixel 1. The clamps let an outline
                // reach past the mask.
                const int last = std::min(m.width * kSamples, static_cast<int>(std::ceil(xs[k + 1] * kSamples - 0.5f)));
                for (int i = first; i < last; ++i) ++hits[static_cast<size_t>(i / kSamples)];
            }
        }
        uint8_t* row = &m.a[static_cast<size_t>(y) * m.width];
        // Spans on one sample row do not overlap, so a pixel collects at most 16 hits and the
        // value stays within 255.
        for (int x = 0; x < m.width; ++x) row[x] = static_cast<uint8_t>(hits[static_cast<size_t>(x)] * 255 / (kSamples * kSamples));
    }
    return m;
}

// Erodes by growing the inverse and inverting back. The grown mask begins radius pixels further
// left and up, hence the added radius when it is read; the result keeps the size of m.
Mask shrink(const Mask& m, int radius) {
    Mask inv = m;
    for (uint8_t& v : inv.a) v = static_cast<uint8_t>(255 - v);
    Mask grown = dilate(inv, radius);  // grown by radius on every side
    Mask out = m;
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const uint8_t g = grown.a[static_cast<size_t>(y + radius) * grown.width + (x + radius)];
            out.a[static_cast<size_t>(y) * m.width + x] = static_cast<uint8_t>(255 - g);
        }
    }
    return out;
}

void blendMaskGradient(Image& img, const Mask& m, int x, int y, Rgb top, Rgb bottom) {
    for (int j = 0; j < m.height; ++j) {
        // Runs from 0 on the first row to 1 on the last: of five rows, the middle one has 0.5 and
        // mixes 200 and 100 to 150. A single row takes the top colour instead of dividing by zero.
        const float t = m.height > 1 ? static_cast<float>(j) / (m.height - 1) : 0.0f;
        const Rgb c{static_cast<uint8_t>(top.r + (bottom.r - top.r) * t), static_cast<uint8_t>(top.g + (bottom.g - top.g) * t),
                    static_cast<uint8_t>(top.b + (bottom.b - top.b) * t)};
        // blendMask takes one colour a call, so the mask is handed over in one-row slices.
        Mask row;
        row.width = m.width;
        row.height = 1;
        row.a.assign(m.a.begin() + static_cast<std::ptrdiff_t>(j) * m.width,
                     m.a.begin() + static_cast<std::ptrdiff_t>(j + 1) * m.width);
        blendMask(img, row, x, y + j, c, 0, 0, img.width, img.height);
    }
}

// Weighted by how bright each channel looks; the weights add up to 1, so white stays white, and
// pure red becomes 76.
Rgb grey(Rgb c) {
    const uint8_t l = static_cast<uint8_t>(std::clamp(0.299f * c.r + 0.587f * c.g + 0.114f * c.b, 0.0f, 255.0f));
    return {l, l, l};
}

// Paints in layers, so the order matters: the full plate in the outline colour, the gradient inset
// by two pixels, then the highlight.
void drawPanel(Image& img, int x, int y, int w, int h, Rgb light, Rgb dark, bool pressed) {
    if (pressed) {  // darker by a fifth and shifted down
        light = shade(light, 0.8f);
        dark = shade(dark, 0.8f);
        y += 2;
        // Taking the shift off the height keeps the bottom edge where it was, so a pressed panel
        // stays within its frame.
        h -= 2;
    }
    const float radius = h / 6.0f;
    const int outline = 2;
    const Mask outer = roundRectMask(w, h, radius);
    blendMask(img, outer, x, y, shade(dark, 0.6f), 0, 0, img.width, img.height);
    // The radius shrinks with the inset, so the border keeps its width round the corners: h = 60
    // gives 10 outside and 8 inside.
    const Mask inner = roundRectMask(w - 2 * outline, h - 2 * outline, std::max(0.0f, radius - outline));
    blendMaskGradient(img, inner, x + outline, y + outline, light, dark);
    // soft highlight along the top
    Mask line = roundRectMask(std::max(0, w - 2 * outline - static_cast<int>(radius)), 1, 0.0f);
    // Halved coverage lets the gradient show through the highlight.
    for (uint8_t& v : line.a) v = static_cast<uint8_t>(v / 2);
    // Centred between the corners: with w = 120 and h = 60 the line is 106 wide and starts at 7,
    // leaving 7 on the right too.
    blendMask(img, line, x + outline + static_cast<int>(radius / 2), y + outline + 1, shade(light, 1.35f), 0, 0,
              img.width, img.height);
}

namespace {

// Initialising this constant registers the look as a side effect; parse() then finds "panel"
// through findLook.
const bool kPanelLook = [] {
    // A button or plate: look=panel [color2=RRGGBB dark end] [pressed=1] [grey=1]
    registerLook({"panel", {"color2", "pressed", "grey"}, [](Image& img, const FrameSpec& f, Rgb c) {
                      Rgb dark = shade(c, 0.55f);
                      if (auto it = f.params.find("color2"); it != f.params.end()) parseHexRgb(it->second, dark);
                      // Greying comes after color2 is read, so a given dark end is greyed as well.
                      if (f.params.count("grey") && f.params.at("grey") == "1") {
                          c = grey(c);
                          dark = grey(dark);
                      }
                      const bool pressed = f.params.count("pressed") && f.params.at("pressed") == "1";
                      drawPanel(img, 0, 0, f.width, f.height, c, dark, pressed);
                  }});
    return true;
}();

}  // namespace

// Reads four bits a digit, in either case: "1a2B3c" gives 26, 43, 60. c is written only after all
// six digits pass, so callers can preload it with a default.
bool parseHexRgb(const std::string& s, Rgb& c) {
    if (s.size() != 6) return false;
    unsigned v = 0;
    for (char ch : s) {
        v <<= 4;
        if (ch >= '0' && ch <= '9') v |= static_cast<unsigned>(ch - '0');
        else if (ch >= 'a' && ch <= 'f') v |= static_cast<unsigned>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F') v |= static_cast<unsigned>(ch - 'A' + 10);
        else return false;
    }
    c = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

// The fallback covers both a missing key and a malformed colour.
Rgb colorParam(const FrameSpec& f, const char* key, Rgb fallback) {
    Rgb c = fallback;
    if (auto it = f.params.find(key); it != f.params.end()) parseHexRgb(it->second, c);
    return c;
}

// Only the exact text "1" switches a flag on; "true" counts as off.
bool flagParam(const FrameSpec& f, const char* key) {
    auto it = f.params.find(key);
    return it != f.params.end() && it->second == "1";
}

// stoi throws on text without a leading number and on overflow, and both give the fallback. It
// ignores what follows the digits, so "12px" reads as 12.
int intParam(const FrameSpec& f, const char* key, int fallback) {
    auto it = f.params.find(key);
    if (it == f.params.end()) return fallback;
    try {
        return std::stoi(it->second);
    } catch (...) {
        return fallback;
    }
}

}  // namespace assetgen
