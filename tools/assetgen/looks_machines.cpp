// Looks of the machines' screens: the reel symbols of the three themes, the
// gates over the cells, the win lamps, the glowing logos and the themed
// backgrounds.
//
//   look=reelsym  sym=0..13 theme=1..3 cls=1|3|5|6|8 step=N
//   look=gate     theme=1..3 style=1..3
//   look=lamp     (color = the line's colour, label = its number)
//   look=glowtext (color = the glow; drawn additively by the game)
//   look=machineback theme=1..3 zone=0|1
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;

// Takes 0xRRGGBB and lets the byte casts drop the higher bits: 0x5b2a4e shifted by 16 gives red
// 0x5b (91), shifted by 8 and cut to one byte gives green 0x2a (42), and blue is 0x4e (78).
Rgb hex(uint32_t v) { return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

// Linear blend per channel: t = 0 gives a, t = 1 gives b. The clamp keeps the cast to a byte in
// range if t strays outside 0..1. Red 255 mixed with 242 at 0.22 is 255 - 13 * 0.22 = 252.14,
// stored as 252.
Rgb mix(Rgb a, Rgb b, float t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::clamp(x + (y - x) * t, 0.0f, 255.0f)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// --- glyph shapes: unions (and cut-outs) of polygons in a unit box ------------------

struct Poly {
    // The y axis grows downwards. shapeMask scales x by the box width and y by its height, so a
    // shape stretches with a box that isn't square.
    std::vector<Point> pts;  // 0..1 of the glyph box
    // Order within a Shape matters: a cut removes only what earlier polygons drew, and a later
    // polygon can paint into the hole again.
    bool cut = false;        // removed from what is drawn so far
};
using Shape = std::vector<Poly>;

// A closed polygon of 32 points stands in for the curve. Its flattest spots fall short of the true
// radius by about half a percent, roughly one pixel at a radius of 200.
Poly ellipse(float cx, float cy, float rx, float ry, bool cut = false) {
    Poly p{{}, cut};
    for (int i = 0; i < 32; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / 32.0f;
        p.pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
}
// Takes two opposite corners, not a corner and a size.
Poly rect(float x0, float y0, float x1, float y1, bool cut = false) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, cut};
}
Poly poly(std::initializer_list<Point> pts, bool cut = false) { return {std::vector<Point>(pts), cut}; }
// Alternates outer and inner vertices, starting straight up because -pi/2 points to smaller y.
// Five points make ten vertices, 36 degrees apart. The units are the caller's: glyphs pass
// fractions of the box, while the sparkles and the halo pass pixels.
Poly star(float cx, float cy, float r_out, float r_in, int points, float turn = 0.0f) {
    Poly p;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = turn - kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 ? r_in : r_out;
        p.pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}
// A pie slice: the centre first, then 25 points along the arc from a0 to a1. Since y grows
// downwards, negative angles lie above the centre, so -pi to 0 is the upper half of a disc.
Poly fanBlade(float cx, float cy, float r, float a0, float a1) {
    Poly p{{{cx, cy}}, false};
    for (int i = 0; i <= 24; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / 24.0f;
        p.pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// Shape ids: one silhouette per paying symbol of each theme.
Shape shapeFor(int theme, int sym) {
    // The key packs both numbers into one, so theme 2 with symbol 4 is case 24. This holds only
    // for one-digit symbols: theme 1 with symbol 13 would also give 23, another theme's shape.
    // paintSymbol returns for symbols 9..13 before it gets here.
    switch (theme * 10 + sym) {
        // Kanzashi: bell, fan, comb, lantern, parasol, koi, crane, golden hairpin
        case 11: return {poly({{0.5f, 0.08f}, {0.72f, 0.2f}, {0.78f, 0.62f}, {0.92f, 0.78f}, {0.08f, 0.78f}, {0.22f, 0.62f}, {0.28f, 0.2f}}),
                         ellipse(0.5f, 0.86f, 0.1f, 0.09f)};
        case 12: {
            // The slice spans 0.84 pi and is symmetrical about the vertical. The cut disc at the
            // pivot opens a gap that the small dot added after the ribs sits in.
            Shape s{fanBlade(0.5f, 0.92f, 0.86f, -kPi * 0.92f, -kPi * 0.08f), ellipse(0.5f, 0.92f, 0.14f, 0.14f, true)};
            for (int i = 1; i < 8; ++i) {  // the ribs between the folds
                // Seven cuts divide the slice into eight equal folds; the middle one, i = 4, lands
                // on -pi/2, straight up. Each cut is a thin wedge with its tip 0.2 from the pivot,
                // widening to 0.03 radians at the rim.
                const float a = -kPi * 0.92f + kPi * 0.84f * static_cast<float>(i) / 8.0f;
                s.push_back(poly({{0.5f + 0.2f * std::cos(a), 0.92f + 0.2f * std::sin(a)},
                                  {0.5f + 0.86f * std::cos(a - 0.015f), 0.92f + 0.86f * std::sin(a - 0.015f)},
                                  {0.5f + 0.86f * std::cos(a + 0.015f), 0.92f + 0.86f * std::sin(a + 0.015f)}}, true));
            }
            // Must come after the cuts: with radius 0.07 it lies wholly inside the 0.14 hole and
            // would be erased if it were listed earlier.
            s.push_back(ellipse(0.5f, 0.92f, 0.07f, 0.07f));
            return s;
        }
        case 13: {
            Shape s{rect(0.08f, 0.18f, 0.92f, 0.48f)};
            // Nine teeth, each 0.04 wide, start every 0.091. The first covers 0.1 to 0.14 and the
            // last 0.828 to 0.868, so all of them hang under the back, which runs from 0.08 to
            // 0.92.
            for (int i = 0; i < 9; ++i) s.push_back(rect(0.1f + 0.091f * i, 0.48f, 0.14f + 0.091f * i, 0.88f));
            s.push_back(ellipse(0.5f, 0.3f, 0.12f, 0.06f, true));
            return s;
        }
        case 14: return {ellipse(0.5f, 0.5f, 0.34f, 0.36f), rect(0.3f, 0.06f, 0.7f, 0.18f), rect(0.3f, 0.82f, 0.7f, 0.94f),
                         rect(0.16f, 0.46f, 0.84f, 0.52f, true)};
        case 15: return {poly({{0.5f, 0.06f}, {0.96f, 0.5f}, {0.04f, 0.5f}}), rect(0.47f, 0.5f, 0.53f, 0.9f),
                         poly({{0.53f, 0.84f}, {0.53f, 0.9f}, {0.66f, 0.9f}, {0.66f, 0.84f}})};
        case 16: return {ellipse(0.44f, 0.5f, 0.32f, 0.2f), poly({{0.7f, 0.5f}, {0.96f, 0.24f}, {0.96f, 0.76f}}),
                         ellipse(0.26f, 0.44f, 0.04f, 0.04f, true)};
        case 17: return {poly({{0.5f, 0.42f}, {0.04f, 0.16f}, {0.26f, 0.48f}, {0.5f, 0.6f}, {0.74f, 0.48f}, {0.96f, 0.16f}}),
                         ellipse(0.5f, 0.54f, 0.1f, 0.16f), poly({{0.5f, 0.66f}, {0.42f, 0.94f}, {0.58f, 0.94f}})};
        case 18: return {ellipse(0.5f, 0.2f, 0.16f, 0.16f), star(0.5f, 0.2f, 0.28f, 0.12f, 6),
                         poly({{0.46f, 0.3f}, {0.54f, 0.3f}, {0.52f, 0.96f}, {0.48f, 0.96f}})};
        // Nangoku: shell, coconut, pineapple, hibiscus, parrot, turtle, dolphin, golden sun
        case 21: {
            Shape s{fanBlade(0.5f, 0.86f, 0.78f, -kPi * 0.95f, -kPi * 0.05f), rect(0.4f, 0.8f, 0.6f, 0.94f)};
            for (int i = 1; i < 6; ++i) {
                // Five cuts, 30 degrees apart, from -150 to -30 degrees. They start at the pivot
                // itself, so they also nick the base rectangle listed before them.
                const float a = -kPi + kPi * static_cast<float>(i) / 6.0f;
                s.push_back(poly({{0.5f, 0.86f}, {0.5f + 0.76f * std::cos(a - 0.02f), 0.86f + 0.76f * std::sin(a - 0.02f)},
                                  {0.5f + 0.76f * std::cos(a + 0.02f), 0.86f + 0.76f * std::sin(a + 0.02f)}}, true));
            }
            return s;
        }
        case 22: return {ellipse(0.5f, 0.52f, 0.4f, 0.4f), ellipse(0.38f, 0.4f, 0.06f, 0.06f, true),
                         ellipse(0.62f, 0.4f, 0.06f, 0.06f, true), ellipse(0.5f, 0.6f, 0.06f, 0.06f, true)};
        case 23: return {ellipse(0.5f, 0.62f, 0.28f, 0.34f), poly({{0.5f, 0.02f}, {0.6f, 0.3f}, {0.76f, 0.1f}, {0.66f, 0.34f}, {0.34f, 0.34f}, {0.24f, 0.1f}, {0.4f, 0.3f}})};
        case 24: {
            Shape s;
            for (int i = 0; i < 5; ++i) {
                const float a = -kPi / 2 + 2 * kPi * static_cast<float>(i) / 5.0f;
                // The petals sit 0.24 from the middle with a radius of 0.2. Neighbouring centres
                // are about 0.28 apart, less than two radii, so the petals merge into one
                // silhouette that reaches 0.44 from the middle.
                s.push_back(ellipse(0.5f + 0.24f * std::cos(a), 0.5f + 0.24f * std::sin(a), 0.2f, 0.2f));
            }
            s.push_back(ellipse(0.5f, 0.5f, 0.09f, 0.09f, true));
            return s;
        }
        case 25: return {ellipse(0.42f, 0.44f, 0.22f, 0.3f), ellipse(0.6f, 0.2f, 0.14f, 0.13f),
                         poly({{0.7f, 0.16f}, {0.92f, 0.26f}, {0.72f, 0.3f}}), poly({{0.3f, 0.66f}, {0.2f, 0.98f}, {0.44f, 0.7f}})};
        case 26: return {ellipse(0.46f, 0.52f, 0.32f, 0.26f), ellipse(0.86f, 0.48f, 0.1f, 0.08f),
                         ellipse(0.22f, 0.76f, 0.08f, 0.08f), ellipse(0.7f, 0.76f, 0.08f, 0.08f),
                         ellipse(0.22f, 0.3f, 0.08f, 0.08f), ellipse(0.7f, 0.3f, 0.08f, 0.08f)};
        case 27: return {poly({{0.06f, 0.6f}, {0.3f, 0.34f}, {0.62f, 0.3f}, {0.86f, 0.44f}, {0.98f, 0.4f}, {0.9f, 0.56f}, {0.6f, 0.62f},
                               {0.5f, 0.78f}, {0.4f, 0.62f}, {0.24f, 0.64f}, {0.12f, 0.8f}}),
                         poly({{0.44f, 0.34f}, {0.52f, 0.12f}, {0.58f, 0.32f}})};
        case 28: return {ellipse(0.5f, 0.5f, 0.24f, 0.24f), star(0.5f, 0.5f, 0.46f, 0.28f, 12)};
        // Sengoku: katana guard, drum, banner, helmet, war fan, family crest, castle, golden katana
        case 31: return {ellipse(0.5f, 0.5f, 0.36f, 0.46f), poly({{0.5f, 0.2f}, {0.56f, 0.5f}, {0.5f, 0.72f}, {0.44f, 0.5f}}, true),
                         ellipse(0.28f, 0.5f, 0.06f, 0.08f, true), ellipse(0.72f, 0.5f, 0.06f, 0.08f, true)};
        case 32: return {ellipse(0.5f, 0.24f, 0.38f, 0.12f), rect(0.12f, 0.24f, 0.88f, 0.76f), ellipse(0.5f, 0.76f, 0.38f, 0.12f),
                         ellipse(0.5f, 0.24f, 0.3f, 0.07f, true)};
        case 33: return {rect(0.16f, 0.04f, 0.22f, 0.96f), poly({{0.22f, 0.1f}, {0.86f, 0.1f}, {0.74f, 0.32f}, {0.86f, 0.54f}, {0.22f, 0.54f}}),
                         ellipse(0.5f, 0.32f, 0.1f, 0.1f, true)};
        case 34: return {fanBlade(0.5f, 0.64f, 0.38f, -kPi, 0.0f), rect(0.08f, 0.62f, 0.92f, 0.74f),
                         poly({{0.3f, 0.4f}, {0.16f, 0.04f}, {0.42f, 0.32f}}), poly({{0.7f, 0.4f}, {0.84f, 0.04f}, {0.58f, 0.32f}})};
        // The last ellipse comes after the cut and is half its size, so the hole becomes a ring
        // with a solid heart.
        case 35: return {ellipse(0.5f, 0.36f, 0.36f, 0.34f), rect(0.45f, 0.6f, 0.55f, 0.98f), rect(0.4f, 0.62f, 0.6f, 0.7f),
                         ellipse(0.5f, 0.36f, 0.12f, 0.15f, true), ellipse(0.5f, 0.36f, 0.06f, 0.08f)};
        case 36: {
            // The cut turns the oval into a ring, and the drops are added afterwards so that they
            // stay whole inside it.
            Shape sh{ellipse(0.5f, 0.5f, 0.36f, 0.47f), ellipse(0.5f, 0.5f, 0.29f, 0.38f, true)};
            for (int i = 0; i < 3; ++i) {  // three drops round the crest's heart
                const float a = -kPi / 2 + 2 * kPi * static_cast<float>(i) / 3.0f;
                sh.push_back(ellipse(0.5f + 0.12f * std::cos(a), 0.5f + 0.16f * std::sin(a), 0.1f, 0.13f));
            }
            return sh;
        }
        case 37: return {rect(0.14f, 0.5f, 0.86f, 0.94f), rect(0.3f, 0.26f, 0.7f, 0.5f), poly({{0.06f, 0.54f}, {0.5f, 0.36f}, {0.94f, 0.54f}}),
                         poly({{0.22f, 0.3f}, {0.5f, 0.08f}, {0.78f, 0.3f}}), rect(0.42f, 0.72f, 0.58f, 0.94f, true)};
        case 38: return {poly({{0.12f, 0.92f}, {0.2f, 0.98f}, {0.9f, 0.16f}, {0.96f, 0.02f}, {0.82f, 0.1f}}),
                         ellipse(0.26f, 0.8f, 0.1f, 0.1f), rect(0.08f, 0.84f, 0.2f, 0.96f)};
        // A plain disc for any key without a shape of its own, so the caller still gets something
        // to draw.
        default: return {ellipse(0.5f, 0.5f, 0.4f, 0.4f)};
    }
}

// Paints the polygons in list order into one coverage mask of w x h, which starts empty. Nothing
// is coloured here: the callers blend the result, or a dilated or faded copy of it, in their own
// colours.
Mask shapeMask(const Shape& s, int w, int h) {
    Mask out;
    out.width = w;
    out.height = h;
    out.a.assign(static_cast<size_t>(w) * h, 0);
    for (const Poly& p : s) {
        // Rasterized in its own bounding box only: most parts are small.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Point& q : p.pts) {
            x0 = std::min(x0, q.x * w), y0 = std::min(y0, q.y * h);
            x1 = std::max(x1, q.x * w), y1 = std::max(y1, q.y * h);
        }
        // The box is clipped to the mask, so a polygon reaching past an edge can't index outside
        // out.a. The extra pixel on the right and bottom leaves room for a partly covered last
        // column and row.
        const int bx = std::max(0, static_cast<int>(std::floor(x0))), by = std::max(0, static_cast<int>(std::floor(y0)));
        const int bw = std::min(w, static_cast<int>(std::ceil(x1)) + 1) - bx, bh = std::min(h, static_cast<int>(std::ceil(y1)) + 1) - by;
        // A polygon with no points, or one wholly outside the mask, ends up with an empty box and
        // adds nothing.
        if (bw <= 0 || bh <= 0) continue;
        std::vector<Point> px;
        // Scaled to pixels and then shifted by the box's corner, since the small mask has its own
        // origin; the loop below adds bx and by back.
        for (const Point& q : p.pts) px.push_back({q.x * static_cast<float>(w) - bx, q.y * static_cast<float>(h) - by});
        const Mask m = polygonMask(bw, bh, px);
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
                uint8_t& d = out.a[static_cast<size_t>(y + by) * w + (x + bx)];
                const uint8_t v = m.a[static_cast<size_t>(y) * bw + x];
                // Taking the larger coverage lets overlapping parts merge without overflowing a
                // byte. A cut scales by what it leaves uncovered, which keeps its edge smooth: 200
                // under a cut of 128 becomes 200 * 127 / 255 = 99.
                d = p.cut ? static_cast<uint8_t>(d * (255 - v) / 255) : std::max(d, v);
            }
        }
    }
    return out;
}

