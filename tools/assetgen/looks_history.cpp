// Looks of the game history panel: the panel with its title and totals
// bands, the list rows (plain, selected, pressed), its round buttons (close,
// scroll up, scroll down) and the dark backing of a game's window. In the
// evening-casino palette of the shared screens: indigo, gold, coral.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr Rgb kGold{242, 193, 78};
constexpr Rgb kCoral{232, 106, 95};
constexpr Rgb kWhite{255, 255, 255};

// The part of `outer` not covered by `inner` placed `inset` pixels in: a ring.
Mask ring(const Mask& outer, int inset) {
    Mask r = outer;
    const Mask in = shrink(outer, inset);
    for (size_t i = 0; i < r.a.size(); ++i) r.a[i] = static_cast<uint8_t>(std::max(0, r.a[i] - in.a[i]));
    return r;
}

// A horizontal rule `t` pixels thick across the panel between x0 and x1.
void rule(Image& img, int x0, int x1, int y, int t, Rgb c, uint8_t alpha) { fillRect(img, x0, y, x1 - x0, t, c, alpha); }

// The panel: a gold-framed indigo plate, a darker title band along the top
// (`band` px) and totals band along the bottom (`foot` px), each set off by a
// gold rule. The divider between the list and the game is the game's own (it
// goes when there is nothing to divide).
void paintPanel(Image& img, const FrameSpec& f, Rgb c) {
    const Rgb dark = colorParam(f, "color2", shade(c, 0.55f));
    const int w = f.width, h = f.height;
    const float radius = std::min(w, h) / 18.0f;
    const int frame = std::max(3, std::min(w, h) / 120);
    const Mask outer = roundRectMask(w, h, radius);
    blendMask(img, outer, 0, 0, shade(kGold, 0.45f), 0, 0, w, h);
    const Mask gold = roundRectMask(w - 2, h - 2, radius - 1.0f);
    blendMaskGradient(img, gold, 1, 1, shade(kGold, 1.1f), shade(kGold, 0.7f));
    const Mask inner = roundRectMask(w - 2 * frame, h - 2 * frame, std::max(0.0f, radius - frame));
    blendMaskGradient(img, inner, frame, frame, c, dark);

    const int band = intParam(f, "band", h / 10);
    const int foot = intParam(f, "foot", h / 7);
    const int t = std::max(2, h / 300);
    // Bands: the plate darkened, clipped to the inner rounded shape.
    Mask top = inner, bottom = inner;
    for (int y = 0; y < inner.height; ++y) {
        for (int x = 0; x < inner.width; ++x) {
            const size_t i = static_cast<size_t>(y) * inner.width + x;
            const int py = y + frame;
            if (py >= band) top.a[i] = 0;
            if (py < h - foot) bottom.a[i] = 0;
            top.a[i] = static_cast<uint8_t>(top.a[i] * 45 / 100);
            bottom.a[i] = static_cast<uint8_t>(bottom.a[i] * 45 / 100);
        }
    }
    blendMask(img, top, frame, frame, Rgb{10, 8, 24}, 0, 0, w, h);
    blendMask(img, bottom, frame, frame, Rgb{10, 8, 24}, 0, 0, w, h);
    rule(img, frame, w - frame, band, t, kGold, 200);
    rule(img, frame, w - frame, h - foot - t, t, kGold, 200);
    // A soft highlight just inside the top of the gold frame.
    Mask shine = ring(inner, 1);
    for (int y = 0; y < shine.height; ++y) {
        for (int x = 0; x < shine.width; ++x) {
            const size_t i = static_cast<size_t>(y) * shine.width + x;
            if (y > shine.height / 3) shine.a[i] = 0;
            shine.a[i] = static_cast<uint8_t>(shine.a[i] / 2);
        }
    }
    blendMask(img, shine, frame, frame, kWhite, 0, 0, w, h);
}

