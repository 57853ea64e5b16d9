// Looks of the bonus games' own pictures: machine 3's catching box, an open
// black-lacquer chest with gold edges and koban heaped inside, drawn to fill
// its frame so that the box's catching rectangle is the picture.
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

}  // namespace

const bool kBonusLooks = [] {
    registerLook({"bonus_box", {}, [](Image& img, const FrameSpec& f, Rgb) { drawBox(img, f.width, f.height); },
                  true});
    return true;
}();

}  // namespace assetgen
