// The look registry and the plain looks every other look builds on: tile,
// gradient (backgrounds) and spinner.
#include <algorithm>
#include <mutex>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

// The map is built on first use, so looks registered by static initializers in other source files
// find it ready whatever order those run in.
std::map<std::string, LookDef>& registry() {
    static std::map<std::string, LookDef> r;
    return r;
}

float luminance(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// An 800x400 frame gets 400/80 = 5 pixels, and small frames get 2.
int tileBorder(const FrameSpec& f) { return std::max(2, std::min(f.width, f.height) / 80); }

// The constant exists to run these registrations during static initialization.
const bool kPlainLooks = [] {
    registerLook({"tile", {}, [](Image& img, const FrameSpec& f, Rgb c) {
                      fillRect(img, 0, 0, f.width, f.height, c);
                      drawBorder(img, 0, 0, f.width, f.height, tileBorder(f), shade(c, 0.55f));
                  }});
    registerLook({"gradient", {}, [](Image& img, const FrameSpec& f, Rgb c) {
                      drawGradient(img, 0, 0, f.width, f.height, shade(c, 1.25f), shade(c, 0.45f));
                      drawBorder(img, 0, 0, f.width, f.height, tileBorder(f), shade(c, 0.4f));
                  }});
    registerLook({"spinner", {}, [](Image& img, const FrameSpec& f, Rgb c) { drawSpinner(img, 0, 0, f.width, f.height, c); },
                  false, 0});
    return true;
}();

}  // namespace

bool registerLook(LookDef def) {
    // The name is copied first because def is moved from in the same call that needs the key. A
    // duplicate name returns false and the first look stays.
    const std::string name = def.name;
    return registry().emplace(name, std::move(def)).second;
}

// Map nodes do not move, so the pointer stays valid while more looks are added.
const LookDef* findLook(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

std::string lookNames() {
    std::string out;
    for (const auto& [name, def] : registry()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

void drawLabel(Image& img, const std::string& text, int inset, Rgb back) {
    int max_w = static_cast<int>((img.width - 2 * inset) * 0.86f);
    int max_h = static_cast<int>(img.height * 0.42f);
    Mask m = renderLabel(text, max_w, max_h);
    if (m.width == 0) return;  // too small for any legible text
    // The contrast is chosen from the colour passed in, not from the painted pixels: dark ink with
    // a light edge above 140, the reverse otherwise.
    const bool light_back = luminance(back) > 140.0f;
    Rgb ink = light_back ? Rgb{30, 30, 38} : Rgb{250, 250, 250};
    Rgb edge = light_back ? Rgb{255, 255, 255} : Rgb{20, 20, 26};
    int r = std::max(1, m.height / 24);
    Mask halo = dilate(m, r);
    int x = (img.width - m.width) / 2, y = (img.height - m.height) / 2;
    blendMask(img, halo, x - r, y - r, edge, 0, 0, img.width, img.height);
    blendMask(img, m, x, y, ink, 0, 0, img.width, img.height);
}

Image paintFrame(const FrameSpec& f) {
    Image img(f.width, f.height);
    const Rgb c = f.has_color ? f.color : hashedColor(f.name);
    const LookDef* look = findLook(f.look);
    if (!look) look = findLook("tile");  // the reader refuses unknown looks; tests may build frames by hand
    look->paint(img, f, c);
    // A negative border means that the look uses the tile's border, so the label is inset by that
    // thickness.
    if (!look->draws_own_label && !f.label.empty()) drawLabel(img, f.label, look->border < 0 ? tileBorder(f) : look->border, c);
    return img;
}

}  // namespace assetgen
