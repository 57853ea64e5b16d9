// Looks of the rules board: its pull tab, the machines' win tables and the
// win-line chart. Evening-casino palette: an indigo board with a gold rim,
// gold headings, white figures.
//
// The win tables read the machine's own payout file (pays=<path from the
// source root>) and draw each paying symbol with the machine's own symbol
// look, so the board says what the machine pays. The chart draws the 50
// line shapes the game evaluates (reels/pay_out.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reels/pay_out.h"
#include "tools/assetgen/assetgen.h"

#ifndef ASSETGEN_SOURCE_ROOT
#define ASSETGEN_SOURCE_ROOT "."
#endif

namespace assetgen {

namespace {

constexpr Rgb kIndigoDark{31, 26, 58};
constexpr Rgb kIndigoLight{58, 47, 107};
constexpr Rgb kGold{242, 193, 78};
constexpr Rgb kGoldDark{120, 84, 20};
constexpr Rgb kCoral{232, 106, 95};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kInk{20, 16, 36};

std::string optionText(const FrameSpec& f, const char* key, const std::string& fallback = "") {
    auto it = f.params.find(key);
    return it == f.params.end() ? fallback : it->second;
}

// Text centred on (cx, cy) in a box, with a dark halo so it reads on the board.
void drawText(Image& img, const std::string& text, float cx, float cy, int max_w, int max_h, Rgb ink) {
    Mask m = renderLabel(text, max_w, max_h);
    if (m.width == 0) return;
    const int r = std::max(1, m.height / 12);
    const int x = static_cast<int>(cx - m.width * 0.5f), y = static_cast<int>(cy - m.height * 0.5f);
    blendMask(img, dilate(m, r), x - r, y - r, kInk, 0, 0, img.width, img.height);
    blendMask(img, m, x, y, ink, 0, 0, img.width, img.height);
}

// Text with its left edge at x.
void drawTextLeft(Image& img, const std::string& text, float x, float cy, int max_w, int max_h, Rgb ink) {
    Mask m = renderLabel(text, max_w, max_h);
    if (m.width == 0) return;
    drawText(img, text, x + m.width * 0.5f, cy, max_w, max_h, ink);
}

// The board: rounded indigo plate, gold rim, a faint inner line.
void drawBoard(Image& img) {
    const int w = img.width, h = img.height;
    const float radius = std::min(w, h) / 14.0f;
    blendMask(img, roundRectMask(w, h, radius), 0, 0, kGoldDark, 0, 0, w, h);
    blendMask(img, roundRectMask(w - 6, h - 6, radius - 3), 3, 3, kGold, 0, 0, w, h);
    blendMaskGradient(img, roundRectMask(w - 14, h - 14, radius - 7), 7, 7, kIndigoLight, kIndigoDark);
    Mask inner = roundRectMask(w - 34, h - 34, radius - 17);
    const Mask hollow = shrink(inner, 2);
    for (size_t i = 0; i < inner.a.size() && i < hollow.a.size(); ++i) {
        inner.a[i] = static_cast<uint8_t>(std::max(0, inner.a[i] - hollow.a[i]) / 3);
    }
    blendMask(img, inner, 17, 17, kGold, 0, 0, w, h);
}

// Heading band across the top: the title in gold, a small line under it.
int drawHeading(Image& img, const std::string& title, const std::string& note) {
    const int w = img.width;
    const int title_h = img.height / 9;
    drawText(img, title, w * 0.5f, 26.0f + title_h * 0.5f, w - 120, title_h, kGold);
    int y = 26 + title_h;
    if (!note.empty()) {
        const int note_h = title_h / 2;
        drawText(img, note, w * 0.5f, y + 4.0f + note_h * 0.5f, w - 160, note_h, kWhite);
        y += note_h + 4;
    }
    fillRect(img, 60, y + 8, w - 120, 2, kGold, 160);
    return y + 14;
}

// src scaled into the box (x, y, w, h) by area averaging and laid over img.
void blendScaled(Image& img, const Image& src, int x, int y, int w, int h) {
    if (src.width == 0 || w <= 0 || h <= 0) return;
    const float sx = static_cast<float>(src.width) / w, sy = static_cast<float>(src.height) / h;
    for (int j = 0; j < h; ++j) {
        const int y0 = static_cast<int>(j * sy), y1 = std::max(y0 + 1, static_cast<int>((j + 1) * sy));
        for (int i = 0; i < w; ++i) {
            const int x0 = static_cast<int>(i * sx), x1 = std::max(x0 + 1, static_cast<int>((i + 1) * sx));
            float acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int v = y0; v < std::min(y1, src.height); ++v) {
                for (int u = x0; u < std::min(x1, src.width); ++u) {
                    const uint8_t* p = &src.rgba[(static_cast<size_t>(v) * src.width + u) * 4];
                    const float a = p[3] / 255.0f;
                    for (int c = 0; c < 3; ++c) acc[c] += p[c] * a;
                    acc[3] += a;
                    ++n;
                }
            }
            const int px = x + i, py = y + j;
            if (n == 0 || acc[3] <= 0.0f || px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
            uint8_t* d = img.at(px, py);
            const float a = acc[3] / n;
            for (int c = 0; c < 3; ++c) {
                const float s = acc[c] / acc[3];
                d[c] = static_cast<uint8_t>(std::clamp(s * a + d[c] * (1.0f - a), 0.0f, 255.0f));
            }
            d[3] = static_cast<uint8_t>(std::clamp(a * 255.0f + d[3] * (1.0f - a), 0.0f, 255.0f));
        }
    }
}

// ---- pull tab -------------------------------------------------------------------------

// The right-edge tab: only its left part shows on screen, so the chevron
// sits there. The left tab is the same picture turned half round, so
// nothing on it may read one way only (no words).
void paintTab(Image& img, const FrameSpec&, Rgb) {
    const int w = img.width, h = img.height;
    drawPanel(img, 0, 0, w + w / 3, h, kIndigoLight, kIndigoDark, false);  // the right end runs off the edge
    blendMask(img, roundRectMask(w, h, h / 6.0f), 0, 0, kGold, 0, 0, 4, h);  // gold lip on the visible edge
    const float cx = w * 0.42f, cy = h * 0.5f, s = w * 0.26f;
    const std::vector<Point> chevron = {{cx - s, cy}, {cx + s * 0.55f, cy - s * 1.5f}, {cx + s * 0.95f, cy - s * 1.1f},
                                        {cx - s * 0.2f, cy}, {cx + s * 0.95f, cy + s * 1.1f}, {cx + s * 0.55f, cy + s * 1.5f}};
    blendMask(img, polygonMask(w, h, chevron), 0, 0, kGold, 0, 0, w, h);
    for (float dy : {-0.3f, 0.3f}) {
        const int d = std::max(4, w / 7);
        blendMask(img, ellipseMask(d, d), static_cast<int>(cx - d * 0.5f), static_cast<int>(cy + dy * h - d * 0.5f),
                  kCoral, 0, 0, w, h);
    }
}

// ---- win tables -----------------------------------------------------------------------

struct SymbolPays {
    int symbol = 0;           // 1..13
    std::string name;         // as the payout file names it ("5 x Koi" -> "Koi")
    int pay[kPayCounts] = {};  // per unit of line bet, by count - 1
};

std::string between(const std::string& s, const std::string& open, const std::string& close, size_t& at) {
    const size_t a = s.find(open, at);
    if (a == std::string::npos) return {};
    const size_t b = s.find(close, a + open.size());
    if (b == std::string::npos) return {};
    at = b + close.size();
    return s.substr(a + open.size(), b - a - open.size());
}

// The payout file's <pic> blocks in symbol order, each five <kindof> rows.
// False with a message when the file cannot be read as such.
bool readPays(const std::string& rel, std::vector<SymbolPays>& out) {
    const std::string path = std::string(ASSETGEN_SOURCE_ROOT) + "/" + rel;
    std::ifstream in(path);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    if (!in || text.empty()) {
        std::fprintf(stderr, "assetgen: win table: cannot read %s\n", path.c_str());
        return false;
    }
    size_t at = 0;
    for (int s = 1; s <= kPaySymbols; ++s) {
        const std::string block = between(text, "<pic>", "</pic>", at);
        SymbolPays p;
        p.symbol = s;
        size_t k = 0;
        for (int c = 0; c < kPayCounts; ++c) {
            const std::string name = between(block, "<name>", "</name>", k);
            const std::string coin = between(block, "<coin>", "</coin>", k);
            char* end = nullptr;
            const long v = std::strtol(coin.c_str(), &end, 10);
            if (coin.empty() || *end != '\0' || v < 0) {
                std::fprintf(stderr, "assetgen: win table: %s: symbol %d, count %d has no pay\n", path.c_str(), s,
                             c + 1);
                return false;
            }
            p.pay[c] = static_cast<int>(v);
            if (const size_t x = name.find(" x "); x != std::string::npos) p.name = name.substr(x + 3);
        }
        out.push_back(p);
    }
    return true;
}

std::string withCommas(int v) {
    std::string s = std::to_string(v);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

// The machine's own symbol picture, drawn by its reel-symbol look.
Image symbolPicture(int symbol, const std::string& theme) {
    FrameSpec f;
    f.name = "pic" + std::to_string(symbol) + "_1_1.png";
    f.width = 332;
    f.height = 256;
    f.look = "reelsym";
    f.params = {{"sym", std::to_string(symbol)}, {"theme", theme}, {"cls", "1"}, {"step", "1"}};
    f.label.clear();
    Image img(f.width, f.height);
    if (const LookDef* look = findLook("reelsym")) look->paint(img, f, Rgb{});
    return img;
}

// look=wintable theme=N pays=<payout file>: the richest symbols first, each
// with its picture, its name and what 5, 4 and 3 of it pay per line bet.
void paintWinTable(Image& img, const FrameSpec& f, Rgb) {
    drawBoard(img);
    const int top = drawHeading(img, "WIN TABLE", "PAYS PER LINE BET");
    std::vector<SymbolPays> pays;
    if (!readPays(optionText(f, "pays"), pays)) {
        drawText(img, "PAY TABLE UNAVAILABLE", img.width * 0.5f, img.height * 0.6f, img.width - 200, 60, kCoral);
        return;
    }
    // The long symbol, the eight line symbols from the richest, then the
    // feature symbols that pay.
    std::vector<const SymbolPays*> rows;
    const int order[] = {13, 8, 7, 6, 5, 4, 3, 2, 1, 9, 10, 11};
    for (int s : order) {
        const SymbolPays& p = pays[static_cast<size_t>(s - 1)];
        if (std::any_of(std::begin(p.pay), std::end(p.pay), [](int v) { return v > 0; })) rows.push_back(&p);
    }
    const std::string theme = optionText(f, "theme", "1");
    const int cols = 2, per_col = static_cast<int>((rows.size() + 1) / 2);
    const int margin = 44, gap = 24;
    const int cell_w = (img.width - 2 * margin - gap) / cols;
    const int footer = img.height / 6;  // the wild's row under the table
    const int cell_h = per_col > 0 ? (img.height - top - 30 - footer) / per_col : 0;
    const int icon_h = cell_h - 10, icon_w = icon_h * 332 / 256;
    const int text_w = cell_w - icon_w - 24;
    auto payLine = [](const SymbolPays& p) {
        std::string line;
        for (int c = kPayCounts; c >= 3; --c) {
            if (p.pay[c - 1] <= 0) continue;
            if (!line.empty()) line += "   ";
            line += std::to_string(c) + "x " + withCommas(p.pay[c - 1]);
        }
        return line;
    };
    // One text height for every row: the widest line decides it.
    int text_h = cell_h * 4 / 10;
    for (const SymbolPays* p : rows) {
        for (const std::string& t : {p->name, payLine(*p)}) {
            const int natural = renderLabel(t, 100000, text_h).width;
            if (natural > text_w) text_h = text_h * text_w / natural;
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const SymbolPays& p = *rows[i];
        const int col = static_cast<int>(i) / per_col, row = static_cast<int>(i) % per_col;
        const int x = margin + col * (cell_w + gap), y = top + row * cell_h;
        // A faint band behind every second row keeps the columns readable.
        if (row % 2 == 0) {
            Mask band = roundRectMask(cell_w, cell_h - 4, (cell_h - 4) / 5.0f);
            for (uint8_t& v : band.a) v = static_cast<uint8_t>(v / 10);
            blendMask(img, band, x, y + 2, kWhite, 0, 0, img.width, img.height);
        }
        blendScaled(img, symbolPicture(p.symbol, theme), x + 6, y + 5, icon_w, icon_h);
        const float tx = static_cast<float>(x + icon_w + 18);
        drawTextLeft(img, p.name, tx, y + cell_h * 0.3f, text_w, text_h, kGold);
        drawTextLeft(img, payLine(p), tx, y + cell_h * 0.72f, text_w, text_h, kWhite);
    }
    // The wild pays nothing itself: it stands in for the others from reel 2 on.
    const int fy = img.height - 24 - footer;
    const int wild_h = footer - 8, wild_w = wild_h * 332 / 256;
    blendScaled(img, symbolPicture(12, theme), margin + 6, fy + 4, wild_w, wild_h);
    const float fx = static_cast<float>(margin + wild_w + 24);
    const int fw = img.width - margin - static_cast<int>(fx);
    drawTextLeft(img, "stands in for every line symbol and the long one on reels 2 to 5.", fx, fy + footer * 0.3f, fw,
                 text_h, kGold);
    drawTextLeft(img, "A line that starts with WILD on reel 1 never pays.", fx, fy + footer * 0.72f, fw, text_h, kWhite);
}

// ---- win lines ---------------------------------------------------------------------------

// look=winlines: the 50 lines as small 5 x 4 windows, numbered, each
// line's cells lit gold and joined by a coral stroke.
void paintWinLines(Image& img, const FrameSpec&, Rgb) {
    drawBoard(img);
    const int top = drawHeading(img, "WIN LINES", "ALL 50 LINES PLAY ON EVERY SPIN");
    constexpr int kCols = 10, kRows = kLines / kCols;
    const int margin = 40;
    const int pitch_x = (img.width - 2 * margin) / kCols;
    const int pitch_y = (img.height - top - 24) / kRows;
    const int number_h = pitch_y / 4;
    const int cell = std::min((pitch_x - 12) / kReels, (pitch_y - number_h - 10) / kVisibleRows);
    for (int l = 0; l < kLines; ++l) {
        const int col = l % kCols, row = l / kCols;
        const int gx = margin + col * pitch_x + (pitch_x - cell * kReels) / 2;
        const int gy = top + row * pitch_y + number_h + 4;
        drawText(img, std::to_string(l + 1), gx + cell * kReels * 0.5f, top + row * pitch_y + number_h * 0.5f + 2,
                 pitch_x, number_h, kGold);
        fillRect(img, gx - 2, gy - 2, cell * kReels + 4, cell * kVisibleRows + 4, kInk);
        for (int k = 0; k < kReels; ++k) {
            for (int r = 0; r < kVisibleRows; ++r) {
                const bool on = kLineRows[l][k] == r;
                fillRect(img, gx + k * cell + 1, gy + r * cell + 1, cell - 2, cell - 2, on ? kGold : kIndigoLight);
            }
        }
        std::vector<Point> pts;
        for (int k = 0; k < kReels; ++k) {
            pts.push_back({gx + (k + 0.5f) * cell, gy + (kLineRows[l][k] + 0.5f) * cell});
        }
        // The stroke: each segment as a thin quad.
        const float half = std::max(1.5f, cell / 9.0f);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Point a = pts[i], b = pts[i + 1];
            const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
            const float nx = -dy / len * half, ny = dx / len * half;
            const int x0 = static_cast<int>(std::min(a.x, b.x) - half) - 1;
            const int y0 = static_cast<int>(std::min(a.y, b.y) - half) - 1;
            const int bw = static_cast<int>(std::fabs(dx) + 2 * half) + 3;
            const int bh = static_cast<int>(std::fabs(dy) + 2 * half) + 3;
            const std::vector<Point> quad = {{a.x + nx - x0, a.y + ny - y0}, {b.x + nx - x0, b.y + ny - y0},
                                             {b.x - nx - x0, b.y - ny - y0}, {a.x - nx - x0, a.y - ny - y0}};
            blendMask(img, polygonMask(bw, bh, quad), x0, y0, kCoral, 0, 0, img.width, img.height);
        }
    }
}

const bool kRulesLooks = [] {
    registerLook({"rules_tab", {}, paintTab, true, 0});
    registerLook({"wintable", {"theme", "pays"}, paintWinTable, true, 0});
    registerLook({"winlines", {}, paintWinLines, true, 0});
    return true;
}();

}  // namespace

}  // namespace assetgen