// A mask scaled by alpha (0..1).
Mask faded(Mask m, float alpha) {
    // The mask arrives by value, so a caller can fade one copy and still use the original. The
    // product is truncated: 255 at 0.35 is 89.25 and becomes 89. An alpha above 1 could exceed a
    // byte.
    for (uint8_t& v : m.a) v = static_cast<uint8_t>(v * alpha);
    return m;
}

// Renders the label to fit w x h, centres it in that box at (x, y), and lays a halo under it. The
// halo goes first so that the letters stay on top.
void text(Image& img, const std::string& s, int x, int y, int w, int h, Rgb ink, Rgb halo) {
    Mask m = renderLabel(s, w, h);
    // A label that gives an empty mask leaves the picture untouched.
    if (m.width == 0) return;
    const int r = std::max(2, m.height / 10);
    const int tx = x + (w - m.width) / 2, ty = y + (h - m.height) / 2;
    // The dilated mask has a margin of r on every side, so it starts r further left and up to stay
    // centred on the letters.
    blendMask(img, dilate(m, r), tx - r, ty - r, halo, 0, 0, img.width, img.height);
    blendMask(img, m, tx, ty, ink, 0, 0, img.width, img.height);
}

// --- the three themes -------------------------------------------------------------------

struct Theme {
    // base_dark also gives the cell edges their ordinary colour; the backgrounds run from
    // base_light at the top to base_dark at the bottom.
    Rgb base_dark, base_light;   // machine palette
    Rgb cell;                    // light cell behind the symbols
    // Besides the edge of reach cells, this tints their fill and colours the blossoms of the first
    // theme's background.
    Rgb accent;                  // reach glow
    Rgb gold;
    // Kept as 0xRRGGBB and converted with hex when drawn. Slot 0 only pads the array so that a
    // symbol number can index it directly.
    uint32_t symbols[9];         // colours of symbols 1..8 (index 1..8), low plain to high gold
    // paintSymbol writes only entries 9..12 on a cell; the other symbols are drawn without a name.
    const char* names[14];       // symbol names; 9..12 are the feature words
};

