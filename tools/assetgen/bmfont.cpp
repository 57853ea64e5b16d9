// One bitmap-font job: printable ASCII from the bold TrueType face, filled in
// the font's colour with an optional outline, packed on one page, described
// in the text .fnt layout.
#include <algorithm>
#include <sstream>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

constexpr int kFirst = 32;
constexpr int kLast = 126;
constexpr int kPadding = 2;
constexpr int kMaxPage = 2048;

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The outlined glyph images are packed and written as a PNG first, and the .fnt text goes out only
// after that write succeeds, so a failure on the way returns false before any description is
// written.
bool buildFont(const Output& out, const FontSpec& font, std::string& error) {
    GlyphSet set;
    if (!renderGlyphs(font.size, kFirst, kLast, set, error)) return false;
    // The outline is a twelfth of the size but at least 2 pixels: size 48 gives 4, size 12 gives
    // 2.
    const int o = font.has_outline ? std::max(2, font.size / 12) : 0;

    struct Cell {
        int id;
        Image img;
        int xoffset, yoffset, xadvance;
    };
    std::vector<Cell> cells;
    for (auto& [cp, g] : set.glyphs) {
        // The halo adds o pixels on each side, so xoffset moves left by o. yoffset stays as it is
        // because the base below also grows by o, which moves the top of the line up by the same
        // amount.
        Cell c{cp, {}, g.xoffset - o, g.yoffset, g.advance + o};
        if (g.mask.width > 0) {
            Mask halo = dilate(g.mask, o);
            c.img = Image(halo.width, halo.height);
            fillRect(c.img, 0, 0, halo.width, halo.height, font.color, 0);
            if (o > 0) blendMask(c.img, halo, 0, 0, font.outline, 0, 0, halo.width, halo.height);
            // The ink goes on after the halo, shifted by o to sit in the middle of the grown
            // frame.
            blendMask(c.img, g.mask, o, o, font.color, 0, 0, halo.width, halo.height);
        }
        cells.push_back(std::move(c));
    }

    std::vector<std::pair<int, int>> sizes;
    // Glyphs without ink still take a 1x1 slot, so that at[i] and cells[i] keep the same index.
    for (const Cell& c : cells) sizes.emplace_back(std::max(1, c.img.width), std::max(1, c.img.height));
    int pw = 0, ph = 0;
    std::vector<Placement> at;
    if (!shelfPack(sizes, kPadding, kMaxPage, pw, ph, at)) {
        error = "glyphs of " + font.path + " do not fit one " + std::to_string(kMaxPage) + " page";
        return false;
    }
    Image page(pw, ph);
    fillRect(page, 0, 0, pw, ph, font.color, 0);  // transparent, in the ink colour so filtering adds no dark fringe
    for (size_t i = 0; i < cells.size(); ++i) blit(page, cells[i].img, at[i].x, at[i].y);

    // The last four characters are replaced, so the path must end in an extension of that length:
    // "a.fnt" becomes "a.png".
    const std::string page_rel = font.path.substr(0, font.path.size() - 4) + ".png";
    std::vector<uint8_t> png = encodePng(page);
    if (png.empty()) {
        error = "cannot encode " + page_rel;
        return false;
    }
    if (!writeFile(out, page_rel, png, error)) return false;

    std::ostringstream f;
    f << "info face=\"" << set.face << "\" size=" << font.size
      << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << kPadding
      << ',' << kPadding << " outline=" << o << '\n';
    f << "common lineHeight=" << set.line_skip + 2 * o << " base=" << set.ascent + o << " scaleW=" << pw
      << " scaleH=" << ph << " pages=1 packed=0\n";
    f << "page id=0 file=\"" << baseName(page_rel) << "\"\n";
    f << "chars count=" << cells.size() << '\n';
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        // A glyph without ink, such as the space, gets zeros for its rectangle and offsets but
        // keeps its xadvance, which moves the pen.
        bool ink = c.img.width > 0;
        f << "char id=" << c.id << " x=" << (ink ? at[i].x : 0) << " y=" << (ink ? at[i].y : 0)
          << " width=" << c.img.width << " height=" << c.img.height << " xoffset=" << (ink ? c.xoffset : 0)
          << " yoffset=" << (ink ? c.yoffset : 0) << " xadvance=" << c.xadvance << " page=0 chnl=15\n";
    }
    std::string s = f.str();
    return writeFile(out, font.path, std::vector<uint8_t>(s.begin(), s.end()), error);
}

}  // namespace assetgen
