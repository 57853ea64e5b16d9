// The asset generator: builds every picture atlas, bitmap font and sound the
// game names, from tools/assetgen/manifest.txt, each picture drawn by its look.
//
// Index:
//   manifest model and parser ........ manifest.cpp
//   pixel canvas, drawing, PNG ....... image.cpp
//   TrueType text (shared, locked) ... text.cpp
//   shelf packer ..................... pack.cpp
//   atlas / font / sound jobs ........ atlas.cpp, bmfont.cpp, synth.cpp
//   command line and thread pool ..... main.cpp
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/archive.h"

namespace assetgen {

// ---- manifest --------------------------------------------------------------

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};


struct FrameSpec {
    std::string name;   // frame name the game asks for, e.g. "title_back.png"
    int width = 0;      // pixels at the 4.8 content scale
    int height = 0;
    bool has_color = false;
    Rgb color;          // hashed from the name when not given
    std::string look = "tile";                  // a registered look (below)
    std::map<std::string, std::string> params;  // the look's own options
    std::string label;  // drawn centred; empty draws nothing
    std::string source; // manifest file, for messages
    int line = 0;       // manifest line, for messages
};

// A look's own options: a colour "RRGGBB", a flag "1", a whole number; the
// fallback when the option is missing or unreadable.
Rgb colorParam(const FrameSpec& f, const char* key, Rgb fallback);
bool flagParam(const FrameSpec& f, const char* key);
int intParam(const FrameSpec& f, const char* key, int fallback);

struct AtlasSpec {
    std::string id;
    std::string texture;     // path of the picture or archive, relative to the pack root
    std::string frame_list;  // path of the .plist
    std::vector<FrameSpec> frames;
    std::string source;  // manifest file that declared it
    int line = 0;
    bool isArchive() const;  // .pvr.ccz (keyed archive) rather than .png
};

struct LinkSpec {
    std::string path;    // link to create, relative to the pack root
    std::string target;  // what it points at, relative to the link's folder
    int line = 0;
};

struct FontSpec {
    std::string path;  // the .fnt; its page is the same name with ".png"
    Rgb color;
    bool has_outline = false;
    Rgb outline;
    int size = 36;     // TrueType point size (36 gives about a 48 px line with the outline)
    int line = 0;
};

struct CopySpec {
    std::string path;  // where the copy goes
    bool bold = false; // which source font
    int line = 0;
};

// What a sound is; the manifest names it in lower case (music, jingle,
// click, ...). tools/assetgen/synth.cpp says what each sounds like.
enum class SoundKind { Music, Jingle, Click, Tick, Whoosh, Accent, Riser, Chime, Coins, Wood, Sparkle, Fanfare, Tap, Boom, Gong, Bubble };

struct SoundSpec {
    std::string path;
    SoundKind kind = SoundKind::Click;
    int variant = 0;   // music: which piece; effects: pitch, step or flavour
    int line = 0;
};

// The kind a manifest word names; false for an unknown word.
bool soundKindByName(const std::string& word, SoundKind& kind);
// Every kind's word, for the parser's message ("music, jingle, ...").
std::string soundKindNames();

struct Manifest {
    std::vector<AtlasSpec> atlases;
    std::vector<LinkSpec> links;
    std::vector<FontSpec> fonts;
    std::vector<CopySpec> copies;
    std::vector<SoundSpec> sounds;
};

// Reads an included manifest file (path as written, relative to the including
// file's folder); false when it cannot be read.
using IncludeReader = std::function<bool(const std::string& path, std::string& text)>;

// Parses manifest text; on failure returns false with "<source>:<line>: why"
// in `error`. `include <file>` lines are read through `read_include` (none
// given: an include is an error) and parsed in place, at most 8 deep.
bool parseManifest(const std::string& text, const std::string& source, Manifest& out, std::string& error,
                   const IncludeReader& read_include = nullptr);

// ---- pixels -----------------------------------------------------------------

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// 8-bit coverage mask (text, glyphs).
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> a;
};

Rgb hashedColor(const std::string& name);
Rgb shade(Rgb c, float factor);  // < 1 darker, > 1 lighter
void fillRect(Image& img, int x, int y, int w, int h, Rgb c, uint8_t alpha = 255);
void drawBorder(Image& img, int x, int y, int w, int h, int thickness, Rgb c);
void drawGradient(Image& img, int x, int y, int w, int h, Rgb top, Rgb bottom);
void drawSpinner(Image& img, int x, int y, int w, int h, Rgb c);
// Mask grown by `radius` pixels in every direction (square max filter).
Mask dilate(const Mask& m, int radius);
// Coverage mask blended in colour c with its top left at (x, y), clipped to
// the clip rectangle.
void blendMask(Image& img, const Mask& m, int x, int y, Rgb c, int clip_x, int clip_y, int clip_w, int clip_h);
// Copies src into img at (x, y) (no blending).
void blit(Image& img, const Image& src, int x, int y);

