// Platform-free steps of drawing a scene: view fitting, clip boxes, frame
// coordinates and text placement.
#include "engine/scene_walk.h"

#include "engine/files.h"
#include "engine/log.h"

namespace eng {
namespace {

// Every TrueType or system font name is drawn with the pack's one font.
constexpr const char* kFallbackFont = "fonts/arial.ttf";

// Widens box (min x, min y, max x, max y in output pixels) by n and its subtree. All four corners
// are mapped because rotation can make any of them the extreme one. A node without area adds
// nothing itself, but its children still count.
void growBox(const Node* n, const Affine& parent, const ViewMap& v, bool& any, float box[4]) {
    const Affine t = n->nodeToParentTransform().then(parent);
    const Size s = n->getContentSize();
    if (s.width > 0 && s.height > 0) {
        const Vec2 corners[4] = {{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}};
        for (const Vec2& k : corners) {
            const Vec2 p = v.toPixel(t.apply(k));
            // The first corner seeds the box; starting from zeros would stretch it to the output's
            // origin.
            if (!any) {
                box[0] = box[2] = p.x;
                box[1] = box[3] = p.y;
                any = true;
            }
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
        }
    }
    for (const Node* k : n->getChildren()) growBox(k, t, v, any, box);
}

}  // namespace

ViewMap ViewMap::fit(Size visible, int out_w, int out_h) {
    const float vw = visible.width > 0 ? visible.width : 1.0f;
    const float vh = visible.height > 0 ? visible.height : 1.0f;
    ViewMap v;
    // The smaller ratio keeps the whole view inside. For 480 x 320 points in 1000 x 640 pixels the
    // ratios are 2.08 and 2, so scale is 2, off_x is (1000 - 960) / 2 = 20 and off_y is 0.
    v.scale = std::min(static_cast<float>(out_w) / vw, static_cast<float>(out_h) / vh);
    // Written as a negation so that NaN is caught along with zero and negative scales; toDesign
    // divides by this value.
    if (!(v.scale > 0)) v.scale = 1.0f;
    v.off_x = (static_cast<float>(out_w) - vw * v.scale) * 0.5f;
    v.off_y = (static_cast<float>(out_h) - vh * v.scale) * 0.5f;
    v.visible_h = vh;
    return v;
}

namespace walk {

// Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5, then 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Rgba8 labelColor(const Label* l, float alpha) {
    const Color4B tc = l->getTextColor();
    const Color3B nc = l->getColor();
    // The colour products are computed as int, so they do not overflow a byte, and the division
    // truncates: 200 * 128 / 255 is 100.
    return Rgba8{static_cast<uint8_t>(tc.r * nc.r / 255), static_cast<uint8_t>(tc.g * nc.g / 255),
                 static_cast<uint8_t>(tc.b * nc.b / 255), toByte(alpha * static_cast<float>(tc.a) / 255.0f)};
}

std::string textFontFile(const Label* l) {
    if (l->getFontKind() == FontKind::TrueType && !FileUtils::instance().fullPathForFilename(l->getFontName()).empty())
        return l->getFontName();
    return kFallbackFont;
}

void spriteUv(const Sprite* s, const SpriteFrame& f, float tw, float th, Uv uv[4]) {
    const Rect r = f.rect;
    if (f.rotated) {
        // Stored turned a quarter clockwise: r.height wide, r.width tall in the texture.
        const float l = r.x / tw, rt = (r.x + r.height) / tw, top = r.y / th, bot = (r.y + r.width) / th;
        // The shown bottom-left corner is the stored top-left one. A frame at (10, 20) with width
        // 30 and height 50 covers x 10 to 60 and y 20 to 50 in the texture.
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
    // The corners are in shown order by now, so the same swaps serve rotated and upright frames.
    if (s->isFlippedX()) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (s->isFlippedY()) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }
}

bool stencilBox(const Node* stencil, const Affine& m, const ViewMap& view, const PixelBox* outer, PixelBox& out) {
    bool any = false;
    float b[4] = {0, 0, 0, 0};
    growBox(stencil, m, view, any, b);
    if (!any) return false;  // an empty stencil lets nothing through
    PixelBox r{static_cast<int>(std::lround(b[0])), static_cast<int>(std::lround(b[1])), 0, 0};
    // Edges are rounded first and the size taken from them: 10.4 to 20.6 becomes 10 to 21, width
    // 11, where rounding the width alone would give 10.
    r.w = static_cast<int>(std::lround(b[2])) - r.x;
    r.h = static_cast<int>(std::lround(b[3])) - r.y;
    if (outer) {
        if (r.w <= 0 || r.h <= 0 || outer->w <= 0 || outer->h <= 0) return false;
        const int x0 = std::max(r.x, outer->x), y0 = std::max(r.y, outer->y);
        const int x1 = std::min(r.x + r.w, outer->x + outer->w), y1 = std::min(r.y + r.h, outer->y + outer->h);
        // Boxes that do not overlap give a zero or negative size here, which the next test
        // rejects. The caller's out is written only on success.
        r = PixelBox{x0, y0, x1 - x0, y1 - y0};
    }
    if (r.w <= 0 || r.h <= 0) return false;
    out = r;
    return true;
}

void textQuad(const Label* l, float w, float h, Vec2 local[4]) {
    const Size box = l->getContentSize();
    // The box is the headless estimate; the real text takes its place with
    // the same anchor, so centred and right-aligned labels stay where set.
    const float left = (box.width - w) * l->getAnchorPoint().x;
    // Height ignores the anchor and is always centred; text taller than its box overhangs evenly,
    // so 24 in a box of 20 starts at -2.
    const float bottom = (box.height - h) * 0.5f;
    local[0] = {left, bottom};
    local[1] = {left + w, bottom};
    local[2] = {left, bottom + h};
    local[3] = {left + w, bottom + h};
}

bool segmentQuad(Vec2 from, Vec2 to, float radius, Vec2 local[4]) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Also guards the divisions by len below.
    if (len <= 0.0f || radius <= 0.0f) return false;
    // Unit normal times the half width.
    const float nx = -dy / len * radius;
    const float ny = dx / len * radius;
    // From (0, 0) to (10, 0) with radius 2 the normal is (0, 2), giving corners (0, 2), (10, 2),
    // (0, -2) and (10, -2). The ends stay flush with the end points.
    local[0] = {from.x + nx, from.y + ny};
    local[1] = {to.x + nx, to.y + ny};
    local[2] = {from.x - nx, from.y - ny};
    local[3] = {to.x - nx, to.y - ny};
    return true;
}

}  // namespace walk