// Entry 0 is empty so that theme numbers 1..3 index the table directly; the painters clamp the
// theme before looking it up. The values are matched to Theme by position, so a field moved there
// must move in each row here too.
const Theme kThemes[4] = {
    {},
    {hex(0x5b2a4e), hex(0xc2577a), hex(0xfff3f6), hex(0xf6b8c8), hex(0xf2c14e),
     {0, 0x7f8fa6, 0x4f9fd8, 0x3fa58a, 0xe86a5f, 0xc2577a, 0xff8c42, 0x7b4fa8, 0xe0a800},
     {"", "BELL", "FAN", "COMB", "LANTERN", "PARASOL", "KOI", "CRANE", "HAIRPIN", "FREE", "CHANCE", "BONUS", "WILD",
      "LONG HAIRPIN"}},
    {hex(0x0f5e6e), hex(0x2a9d8f), hex(0xeefaf7), hex(0xf4d58d), hex(0xf2c14e),
     {0, 0xd9836a, 0x8d6e63, 0xe0a020, 0xd62839, 0x2a9d8f, 0x4caf50, 0x1e88e5, 0xe8b000},
     {"", "SHELL", "COCONUT", "PINEAPPLE", "HIBISCUS", "PARROT", "TURTLE", "DOLPHIN", "SUN", "FREE", "CHANCE", "BONUS",
      "WILD", "PALM TREE"}},
    {hex(0x1b1b1f), hex(0x8c1c13), hex(0xf6efdf), hex(0xd4a017), hex(0xd4a017),
     {0, 0x7d8590, 0xa0522d, 0x2e86ab, 0x5b5f97, 0x6b8e23, 0x4a6fa5, 0x8c1c13, 0xd4a017},
     {"", "SWORD GUARD", "DRUM", "BANNER", "HELMET", "WAR FAN", "FAMILY CREST", "CASTLE", "KATANA", "FREE", "CHANCE", "BONUS", "WILD",
      "GENERAL"}},
};

