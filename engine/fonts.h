// Bitmap fonts in the text .fnt layout (info / common / page / char lines).
// Glyph metrics are in pixels of the 4.8 content scale; labels divide by the
// content scale factor to get points.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the page picture
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

struct BitmapFont {
    std::string file;                 // full path of the .fnt
    int line_height = 0;
    int base = 0;
    std::vector<std::string> pages;   // picture files, relative to the .fnt's folder
    std::map<int, Glyph> glyphs;      // by code point
};

// Parses .fnt text; false when malformed (no common line, a char line
// missing a field or with a non-number, more than kMaxFontPages pages, a page
// id outside "pages", an unnamed
// page, a "chars count" that differs from the char lines, an unknown record).
// info and kerning lines are accepted and ignored. `out` is untouched on
// failure; `error`, when given, then says what was wrong and on which line.
bool parseBitmapFont(const std::string& text, BitmapFont& out, std::string* error = nullptr);

// Most pages a font may have: ours have one, and a count read from a damaged
// file must not size the page list.
constexpr int kMaxFontPages = 64;

// Fonts are kept by full path for the whole run; removeAll forgets them but
// keeps the objects, since labels may still point at them. Page pictures are
// not loaded here: a back end that draws text loads them with
// TextureCache::addImage (folder of `file` + page name).
class FontCache {
public:
    static FontCache& instance();
    // Loads through the search paths once; null (logged once per name) when
    // missing or malformed. Called by Label::createWithBMFont. A name found
    // once is not looked for on disk again while the asset root and the
    // search paths stay as they were (a big win makes labels every frame).
    const BitmapFont* getBitmapFont(const std::string& fnt_file);
    void removeAll();

private:
    std::map<std::string, std::unique_ptr<BitmapFont>> fonts_;
    std::map<std::string, bool> failed_;
    std::map<std::string, const BitmapFont*, std::less<>> found_;  // requested name -> its font
    std::string found_root_;
    std::vector<std::string> found_paths_;
};

// Size in pixels of `text` set in `font`: the widest line's sum of advances
// (characters the font lacks take no room) and line height x lines.
void measureBitmapText(const BitmapFont& font, const std::string& text, float& width, float& height);

// Next code point of UTF-8 text at i, moving i past it; a malformed byte
// stands for itself and only it is consumed. Measuring and drawing both walk
// text with this, so a label is drawn exactly as wide as it was measured.
int nextCodePoint(const std::string& s, size_t& i);

}  // namespace eng