// A list row: a quiet rounded strip; selected, lighter with a gold edge;
// pressed, darker by a fifth.
void paintRow(Image& img, const FrameSpec& f, Rgb c) {
    const bool sel = flagParam(f, "sel");
    const bool pressed = flagParam(f, "pressed");
    const int w = f.width, h = f.height;
    const float radius = h / 4.0f;
    Rgb light = sel ? shade(c, 1.45f) : c;
    if (pressed) light = shade(light, 0.8f);
    const Rgb dark = shade(light, 0.78f);
    const Mask m = roundRectMask(w, h, radius);
    if (sel) {
        blendMask(img, m, 0, 0, kGold, 0, 0, w, h);
        const int edge = std::max(2, h / 18);
        const Mask in = roundRectMask(w - 2 * edge, h - 2 * edge, std::max(0.0f, radius - edge));
        blendMaskGradient(img, in, edge, edge, light, dark);
    } else {
        blendMask(img, m, 0, 0, shade(c, 0.6f), 0, 0, w, h);
        const Mask in = roundRectMask(w - 2, h - 2, radius - 1.0f);
        blendMaskGradient(img, in, 1, 1, light, dark);
    }
    // The highlight along the top.
    Mask top = roundRectMask(w - 8, std::max(2, h / 12), 1.0f);
    for (uint8_t& v : top.a) v = static_cast<uint8_t>(v * (sel ? 55 : 22) / 100);
    blendMask(img, top, 4, std::max(2, h / 12), kWhite, 0, 0, w, h);
}

// A round button: coral with a white cross (shape=close), or indigo with a
// gold triangle pointing up or down (shape=up, shape=down).
void paintButton(Image& img, const FrameSpec& f, Rgb c) {
    const bool pressed = flagParam(f, "pressed");
    const auto it = f.params.find("shape");
    const std::string shape = it == f.params.end() ? "close" : it->second;
    const int w = f.width, h = f.height;
    const int drop = pressed ? std::max(1, h / 24) : 0;
    Rgb face = shape == "close" ? kCoral : c;
    if (pressed) face = shade(face, 0.8f);
    blendMask(img, ellipseMask(w, h - drop), 0, drop, shade(face, 0.5f), 0, 0, w, h);
    const int rim = std::max(2, w / 14);
    blendMaskGradient(img, ellipseMask(w - 2 * rim, h - drop - 2 * rim), rim, rim + drop, shade(face, 1.25f),
                      shade(face, 0.8f));
    const float cx = w * 0.5f, cy = (h - drop) * 0.5f + drop, u = w / 10.0f;
    if (shape == "close") {
        const float t = 0.5f * u, r = 2.6f * u;
        // One stroke of the cross: a bar of half-length r, half-width t, along (k, sy * k).
        auto bar = [&](float sy) {
            const float k = 0.7071f;
            const float dx = k, dy = sy * k, nx = -dy, ny = dx;
            return std::vector<Point>{{cx + dx * r + nx * t, cy + dy * r + ny * t},
                                      {cx + dx * r - nx * t, cy + dy * r - ny * t},
                                      {cx - dx * r - nx * t, cy - dy * r - ny * t},
                                      {cx - dx * r + nx * t, cy - dy * r + ny * t}};
        };
        blendMask(img, polygonMask(w, h, bar(1.0f)), 0, 0, kWhite, 0, 0, w, h);
        blendMask(img, polygonMask(w, h, bar(-1.0f)), 0, 0, kWhite, 0, 0, w, h);
    } else {
        const float s = shape == "up" ? -1.0f : 1.0f;  // image y grows downwards
        const std::vector<Point> tri = {{cx, cy + s * 2.2f * u}, {cx - 2.6f * u, cy - s * 1.4f * u},
                                        {cx + 2.6f * u, cy - s * 1.4f * u}};
        blendMask(img, polygonMask(w, h, tri), 0, 0, kGold, 0, 0, w, h);
    }
}

// The backing of a game's window: a dark inset with a thin gold edge.
void paintWindow(Image& img, const FrameSpec& f, Rgb c) {
    const int w = f.width, h = f.height;
    const float radius = std::min(w, h) / 16.0f;
    blendMask(img, roundRectMask(w, h, radius), 0, 0, shade(kGold, 0.8f), 0, 0, w, h);
    const int edge = std::max(2, std::min(w, h) / 90);
    blendMaskGradient(img, roundRectMask(w - 2 * edge, h - 2 * edge, std::max(0.0f, radius - edge)), edge, edge,
                      shade(c, 0.7f), c);
}

const bool kHistoryLooks = [] {
    // look=history_panel [color2=RRGGBB dark end] [band=px title band] [foot=px totals band]
    registerLook({"history_panel", {"color2", "band", "foot"}, paintPanel, true, 0});
    // look=history_row [sel=1] [pressed=1]
    registerLook({"history_row", {"sel", "pressed"}, paintRow, true, 0});
    // look=history_button shape=close|up|down [pressed=1]
    registerLook({"history_button", {"shape", "pressed"}, paintButton, true, 0});
    // look=history_window
    registerLook({"history_window", {}, paintWindow, true, 0});
    return true;
}();

}  // namespace

}  // namespace assetgen