void SceneWalkBase::begin(Size visible, int out_w, int out_h) {
    view_ = ViewMap::fit(visible, out_w, out_h);
    // Chosen once and then kept, so a later walk at another output size still asks for text at the
    // same pixel size.
    if (text_px_per_point_ <= 0) text_px_per_point_ = view_.scale;
    clips_.clear();
}

// The stencil is taken as the screen box around what it draws: the game's
// clip windows are plain rectangles.
bool SceneWalkBase::enterClip(const Node* clip_node, const Affine& m, bool& clipped) {
    // Tells visit whether a box was pushed and must be popped with leaveClip; it stays false on
    // every path that pushes nothing.
    clipped = false;
    auto* c = static_cast<const ClippingNode*>(clip_node);
    if (c->isInverted()) {
        if (!warned_inverted_) {
            warned_inverted_ = true;
            log("%s: inverted clipping is drawn unclipped", who_);
        }
        return true;
    }
    const Node* stencil = c->getStencil();
    if (!stencil) return true;
    PixelBox r{};
    // Passing the current clip makes each pushed box already the intersection with those around
    // it, so the top of the stack alone is enough for the sink.
    if (!walk::stencilBox(stencil, m, view_, clip(), r)) return false;
    clips_.push_back(r);
    clipped = true;
    return true;
}

}  // namespace eng
