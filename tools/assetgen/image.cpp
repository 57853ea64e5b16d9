// Pixel canvas: the few shapes the placeholders need, and a PNG writer on
// zlib (deterministic bytes, so an unchanged manifest rewrites nothing).
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

// Adding 0.5 after the clamp rounds to nearest, and the largest value, 255.5, still truncates to
// 255.
uint8_t clamp8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// The right and bottom edges are taken before x and y move, so cutting the left side also shortens
// the width: x=-3, w=10 becomes x=0, w=7. A rectangle wholly outside ends with a width or height
// of 0.
void clipRect(const Image& img, int& x, int& y, int& w, int& h) {
    int x1 = std::min(img.width, x + w), y1 = std::min(img.height, y + h);
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::max(0, x1 - x);
    h = std::max(0, y1 - y);
}

void put32be(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

void chunk(std::vector<uint8_t>& png, const char type[4], const uint8_t* data, size_t n) {
    put32be(png, static_cast<uint32_t>(n));
    // The checksum covers the type and the data but not the length, so its start is noted after
    // the length is written.
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    if (n) png.insert(png.end(), data, data + n);
    uLong crc = crc32(0L, png.data() + start, static_cast<uInt>(n + 4));
    put32be(png, static_cast<uint32_t>(crc));
}

}  // namespace

// An FNV-1a hash of the name picks the hue, so the same name gets the same colour in every run.
// Reading the bytes as unsigned keeps the result independent of whether char is signed.
Rgb hashedColor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
    // HSV with fixed saturation and value keeps hashed tiles distinct yet
    // light enough for dark or light labels.
    float hue = static_cast<float>(h % 360) / 60.0f;
    float s = 0.55f, v = 0.78f;
    // Here c is the spread between the strongest and weakest channel, x the middle one and m the
    // floor added to all three. A hue of 1.5 takes case 1 and gives about (144, 199, 90).
    float c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return {clamp8((r + m) * 255), clamp8((g + m) * 255), clamp8((b + m) * 255)};
}

// Factors above 1 lighten and stop at full brightness: a channel of 200 times 1.5 ends at 255.
Rgb shade(Rgb c, float f) { return {clamp8(c.r * f), clamp8(c.g * f), clamp8(c.b * f)}; }

// Pixels are replaced, not blended. The colour is stored even with alpha 0, which callers use to
// prepare a transparent canvas that already carries the right colour.
void fillRect(Image& img, int x, int y, int w, int h, Rgb c, uint8_t alpha) {
    clipRect(img, x, y, w, h);
    for (int j = y; j < y + h; ++j) {
        uint8_t* p = img.at(x, j);
        for (int i = 0; i < w; ++i, p += 4) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = alpha;
        }
    }
}

void drawBorder(Image& img, int x, int y, int w, int h, int t, Rgb c) {
    // The thickness stops at half the shorter side, so opposite strips cannot cross: a 5x5 box
    // with t=4 gets 2.
    t = std::min({t, w / 2, h / 2});
    if (t <= 0) return;
    fillRect(img, x, y, w, t, c);
    fillRect(img, x, y + h - t, w, t, c);
    fillRect(img, x, y, t, h, c);
    fillRect(img, x + w - t, y, t, h, c);
}

void drawGradient(Image& img, int x, int y, int w, int h, Rgb top, Rgb bottom) {
    const int band = std::max(8, h / 12);  // faint vertical bands make a horizontal sway visible
    for (int j = 0; j < h; ++j) {
        // A single row would divide by zero, so it takes the top colour.
        float t = h > 1 ? static_cast<float>(j) / static_cast<float>(h - 1) : 0.0f;
        Rgb row{clamp8(top.r + (bottom.r - top.r) * t), clamp8(top.g + (bottom.g - top.g) * t),
                clamp8(top.b + (bottom.b - top.b) * t)};
        Rgb lit = shade(row, 1.08f);
        fillRect(img, x, y + j, w, 1, row);
        // Lit strips alternate with plain ones of the same width. With h=240 the band is 20, so
        // they start at 0, 40, 80 and so on, and the last is cut at the right edge.
        for (int bx = 0; bx < w; bx += 2 * band) fillRect(img, x + bx, y + j, std::min(band, w - bx), 1, lit);
    }
}

void drawSpinner(Image& img, int x, int y, int w, int h, Rgb c) {
    // The whole rectangle gets the dot colour at alpha 0, so the loops below need to write only
    // alpha.
    fillRect(img, x, y, w, h, c, 0);
    const float size = static_cast<float>(std::min(w, h));
    const float ring = size * 0.36f, dot = size * 0.09f;
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    constexpr int kDots = 12;
    for (int d = 0; d < kDots; ++d) {
        // dot 0 at the top, then clockwise, each a little more opaque
        float ang = static_cast<float>(d) * 6.2831853f / kDots;
        float px = cx + ring * std::sin(ang), py = cy - ring * std::cos(ang);
        float alpha = 255.0f * static_cast<float>(d + 1) / kDots;
        int x0 = static_cast<int>(px - dot - 1), x1 = static_cast<int>(px + dot + 2);
        int y0 = static_cast<int>(py - dot - 1), y1 = static_cast<int>(py + dot + 2);
        // Dots are clipped to the rectangle and not to the image, so the rectangle itself must lie
        // inside the image.
        for (int j = std::max(y0, y); j < std::min(y1, y + h); ++j) {
            for (int i = std::max(x0, x); i < std::min(x1, x + w); ++i) {
                float dist = std::hypot(i + 0.5f - px, j + 0.5f - py);
                // Measured from the pixel centre, coverage falls from 1 to 0 over one pixel around
                // the dot's radius, which smooths the edge.
                float cover = std::clamp(dot + 0.5f - dist, 0.0f, 1.0f);
                uint8_t* p = img.at(i, j);
                // Keeping the larger alpha stops the empty corners of one dot's box from erasing a
                // neighbouring dot.
                p[3] = std::max(p[3], clamp8(alpha * cover));
            }
        }
    }
}

