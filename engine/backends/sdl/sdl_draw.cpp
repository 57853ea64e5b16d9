// Scene drawing for the SDL back end.
//
// Sections: view mapping / tree walk / node kinds / text / batching and clips.
#include "engine/backends/sdl/sdl_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/extra_nodes.h"
#include "engine/sprite.h"
#include "engine/textures.h"

namespace eng {
namespace {

// Every TrueType or system font name is drawn with the pack's one font.
constexpr const char* kFallbackFont = "fonts/arial.ttf";
// Text textures nobody drew for this many frames are freed.
constexpr uint64_t kTextKeepFrames = 120;

// The clamp comes first because converting an out-of-range float to uint8_t is undefined. Adding
// 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_BlendMode blendOf(BlendFunc b) { return b.isAdditive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// The colour stays unscaled and only alpha carries the fade, which matches SDL's non-premultiplied
// blend modes.
SDL_Color modulate(Color3B c, float alpha) {
    return SDL_Color{c.r, c.g, c.b, toByte(alpha)};
}

// The slash is kept so a page name can be appended directly: "fonts/a.fnt" gives "fonts/". A path
// without a slash gives an empty string, leaving the page name as it stands.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// The renderer is borrowed. Destroying it also frees its textures, so the drawer has to be
// destroyed first or its destructor would touch dead ones.
SceneDrawer::SceneDrawer(SDL_Renderer* renderer) : renderer_(renderer) {
    // Room for 1024 plain quads at 4 vertices and 6 indices each. Clearing a vector keeps its
    // capacity, so later frames reuse it.
    vertices_.reserve(4096);
    indices_.reserve(6144);
    clips_.reserve(8);
    // Solid shapes are drawn with one white texel, so every quad takes the
    // textured path and its blend mode (the software renderer ignores the
    // draw blend mode for plain triangles).
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        const uint32_t texel = 0xFFFFFFFFu;
        SDL_UpdateTexture(white_, nullptr, &texel, 4);
    } else {
        // Not fatal: quad() ignores a null texture, so solid shapes and segments are skipped while
        // pictures and text still draw.
        log("sdl: cannot make the plain-colour texture (%s)", SDL_GetError());
    }
}

// Frees what the drawer made itself. Bitmap font pages are absent here because their textures
// belong to the texture cache. Fonts must be closed while SDL_ttf is still initialised.
SceneDrawer::~SceneDrawer() {
    if (white_) SDL_DestroyTexture(white_);
    for (auto& [label, e] : texts_) {
        if (e.texture) SDL_DestroyTexture(e.texture);
    }
    for (auto& [key, font] : ttf_fonts_) {
        if (font) TTF_CloseFont(font);
    }
}

// --- view mapping ----------------------------------------------------------------

ViewMap ViewMap::fit(Size visible, int out_w, int out_h) {
    // An empty visible size becomes 1 so the divisions below stay finite.
    const float vw = visible.width > 0 ? visible.width : 1.0f;
    const float vh = visible.height > 0 ? visible.height : 1.0f;
    ViewMap v;
    // The smaller ratio fits the whole design area, and the offsets centre it. A 480x320 design in
    // a 1200x640 output gives min(2.5, 2) = 2, so off_x = (1200 - 960) / 2 = 120 and off_y = 0.
    v.scale = std::min(static_cast<float>(out_w) / vw, static_cast<float>(out_h) / vh);
    // Written as a negated test so that NaN is caught as well as zero; toDesign divides by the
    // scale.
    if (!(v.scale > 0)) v.scale = 1.0f;
    v.off_x = (static_cast<float>(out_w) - vw * v.scale) * 0.5f;
    v.off_y = (static_cast<float>(out_h) - vh * v.scale) * 0.5f;
    v.visible_h = vh;
    return v;
}

// Undoes the offset and scale, then flips y, since pixels run down and design points run up. With
// scale 2, off_x 120 and height 320, pixel (120, 640) is design point (0, 0) and pixel (120, 0) is
// (0, 320).
Vec2 ViewMap::toDesign(float px, float py) const { return {(px - off_x) / scale, visible_h - (py - off_y) / scale}; }

// --- tree walk -----------------------------------------------------------------------

void SceneDrawer::drawScene(const Scene* scene, Size visible, int out_w, int out_h) {
    // This counter is the clock for text textures: drawTrueTypeText stamps entries with it and
    // sweepText compares against it.
    ++frame_;
    view_ = ViewMap::fit(visible, out_w, out_h);
    // Set from the first frame's scale if nothing has set it yet, then kept. A later change of
    // output size therefore stretches existing text textures instead of rendering them all again.
    if (text_px_per_point_ <= 0) text_px_per_point_ = view_.scale;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    vertices_.clear();
    indices_.clear();
    batch_texture_ = nullptr;
    if (scene) visit(scene, Affine{}, 1.0f);
    // Quads are submitted when the texture, blend mode or clip changes, so the last batch is still
    // waiting here.
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Sweeping every 120 frames means an unused texture can outlive the limit: one last drawn in
    // frame 1 has age 119 at frame 120, stays, and goes at frame 240.
    if (frame_ % kTextKeepFrames == 0) sweepText();
}

// Children below (z < 0), the node, then the rest; a hidden node hides its subtree.
void SceneDrawer::visit(const Node* n, const Affine& parent, float cascade_opacity) {
    if (!n->isVisible()) return;
    // The node's own transform applies first, then the parent's, so m takes local points straight
    // to design space.
    const Affine m = n->nodeToParentTransform().then(parent);
    // Opacity 128 under a menu that also has 128 gives about 0.502 * 0.502 = 0.25.
    const float alpha = cascade_opacity * static_cast<float>(n->getOpacity()) / 255.0f;
    // Menus pass their opacity on to their pictures, so fading a button fades all of it.
    const bool cascades = n->kind() == NodeKind::Menu || n->kind() == NodeKind::MenuItem;
    // Other kinds restart their children at full opacity, so a faded sprite does not fade its
    // children, and a menu's fade stops at the first node that is not a menu or menu item.
    const float child_cascade = cascades ? alpha : 1.0f;

    if (n->kind() == NodeKind::Clipping) {
        visitClipped(n, m, child_cascade);
        return;
    }
    const std::vector<Node*>& kids = n->getChildren();
    // One index serves both loops, so each child is visited once. The split relies on the children
    // being sorted by z order: a negative one placed after a non-negative one would be drawn above
    // the node.
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visit(kids[i], m, child_cascade);
    switch (n->kind()) {
        case NodeKind::Sprite: drawSprite(n, m, alpha); break;
        case NodeKind::Label: drawLabel(static_cast<const Label*>(n), m, alpha); break;
        case NodeKind::ColorLayer: {
            const Size s = n->getContentSize();
            drawSolid(m, s.width, s.height, modulate(n->getColor(), alpha), SDL_BLENDMODE_BLEND);
            break;
        }
        case NodeKind::Draw: drawSegments(n, m, alpha); break;
        // Other kinds draw nothing themselves, but their children are still visited.
        default: break;
    }
    for (; i < kids.size(); ++i) visit(kids[i], m, child_cascade);
}

// The stencil is taken as the screen box around what it draws: the game's
// clip windows are plain rectangles.
void SceneDrawer::visitClipped(const Node* clip, const Affine& m, float cascade_opacity) {
    auto* c = static_cast<const ClippingNode*>(clip);
    const Node* stencil = c->getStencil();
    // Records whether a clip was really pushed, so the pop at the end stays balanced on the
    // unclipped paths.
    bool clipped = false;
    if (c->isInverted()) {
        if (!warned_inverted_) {
            warned_inverted_ = true;
            log("sdl: inverted clipping is drawn unclipped");
        }
    } else if (stencil) {
        float minx = 0, miny = 0, maxx = 0, maxy = 0;
        bool any = false;
        // Boxes of the stencil and its descendants, in output pixels.
        struct Walk {
            // Visibility is not checked, so hidden stencil nodes count too. A node without size
            // adds nothing itself, but its children are still measured.
            static void run(const Node* n, const Affine& parent, const SceneDrawer& d, bool& any, float& minx,
                            float& miny, float& maxx, float& maxy) {
                const Affine t = n->nodeToParentTransform().then(parent);
                const Size s = n->getContentSize();
                if (s.width > 0 && s.height > 0) {
                    // All four corners are needed: under rotation or mirroring any of them can be
                    // the outermost one.
                    const Vec2 corners[4] = {{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}};
                    for (const Vec2& k : corners) {
                        const Vec2 p = d.view().toPixel(t.apply(k));
                        // The first point seeds the box. Starting from the zeros instead would
                        // stretch each box to the output's top left corner.
                        if (!any) {
                            minx = maxx = p.x;
                            miny = maxy = p.y;
                            any = true;
                        }
                        minx = std::min(minx, p.x);
                        maxx = std::max(maxx, p.x);
                        miny = std::min(miny, p.y);
                        maxy = std::max(maxy, p.y);
                    }
                }
                for (const Node* k : n->getChildren()) run(k, t, d, any, minx, miny, maxx, maxy);
            }
        };
        Walk::run(stencil, m, *this, any, minx, miny, maxx, maxy);
        if (!any) return;  // an empty stencil lets nothing through
        SDL_Rect r{static_cast<int>(std::lround(minx)), static_cast<int>(std::lround(miny)), 0, 0};
        // The size comes from the rounded edges, not from a rounded width, so boxes that share an
        // edge still meet. Edges 10.4 and 20.6 become x = 10 and w = 21 - 10 = 11.
        r.w = static_cast<int>(std::lround(maxx)) - r.x;
        r.h = static_cast<int>(std::lround(maxy)) - r.y;
        // Each pushed clip is already cut to the ones outside it, so intersecting with the
        // innermost is enough. Without an overlap none of the children could show, and they are
        // skipped.
        if (!clips_.empty()) {
            SDL_Rect inter;
            if (!SDL_IntersectRect(&r, &clips_.back(), &inter)) return;
            r = inter;
        }
        if (r.w <= 0 || r.h <= 0) return;
        pushClip(r);
        clipped = true;
    }
    // Children are drawn in list order in the clipping node's space. The stencil only supplies the
    // box and is not drawn.
    for (const Node* k : clip->getChildren()) visit(k, m, cascade_opacity);
    if (clipped) popClip();
}

// --- node kinds ----------------------------------------------------------------------------

void SceneDrawer::drawSolid(const Affine& m, float w, float h, SDL_Color c, SDL_BlendMode blend) {
    if (w <= 0 || h <= 0 || c.a == 0) return;
    // Bottom left, bottom right, top left, top right: quad() builds its triangles from this order,
    // so every caller must keep to it.
    const Vec2 local[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    // All corners sample the middle of the single white texel, so the vertex colour alone decides
    // the result.
    const SDL_FPoint uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    quad(white_, blend, m, local, uv, c);
}

void SceneDrawer::drawSprite(const Node* n, const Affine& m, float alpha) {
    auto* s = static_cast<const Sprite*>(n);
    if (!s->hasPicture()) return;
    const Size size = s->getContentSize();
    const SDL_Color c = modulate(s->getColor(), alpha);
    const SDL_BlendMode blend = blendOf(s->getBlendFunc());
    // Plain rectangles need no frame or texture, but keep the sprite's own blend mode.
    if (s->isRectangle()) {
        drawSolid(m, size.width, size.height, c, blend);
        return;
    }
    const SpriteFrame* f = s->getSpriteFrame();
    if (!f || c.a == 0 || size.width <= 0 || size.height <= 0) return;
    // Looked up by path on each draw instead of being remembered, so a texture without a handle
    // just skips the sprite.
    const Texture* t = TextureCache::instance().getTextureForKey(f->texture_path);
    if (!t || !t->backend_handle || t->width <= 0 || t->height <= 0) return;
    auto* tex = static_cast<SDL_Texture*>(t->backend_handle);

    const float tw = static_cast<float>(t->width);
    const float th = static_cast<float>(t->height);
    const Rect r = f->rect;
    // Corner order: bottom left, bottom right, top left, top right (as shown).
    SDL_FPoint uv[4];
    if (f->rotated) {
        // Stored turned a quarter clockwise: r.height wide, r.width tall in the texture.
        const float l = r.x / tw, rt = (r.x + r.height) / tw, top = r.y / th, bot = (r.y + r.width) / th;
        // A frame at (10, 20) with width 30 and height 50 covers x 10 to 60 and y 20 to 50 in the
        // texture. After the clockwise turn the picture's bottom left lies at the stored top left,
        // and its bottom right at the stored bottom left.
        uv[0] = {l, top};
        uv[1] = {l, bot};
        uv[2] = {rt, top};
        uv[3] = {rt, bot};
    } else {
        const float l = r.x / tw, rt = (r.x + r.width) / tw, top = r.y / th, bot = (r.y + r.height) / th;
        uv[0] = {l, bot};
        uv[1] = {rt, bot};
        uv[2] = {l, top};
        uv[3] = {rt, top};
    }
    // Flips swap corners as shown on screen, after the rotation is resolved, so the same swaps
    // serve turned and upright frames.
    if (s->isFlippedX()) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (s->isFlippedY()) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }
    const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    // Turned frames ask for the fan layout; quad() explains why two triangles will not do.
    quad(tex, blend, m, local, uv, c, f->rotated);
}

// Each segment becomes a rectangle of twice its radius in width, cut square at its end points. Its
// colour is the segment's own; the node contributes only its opacity.
void SceneDrawer::drawSegments(const Node* n, const Affine& m, float alpha) {
    auto* d = static_cast<const DrawNode*>(n);
    for (const Segment& s : d->getSegments()) {
        const float dx = s.to.x - s.from.x;
        const float dy = s.to.y - s.from.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        // A zero length would divide by zero below and put NaN into the vertices.
        if (len <= 0.0f || s.radius <= 0.0f) continue;
        // Unit normal times the half width.
        const float nx = -dy / len * s.radius;
        // From (0, 0) to (10, 0) with radius 2 the offset is (0, 2), so the corners are (0, 2),
        // (10, 2), (0, -2) and (10, -2).
        const float ny = dx / len * s.radius;
        const Vec2 local[4] = {{s.from.x + nx, s.from.y + ny},
                               {s.to.x + nx, s.to.y + ny},
                               {s.from.x - nx, s.from.y - ny},
                               {s.to.x - nx, s.to.y - ny}};
        const SDL_FPoint uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        const SDL_Color c{toByte(s.color.r), toByte(s.color.g), toByte(s.color.b), toByte(s.color.a * alpha)};
        if (c.a == 0) continue;
        quad(white_, SDL_BLENDMODE_BLEND, m, local, uv, c);
    }
}

// --- text ---------------------------------------------------------------------------------------

void SceneDrawer::drawLabel(const Label* l, const Affine& m, float alpha) {
    // Leaving before any lookup means an empty label never gets an entry in texts_.
    if (l->getString().empty()) return;
    const Color4B tc = l->getTextColor();
    const Color3B nc = l->getColor();
    // Text colour and node colour multiply, with 255 as one: 200 and 128 give 25600 / 255 = 100,
    // rounded down.
    const SDL_Color c{static_cast<uint8_t>(tc.r * nc.r / 255), static_cast<uint8_t>(tc.g * nc.g / 255),
                      static_cast<uint8_t>(tc.b * nc.b / 255), toByte(alpha * static_cast<float>(tc.a) / 255.0f)};
    if (c.a == 0) return;
    if (l->getFontKind() == FontKind::Bitmap) {
        // A bitmap label without a font draws nothing; it does not fall back to TrueType.
        if (const BitmapFont* font = l->getBitmapFont()) drawBitmapText(l, *font, m, c);
        return;
    }
    drawTrueTypeText(l, m, c);
}

// Caches raw texture pointers under the font's address. They are not owned here, so
// forgetTextures() has to run when the cached textures go away, or the pointers would dangle.
const std::vector<SDL_Texture*>& SceneDrawer::fontPages(const BitmapFont& font) {
    auto it = font_pages_.find(&font);
    if (it != font_pages_.end()) return it->second;
    // First use of the font: load its pages once (a failed page stays null).
    std::vector<SDL_Texture*> pages;
    const std::string folder = folderOf(font.file);
    for (const std::string& page : font.pages) {
        Texture* t = TextureCache::instance().addImage(folder + page);
        // A failed page still takes its slot, because glyphs refer to pages by index.
        pages.push_back(t ? static_cast<SDL_Texture*>(t->backend_handle) : nullptr);
    }
    return font_pages_.emplace(&font, std::move(pages)).first->second;
}

// Glyphs laid out as the label measured them: lines of line_height from the
// top of the label, left-aligned, in font pixels / content scale.
void SceneDrawer::drawBitmapText(const Label* l, const BitmapFont& font, const Affine& m, SDL_Color c) {
    const std::vector<SDL_Texture*>& pages = fontPages(font);
    const Size box = l->getContentSize();
    // Glyph metrics are pixels of the content scale.
    const float scale = Director::instance().getContentScaleFactor();
    const float px_per_pt = scale > 0 ? scale : 1.0f;
    const std::string& text = l->getString();
    float pen_x = 0;
    int line = 0;
    // The loop has no step of its own: nextCodePoint moves i past the bytes it reads.
    for (size_t i = 0; i < text.size();) {
        const int cp = nextCodePoint(text, i);
        if (cp == '\n') {
            pen_x = 0;
            ++line;
            continue;
        }
        auto it = font.glyphs.find(cp);
        // A character missing from the font is dropped without moving the pen, so it leaves no
        // gap.
        if (it == font.glyphs.end()) continue;
        const Glyph& g = it->second;
        // Glyphs without a picture, such as a space, or with an unusable page skip the drawing but
        // still reach the advance below.
        if (g.width > 0 && g.height > 0 && g.page >= 0 && static_cast<size_t>(g.page) < pages.size() &&
            pages[static_cast<size_t>(g.page)]) {
            SDL_Texture* tex = pages[static_cast<size_t>(g.page)];
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            if (tw > 0 && th > 0) {
                const float left = (pen_x + static_cast<float>(g.xoffset)) / px_per_pt;
                const float top =
                    box.height - (static_cast<float>(line * font.line_height + g.yoffset)) / px_per_pt;
                const float w = static_cast<float>(g.width) / px_per_pt;
                const float h = static_cast<float>(g.height) / px_per_pt;
                const Vec2 local[4] = {{left, top - h}, {left + w, top - h}, {left, top}, {left + w, top}};
                const float u0 = static_cast<float>(g.x) / static_cast<float>(tw);
                const float u1 = static_cast<float>(g.x + g.width) / static_cast<float>(tw);
                const float v0 = static_cast<float>(g.y) / static_cast<float>(th);
                const float v1 = static_cast<float>(g.y + g.height) / static_cast<float>(th);
                // v1 goes to the bottom corners because texture rows run downwards.
                const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
                quad(tex, SDL_BLENDMODE_BLEND, m, local, uv, c);
            }
        }
        // The pen stays in font pixels; the division by the content scale happens only when a
        // glyph is placed.
        pen_x += static_cast<float>(g.xadvance);
    }
}

// Cached by file and size, since each font is opened at one pixel size. The drawer owns the result
// and callers must not close it.
TTF_Font* SceneDrawer::ttfFont(const std::string& file, int pixel_size) {
    const auto key = std::make_pair(file, pixel_size);
    auto it = ttf_fonts_.find(key);
    if (it != ttf_fonts_.end()) return it->second;
    TTF_Font* font = nullptr;
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (!path.empty()) font = TTF_OpenFont(path.c_str(), pixel_size);
    if (!font && !warned_font_) {
        warned_font_ = true;
        log("sdl: cannot open the font %s (%s); its labels stay blank", file.c_str(), TTF_GetError());
    }
    // Failures are stored as null too, so a missing file is not searched for and opened again at
    // each request.
    ttf_fonts_[key] = font;
    return font;
}

// Rendered once per label and text in white, tinted per draw; laid out
// left-aligned in the label's box and centred in its height.
void SceneDrawer::drawTrueTypeText(const Label* l, const Affine& m, SDL_Color c) {
    const float size = l->getFontSize();
    if (size <= 0) return;
    // Rendered at output resolution: 12 points at 2 pixels per point make 24. The minimum of 1
    // keeps tiny sizes valid for the font library and for the division below.
    const int px = std::max(1, static_cast<int>(std::lround(size * text_px_per_point_)));
    // A label seen for the first time gets a blank entry, whose stored text cannot match, so it is
    // rendered below.
    TextEntry& e = texts_[l];
    if (e.pixel_size != px || e.text != l->getString()) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        // Text and size are recorded before rendering is tried. If it fails, the entry keeps a
        // null texture and matches next frame, so the failure is not repeated on every draw.
        e = TextEntry{};
        e.text = l->getString();
        e.pixel_size = px;
        const std::string file = l->getFontKind() == FontKind::TrueType &&
                                         !FileUtils::instance().fullPathForFilename(l->getFontName()).empty()
                                     ? l->getFontName()
                                     : std::string(kFallbackFont);
        if (TTF_Font* font = ttfFont(file, px)) {
            ++text_renders_;
            // A wrap width of 0 breaks lines only at newlines. White pixels let the vertex colour
            // give the exact tint, so fades and colour changes need no new rendering.
            SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
            if (surf) {
                e.texture = SDL_CreateTextureFromSurface(renderer_, surf);
                e.width = surf->w;
                e.height = surf->h;
                SDL_FreeSurface(surf);
                if (e.texture) {
                    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
                }
            }
        }
    }
    // Stamped even without a texture, so a failed entry also survives the sweep while its label is
    // being drawn.
    e.last_used = frame_;
    if (!e.texture) return;
    // Uses the rounded pixel size, which cancels the rounding: size 10.3 at scale 2 renders at 21
    // pixels, and 21 pixels map back to 10.3 points.
    const float pt_per_px = size / static_cast<float>(px);
    const float w = static_cast<float>(e.width) * pt_per_px;
    const float h = static_cast<float>(e.height) * pt_per_px;
    const Size box = l->getContentSize();
    // The box is the headless estimate; the real text takes its place with
    // the same anchor, so centred and right-aligned labels stay where set.
    const float left = (box.width - w) * l->getAnchorPoint().x;
    // Taller text spills over evenly: a box of 20 and text of 24 give a bottom of -2.
    const float bottom = (box.height - h) * 0.5f;
    const Vec2 local[4] = {{left, bottom}, {left + w, bottom}, {left, bottom + h}, {left + w, bottom + h}};
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    quad(e.texture, SDL_BLENDMODE_BLEND, m, local, uv, c);
}

