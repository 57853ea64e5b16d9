// The part of drawing a scene that is the same for every screen: which nodes
// show, where (transforms into output pixels), how opaque (menus pass their
// opacity down), in what order (children below z 0 first), inside which clip
// box, and what quads each kind of node turns into. A back end supplies the
// pictures and takes the quads:
//
//   using Tex = ...;                          // its texture handle
//   Tex white();                              // one white texel
//   Tex spriteTexture(const Texture&);        // a loaded picture's handle
//   const std::vector<FontPage<Tex>>& fontPages(const BitmapFont&);
//   const TextPicture<Tex>* text(const Label*, const std::string& file, int px);
//   void quad(Tex, bool additive, const Affine&, const Vec2 local[4], const Uv uv[4], Rgba8, bool fan);
//   void setClip(const PixelBox* box);        // nullptr: no clip
//
// The walk is a template over the back end so each quad is a direct call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/extra_nodes.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/textures.h"
#include "engine/types.h"

namespace eng {

// How the visible design area (points, y up) sits in an output of pixels
// (y down): scaled to fit, centred, bars where the aspect ratios differ.
struct ViewMap {
    float scale = 1.0f;        // pixels per point
    float off_x = 0.0f;        // pixels left of the view
    float off_y = 0.0f;        // pixels above the view
    float visible_h = 320.0f;  // points

    static ViewMap fit(Size visible, int out_w, int out_h);
    Vec2 toPixel(Vec2 p) const { return {off_x + p.x * scale, off_y + (visible_h - p.y) * scale}; }
    Vec2 toDesign(float px, float py) const { return {(px - off_x) / scale, visible_h - (py - off_y) / scale}; }
};

struct Rgba8 {
    uint8_t r, g, b, a;
};
struct Uv {
    float u, v;
};
// Output pixels, y down.
struct PixelBox {
    int x, y, w, h;
};

template <class Tex>
struct FontPage {
    Tex texture{};
    int width = 0;  // pixels
    int height = 0;
};

// A label's text rendered white, width x height pixels.
template <class Tex>
struct TextPicture {
    Tex texture{};
    int width = 0;
    int height = 0;
};

namespace walk {

uint8_t toByte(float v);
// What a label's colour and the cascaded opacity make of its text colour.
Rgba8 labelColor(const Label* l, float alpha);
// The font file a TrueType label is drawn with (the pack's one font for
// names that are not there).
std::string textFontFile(const Label* l);
// Texture coordinates of a sprite's frame, corners bl, br, tl, tr as shown
// (flips applied).
void spriteUv(const Sprite* s, const SpriteFrame& f, float tex_w, float tex_h, Uv uv[4]);
// The screen box of a stencil and its descendants, inside `outer` when
// given; false when nothing shows through.
bool stencilBox(const Node* stencil, const Affine& m, const ViewMap& view, const PixelBox* outer, PixelBox& out);
// Where a rendered text of w x h points sits in its label's box.
void textQuad(const Label* l, float w, float h, Vec2 local[4]);
// Corners of a line segment of the given half width; false for a dot.
bool segmentQuad(Vec2 from, Vec2 to, float radius, Vec2 local[4]);

}  // namespace walk

class SceneWalkBase {
public:
    const ViewMap& view() const { return view_; }
    // TrueType text is rendered at font size x this many pixels per point
    // (by default the scale of the first view drawn: the window at launch).
    void setTextPixelsPerPoint(float k) { text_px_per_point_ = k; }
    float textPixelsPerPoint() const { return text_px_per_point_; }

protected:
    void begin(Size visible, int out_w, int out_h);
    // The clip of a clipping node, pushed; false when it lets nothing through
    // (and `clipped` false when it does not clip at all).
    bool enterClip(const Node* clip, const Affine& m, bool& clipped);
    void leaveClip() { clips_.pop_back(); }
    const PixelBox* clip() const { return clips_.empty() ? nullptr : &clips_.back(); }

    ViewMap view_;
    float text_px_per_point_ = 0.0f;  // 0: not chosen yet
    std::vector<PixelBox> clips_;
    const char* who_ = "draw";
    bool warned_inverted_ = false;
};

template <class Sink>
class SceneWalk : public SceneWalkBase {
public:
    explicit SceneWalk(const char* who) {
        who_ = who;
        clips_.reserve(8);
    }

