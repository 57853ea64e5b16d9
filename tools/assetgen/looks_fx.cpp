// Looks of the presentation scripts' pictures: coins and koban, glows, stars
// and rings, gold lettering, lanterns, gate halves, dice, light bars and
// frames, and the small pieces (bubbles, petals, paper, fish, flames, fans).
#include <algorithm>
#include <cmath>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr Rgb kGold{242, 193, 78};
constexpr Rgb kGoldDark{150, 100, 20};
constexpr Rgb kGoldLight{255, 240, 170};

// The fallback applies only when the key is absent. A value that strtof cannot read as a number
// counts as 0.
float param(const FrameSpec& f, const char* key, float fallback) {
    auto it = f.params.find(key);
    return it == f.params.end() ? fallback : std::strtof(it->second.c_str(), nullptr);
}
std::string text(const FrameSpec& f, const char* key, const std::string& fallback) {
    auto it = f.params.find(key);
    return it == f.params.end() ? fallback : it->second;
}
// The clip rectangle is the whole image, so a mask that reaches past the frame is cut there.
void fill(Image& img, const Mask& m, int x, int y, Rgb c) { blendMask(img, m, x, y, c, 0, 0, img.width, img.height); }
void fill(Image& img, const Mask& m, Rgb c) { fill(img, m, 0, 0, c); }
// The factor works as an opacity on a copy of the mask: coverage 200 at 0.35 becomes 70.
Mask scaled(const Mask& m, float k) {
    Mask out = m;
    for (uint8_t& v : out.a) v = static_cast<uint8_t>(std::clamp(v * k, 0.0f, 255.0f));
    return out;
}

// Soft radial light: alpha falls from the centre to the edge.
void radialGlow(Image& img, float cx, float cy, float rx, float ry, Rgb c, float power) {
    // Every call walks the whole image, whatever the radii, so the cost of several small glows
    // grows with the frame size.
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Dividing by the two radii turns the ellipse into a unit circle, so d is 0 at the
            // centre and 1 on the edge.
            const float nx = (x + 0.5f - cx) / rx, ny = (y + 0.5f - cy) / ry;
            const float d = std::sqrt(nx * nx + ny * ny);
            if (d >= 1.0f) continue;
            // A higher power draws the light in towards the centre: halfway out, 1 gives 0.5 and 3
            // gives 0.125, while 0.8 keeps about 0.57.
            const float a = std::pow(1.0f - d, power);
            uint8_t* p = img.at(x, y);
            const float old = p[3] / 255.0f, add = a;
            // Light is laid over what is already there, as in blendMask, so repeated glows build
            // up instead of replacing each other. The old alpha is read before any channel is
            // written.
            const float out = add + old * (1.0f - add);
            if (out <= 0.0f) continue;
            auto mix = [&](uint8_t o, uint8_t n) {
                return static_cast<uint8_t>((n * add + o * old * (1.0f - add)) / out);
            };
            p[0] = mix(p[0], c.r);
            p[1] = mix(p[1], c.g);
            p[2] = mix(p[2], c.b);
            p[3] = static_cast<uint8_t>(out * 255.0f);
        }
    }
}