// Each pixel spreads its value over a square of side 2r+1, the strongest value winning, done as a
// horizontal and then a vertical pass to save work. The result is r wider on every side, so
// callers draw it at x-r, y-r to keep it aligned with the source. With r of 0 or less the mask
// comes back unchanged.
Mask dilate(const Mask& m, int r) {
    if (r <= 0) return m;
    Mask h{m.width + 2 * r, m.height + 2 * r, {}};
    h.a.assign(static_cast<size_t>(h.width) * h.height, 0);
    // horizontal pass into the grown frame
    for (int y = 0; y < m.height; ++y) {
        const uint8_t* src = &m.a[static_cast<size_t>(y) * m.width];
        uint8_t* dst = &h.a[static_cast<size_t>(y + r) * h.width];
        for (int x = 0; x < m.width; ++x) {
            uint8_t v = src[x];
            if (!v) continue;
            // Source column x sits at x+r in the grown frame, so its spread runs from x to x+2r:
            // with r=2, column 0 fills columns 0 to 4.
            for (int k = x; k <= x + 2 * r; ++k) dst[k] = std::max(dst[k], v);
        }
    }
    // vertical pass
    Mask out{h.width, h.height, std::vector<uint8_t>(h.a.size(), 0)};
    // The second pass writes to a separate mask, since values spread in place would be read again
    // and spread further. Only rows r to r+m.height-1 hold data, so k stays within the frame.
    for (int y = r; y < r + m.height; ++y) {
        for (int x = 0; x < h.width; ++x) {
            uint8_t v = h.a[static_cast<size_t>(y) * h.width + x];
            if (!v) continue;
            for (int k = y - r; k <= y + r; ++k) {
                uint8_t& d = out.a[static_cast<size_t>(k) * h.width + x];
                d = std::max(d, v);
            }
        }
    }
    return out;
}

void blendMask(Image& img, const Mask& m, int x, int y, Rgb c, int cx, int cy, int cw, int ch) {
    clipRect(img, cx, cy, cw, ch);
    // The mask may hang over any side: the loops cover just the overlap of the mask with the clip
    // rectangle, which clipRect has already cut to the image.
    int j0 = std::max(y, cy), j1 = std::min(y + m.height, cy + ch);
    int i0 = std::max(x, cx), i1 = std::min(x + m.width, cx + cw);
    for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
            int cover = m.a[static_cast<size_t>(j - y) * m.width + (i - x)];
            // Skipping empty coverage also keeps oa above zero for the division in mixc.
            if (!cover) continue;
            uint8_t* p = img.at(i, j);
            // straight-alpha "over"
            float sa = cover / 255.0f, da = p[3] / 255.0f;
            float oa = sa + da * (1 - sa);
            // Over a fully transparent pixel da is 0, so the old colour drops out and the result
            // is c with the mask's coverage as alpha.
            auto mixc = [&](uint8_t s, uint8_t d) { return clamp8((s * sa + d * da * (1 - sa)) / oa); };
            p[0] = mixc(c.r, p[0]);
            p[1] = mixc(c.g, p[1]);
            p[2] = mixc(c.b, p[2]);
            p[3] = clamp8(oa * 255);
        }
    }
}

// Pixels are copied with their alpha and replace what was there, so this suits an area that is
// still empty.
void blit(Image& img, const Image& src, int x, int y) {
    for (int j = 0; j < src.height; ++j) {
        int ty = y + j;
        if (ty < 0 || ty >= img.height) continue;
        // A negative x skips source columns: x=-3 starts at column 3 and writes to column 0.
        int i0 = std::max(0, -x), i1 = std::min(src.width, img.width - x);
        if (i1 <= i0) continue;
        std::copy_n(&src.rgba[(static_cast<size_t>(j) * src.width + i0) * 4], (i1 - i0) * 4, img.at(x + i0, ty));
    }
}

// An empty vector means that compression failed, and callers must check for it.
std::vector<uint8_t> encodePng(const Image& img, int level) {
    // Every row uses the Sub filter: flat tiles and gradients become runs of
    // zeros that deflate to almost nothing.
    const size_t stride = static_cast<size_t>(img.width) * 4;
    // Each row has one extra leading byte for its filter type.
    std::vector<uint8_t> raw((stride + 1) * img.height);
    for (int y = 0; y < img.height; ++y) {
        uint8_t* out = &raw[(stride + 1) * y];
        const uint8_t* row = &img.rgba[stride * y];
        out[0] = 1;
        // The neighbour to the left is 4 bytes back, one RGBA pixel, and the first pixel has none.
        // Differences wrap modulo 256: 250 followed by 4 stores 10.
        for (size_t i = 0; i < stride; ++i) out[1 + i] = static_cast<uint8_t>(row[i] - (i >= 4 ? row[i - 4] : 0));
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zlen);
    // compressBound sizes the buffer for the worst case. The call then sets zlen to the real
    // length, which is why IDAT takes zlen and not z.size().
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) return {};

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32be(ihdr, static_cast<uint32_t>(img.width));
    put32be(ihdr, static_cast<uint32_t>(img.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk(png, "IHDR", ihdr.data(), ihdr.size());
    chunk(png, "IDAT", z.data(), zlen);
    chunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace assetgen