    // Maps the design area onto out_w x out_h pixels and walks `scene`.
    void run(const Node* scene, Size visible, int out_w, int out_h, Sink& sink) {
        begin(visible, out_w, out_h);
        sink.setClip(nullptr);
        if (scene) visit(scene, Affine{}, 1.0f, sink);
        sink.setClip(nullptr);
    }

private:
    // Children below (z < 0), the node, then the rest; a hidden node hides its subtree.
    void visit(const Node* n, const Affine& parent, float cascade_opacity, Sink& sink);
    void drawSolid(const Affine& m, float w, float h, Rgba8 c, bool additive, Sink& sink) {
        if (w <= 0 || h <= 0 || c.a == 0) return;
        const Vec2 local[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
        const Uv uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        sink.quad(sink.white(), additive, m, local, uv, c, false);
    }
    void drawSprite(const Node* n, const Affine& m, float alpha, Sink& sink);
    void drawSegments(const Node* n, const Affine& m, float alpha, Sink& sink);
    void drawLabel(const Label* l, const Affine& m, float alpha, Sink& sink);
    void drawBitmapText(const Label* l, const BitmapFont& font, const Affine& m, Rgba8 c, Sink& sink);
    void drawTrueTypeText(const Label* l, const Affine& m, Rgba8 c, Sink& sink);
};

template <class Sink>
void SceneWalk<Sink>::visit(const Node* n, const Affine& parent, float cascade_opacity, Sink& sink) {
    if (!n->isVisible()) return;
    const Affine m = n->nodeToParentTransform().then(parent);
    const float alpha = cascade_opacity * static_cast<float>(n->getOpacity()) / 255.0f;
    // Menus pass their opacity on to their pictures, so fading a button fades all of it.
    const bool cascades = n->kind() == NodeKind::Menu || n->kind() == NodeKind::MenuItem;
    const float child_cascade = cascades ? alpha : 1.0f;
    const std::vector<Node*>& kids = n->getChildren();
    if (n->kind() == NodeKind::Clipping) {
        bool clipped = false;
        if (!enterClip(n, m, clipped)) return;
        if (clipped) sink.setClip(clip());
        for (const Node* k : kids) visit(k, m, child_cascade, sink);
        if (clipped) {
            leaveClip();
            sink.setClip(clip());
        }
        return;
    }
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visit(kids[i], m, child_cascade, sink);
    switch (n->kind()) {
        case NodeKind::Sprite: drawSprite(n, m, alpha, sink); break;
        case NodeKind::Label: drawLabel(static_cast<const Label*>(n), m, alpha, sink); break;
        case NodeKind::ColorLayer: {
            const Size s = n->getContentSize();
            const Color3B c = n->getColor();
            drawSolid(m, s.width, s.height, Rgba8{c.r, c.g, c.b, walk::toByte(alpha)}, false, sink);
            break;
        }
        case NodeKind::Draw: drawSegments(n, m, alpha, sink); break;
        default: break;
    }
    for (; i < kids.size(); ++i) visit(kids[i], m, child_cascade, sink);
}

template <class Sink>
void SceneWalk<Sink>::drawSprite(const Node* n, const Affine& m, float alpha, Sink& sink) {
    auto* s = static_cast<const Sprite*>(n);
    if (!s->hasPicture()) return;
    const Size size = s->getContentSize();
    const Color3B col = s->getColor();
    const Rgba8 c{col.r, col.g, col.b, walk::toByte(alpha)};
    const bool additive = s->getBlendFunc().isAdditive();
    if (s->isRectangle()) {
        drawSolid(m, size.width, size.height, c, additive, sink);
        return;
    }
    const SpriteFrame* f = s->getSpriteFrame();
    if (!f || c.a == 0 || size.width <= 0 || size.height <= 0) return;
    const Texture* t = TextureCache::instance().getTextureForKey(f->texture_path);
    if (!t || !t->backend_handle || t->width <= 0 || t->height <= 0) return;
    Uv uv[4];
    walk::spriteUv(s, *f, static_cast<float>(t->width), static_cast<float>(t->height), uv);
    const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    sink.quad(sink.spriteTexture(*t), additive, m, local, uv, c, f->rotated);
}

template <class Sink>
void SceneWalk<Sink>::drawSegments(const Node* n, const Affine& m, float alpha, Sink& sink) {
    auto* d = static_cast<const DrawNode*>(n);
    const Uv uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    for (const Segment& s : d->getSegments()) {
        Vec2 local[4];
        if (!walk::segmentQuad(s.from, s.to, s.radius, local)) continue;
        const Rgba8 c{walk::toByte(s.color.r), walk::toByte(s.color.g), walk::toByte(s.color.b),
                      walk::toByte(s.color.a * alpha)};
        if (c.a == 0) continue;
        sink.quad(sink.white(), false, m, local, uv, c, false);
    }
}

template <class Sink>
void SceneWalk<Sink>::drawLabel(const Label* l, const Affine& m, float alpha, Sink& sink) {
    if (l->getString().empty()) return;
    const Rgba8 c = walk::labelColor(l, alpha);
    if (c.a == 0) return;
    if (l->getFontKind() == FontKind::Bitmap) {
        if (const BitmapFont* font = l->getBitmapFont()) drawBitmapText(l, *font, m, c, sink);
        return;
    }
    drawTrueTypeText(l, m, c, sink);
}

// Glyphs laid out as the label measured them: lines of line_height from the
// top of the label, left-aligned, in font pixels / content scale.
template <class Sink>
void SceneWalk<Sink>::drawBitmapText(const Label* l, const BitmapFont& font, const Affine& m, Rgba8 c, Sink& sink) {
    const auto& pages = sink.fontPages(font);
    const Size box = l->getContentSize();
    // Glyph metrics are pixels of the content scale.
    const float scale = Director::instance().getContentScaleFactor();
    const float px_per_pt = scale > 0 ? scale : 1.0f;
    const std::string& text = l->getString();
    float pen_x = 0;
    int line = 0;
    for (size_t i = 0; i < text.size();) {
        const int cp = nextCodePoint(text, i);
        if (cp == '\n') {
            pen_x = 0;
            ++line;
            continue;
        }
        auto it = font.glyphs.find(cp);
        if (it == font.glyphs.end()) continue;
        const Glyph& g = it->second;
        if (g.width > 0 && g.height > 0 && g.page >= 0 && static_cast<size_t>(g.page) < pages.size()) {
            const auto& p = pages[static_cast<size_t>(g.page)];
            if (p.texture && p.width > 0 && p.height > 0) {
                const float left = (pen_x + static_cast<float>(g.xoffset)) / px_per_pt;
                const float top = box.height - (static_cast<float>(line * font.line_height + g.yoffset)) / px_per_pt;
                const float w = static_cast<float>(g.width) / px_per_pt;
                const float h = static_cast<float>(g.height) / px_per_pt;
                const Vec2 local[4] = {{left, top - h}, {left + w, top - h}, {left, top}, {left + w, top}};
                const float u0 = static_cast<float>(g.x) / static_cast<float>(p.width);
                const float u1 = static_cast<float>(g.x + g.width) / static_cast<float>(p.width);
                const float v0 = static_cast<float>(g.y) / static_cast<float>(p.height);
                const float v1 = static_cast<float>(g.y + g.height) / static_cast<float>(p.height);
                const Uv uv[4] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
                sink.quad(p.texture, false, m, local, uv, c, false);
            }
        }
        pen_x += static_cast<float>(g.xadvance);
    }
}

// Rendered once per label and text in white by the back end, tinted per draw.
template <class Sink>
void SceneWalk<Sink>::drawTrueTypeText(const Label* l, const Affine& m, Rgba8 c, Sink& sink) {
    const float size = l->getFontSize();
    if (size <= 0) return;
    const int px = std::max(1, static_cast<int>(std::lround(size * text_px_per_point_)));
    const auto* pic = sink.text(l, walk::textFontFile(l), px);
    if (!pic || !pic->texture) return;
    const float pt_per_px = size / static_cast<float>(px);
    Vec2 local[4];
    walk::textQuad(l, static_cast<float>(pic->width) * pt_per_px, static_cast<float>(pic->height) * pt_per_px, local);
    const Uv uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    sink.quad(pic->texture, false, m, local, uv, c, false);
}

}  // namespace eng