// The feature symbols: strong cell colours of their own, the same on every machine.
constexpr uint32_t kFeatureColor[4] = {0x20a84a, 0xff6a00, 0x8e24aa, 0x1a2a80};  // 9, 10, 11, 12

// These numbers are the values of the cls parameter, so renumbering them changes what a written
// cls draws. A value not listed here is drawn like kPlain, because paintSymbol tests only for the
// other four.
enum SymClass { kPlain = 1, kLanding = 3, kWin = 5, kReach = 6, kHighlight = 8 };

// A ring of sparkles round the cell; `step` turns it, so win frames move.
void sparkles(Image& img, int step, Rgb c) {
    const float cx = img.width * 0.5f, cy = img.height * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Eight sparkles stand 45 degrees apart and each step turns them by 1/64 of a turn, 5.625
        // degrees. After eight steps every sparkle has reached its neighbour's place, so a cycle
        // of eight frames closes without a jump.
        const float a = 2 * kPi * (static_cast<float>(i) / 8.0f + static_cast<float>(step) / 64.0f);
        const float x = cx + std::cos(a) * img.width * 0.42f, y = cy + std::sin(a) * img.height * 0.4f;
        const int s = std::max(10, img.height / 9);
        // The star is built in pixels to fill its own s x s mask, which is then centred on the
        // point of the ring. At a height of 180, s is 20.
        const Mask m = polygonMask(s, s, star(0.5f * s, 0.5f * s, 0.5f * s, 0.16f * s, 4).pts);
        blendMask(img, m, static_cast<int>(x) - s / 2, static_cast<int>(y) - s / 2, c, 0, 0, img.width, img.height);
    }
}

// Fills a cell with `fill` inside an edge `ring` pixels wide, leaving a margin of 4 pixels clear.
// The symbol is drawn over it, so this has to be called first.
void cellBack(Image& img, Rgb fill, Rgb edge, int ring, bool open_ends) {
    const int w = img.width, h = img.height;
    const int inset = 4;
    if (open_ends) {  // the tall symbol: no top or bottom edge, so stacked cells join
        fillRect(img, inset, 0, w - 2 * inset, h, edge);
        fillRect(img, inset + ring, 0, w - 2 * inset - 2 * ring, h, fill);
        return;
    }
    const float radius = h / 7.0f;
    blendMask(img, roundRectMask(w - 2 * inset, h - 2 * inset, radius), inset, inset, edge, 0, 0, w, h);
    // The inner radius shrinks by the ring's width so that the edge stays equally thick round the
    // corners: at a height of 210 the outer radius is 30, and a ring of 12 leaves 18 inside.
    blendMaskGradient(img, roundRectMask(w - 2 * inset - 2 * ring, h - 2 * inset - 2 * ring, std::max(0.0f, radius - ring)),
                      inset + ring, inset + ring, shade(fill, 1.04f), shade(fill, 0.93f));
}

