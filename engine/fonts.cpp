// Bitmap fonts in the text .fnt layout.
#include "engine/fonts.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/files.h"
#include "engine/log.h"

namespace eng {
namespace {

// "key=value" pairs of one line; values may be quoted (file="a b.png").
bool splitPairs(const std::string& rest, std::map<std::string, std::string>& out) {
    // The parser reuses one map for all lines, so the pairs of the line before must go first. A
    // repeated key keeps its last value, and an empty rest gives an empty map and true.
    out.clear();
    size_t i = 0;
    const size_t n = rest.size();
    while (i < n) {
        while (i < n && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r')) ++i;
        if (i >= n) break;
        const size_t key_start = i;
        while (i < n && rest[i] != '=' && rest[i] != ' ' && rest[i] != '\t') ++i;
        // A word without '=' or a '=' with no key before it fails the whole line: "bold" and "=5"
        // are refused, while "size=" passes with an empty value.
        if (i >= n || rest[i] != '=' || i == key_start) return false;
        std::string key = rest.substr(key_start, i - key_start);
        ++i;  // '='
        std::string value;
        if (i < n && rest[i] == '"') {
            // A quoted value runs to the next quote, with no escapes, so blanks inside it are
            // kept.
            const size_t close = rest.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = rest.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t start = i;
            while (i < n && rest[i] != ' ' && rest[i] != '\t' && rest[i] != '\r') ++i;
            value = rest.substr(start, i - start);
        }
        out[std::move(key)] = std::move(value);
    }
    return true;
}

// The whole string must be one number that fits an int: "-3" passes, while "12a", "+5", an empty
// string and an overflowing value are refused.
bool toInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Required integer field.
bool field(const std::map<std::string, std::string>& kv, const char* key, int& out) {
    auto it = kv.find(key);
    return it != kv.end() && toInt(it->second, out);
}

}  // namespace

// Everything is gathered in f and moved to out only after the last check, which is how a failure
// leaves out as it was. The caller sets out.file beforehand and it is carried over, since the text
// does not hold it. Checks that need the whole file wait until all lines are read, because char
// lines may come before the page lines they refer to.
bool parseBitmapFont(const std::string& text, BitmapFont& out, std::string* error) {
    BitmapFont f;
    f.file = out.file;
    bool have_common = false;
    int page_count = 0;
    bool pages_given = false;
    int char_count = -1;
    std::map<std::string, std::string> kv;
    std::istringstream lines(text);
    std::string line;
    int line_no = 0;
    auto fail = [&](const std::string& what) {
        if (error) *error = line_no > 0 ? "line " + std::to_string(line_no) + ": " + what : what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++line_no;
        const size_t tag_start = line.find_first_not_of(" \t\r");
        if (tag_start == std::string::npos) continue;
        const size_t tag_end = line.find_first_of(" \t\r", tag_start);
        // With no blank after the tag, tag_end is npos; the count is then huge and substr stops at
        // the end of the line.
        const std::string tag = line.substr(tag_start, tag_end - tag_start);
        const std::string rest = tag_end == std::string::npos ? std::string() : line.substr(tag_end);
        if (!splitPairs(rest, kv)) return fail("not key=value pairs (or an open quote)");
        if (tag == "info" || tag == "kernings" || tag == "kerning") {
            continue;  // face details and kerning are not used for layout
        } else if (tag == "common") {
            if (!field(kv, "lineHeight", f.line_height) || !field(kv, "base", f.base) || f.line_height <= 0)
                return fail("common needs a positive lineHeight and a base");
            pages_given = kv.count("pages") > 0;
            if (pages_given && (!field(kv, "pages", page_count) || page_count < 0 || page_count > kMaxFontPages))
                return fail("pages is not a count of 0.." + std::to_string(kMaxFontPages));
            // Declared pages start as empty names for the page lines to fill; one left empty is
            // caught after the loop.
            f.pages.assign(static_cast<size_t>(page_count), std::string());
            have_common = true;
        } else if (tag == "page") {
            int id = -1;
            auto file = kv.find("file");
            if (!have_common) return fail("page before the common line");
            if (!field(kv, "id", id) || file == kv.end() || id < 0) return fail("page needs an id and a file");
            // With pages=1 an id of 1 is refused. Without a page count the list starts empty and
            // grows one at a time: id 0 then id 1 is fine, but id 2 straight after id 0 fails.
            if (static_cast<size_t>(id) >= f.pages.size()) {
                if (!pages_given && static_cast<size_t>(id) == f.pages.size() && id < kMaxFontPages) {
                    f.pages.push_back(file->second);  // no page count given: pages in order
                    continue;
                }
                return fail("page id " + std::to_string(id) + " outside the pages");
            }
            f.pages[static_cast<size_t>(id)] = file->second;
        } else if (tag == "chars") {
            if (!field(kv, "count", char_count) || char_count < 0) return fail("chars needs a count");
        } else if (tag == "char") {
            Glyph g;
            int id = 0;
            if (!field(kv, "id", id) || !field(kv, "x", g.x) || !field(kv, "y", g.y) ||
                !field(kv, "width", g.width) || !field(kv, "height", g.height) ||
                !field(kv, "xoffset", g.xoffset) || !field(kv, "yoffset", g.yoffset) ||
                !field(kv, "xadvance", g.xadvance))
                return fail("char needs id, x, y, width, height, xoffset, yoffset and xadvance as numbers");
            // Optional: without it the glyph stays on page 0.
            if (kv.count("page") && !field(kv, "page", g.page)) return fail("char page is not a number");
            if (id < 0 || g.width < 0 || g.height < 0) return fail("char with a negative id or size");
            f.glyphs[id] = g;
        } else {
            return fail("unknown record \"" + tag.substr(0, 24) + "\"");
        }
    }
    // The remaining errors concern the file as a whole, and zero makes fail leave out the line
    // prefix.
    line_no = 0;
    if (!have_common) return fail("no common line");
    // char_count is still -1 when no chars line came, and then there is nothing to compare. Glyphs
    // are held by id, so the comparison counts distinct ids.
    if (char_count >= 0 && static_cast<size_t>(char_count) != f.glyphs.size())
        return fail("chars count " + std::to_string(char_count) + " but " + std::to_string(f.glyphs.size()) +
                    " char lines");
    for (size_t p = 0; p < f.pages.size(); ++p) {
        if (f.pages[p].empty()) return fail("page " + std::to_string(p) + " has no file");
    }
    for (const auto& [id, g] : f.glyphs) {
        // A font that names no page at all may still use page 0, hence the floor of 1. With two
        // pages, 0 and 1 pass and 2 fails.
        if (g.page < 0 || static_cast<size_t>(g.page) >= std::max<size_t>(f.pages.size(), 1))
            return fail("char " + std::to_string(id) + " on page " + std::to_string(g.page) + ", which is not there");
    }
    out = std::move(f);
    return true;
}

FontCache& FontCache::instance() {
    static auto* c = new FontCache;
    return *c;
}

// Tries the names already resolved, then the loaded fonts by full path, and reads the file last.
// Two names that lead to the same file therefore share one BitmapFont. The cache owns the result,
// so callers must not delete it.
const BitmapFont* FontCache::getBitmapFont(const std::string& fnt_file) {
    FileUtils& files = FileUtils::instance();
    // A remembered name holds only for the root and folders it was resolved with, so a change of
    // either drops the names but not the loaded fonts.
    if (found_root_ != files.getAssetRoot() || found_paths_ != files.getSearchPaths()) {
        found_.clear();
        found_root_ = files.getAssetRoot();
        found_paths_ = files.getSearchPaths();
    }
    if (auto it = found_.find(fnt_file); it != found_.end()) return it->second;
    const std::string full = files.fullPathForFilename(fnt_file);
    if (!full.empty()) {
        if (auto it = fonts_.find(full); it != fonts_.end()) return found_[fnt_file] = it->second.get();
    }
    // Reached only when no loaded font matches; it stops a bad file from being read, parsed and
    // logged again on each request until removeAll clears the list.
    if (failed_.count(fnt_file)) return nullptr;
    if (full.empty()) {
        log("cannot read font %s: file not found", fnt_file.c_str());
        failed_[fnt_file] = true;
        return nullptr;
    }
    const std::optional<std::string> text = FileUtils::instance().getStringFromFile(full);
    auto font = std::make_unique<BitmapFont>();
    font->file = full;
    if (!text) {
        log("cannot read font %s: unreadable", fnt_file.c_str());
        failed_[fnt_file] = true;
        return nullptr;
    }
    std::string error;
    if (!parseBitmapFont(*text, *font, &error)) {
        log("cannot read font %s: malformed font file: %s", fnt_file.c_str(), error.c_str());
        failed_[fnt_file] = true;
        return nullptr;
    }
    // Taken before the move empties font; the object stays at this address while the map grows.
    const BitmapFont* raw = font.get();
    fonts_[full] = std::move(font);
    found_[fnt_file] = raw;
    return raw;
}

void FontCache::removeAll() {
    // Labels may still point at a font: keep the objects, forget the names.
    static auto* retired = new std::vector<std::unique_ptr<BitmapFont>>;
    // A later request for the same file reads it again and gets a new object, while older labels
    // go on using the retired one.
    for (auto& [path, font] : fonts_) retired->push_back(std::move(font));
    fonts_.clear();
    failed_.clear();
    found_.clear();
}

// The caller must ensure i < s.size(), since the first byte is read unchecked. The lead byte gives
// the number of bytes that follow and the top bits of the code point, then each following byte
// adds six bits: C3 A9 starts as 3, and 3 * 64 + 0x29 gives 0xE9.
int nextCodePoint(const std::string& s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    int extra = 0;
    int cp = b0;
    if (b0 >= 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else if (b0 >= 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else {
        // Plain ASCII, and also a continuation byte with no lead byte before it.
        return b0;
    }
    // The text ends in the middle of a character. So far i has moved past the lead byte only, so
    // the next call goes on with the byte after it.
    if (i + static_cast<size_t>(extra) > s.size()) return b0;
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) return b0;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra);
    return cp;
}

// With advances 10, 12 and 9 for A, B and C and a line height of 20, "AB\nC" measures 22 by 40.
// Empty text has no width but is one line high, and a trailing newline adds a line.
void measureBitmapText(const BitmapFont& font, const std::string& text, float& width, float& height) {
    int line_width = 0;
    int widest = 0;
    int lines = 1;
    for (size_t i = 0; i < text.size();) {
        const int cp = nextCodePoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, line_width);
            line_width = 0;
            ++lines;
            continue;
        }
        auto it = font.glyphs.find(cp);
        if (it != font.glyphs.end()) line_width += it->second.xadvance;  // unknown characters take no room
    }
    // The last line has no newline to close it, so it is compared here.
    widest = std::max(widest, line_width);
    width = static_cast<float>(widest);
    height = static_cast<float>(font.line_height * lines);
}

}  // namespace eng