// ---- shapes (shapes.cpp): anti-aliased coverage masks to blend with blendMask
struct Point {
    float x = 0, y = 0;  // pixels, y down
};
Mask roundRectMask(int w, int h, float radius);
Mask ellipseMask(int w, int h);
Mask polygonMask(int w, int h, const std::vector<Point>& pts);  // even-odd fill
Mask shrink(const Mask& m, int radius);                          // eroded by radius pixels
// Mask filled with a vertical gradient from `top` to `bottom`.
void blendMaskGradient(Image& img, const Mask& m, int x, int y, Rgb top, Rgb bottom);
Rgb grey(Rgb c);  // the same lightness in grey (locked / off pictures)
bool parseHexRgb(const std::string& s, Rgb& c);  // "RRGGBB"
// The game's panel: rounded (radius h / 6), vertical gradient light to dark,
// 2-pixel darker outline, soft highlight along the top; pressed is darker by
// a fifth and 2 pixels lower. Registered as look=panel.
void drawPanel(Image& img, int x, int y, int w, int h, Rgb light, Rgb dark, bool pressed);

std::vector<uint8_t> encodePng(const Image& img, int zlib_level = 6);

// ---- looks --------------------------------------------------------------------
// A look paints one frame's picture: `look=<name>` in the manifest. Each look
// is registered by name from its own file (looks_*.cpp), with the options it
// takes beyond color/look/label; the manifest reader refuses other options.
// `color` is the frame's colour (hashed from its name when not given). The
// frame's label is drawn over the picture afterwards unless the look says it
// draws its own text.
struct LookDef {
    std::string name;
    std::vector<std::string> options;  // extra key=value options it reads from FrameSpec::params
    std::function<void(Image& img, const FrameSpec& f, Rgb color)> paint;
    bool draws_own_label = false;
    int border = -1;  // inset of the label from the edge; -1 = the tile's border width
};
// Called by a static registrar in each looks file; false when the name is taken.
bool registerLook(LookDef def);
const LookDef* findLook(const std::string& name);
std::string lookNames();  // "gradient, spinner, tile, ..." for messages

// Label drawn centred inside `inset` pixels, dark or light ink by the back colour.
void drawLabel(Image& img, const std::string& text, int inset, Rgb back);
// The whole frame painted: its look, then its label.
Image paintFrame(const FrameSpec& f);

// ---- text -------------------------------------------------------------------

// Opens the two source fonts once; false (with a message) when unreadable.
bool initText(const std::string& regular_ttf, const std::string& bold_ttf, std::string& error);
void shutdownText();

// Label in the bold face, sized to fit max_w x max_h; empty mask if nothing fits.
Mask renderLabel(const std::string& text, int max_w, int max_h);

struct GlyphMask {
    Mask mask;         // cropped to the inked pixels
    int xoffset = 0;   // from the pen position to the mask's left edge
    int yoffset = 0;   // from the line top to the mask's top edge
    int advance = 0;
};
struct GlyphSet {
    std::string face;  // family and style of the TrueType face
    int line_skip = 0;
    int ascent = 0;
    std::vector<std::pair<int, GlyphMask>> glyphs;  // by code point
};
bool renderGlyphs(int point_size, int first, int last, GlyphSet& out, std::string& error);

// ---- packing ------------------------------------------------------------------

struct Placement {
    int x = 0, y = 0;
};
// Shelf-packs the sizes into the smallest power-of-two texture (area first,
// then the squarer) up to max_side; false when they do not fit.
bool shelfPack(const std::vector<std::pair<int, int>>& sizes, int padding, int max_side, int& tex_w, int& tex_h,
               std::vector<Placement>& out);

// ---- jobs ---------------------------------------------------------------------

struct Output {
    std::filesystem::path root;
    eng::ArchiveKey key;
};

// Writes bytes to root/rel through a temporary file and a rename; leaves a
// file that already holds exactly these bytes untouched (keeps its time).
bool writeFile(const Output& out, const std::string& rel, const std::vector<uint8_t>& bytes, std::string& error);

bool buildAtlas(const Output& out, const AtlasSpec& atlas, std::string& error);
bool buildFont(const Output& out, const FontSpec& font, std::string& error);
bool buildSound(const Output& out, const SoundSpec& sound, std::string& error);

// A sound's samples (mono, 22050 Hz), levelled as they are encoded; empty for
// a music variant that names no piece.
std::vector<float> renderSound(const SoundSpec& sound);
int musicPieceCount();
// Loudness of a clip's active part in dBFS: the mean power of its 25 ms
// windows that come within 20 dB of its loudest one.
double activeLoudnessDb(const std::vector<float>& pcm, int rate);

// Rough cost for ordering the pool (largest first).
double atlasCost(const AtlasSpec& atlas);
double soundCost(const SoundSpec& sound);

}  // namespace assetgen