// Glyph of a paying symbol with its outline and a top light.
void glyph(Image& img, const Shape& shape, Rgb c, int x, int y, int w, int h) {
    const Mask m = shapeMask(shape, w, h);
    const int o = std::max(3, h / 40);
    // Painted from the bottom up: shadow, outline, face. The shadow's own margin of o + 2 isn't
    // subtracted from its position, so it falls o + 5 pixels right and o + 7 down; for a glyph 200
    // high, o is 5 and the shift is 10 and 12.
    blendMask(img, faded(dilate(m, o + 2), 0.35f), x + 3, y + 5, hex(0x000000), 0, 0, img.width, img.height);
    blendMask(img, dilate(m, o), x - o, y - o, shade(c, 0.5f), 0, 0, img.width, img.height);
    blendMaskGradient(img, m, x, y, shade(c, 1.3f), shade(c, 0.82f));
}

void paintSymbol(Image& img, const FrameSpec& f) {
    // The clamps keep every later table lookup in bounds, both here and in shapeFor.
    const int theme = std::clamp(intParam(f, "theme", 1), 1, 3);
    const int sym = std::clamp(intParam(f, "sym", 1), 0, 13);
    const int cls = intParam(f, "cls", kPlain);
    const int step = intParam(f, "step", 0);
    const Theme& t = kThemes[theme];
    const int w = img.width, h = img.height;

    // Returns before the symbol is looked at, so every symbol of a theme gets the same overlay.
    if (cls == kHighlight) {  // an overlay that flashes and fades: white light and a ring
        blendMask(img, faded(roundRectMask(w - 8, h - 8, h / 7.0f), 0.55f), 4, 4, hex(0xffffff), 0, 0, w, h);
        const Mask ring = roundRectMask(w - 8, h - 8, h / 7.0f);
        Mask edge = ring;
        const Mask inner = shrink(ring, 10);
        // Subtracting the shape shrunk by 10 leaves a band of that width along its edge. One index
        // serves both masks, which relies on shrink keeping the mask's size.
        for (size_t i = 0; i < edge.a.size(); ++i) edge.a[i] = static_cast<uint8_t>(std::max(0, edge.a[i] - inner.a[i]));
        blendMask(img, edge, 4, 4, t.gold, 0, 0, w, h);
        return;
    }

    // A landing symbol is drawn exactly like a winning one: the 12 pixel gold edge, the brighter
    // fill and the sparkles.
    const bool win = cls == kWin || cls == kLanding;
    const bool reach = cls == kReach;
    const bool feature = sym >= 9 && sym <= 12;
    const bool tall = sym == 13;
    const int ring = win ? 12 : reach ? 9 : 5;
    Rgb edge = win ? t.gold : reach ? t.accent : shade(t.base_dark, 1.1f);

    if (feature) {
        const Rgb c = hex(kFeatureColor[sym - 9]);
        cellBack(img, win ? shade(c, 1.25f) : reach ? shade(c, 1.12f) : c, edge, ring, false);
        // A big emblem behind the word: star, flame, gift box, rainbow ring.
        Shape emblem;
        if (sym == 9) emblem = {star(0.5f, 0.5f, 0.48f, 0.22f, 5)};
        if (sym == 10) emblem = {star(0.5f, 0.5f, 0.48f, 0.34f, 16)};
        if (sym == 11) emblem = {rect(0.12f, 0.3f, 0.88f, 0.92f), rect(0.06f, 0.18f, 0.94f, 0.34f), ellipse(0.36f, 0.14f, 0.14f, 0.08f), ellipse(0.64f, 0.14f, 0.14f, 0.08f)};
        if (sym == 12) emblem = {ellipse(0.5f, 0.5f, 0.48f, 0.48f), ellipse(0.5f, 0.5f, 0.34f, 0.34f, true)};
        // A square box, so that stars and rings keep their proportions in a cell of any shape; a
        // cell 200 high gives 150.
        const int gw = h * 3 / 4;
        const Mask m = shapeMask(emblem, gw, gw);
        // Less than half strength keeps the emblem behind the word, which is written next over the
        // middle half of the cell's height.
        blendMask(img, faded(m, 0.45f), (w - gw) / 2, (h - gw) / 2, sym == 12 ? t.gold : shade(c, 1.6f), 0, 0, w, h);
        const Rgb ink = sym == 12 ? t.gold : hex(0xffffff);
        text(img, t.names[sym], w / 10, h / 4, w * 8 / 10, h / 2, ink, shade(c, 0.35f));
        if (win) sparkles(img, step, hex(0xfff6c0));
        return;
    }

    if (tall) {
        // One column through the whole cell with open ends: every cell of a stack
        // shows the same piece, so a stack reads as one long picture. Machine 1:
        // a gold hairpin hung with blossoms; 2: a palm trunk with its fronds;
        // 3: a crimson war banner with gold crests.
        const Rgb body = theme == 1 ? hex(0xe0a800) : theme == 2 ? hex(0x8a5a2b) : hex(0x8c1c13);
        const Rgb trim = theme == 1 ? hex(0xd6456e) : theme == 2 ? hex(0x3f9f4a) : t.gold;
        const Rgb cell = mix(t.cell, t.gold, 0.22f);  // the richest symbol sits on gold
        cellBack(img, win ? shade(cell, 1.05f) : reach ? mix(cell, t.accent, 0.4f) : cell, edge, ring, true);
        // The column takes 56, 30 or 16 percent of the cell: 112, 60 or 32 pixels at a width of
        // 200 for themes 3, 2 and 1.
        const int cw = theme == 3 ? w * 56 / 100 : theme == 2 ? w * 30 / 100 : w * 16 / 100;
        const int cx = (w - cw) / 2;
        fillRect(img, cx - 5, 0, cw + 10, h, shade(body, 0.45f));
        Image band(cw, h);
        for (int x = 0; x < cw; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(cw - 1);
            for (int y = 0; y < h; ++y) {
                // Shades the column as if it were round: the factor is 0.75 at both sides and
                // peaks at 1.3 in the middle.
                float k = 0.75f + 0.55f * std::sin(u * kPi);
                // Exactly four waves fit in the height, so the bottom of one cell meets the top of
                // the next in the same phase. A count that isn't whole would show a step at every
                // join.
                if (theme == 2) k *= 0.85f + 0.15f * std::cos(static_cast<float>(y) * 2.0f * kPi * 4.0f / h);  // trunk rings
                const Rgb c = shade(body, k);
                uint8_t* p = band.at(x, y);
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        }
        blit(img, band, cx, 0);
        if (theme == 3) {  // the banner's pole along its left edge
            fillRect(img, cx - 12, 0, 10, h, hex(0x2a2a30));
            fillRect(img, cx - 9, 0, 3, h, hex(0x5a5a64));
        }
        // One whole motif at the cell's middle, so a single cell is a complete
        // emblem; only the column runs off the top and bottom edges, which is
        // where the cells of a stack join. Small whole studs near the edges
        // keep the column from looking bare without being cut by them.
        const int stud = h / 7;
        // The two centres mirror each other. At a height of 200 a stud is 28 pixels, the centres
        // are 19 and 181, and the upper stud covers 5 to 33, clear of the edge even with the
        // beads' 3 pixel rim.
        for (const int sy : {h / 40 + stud / 2, h - h / 40 - stud / 2}) {
            if (theme == 1) {  // jade beads
                const int d = stud;
                blendMask(img, ellipseMask(d + 6, d + 6), (w - d) / 2 - 3, sy - d / 2 - 3, shade(body, 0.45f), 0, 0, w, h);
                blendMask(img, ellipseMask(d, d), (w - d) / 2, sy - d / 2, hex(0x3fa58a), 0, 0, w, h);
            } else if (theme == 3) {
                const int bh = std::max(6, h / 28);
                fillRect(img, cx, sy - bh / 2, cw, bh, t.gold);
                fillRect(img, cx, sy - bh / 2 + bh, cw, 2, shade(t.gold, 0.5f));
            }
        }
        // Draws the theme's emblem centred on height `my`. It comes after the column and the studs
        // so that it covers them.
        auto motif = [&](int my) {
            if (theme == 1) {
                Shape flower;
                for (int p = 0; p < 5; ++p) {
                    const float a = -kPi / 2 + 2 * kPi * static_cast<float>(p) / 5.0f;
                    flower.push_back(ellipse(0.5f + 0.24f * std::cos(a), 0.5f + 0.24f * std::sin(a), 0.23f, 0.23f));
                }
                const int d = h * 62 / 100;
                blendMask(img, dilate(shapeMask(flower, d, d), 3), (w - d) / 2 - 3, my - d / 2 - 3, shade(trim, 0.6f), 0, 0,
                          w, h);
                blendMask(img, shapeMask(flower, d, d), (w - d) / 2, my - d / 2, trim, 0, 0, w, h);
                blendMask(img, ellipseMask(d / 4, d / 4), (w - d / 4) / 2, my - d / 8, t.gold, 0, 0, w, h);
            } else if (theme == 2) {
                // A crown of drooping fronds round a cluster of coconuts, all
                // inside the cell; the trunk alone crosses its edges.
                const float x0 = w * 0.5f, y0 = static_cast<float>(my) - h * 0.08f;
                for (int side = -1; side <= 1; side += 2) {
                    for (int k = 0; k < 3; ++k) {
                        // Each lower frond is shorter and hangs deeper. For k = 0, 1, 2 the reach
                        // is 0.46, 0.39 and 0.32 of the width, and the tip lies at -0.04, 0.13 and
                        // 0.30 of the height from y0. The bend is always 0.2 of the height above
                        // the tip, which makes the frond droop.
                        const float reach = w * (0.46f - 0.07f * k), lift = h * (0.2f - 0.17f * k);
                        const float tx = x0 + side * reach, ty = y0 - lift + h * 0.16f;
                        const float mx = x0 + side * reach * 0.55f, my2 = y0 - lift - h * 0.04f;
                        const std::vector<Point> frond{{x0, y0 - h * 0.03f}, {mx, my2 - h * 0.05f}, {tx, ty},
                                                       {mx, my2 + h * 0.05f}, {x0, y0 + h * 0.04f}};
                        const Mask m = polygonMask(w, h, frond);
                        blendMask(img, dilate(m, 2), -2, -2, shade(trim, 0.55f), 0, 0, w, h);
                        blendMask(img, m, 0, 0, k == 1 ? shade(trim, 1.15f) : trim, 0, 0, w, h);
                    }
                }
                const int d = cw * 55 / 100;
                for (int k = -1; k <= 1; ++k) {
                    // The nuts stand 0.7 of a diameter apart, so they overlap, and the outer two
                    // sit a quarter of a diameter higher than the middle one.
                    const int nx = static_cast<int>(x0) + k * d * 7 / 10 - d / 2, ny = static_cast<int>(y0) + h * 6 / 100 - (k == 0 ? 0 : d / 4);
                    blendMask(img, ellipseMask(d + 4, d + 4), nx - 2, ny - 2, hex(0x3b2410), 0, 0, w, h);
                    blendMask(img, ellipseMask(d, d), nx, ny, hex(0x7a4a22), 0, 0, w, h);
                }
            } else {
                const int d = cw * 85 / 100;
                blendMask(img, ellipseMask(d, d), (w - d) / 2, my - d / 2, t.gold, 0, 0, w, h);
                // The disc in the banner's colour turns the gold one into a ring. Its radius is
                // 0.3 d, so the star of radius 0.26 d fits inside with a little space round it.
                blendMask(img, ellipseMask(d * 6 / 10, d * 6 / 10), (w - d * 6 / 10) / 2, my - d * 3 / 10, body, 0, 0, w, h);
                blendMask(img, polygonMask(w, h, star(0.5f * w, static_cast<float>(my), d * 0.26f, d * 0.1f, 4).pts), 0, 0,
                          t.gold, 0, 0, w, h);
            }
        };
        motif(h / 2);
        if (win || cls == kLanding || step > 0) {  // a glint sliding down the column
            // Each step moves the glint 37 pixels down and wraps at the bottom: at a height of
            // 200, steps 1, 2 and 3 give 37, 74 and 111, and step 6 gives 22.
            const int gy = (step * 37) % h;
            blendMask(img, faded(roundRectMask(cw, h / 10, 4.0f), 0.6f), cx, gy, hex(0xffffff), 0, 0, w, h);
        }
        if (win) sparkles(img, step, t.gold);
        return;
    }

    // Paying symbols 1..8 (0 is drawn like 1): the emblem fills the cell; the
    // player learns them from the win table, so they carry no name.
    const int s = sym == 0 ? 1 : sym;
    const Rgb c = hex(t.symbols[s]);
    Rgb fill = win ? hex(0xffffff) : reach ? mix(t.cell, t.accent, 0.45f) : t.cell;
    // Applied after the state's fill is chosen, so symbols 7 and 8 keep their gold tint on winning
    // and reach cells too.
    if (s >= 7) fill = mix(fill, t.gold, s == 8 ? 0.3f : 0.12f);  // the top symbols sit on gold
    cellBack(img, fill, edge, ring, false);
    if (s == 8) {  // the top symbol: a gold halo behind it
        const Mask halo = polygonMask(w, h, star(0.5f * w, 0.5f * h, 0.5f * h, 0.3f * h, 12).pts);
        blendMask(img, faded(halo, 0.35f), 0, 0, t.gold, 0, 0, w, h);
    }
    // The glyph's box is at most 1.3 times as wide as it is high, so wide cells don't stretch it.
    // A cell of 240 x 200 gives 192 x 160; one of 400 x 200 stops at 208 x 160.
    const int gh = h * 80 / 100, gw = std::min(w * 80 / 100, gh * 13 / 10);
    glyph(img, shapeFor(theme, s), win ? shade(c, 1.12f) : c, (w - gw) / 2, (h - gh) / 2, gw, gh);
    if (win) sparkles(img, step, t.gold);
}

void paintGate(Image& img, const FrameSpec& f) {
    const int theme = std::clamp(intParam(f, "theme", 1), 1, 3);
    const int style = std::clamp(intParam(f, "style", 1), 1, 3);
    const int w = img.width, h = img.height;
    const float lift = style == 2 ? 1.15f : 1.0f;
    if (theme == 1) {  // wood and paper lattice
        fillRect(img, 0, 0, w, h, shade(hex(0x7a4a2a), lift));
        fillRect(img, 10, 10, w - 20, h - 20, shade(hex(0xf4ecd8), lift));
        // The first slat lies along the frame and the rest follow at thirds of the opening: a
        // width of 200 puts them at 10, 70 and 130.
        for (int x = 10; x < w - 10; x += (w - 20) / 3) fillRect(img, x, 10, 5, h - 20, hex(0x8a5a35));
        for (int y = 10; y < h - 10; y += (h - 20) / 5) fillRect(img, 10, y, w - 20, 5, hex(0x8a5a35));
    } else if (theme == 2) {  // woven palm
        fillRect(img, 0, 0, w, h, shade(hex(0x8a6a3a), lift));
        for (int y = 0; y < h; y += 16) {
            for (int x = 0; x < w; x += 16) {
                // Both coordinates are multiples of 16, so the sum over 16 is column plus row and
                // its parity makes a checkerboard. The one pixel left round each patch lets the
                // dark base show as a gap.
                const bool across = ((x + y) / 16) % 2 == 0;
                fillRect(img, x + 1, y + 1, 14, 14, shade(hex(0xd9b97a), across ? lift : lift * 0.85f));
            }
        }
    } else {  // black lacquer with gold studs
        fillRect(img, 0, 0, w, h, shade(hex(0x16161a), lift));
        drawBorder(img, 4, 4, w - 8, h - 8, 4, hex(0xd4a017));
        // Three rows of two studs: at a height of 180 they are centred on 30, 90 and 150, and
        // across at one and three quarters of the width.
        for (int y = h / 6; y < h; y += h / 3) {
            for (int x = w / 4; x < w; x += w / 2) {
                blendMask(img, ellipseMask(18, 18), x - 9, y - 9, hex(0xd4a017), 0, 0, w, h);
            }
        }
    }
    // Laid over the finished gate, so the theme's own pattern still shows through the gold.
    if (style == 3) {  // the golden gate of a feature
        blendMask(img, faded(roundRectMask(w, h, 0.0f), 0.3f), 0, 0, hex(0xf2c14e), 0, 0, w, h);
    }
}

void paintBack(Image& img, const FrameSpec& f) {
    const int theme = std::clamp(intParam(f, "theme", 1), 1, 3);
    const bool zone = intParam(f, "zone", 0) != 0;
    const Theme& t = kThemes[theme];
    const int w = img.width, h = img.height;
    const Rgb top = zone ? mix(t.base_light, t.gold, 0.35f) : t.base_light;
    const Rgb bottom = zone ? mix(t.base_dark, hex(0x402060), 0.3f) : t.base_dark;
    // Has to come first: the motifs are blended into these colours, and the per-pixel loop below
    // leaves the alpha as it finds it.
    drawGradient(img, 0, 0, w, h, top, bottom);
    // Motifs: blossoms, waves or rays, faint so the reels stay in front.
    if (theme == 1) {
        for (int i = 0; i < 40; ++i) {
            // Sizes and places come from i alone, so the scatter looks random but is the same on
            // every run. Sizes stay within 60 to 149 pixels; i = 1 gives 97.
            const int s = 60 + (i * 37) % 90;
            const int x = (i * 331) % w, y = (i * 197 + i * i * 13) % h;
            Shape flower;
            for (int p = 0; p < 5; ++p) {
                const float a = -kPi / 2 + 2 * kPi * static_cast<float>(p) / 5.0f;
                flower.push_back(ellipse(0.5f + 0.25f * std::cos(a), 0.5f + 0.25f * std::sin(a), 0.22f, 0.22f));
            }
            blendMask(img, faded(shapeMask(flower, s, s), 0.22f), x, y, t.accent, 0, 0, w, h);
        }
    } else {
        // Theme 2: bands of waves on the lower part; theme 3: rays from below. Per pixel, no shapes.
        const Rgb c = theme == 2 ? hex(0xf4d58d) : t.gold;
        for (int y = 0; y < h; ++y) {
            uint8_t* p = img.at(0, y);
            for (int x = 0; x < w; ++x, p += 4) {
                float a = 0.0f;
                if (theme == 2) {
                    // The depth below a wavy line that begins at 30 percent of the height and
                    // swings by 18 pixels.
                    const float v = y - h * 0.3f - 18.0f * std::sin(x / 90.0f + y / 80.0f);
                    // Paints the first 10 of every 77 pixels of depth. The test for v > 0 is
                    // needed because fmod keeps the sign: above the line the remainder is negative
                    // and would pass as less than 10.
                    a = v > 0 && std::fmod(v, 77.0f) < 10.0f ? 0.25f : 0.0f;
                } else {
                    // The angle is seen from a point below the middle of the bottom edge, by a
                    // tenth of the height. That point is lower than every pixel, so the angle
                    // stays between 0 and pi.
                    const float ang = std::atan2(h * 1.1f - y, x - w * 0.5f);
                    // Scaling by 16 / pi cuts the half turn into 16 sectors of 11.25 degrees, and
                    // the first fifth of each, 2.25 degrees, is lit.
                    a = std::fmod(ang * 16.0f / kPi + 16.0f, 1.0f) < 0.2f ? 0.18f : 0.0f;
                }
                if (a <= 0.0f) continue;
                p[0] = static_cast<uint8_t>(p[0] + (c.r - p[0]) * a);
                p[1] = static_cast<uint8_t>(p[1] + (c.g - p[1]) * a);
                p[2] = static_cast<uint8_t>(p[2] + (c.b - p[2]) * a);
            }
        }
    }
}

// pad=P leaves the left P percent empty (the logo shares its corner with the
// HUD's sound switch).
void paintGlowText(Image& img, const FrameSpec& f, Rgb c) {
    // Turns the percentage into pixels: 25 on a picture 400 wide is 100, and the label then gets
    // nine tenths of the remaining 300. The limit of 80 always leaves a fifth of the width for the
    // text.
    const int pad = std::clamp(intParam(f, "pad", 0), 0, 80) * img.width / 100;
    Mask m = renderLabel(f.label, (img.width - pad) * 9 / 10, img.height * 8 / 10);
    if (m.width == 0) return;
    const int x = pad + (img.width - pad - m.width) / 2, y = (img.height - m.height) / 2;
    const int r = std::max(3, m.height / 8);
    // Drawn additively: a dim halo and a mid-tone core, so the background never burns to white.
    blendMask(img, faded(dilate(m, r * 2), 0.5f), x - 2 * r, y - 2 * r, shade(c, 0.35f), 0, 0, img.width, img.height);
    // Darker than the wide halo's colour but at full coverage, so it still adds more light: 0.25
    // of the colour against half of 0.35. The glow therefore rises in steps towards the letters.
    blendMask(img, dilate(m, r), x - r, y - r, shade(c, 0.25f), 0, 0, img.width, img.height);
    blendMask(img, m, x, y, c, 0, 0, img.width, img.height);
}

void paintLamp(Image& img, const FrameSpec& f, Rgb c) {
    drawPanel(img, 0, 0, img.width, img.height, shade(c, 1.15f), shade(c, 0.7f), false);
    // Dark ink in a white halo stays readable whatever the line's colour is.
    text(img, f.label, 4, 2, img.width - 8, img.height - 4, hex(0x1a1a22), hex(0xffffff));
}

// The machine's jackpot plate: its name on the left half, a dark window with
// a gold rim on the right half for the amount the HUD writes there.
void paintJackpotPlate(Image& img, const FrameSpec& f, Rgb c) {
    // The fallback for the gradient's lower end when the look gives no color2.
    Rgb dark = shade(c, 0.5f);
    if (auto it = f.params.find("color2"); it != f.params.end()) parseHexRgb(it->second, dark);
    drawPanel(img, 0, 0, f.width, f.height, c, dark, false);
    const int inset = std::max(4, f.height / 8);
    const int win_x = f.width / 2;
    // The window starts at half the width and keeps the same inset on the right as above and
    // below. A plate of 400 x 80 has an inset of 10 and a window of 190 x 60.
    const int win_w = f.width - win_x - inset;
    const int win_h = f.height - 2 * inset;
    blendMask(img, roundRectMask(win_w, win_h, win_h / 4.0f), win_x, inset, hex(0xd4a017), 0, 0, img.width, img.height);
    blendMask(img, roundRectMask(win_w - 6, win_h - 6, win_h / 4.0f - 3), win_x + 3, inset + 3, hex(0x15121f), 0, 0,
              img.width, img.height);
    if (!f.label.empty()) {
        // The label is drawn on an image of its own as wide as the left half, so it is laid out in
        // that half and can't run under the window.
        Image left(win_x, f.height);
        drawLabel(left, f.label, inset, c);
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < win_x; ++x) {
                const uint8_t* p = left.at(x, y);
                if (p[3] == 0) continue;
                Mask dot;
                dot.width = dot.height = 1;
                // A mask of one pixel carries the label's alpha as coverage, so its soft edges mix
                // with the panel instead of overwriting it. Pixels with zero alpha were skipped
                // above.
                dot.a = {p[3]};
                blendMask(img, dot, x, y, Rgb{p[0], p[1], p[2]}, 0, 0, img.width, img.height);
            }
        }
    }
}

// The constant exists for its initializer, which registers the looks at start-up. The braces name
// the parameters each painter reads, so a new one belongs there too. The lambdas drop the colour
// argument, since those three painters take their colours from the theme.
const bool kMachineLooks = [] {
    registerLook({"reelsym", {"sym", "theme", "cls", "step"}, [](Image& img, const FrameSpec& f, Rgb) { paintSymbol(img, f); }, true});
    registerLook({"gate", {"theme", "style"}, [](Image& img, const FrameSpec& f, Rgb) { paintGate(img, f); }, true});
    registerLook({"machineback", {"theme", "zone"}, [](Image& img, const FrameSpec& f, Rgb) { paintBack(img, f); }, true});
    registerLook({"glowtext", {"pad"}, paintGlowText, true});
    registerLook({"jackpot_plate", {"color2"}, paintJackpotPlate, true});
    registerLook({"lamp", {}, paintLamp, true});
    return true;
}();

}  // namespace

}  // namespace assetgen