// The label key is never dereferenced here, so entries of labels that no longer exist simply age
// out.
void SceneDrawer::sweepText() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.last_used >= kTextKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            // erase returns the next valid iterator, so the loop must not advance again in this
            // branch.
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops the pointers without destroying the textures; fontPages loads the pages again at the next
// use.
void SceneDrawer::forgetTextures() { font_pages_.clear(); }

// --- batching and clips -------------------------------------------------------------------

void SceneDrawer::quad(SDL_Texture* tex, SDL_BlendMode blend, const Affine& m, const Vec2 local[4],
                       const SDL_FPoint uv[4], SDL_Color c, bool fan) {
    if (!tex) return;
    // Must come before the two assignments below, as flush() draws with the stored texture and
    // blend mode. Only neighbouring quads are merged, so the painting order is kept.
    if (!vertices_.empty() && (tex != batch_texture_ || blend != batch_blend_)) flush();
    batch_texture_ = tex;
    batch_blend_ = blend;
    // Taken from the vertex count because plain quads add four vertices and fans five. After one
    // plain quad the base is 4 and the indices are 4, 5, 6, 5, 7, 6.
    const int base = static_cast<int>(vertices_.size());
    for (int k = 0; k < 4; ++k) {
        // Points are converted to pixels here, which lets quads with different transforms share
        // one batch.
        const Vec2 p = view_.toPixel(m.apply(local[k]));
        vertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, c, uv[k]});
    }
    if (!fan) {
        // bl, br, tl and br, tr, tl
        const int idx[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
        indices_.insert(indices_.end(), idx, idx + 6);
        return;
    }
    // Four triangles around the centre. The software renderer turns two
    // triangles that make an upright rectangle into a plain copy, which
    // loses a quarter-turned texture mapping; a fan is never taken for one.
    const Vec2 mid = view_.toPixel(m.apply({(local[0].x + local[3].x) * 0.5f, (local[0].y + local[3].y) * 0.5f}));
    // Corners 0 and 3 are diagonal opposites, so their average is the centre in both position and
    // texture, and the mapping stays even across the four triangles.
    const SDL_FPoint mid_uv{(uv[0].x + uv[3].x) * 0.5f, (uv[0].y + uv[3].y) * 0.5f};
    vertices_.push_back(SDL_Vertex{SDL_FPoint{mid.x, mid.y}, c, mid_uv});
    const int ctr = base + 4;
    // bl-br, br-tr, tr-tl, tl-bl
    const int idx[12] = {base, base + 1, ctr, base + 1, base + 3, ctr, base + 3, base + 2, ctr, base + 2, base, ctr};
    indices_.insert(indices_.end(), idx, idx + 12);
}

// Does nothing on an empty batch, so callers need not check first. The blend mode is set here
// because one texture may be drawn with different modes in successive batches.
void SceneDrawer::flush() {
    if (vertices_.empty()) return;
    SDL_SetTextureBlendMode(batch_texture_, batch_blend_);
    SDL_RenderGeometry(renderer_, batch_texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

// Waiting quads belong to the previous clip and must be submitted before it changes. The rectangle
// has to be cut to the enclosing clip already, since SDL holds just one.
void SceneDrawer::pushClip(const SDL_Rect& r) {
    flush();
    clips_.push_back(r);
    SDL_RenderSetClipRect(renderer_, &clips_.back());
}

// Needs a matching pushClip, as popping an empty vector is undefined. The clipped quads go out
// first, then the enclosing clip returns, or none at the outermost level.
void SceneDrawer::popClip() {
    flush();
    clips_.pop_back();
    SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
}

}  // namespace eng