// Outer and inner points alternate, half a ray apart: 4 rays give 8 points 45 degrees apart. y
// grows downward, so the default turn of -90 puts the first tip at the top.
std::vector<Point> starPoints(float cx, float cy, float r_out, float r_in, int rays, float turn = -90.0f) {
    std::vector<Point> pts;
    for (int i = 0; i < 2 * rays; ++i) {
        const float a = (turn + 180.0f * i / rays) * kPi / 180.0f;
        const float r = i % 2 == 0 ? r_out : r_in;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

// A coin seen turned by `turn` degrees: round gold with a rim and a highlight.
void drawCoin(Image& img, int w, int h, float turn, bool oval) {
    // The cosine narrows the coin as it turns: 60 degrees gives about half the width, and at 90
    // the floor of 0.12 keeps a thin edge visible.
    const float squash = std::max(0.12f, std::fabs(std::cos(turn * kPi / 180.0f)));
    const int cw = std::max(4, static_cast<int>(w * squash));
    const int x0 = (w - cw) / 2;
    // The koban fills the height of the frame, while the round coin takes the shorter side.
    const int ch = oval ? h : std::min(w, h);
    const int y0 = (h - ch) / 2;
    fill(img, ellipseMask(cw, ch), x0, y0, kGoldDark);
    const int rim = std::max(2, std::min(cw, ch) / 12);
    Mask face = ellipseMask(cw - 2 * rim, ch - 2 * rim);
    blendMaskGradient(img, face, x0 + rim, y0 + rim, kGoldLight, kGold);
    const int inner = std::max(2, std::min(cw, ch) / 5);
    if (!oval) {
        Mask ring = ellipseMask(cw - 2 * inner, ch - 2 * inner);
        // The darkened disc is then covered by a core 3 pixels smaller on each side, so just a
        // thin groove remains of it.
        fill(img, scaled(ring, 0.35f), x0 + inner, y0 + inner, kGoldDark);
        Mask core = ellipseMask(cw - 2 * inner - 6, ch - 2 * inner - 6);
        blendMaskGradient(img, core, x0 + inner + 3, y0 + inner + 3, kGoldLight, kGold);
    } else {
        // Vertical strokes of the koban.
        for (int i = -2; i <= 2; ++i) {
            // The five strokes stand 13% of the turned width apart around the centre, so they
            // close up as the coin narrows.
            const int sx = x0 + cw / 2 + static_cast<int>(i * cw * 0.13f);
            Mask stroke = roundRectMask(std::max(1, cw / 30), ch / 2, 1.0f);
            fill(img, scaled(stroke, 0.6f), sx, y0 + ch / 4, kGoldDark);
        }
    }
    Mask shine = ellipseMask(std::max(2, cw / 3), std::max(2, ch / 5));
    // The highlight sits towards the upper left and comes last, so that it lies over the face and
    // the strokes.
    fill(img, scaled(shine, 0.7f), x0 + cw / 5, y0 + ch / 7, Rgb{255, 255, 235});
}

void drawLantern(Image& img, int w, int h, bool lit) {
    // The glow reaches the edges of the frame while the body takes 70% of it, so the light shows
    // as a halo round the body. It has to be drawn first to stay behind.
    if (lit) radialGlow(img, w / 2.0f, h / 2.0f, w / 2.0f, h / 2.0f, Rgb{255, 220, 90}, 1.2f);
    const int bw = w * 7 / 10, bh = h * 7 / 10;
    const int x = (w - bw) / 2, y = (h - bh) / 2;
    blendMaskGradient(img, ellipseMask(bw, bh), x, y, lit ? Rgb{255, 230, 120} : Rgb{240, 110, 60},
                      lit ? Rgb{255, 150, 40} : Rgb{170, 50, 30});
    // Four ribs divide the height into fifths. Each is narrower than the body by a sixth, split
    // evenly between both sides.
    for (int i = 1; i < 5; ++i) {  // ribs
        Mask rib = roundRectMask(bw - bw / 6, std::max(1, h / 80), 0.5f);
        fill(img, scaled(rib, 0.35f), x + bw / 12, y + bh * i / 5, Rgb{90, 20, 10});
    }
    const Rgb cap{40, 24, 20};
    // Each cap is h/10 high and starts h/20 above the body's edge, so that half of it overlaps the
    // body.
    fill(img, roundRectMask(bw / 2, h / 10, 3.0f), w / 2 - bw / 4, y - h / 20, cap);
    fill(img, roundRectMask(bw / 2, h / 10, 3.0f), w / 2 - bw / 4, y + bh - h / 20, cap);
}

// One half of a gate, by the machine's style; the picture is the left half
// (the right one is mirrored by the game).
void drawGate(Image& img, int w, int h, const std::string& style) {
    if (style == "umbrella") {  // machine 2: a woven palm parasol
        // The radius stops 2 pixels short of the nearer frame edge.
        const float cx = w / 2.0f, cy = h / 2.0f, r = std::min(w, h) / 2.0f - 2;
        for (int i = 0; i < 16; ++i) {
            // Neighbouring wedges share an edge angle, so the 16 triangles close the full circle
            // in alternating colours.
            const float a0 = i * 2 * kPi / 16, a1 = (i + 1) * 2 * kPi / 16;
            std::vector<Point> wedge{{cx, cy}, {cx + r * std::cos(a0), cy + r * std::sin(a0)},
                                     {cx + r * std::cos(a1), cy + r * std::sin(a1)}};
            fill(img, polygonMask(w, h, wedge), 0, 0, i % 2 ? Rgb{42, 157, 143} : Rgb{244, 213, 141});
        }
        // The hub's diameter is a quarter of the radius, so stepping back r/8 from the centre
        // places it in the middle.
        Mask hub = ellipseMask(static_cast<int>(r / 4), static_cast<int>(r / 4));
        fill(img, hub, static_cast<int>(cx - r / 8), static_cast<int>(cy - r / 8), Rgb{214, 40, 57});
        return;
    }
    if (style == "fan") {  // machine 3: a black lacquer folding fan with gold studs
        // Its pivot is the game's anchor (0.5, 0.1), near the bottom edge; it opens upward.
        const float cx = w / 2.0f, cy = h * 0.9f, r = h * 0.88f;
        for (int i = 0; i < 12; ++i) {
            // With y growing downward, 270 degrees points straight up, so twelve blades of 10
            // degrees from 210 to 330 spread evenly to both sides of it.
            const float a0 = (210.0f + i * 10.0f) * kPi / 180.0f, a1 = (210.0f + (i + 1) * 10.0f) * kPi / 180.0f;
            std::vector<Point> blade{{cx, cy}, {cx + r * std::cos(a0), cy + r * std::sin(a0)},
                                     {cx + r * std::cos(a1), cy + r * std::sin(a1)}};
            fill(img, polygonMask(w, h, blade), i % 2 ? Rgb{27, 27, 31} : Rgb{140, 28, 19});
        }
        // Thirteen studs, one more than the blades, mark every blade edge including both outer
        // ones. They sit at 92% of the radius, which keeps them on the blades.
        for (int i = 0; i <= 12; ++i) {
            const float a = (210.0f + i * 10.0f) * kPi / 180.0f;
            Mask stud = ellipseMask(w / 24, w / 24);
            fill(img, stud, static_cast<int>(cx + r * 0.92f * std::cos(a)) - w / 48,
                 static_cast<int>(cy + r * 0.92f * std::sin(a)) - w / 48, Rgb{212, 160, 23});
        }
        return;
    }
    // Machine 1: a wooden frame with a paper lattice.
    const Rgb wood{120, 62, 40}, paper{246, 236, 220};
    // Any style other than the two above ends here. The wood covers the whole frame, and the paper
    // laid over it leaves a border one bar wide.
    fillRect(img, 0, 0, w, h, wood);
    const int bar = std::max(4, w / 24);
    fillRect(img, bar, bar, w - 2 * bar, h - 2 * bar, paper);
    // Three bars split the paper into quarters, each moved back by bar/4 to centre it on its line.
    // With w=240 the bar is 10, and the first one starts at 10 + 55 - 2 = 63 and is 5 wide.
    for (int i = 1; i < 4; ++i) fillRect(img, bar + (w - 2 * bar) * i / 4 - bar / 4, bar, bar / 2, h - 2 * bar, wood);
    for (int j = 1; j < 6; ++j) fillRect(img, bar, bar + (h - 2 * bar) * j / 6 - bar / 4, w - 2 * bar, bar / 2, wood);
    // Drawn after the lattice so that it covers the ends of the cross bars on the right side,
    // where the two halves meet.
    fillRect(img, w - bar * 2, 0, bar * 2, h, shade(wood, 0.7f));  // the meeting edge
    Mask blossom = ellipseMask(w / 5, w / 5);
    fill(img, scaled(blossom, 0.8f), w / 2 - w / 10, h / 2 - w / 10, Rgb{246, 184, 200});
}

void drawDice(Image& img, int w, int h, int pips, Rgb c) {
    // The die is a square 4 pixels smaller than the shorter side and centred in the frame.
    const int s = std::min(w, h) - 4;
    const int x = (w - s) / 2, y = (h - s) / 2;
    fill(img, roundRectMask(s, s, s / 6.0f), x, y, shade(c, 0.6f));
    blendMaskGradient(img, roundRectMask(s - 6, s - 6, s / 6.0f), x + 3, y + 3, Rgb{255, 255, 255}, shade(c, 1.0f));
    // The first index is the number of pips, the second a cell of a 3x3 grid read row by row. Row
    // 3 marks cells 0, 4 and 8, the diagonal, and row 0 leaves the face blank.
    static const int kPips[7][9] = {{0}, {0, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 1},
                                    {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 1, 0, 0, 0, 1, 0, 1},
                                    {1, 0, 1, 0, 1, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 1, 0, 1}};
    // Values outside the table are pulled to its ends, so 9 shows six pips and -1 shows none.
    const int p = std::clamp(pips, 0, 6);
    const int d = s / 6;
    for (int i = 0; i < 9; ++i) {
        if (!kPips[p][i]) continue;
        // Pip centres lie at 1/6, 3/6 and 5/6 of the side. With s=60 the pip is 10 wide, and cell
        // 5 (column 2, row 1) starts at x+45, y+25.
        const int px = x + s * (1 + 2 * (i % 3)) / 6 - d / 2, py = y + s * (1 + 2 * (i / 3)) / 6 - d / 2;
        // A single pip is red, the others dark.
        fill(img, ellipseMask(d, d), px, py, p == 1 ? Rgb{214, 40, 57} : Rgb{30, 30, 38});
    }
}

// Small pieces, each its own silhouette.
void drawPiece(Image& img, int w, int h, const std::string& shape, Rgb c) {
    if (shape == "bubble") {
        fill(img, scaled(ellipseMask(w, h), 0.25f), 0, 0, c);
        Mask ring = ellipseMask(w, h);
        Mask inside = shrink(ring, std::max(2, w / 14));
        // Taking the shrunk shape away leaves only the rim. Both masks are read with the same
        // index, so this relies on shrink keeping the frame size.
        for (size_t i = 0; i < ring.a.size(); ++i) ring.a[i] = static_cast<uint8_t>(std::max(0, ring.a[i] - inside.a[i]));
        fill(img, ring, 0, 0, shade(c, 1.3f));
        fill(img, scaled(ellipseMask(w / 4, h / 6), 0.8f), w / 4, h / 5, Rgb{255, 255, 255});
    } else if (shape == "petal") {  // five petals round a centre
        for (int i = 0; i < 5; ++i) {
            // The petals stand 72 degrees apart, starting from the top.
            const float a = (i * 72.0f - 90.0f) * kPi / 180.0f;
            Mask petal = ellipseMask(w * 2 / 5, h * 2 / 5);
            // Each petal is 2/5 of the frame wide and high, so taking off a fifth centres it on
            // its point of the circle.
            fill(img, petal, static_cast<int>(w / 2.0f + w * 0.24f * std::cos(a) - w / 5.0f),
                 static_cast<int>(h / 2.0f + h * 0.24f * std::sin(a) - h / 5.0f), c);
        }
        // The centre comes last to cover the place where the petals meet.
        fill(img, ellipseMask(w / 5, h / 5), w / 2 - w / 10, h / 2 - h / 10, Rgb{242, 193, 78});
    } else if (shape == "paper") {
        std::vector<Point> pts{{w * 0.1f, h * 0.2f}, {w * 0.9f, h * 0.05f}, {w * 0.8f, h * 0.9f}, {w * 0.15f, h * 0.8f}};
        fill(img, polygonMask(w, h, pts), c);
    } else if (shape == "fish") {
        fill(img, ellipseMask(w * 3 / 4, h * 3 / 5), 0, h / 5, c);
        // The tail starts at 68% of the width while the body ends at 75%, so the two overlap
        // without a gap. The fish faces left, with its eye on that side.
        std::vector<Point> tail{{w * 0.68f, h * 0.5f}, {w * 1.0f, h * 0.15f}, {w * 1.0f, h * 0.85f}};
        fill(img, polygonMask(w, h, tail), shade(c, 0.8f));
        fill(img, ellipseMask(w / 10, w / 10), w / 6, h / 2 - w / 20, Rgb{20, 20, 30});
    } else if (shape == "flame") {
        std::vector<Point> pts{{w * 0.5f, 0}, {w * 0.85f, h * 0.55f}, {w * 0.7f, h * 0.95f},
                               {w * 0.3f, h * 0.95f}, {w * 0.15f, h * 0.55f}};
        blendMaskGradient(img, polygonMask(w, h, pts), 0, 0, Rgb{255, 240, 120}, c);
    } else if (shape == "fan") {
        const float cx = w / 2.0f, cy = h * 0.9f, r = h * 0.85f;
        // The outline is one polygon: the pivot, then 13 points along the arc from -150 to -30
        // degrees, which is the same upward spread as the fan gate.
        std::vector<Point> pts{{cx, cy}};
        for (int i = 0; i <= 12; ++i) {
            const float a = (-150.0f + i * 10.0f) * kPi / 180.0f;
            pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        fill(img, polygonMask(w, h, pts), c);
        fill(img, scaled(ellipseMask(w / 5, h / 5), 0.9f), w / 2 - w / 10, h / 2 - h / 10, kGold);
    } else if (shape == "mallet") {
        fill(img, roundRectMask(w * 3 / 4, h * 2 / 5, 6.0f), w / 8, h / 10, c);
        // The handle starts at half height, where the head, from h/10 and 2h/5 high, ends.
        fill(img, roundRectMask(w / 6, h / 2, 3.0f), w / 2 - w / 12, h / 2, Rgb{120, 62, 40});
    } else if (shape == "hand") {
        fill(img, roundRectMask(w / 2, h / 2, w / 6.0f), w / 4, h / 2 - h / 10, c);
        // The finger runs from about 10% to 60% of the height and the palm starts at 40%, so they
        // join into one silhouette.
        fill(img, roundRectMask(w / 6, h / 2, w / 12.0f), w / 2 - w / 12, h / 10, c);
    } else if (shape == "arrow") {
        std::vector<Point> pts{{w * 1.0f, h * 0.5f}, {w * 0.55f, h * 0.1f}, {w * 0.55f, h * 0.35f}, {0, h * 0.35f},
                               {0, h * 0.65f}, {w * 0.55f, h * 0.65f}, {w * 0.55f, h * 0.9f}};
        fill(img, polygonMask(w, h, pts), c);
    } else if (shape == "butterfly") {
        fill(img, ellipseMask(w / 2, h * 3 / 5), 0, 0, c);
        fill(img, ellipseMask(w / 2, h * 3 / 5), w / 2, 0, c);
        fill(img, ellipseMask(w * 2 / 5, h * 2 / 5), w / 20, h / 2, shade(c, 0.8f));
        fill(img, ellipseMask(w * 2 / 5, h * 2 / 5), w / 2 + w / 20, h / 2, shade(c, 0.8f));
        // The body is drawn last and covers the seam where the left and right wings touch.
        fill(img, roundRectMask(w / 12, h * 4 / 5, 2.0f), w / 2 - w / 24, h / 10, Rgb{40, 30, 30});
    } else {  // a plain round piece
        // An empty or unknown shape falls through to this disc, so a misspelt name still paints
        // something.
        blendMaskGradient(img, ellipseMask(w, h), 0, 0, shade(c, 1.3f), c);
    }
}

// Registration runs during static initialization. The looks that end in true draw their own label
// or want none, so paintFrame adds no text over them.
const bool kFxLooks = [] {
    // A coin turned by turn=DEG; koban=1 draws the oval koban with strokes.
    registerLook({"fx_coin", {"turn", "koban"},
                  [](Image& img, const FrameSpec& f, Rgb) {
                      // Flags are read as numbers, so koban counts as set only above 0, and a word
                      // such as "yes" reads as 0 and leaves it off.
                      drawCoin(img, f.width, f.height, param(f, "turn", 0), param(f, "koban", 0) > 0);
                  },
                  true});
    // Light on transparent: rays=N star points (0: round), ring=1 a ring.
    registerLook({"fx_glow", {"rays", "ring"},
                  [](Image& img, const FrameSpec& f, Rgb c) {
                      // The fraction is dropped, so rays=5.9 gives 5, and zero or less draws no
                      // star.
                      const int rays = static_cast<int>(param(f, "rays", 0));
                      const float w = f.width, h = f.height;
                      if (param(f, "ring", 0) > 0) {
                          Mask outer = ellipseMask(f.width, f.height);
                          Mask inner = shrink(outer, std::max(3, f.width / 12));
                          for (size_t i = 0; i < outer.a.size(); ++i)
                              outer.a[i] = static_cast<uint8_t>(std::max(0, outer.a[i] - inner.a[i]));
                          // The steep power keeps this light near the centre, so the ring painted
                          // next stands out from it. The early return means that rays has no
                          // effect when ring is set.
                          radialGlow(img, w / 2, h / 2, w / 2, h / 2, c, 3.0f);
                          fill(img, outer, 0, 0, shade(c, 1.2f));
                          return;
                      }
                      radialGlow(img, w / 2, h / 2, w / 2, h / 2, c, 1.6f);
                      if (rays > 0) {
                          fill(img, polygonMask(f.width, f.height, starPoints(w / 2, h / 2, w * 0.48f, w * 0.16f, rays)),
                               shade(c, 1.25f));
                          // A white core on top of the star hides the middle, where its rays join.
                          radialGlow(img, w / 2, h / 2, w / 5, h / 5, Rgb{255, 255, 255}, 1.0f);
                      }
                  },
                  true});
    // Lettering in gold with a dark outline: text="..." (default the label);
    // place=top|bottom keeps it in that half (two letterings shown together).
    registerLook({"fx_letter", {"text", "color2", "place"},
                  [](Image& img, const FrameSpec& f, Rgb c) {
                      // The text parameter wins over the frame's label even when it is empty,
                      // because only a missing key falls back.
                      const std::string t = text(f, "text", f.label);
                      Rgb edge{60, 30, 0};
                      if (auto it = f.params.find("color2"); it != f.params.end()) parseHexRgb(it->second, edge);
                      const std::string place = text(f, "place", "");
                      // Any non-empty place halves the band, but only "bottom" moves it down, so
                      // every other word acts like "top". With a height of 200, "bottom" uses rows
                      // 100 to 199.
                      const int band = place.empty() ? f.height : f.height / 2;
                      const int top = place == "bottom" ? f.height / 2 : 0;
                      // The lettering is limited to 90% of the width and 80% of the band, which
                      // leaves room around it for the outline.
                      Mask m = renderLabel(t, f.width * 9 / 10, band * 8 / 10);
                      if (m.width == 0) return;
                      const int r = std::max(2, m.height / 12);
                      const int x = (f.width - m.width) / 2, y = top + (band - m.height) / 2;
                      // The grown mask starts r further up and left, which centres the outline
                      // behind the letters.
                      fill(img, dilate(m, r), x - r, y - r, edge);
                      blendMaskGradient(img, m, x, y, shade(c, 1.35f), shade(c, 0.8f));
                  },
                  true});
    registerLook({"fx_lantern", {"lit"},
                  [](Image& img, const FrameSpec& f, Rgb) { drawLantern(img, f.width, f.height, param(f, "lit", 0) > 0); },
                  true});
    // Gate half: style=lattice (machine 1), umbrella (2), fan (3).
    registerLook({"fx_gate", {"style"},
                  [](Image& img, const FrameSpec& f, Rgb) { drawGate(img, f.width, f.height, text(f, "style", "lattice")); },
                  true});
    registerLook({"fx_dice", {"pips"},
                  [](Image& img, const FrameSpec& f, Rgb c) {
                      drawDice(img, f.width, f.height, static_cast<int>(param(f, "pips", 1)), c);
                  },
                  true});
    // A glowing bar along the width (line lights, beams); soft at both ends.
    registerLook({"fx_bar", {},
                  [](Image& img, const FrameSpec& f, Rgb c) {
                      // The broad coloured glow comes first, and a white one with a much smaller
                      // vertical radius, a sixth of the height, then forms the bright line along
                      // the middle.
                      radialGlow(img, f.width / 2.0f, f.height / 2.0f, f.width / 2.0f, f.height / 2.0f, c, 0.8f);
                      radialGlow(img, f.width / 2.0f, f.height / 2.0f, f.width / 2.2f, f.height / 6.0f,
                                 Rgb{255, 255, 255}, 1.0f);
                  },
                  true});
    // A frame round a cell: thick glowing outline, clear inside.
    registerLook({"fx_frame", {},
                  [](Image& img, const FrameSpec& f, Rgb c) {
                      const int t = std::max(4, std::min(f.width, f.height) / 12);
                      Mask outer = roundRectMask(f.width, f.height, t * 1.5f);
                      // The hole is inset by t and its corner radius is t smaller too, so the
                      // frame keeps an even thickness round the corners. A 240x120 frame gives
                      // t=10 with radii 15 and 5.
                      Mask inner = roundRectMask(f.width - 2 * t, f.height - 2 * t, t * 0.5f);
                      for (int y = 0; y < inner.height; ++y)
                          for (int x = 0; x < inner.width; ++x) {
                              uint8_t& o = outer.a[static_cast<size_t>(y + t) * outer.width + x + t];
                              // Subtracting the coverage keeps the smooth inner edge, and the
                              // floor of 0 stops the byte from wrapping round.
                              o = static_cast<uint8_t>(std::max(0, o - inner.a[static_cast<size_t>(y) * inner.width + x]));
                          }
                      fill(img, outer, 0, 0, c);
                  },
                  true});
    // Small pieces: shape=bubble|petal|paper|fish|flame|fan|mallet|hand|arrow|butterfly.
    registerLook({"fx_piece", {"shape"},
                  [](Image& img, const FrameSpec& f, Rgb c) { drawPiece(img, f.width, f.height, text(f, "shape", ""), c); },
                  true});
    // A fire-work burst: rays of sparks, their length growing with burst=0..1.
    registerLook({"fx_burst", {"burst"},
                  [](Image& img, const FrameSpec& f, Rgb c) {
                      // Values beyond 0 to 1 are held at the ends, so the sparks stay within the
                      // radius r.
                      const float t = std::clamp(param(f, "burst", 0.5f), 0.0f, 1.0f);
                      const float cx = f.width / 2.0f, cy = f.height / 2.0f, r = f.width * 0.48f;
                      for (int i = 0; i < 16; ++i) {
                          const float a = i * 2 * kPi / 16;
                          // The sparks travel from 20% of the radius at burst=0 to the full radius
                          // at burst=1.
                          const float d = r * (0.2f + 0.8f * t);
                          // Sparks shrink as they fly out but never below a radius of 3: at width
                          // 180 they start at 12, and at the end the computed 2 is raised to 3.
                          const float s = std::max(3.0f, f.width / 18.0f * (1.2f - t));
                          radialGlow(img, cx + d * std::cos(a), cy + d * std::sin(a), s, s, c, 1.0f);
                      }
                      // The white flash in the centre belongs to the start of the burst and is
                      // gone from 0.3 on.
                      if (t < 0.3f) radialGlow(img, cx, cy, r * 0.4f, r * 0.4f, Rgb{255, 255, 255}, 1.5f);
                  },
                  true});
    return true;
}();

}  // namespace

}  // namespace assetgen
