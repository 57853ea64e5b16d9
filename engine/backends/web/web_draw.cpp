// Scene drawing for the browser back end.
//
// Sections: view mapping / GL set-up / tree walk / node kinds / text /
// batching and clips.
#include "engine/backends/web/web_draw.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include "stb/stb_truetype.h"

#include "engine/director.h"
#include "engine/extra_nodes.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/textures.h"

namespace eng {
namespace {

// Every TrueType or system font name is drawn with the pack's one font.
constexpr const char* kFallbackFont = "fonts/arial.ttf";
// Text textures nobody drew for this many frames are freed.
constexpr uint64_t kTextKeepFrames = 120;
// 16-bit indices: a batch is flushed before it outgrows them.
constexpr size_t kMaxBatchVertices = 60000;

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* kVertexShader = R"(#version 300 es
uniform vec3 u_out;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    // Pixels, y down, to clip space; u_out.z = -1 draws upside down.
    gl_Position = vec4(a_pos.x / u_out.x * 2.0 - 1.0, (1.0 - a_pos.y / u_out.y * 2.0) * u_out.z, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D u_tex;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag;
void main() { frag = texture(u_tex, v_uv) * v_color; }
)";

unsigned compile(GLenum kind, const char* src) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char msg[512] = {0};
        glGetShaderInfoLog(s, sizeof msg - 1, nullptr, msg);
        log("web: shader does not compile: %s", msg);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// --- view mapping ------------------------------------------------------------------

CanvasView CanvasView::fit(Size visible, int out_w, int out_h) {
    const float vw = visible.width > 0 ? visible.width : 1.0f;
    const float vh = visible.height > 0 ? visible.height : 1.0f;
    CanvasView v;
    v.scale = std::min(static_cast<float>(out_w) / vw, static_cast<float>(out_h) / vh);
    if (!(v.scale > 0)) v.scale = 1.0f;
    v.off_x = (static_cast<float>(out_w) - vw * v.scale) * 0.5f;
    v.off_y = (static_cast<float>(out_h) - vh * v.scale) * 0.5f;
    v.visible_h = vh;
    return v;
}

// --- GL set-up -----------------------------------------------------------------------

GlSceneDrawer::GlSceneDrawer() {
    vertices_.reserve(4096);
    indices_.reserve(6144);
    const unsigned vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const unsigned fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs && fs) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            log("web: the drawing program does not link");
            glDeleteProgram(program_);
            program_ = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program_) return;
    u_out_ = glGetUniformLocation(program_, "u_out");
    u_tex_ = glGetUniformLocation(program_, "u_tex");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    const uint8_t texel[4] = {255, 255, 255, 255};
    white_ = uploadRgba(texel, 1, 1);
}

GlSceneDrawer::~GlSceneDrawer() {
    for (auto& [label, e] : texts_) {
        if (e.texture) glDeleteTextures(1, &e.texture);
    }
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

unsigned GlSceneDrawer::uploadRgba(const uint8_t* rgba, int w, int h) {
    if (!rgba || w <= 0 || h <= 0) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Smooth scaling: the art is made for a larger screen than most canvases.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &t);
        return 0;
    }
    return t;
}

// --- tree walk -------------------------------------------------------------------------

void GlSceneDrawer::drawScene(const Scene* scene, Size visible, int out_w, int out_h, bool flip_y) {
    if (!program_) return;
    ++frame_;
    view_ = CanvasView::fit(visible, out_w, out_h);
    out_w_ = out_w;
    out_h_ = out_h;
    flip_y_ = flip_y;
    if (text_px_per_point_ <= 0) text_px_per_point_ = view_.scale;
    glViewport(0, 0, out_w, out_h);
    glUseProgram(program_);
    glUniform3f(u_out_, static_cast<float>(out_w), static_cast<float>(out_h), flip_y ? -1.0f : 1.0f);
    glUniform1i(u_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnable(GL_BLEND);
    clips_.clear();
    glDisable(GL_SCISSOR_TEST);
    vertices_.clear();
    indices_.clear();
    batch_texture_ = 0;
    if (scene) visit(scene, Affine{}, 1.0f);
    flush();
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    if (frame_ % kTextKeepFrames == 0) sweepText();
}

// Children below (z < 0), the node, then the rest; a hidden node hides its subtree.
void GlSceneDrawer::visit(const Node* n, const Affine& parent, float cascade_opacity) {
    if (!n->isVisible()) return;
    const Affine m = n->nodeToParentTransform().then(parent);
    const float alpha = cascade_opacity * static_cast<float>(n->getOpacity()) / 255.0f;
    // Menus pass their opacity on to their pictures, so fading a button fades all of it.
    const bool cascades = n->kind() == NodeKind::Menu || n->kind() == NodeKind::MenuItem;
    const float child_cascade = cascades ? alpha : 1.0f;
    if (n->kind() == NodeKind::Clipping) {
        visitClipped(n, m, child_cascade);
        return;
    }
    const std::vector<Node*>& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visit(kids[i], m, child_cascade);
    switch (n->kind()) {
        case NodeKind::Sprite: drawSprite(n, m, alpha); break;
        case NodeKind::Label: drawLabel(static_cast<const Label*>(n), m, alpha); break;
        case NodeKind::ColorLayer: {
            const Size s = n->getContentSize();
            const Color3B c = n->getColor();
            drawSolid(m, s.width, s.height, Rgba{c.r, c.g, c.b, toByte(alpha)}, false);
            break;
        }
        case NodeKind::Draw: drawSegments(n, m, alpha); break;
        default: break;
    }
    for (; i < kids.size(); ++i) visit(kids[i], m, child_cascade);
}

namespace {
// The screen box (pixels) around a stencil and its descendants.
void stencilBox(const Node* n, const Affine& parent, const CanvasView& v, bool& any, float box[4]) {
    const Affine t = n->nodeToParentTransform().then(parent);
    const Size s = n->getContentSize();
    if (s.width > 0 && s.height > 0) {
        const Vec2 corners[4] = {{0, 0}, {s.width, 0}, {0, s.height}, {s.width, s.height}};
        for (const Vec2& k : corners) {
            const Vec2 p = v.toPixel(t.apply(k));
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
    for (const Node* k : n->getChildren()) stencilBox(k, t, v, any, box);
}
}  // namespace

// The stencil is taken as the screen box around what it draws: the game's
// clip windows are plain rectangles.
void GlSceneDrawer::visitClipped(const Node* clip, const Affine& m, float cascade_opacity) {
    auto* c = static_cast<const ClippingNode*>(clip);
    const Node* stencil = c->getStencil();
    bool clipped = false;
    if (c->isInverted()) {
        if (!warned_inverted_) {
            warned_inverted_ = true;
            log("web: inverted clipping is drawn unclipped");
        }
    } else if (stencil) {
        bool any = false;
        float b[4] = {0, 0, 0, 0};
        stencilBox(stencil, m, view_, any, b);
        if (!any) return;  // an empty stencil lets nothing through
        Box r{static_cast<int>(std::lround(b[0])), static_cast<int>(std::lround(b[1])), 0, 0};
        r.w = static_cast<int>(std::lround(b[2])) - r.x;
        r.h = static_cast<int>(std::lround(b[3])) - r.y;
        if (!clips_.empty()) {
            const Box& o = clips_.back();
            const int x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
            const int x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
            r = Box{x0, y0, x1 - x0, y1 - y0};
        }
        if (r.w <= 0 || r.h <= 0) return;
        flush();
        clips_.push_back(r);
        setScissor(true, r.x, r.y, r.w, r.h);
        clipped = true;
    }
    for (const Node* k : clip->getChildren()) visit(k, m, cascade_opacity);
    if (clipped) {
        flush();
        clips_.pop_back();
        if (clips_.empty()) {
            setScissor(false, 0, 0, 0, 0);
        } else {
            const Box& o = clips_.back();
            setScissor(true, o.x, o.y, o.w, o.h);
        }
    }
}

void GlSceneDrawer::setScissor(bool on, int x, int y, int w, int h) {
    if (!on) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // GL's scissor counts from the bottom row; a flipped draw already has y down.
    glScissor(x, flip_y_ ? y : out_h_ - (y + h), w, h);
}

// --- node kinds -----------------------------------------------------------------------------

void GlSceneDrawer::drawSolid(const Affine& m, float w, float h, Rgba c, bool additive) {
    if (w <= 0 || h <= 0 || c.a == 0) return;
    const Vec2 local[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    const float uv[4][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    quad(white_, additive, m, local, uv, c);
}

void GlSceneDrawer::drawSprite(const Node* n, const Affine& m, float alpha) {
    auto* s = static_cast<const Sprite*>(n);
    if (!s->hasPicture()) return;
    const Size size = s->getContentSize();
    const Color3B col = s->getColor();
    const Rgba c{col.r, col.g, col.b, toByte(alpha)};
    const bool additive = s->getBlendFunc().isAdditive();
    if (s->isRectangle()) {
        drawSolid(m, size.width, size.height, c, additive);
        return;
    }
    const SpriteFrame* f = s->getSpriteFrame();
    if (!f || c.a == 0 || size.width <= 0 || size.height <= 0) return;
    const Texture* t = TextureCache::instance().getTextureForKey(f->texture_path);
    if (!t || !t->backend_handle || t->width <= 0 || t->height <= 0) return;
    const auto tex = static_cast<unsigned>(reinterpret_cast<uintptr_t>(t->backend_handle));
    const float tw = static_cast<float>(t->width);
    const float th = static_cast<float>(t->height);
    const Rect r = f->rect;
    // Corner order: bottom left, bottom right, top left, top right (as shown).
    float uv[4][2];
    if (f->rotated) {
        // Stored turned a quarter clockwise: r.height wide, r.width tall in the texture.
        const float l = r.x / tw, rt = (r.x + r.height) / tw, top = r.y / th, bot = (r.y + r.width) / th;
        const float k[4][2] = {{l, top}, {l, bot}, {rt, top}, {rt, bot}};
        std::copy(&k[0][0], &k[0][0] + 8, &uv[0][0]);
    } else {
        const float l = r.x / tw, rt = (r.x + r.width) / tw, top = r.y / th, bot = (r.y + r.height) / th;
        const float k[4][2] = {{l, bot}, {rt, bot}, {l, top}, {rt, top}};
        std::copy(&k[0][0], &k[0][0] + 8, &uv[0][0]);
    }
    auto swapCorners = [&](int a, int b) {
        std::swap(uv[a][0], uv[b][0]);
        std::swap(uv[a][1], uv[b][1]);
    };
    if (s->isFlippedX()) {
        swapCorners(0, 1);
        swapCorners(2, 3);
    }
    if (s->isFlippedY()) {
        swapCorners(0, 2);
        swapCorners(1, 3);
    }
    const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    quad(tex, additive, m, local, uv, c);
}

void GlSceneDrawer::drawSegments(const Node* n, const Affine& m, float alpha) {
    auto* d = static_cast<const DrawNode*>(n);
    for (const Segment& s : d->getSegments()) {
        const float dx = s.to.x - s.from.x;
        const float dy = s.to.y - s.from.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len <= 0.0f || s.radius <= 0.0f) continue;
        const float nx = -dy / len * s.radius;
        const float ny = dx / len * s.radius;
        const Vec2 local[4] = {{s.from.x + nx, s.from.y + ny},
                               {s.to.x + nx, s.to.y + ny},
                               {s.from.x - nx, s.from.y - ny},
                               {s.to.x - nx, s.to.y - ny}};
        const float uv[4][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        const Rgba c{toByte(s.color.r), toByte(s.color.g), toByte(s.color.b), toByte(s.color.a * alpha)};
        if (c.a == 0) continue;
        quad(white_, false, m, local, uv, c);
    }
}

// --- text ---------------------------------------------------------------------------------

void GlSceneDrawer::drawLabel(const Label* l, const Affine& m, float alpha) {
    if (l->getString().empty()) return;
    const Color4B tc = l->getTextColor();
    const Color3B nc = l->getColor();
    const Rgba c{static_cast<uint8_t>(tc.r * nc.r / 255), static_cast<uint8_t>(tc.g * nc.g / 255),
                 static_cast<uint8_t>(tc.b * nc.b / 255), toByte(alpha * static_cast<float>(tc.a) / 255.0f)};
    if (c.a == 0) return;
    if (l->getFontKind() == FontKind::Bitmap) {
        if (const BitmapFont* font = l->getBitmapFont()) drawBitmapText(l, *font, m, c);
        return;
    }
    drawTrueTypeText(l, m, c);
}

const std::vector<GlSceneDrawer::Page>& GlSceneDrawer::fontPages(const BitmapFont& font) {
    auto it = font_pages_.find(&font);
    if (it != font_pages_.end()) return it->second;
    std::vector<Page> pages;
    const std::string folder = folderOf(font.file);
    for (const std::string& page : font.pages) {
        Texture* t = TextureCache::instance().addImage(folder + page);
        Page p;
        if (t && t->backend_handle) {
            p.texture = static_cast<unsigned>(reinterpret_cast<uintptr_t>(t->backend_handle));
            p.width = t->width;
            p.height = t->height;
        }
        pages.push_back(p);
    }
    return font_pages_.emplace(&font, std::move(pages)).first->second;
}

// Glyphs laid out as the label measured them: lines of line_height from the
// top of the label, left-aligned, in font pixels / content scale.
void GlSceneDrawer::drawBitmapText(const Label* l, const BitmapFont& font, const Affine& m, Rgba c) {
    const std::vector<Page>& pages = fontPages(font);
    const Size box = l->getContentSize();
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
            const Page& p = pages[static_cast<size_t>(g.page)];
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
                const float uv[4][2] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
                quad(p.texture, false, m, local, uv, c);
            }
        }
        pen_x += static_cast<float>(g.xadvance);
    }
}

const std::vector<uint8_t>* GlSceneDrawer::fontData(const std::string& file) {
    auto it = font_files_.find(file);
    if (it != font_files_.end()) return it->second.empty() ? nullptr : &it->second;
    std::vector<uint8_t> bytes;
    if (auto data = FileUtils::instance().getDataFromFile(file)) bytes = std::move(*data);
    if (bytes.empty() && !warned_font_) {
        warned_font_ = true;
        log("web: cannot read the font %s; its labels stay blank", file.c_str());
    }
    auto& kept = font_files_[file] = std::move(bytes);
    return kept.empty() ? nullptr : &kept;
}

// White text with its coverage as alpha, one line per '\n', lines left-aligned.
bool GlSceneDrawer::rasterise(const std::string& font_file, const std::string& text, int px, TextEntry& e) {
    const std::vector<uint8_t>* data = fontData(font_file);
    if (!data) return false;
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data->data(), stbtt_GetFontOffsetForIndex(data->data(), 0))) {
        if (!warned_font_) {
            warned_font_ = true;
            log("web: %s is not a TrueType font; its labels stay blank", font_file.c_str());
        }
        return false;
    }
    const float k = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int line_h = static_cast<int>(std::ceil((ascent - descent + gap) * k));
    const int base = static_cast<int>(std::lround(ascent * k));
    // Lines and their widths first.
    std::vector<std::vector<int>> lines(1);
    for (size_t i = 0; i < text.size();) {
        const int cp = nextCodePoint(text, i);
        if (cp == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(cp);
        }
    }
    int width = 1;
    for (const auto& ln : lines) {
        float x = 0;
        for (size_t j = 0; j < ln.size(); ++j) {
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info, ln[j], &adv, &lsb);
            x += adv * k;
            if (j + 1 < ln.size()) x += stbtt_GetCodepointKernAdvance(&info, ln[j], ln[j + 1]) * k;
        }
        width = std::max(width, static_cast<int>(std::ceil(x)) + 1);
    }
    const int height = std::max(1, line_h * static_cast<int>(lines.size()));
    std::vector<uint8_t> alpha(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& ln = lines[li];
        float x = 0;
        for (size_t j = 0; j < ln.size(); ++j) {
            int x0, y0, x1, y1;
            stbtt_GetCodepointBitmapBox(&info, ln[j], k, k, &x0, &y0, &x1, &y1);
            const int gx = static_cast<int>(std::lround(x)) + x0;
            const int gy = static_cast<int>(li) * line_h + base + y0;
            const int gw = x1 - x0, gh = y1 - y0;
            if (gw > 0 && gh > 0) {
                std::vector<uint8_t> glyph(static_cast<size_t>(gw) * static_cast<size_t>(gh));
                stbtt_MakeCodepointBitmap(&info, glyph.data(), gw, gh, gw, k, k, ln[j]);
                for (int yy = 0; yy < gh; ++yy) {
                    const int ty = gy + yy;
                    if (ty < 0 || ty >= height) continue;
                    for (int xx = 0; xx < gw; ++xx) {
                        const int tx = gx + xx;
                        if (tx < 0 || tx >= width) continue;
                        uint8_t& dst = alpha[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)];
                        dst = std::max(dst, glyph[static_cast<size_t>(yy) * static_cast<size_t>(gw) + static_cast<size_t>(xx)]);
                    }
                }
            }
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info, ln[j], &adv, &lsb);
            x += adv * k;
            if (j + 1 < ln.size()) x += stbtt_GetCodepointKernAdvance(&info, ln[j], ln[j + 1]) * k;
        }
    }
    std::vector<uint8_t> rgba(alpha.size() * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
    e.texture = uploadRgba(rgba.data(), width, height);
    e.width = width;
    e.height = height;
    return e.texture != 0;
}

// Rendered once per label and text, tinted per draw; placed in the label's
// box as the desktop places it (the box's anchor, centred in its height).
void GlSceneDrawer::drawTrueTypeText(const Label* l, const Affine& m, Rgba c) {
    const float size = l->getFontSize();
    if (size <= 0) return;
    const int px = std::max(1, static_cast<int>(std::lround(size * text_px_per_point_)));
    TextEntry& e = texts_[l];
    if (e.pixel_size != px || e.text != l->getString()) {
        if (e.texture) glDeleteTextures(1, &e.texture);
        e = TextEntry{};
        e.text = l->getString();
        e.pixel_size = px;
        const std::string file = l->getFontKind() == FontKind::TrueType &&
                                         !FileUtils::instance().fullPathForFilename(l->getFontName()).empty()
                                     ? l->getFontName()
                                     : std::string(kFallbackFont);
        rasterise(file, e.text, px, e);
    }
    e.last_used = frame_;
    if (!e.texture) return;
    const float pt_per_px = size / static_cast<float>(px);
    const float w = static_cast<float>(e.width) * pt_per_px;
    const float h = static_cast<float>(e.height) * pt_per_px;
    const Size box = l->getContentSize();
    const float left = (box.width - w) * l->getAnchorPoint().x;
    const float bottom = (box.height - h) * 0.5f;
    const Vec2 local[4] = {{left, bottom}, {left + w, bottom}, {left, bottom + h}, {left + w, bottom + h}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    quad(e.texture, false, m, local, uv, c);
}

void GlSceneDrawer::sweepText() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.last_used >= kTextKeepFrames) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- batching -----------------------------------------------------------------------------

void GlSceneDrawer::quad(unsigned tex, bool additive, const Affine& m, const Vec2 local[4], const float uv[4][2],
                         Rgba c) {
    if (!tex) return;
    if (!vertices_.empty() &&
        (tex != batch_texture_ || additive != batch_additive_ || vertices_.size() + 4 > kMaxBatchVertices))
        flush();
    batch_texture_ = tex;
    batch_additive_ = additive;
    const auto base = static_cast<uint16_t>(vertices_.size());
    for (int k = 0; k < 4; ++k) {
        const Vec2 p = view_.toPixel(m.apply(local[k]));
        vertices_.push_back(Vertex{p.x, p.y, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
    }
    // bl, br, tl and br, tr, tl
    const uint16_t idx[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                             static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                             static_cast<uint16_t>(base + 2)};
    indices_.insert(indices_.end(), idx, idx + 6);
}

void GlSceneDrawer::flush() {
    if (vertices_.empty()) return;
    // Straight (not premultiplied) alpha, as the desktop renderer blends.
    if (batch_additive_) {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, batch_texture_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    vertices_.clear();
    indices_.clear();
}

}  // namespace eng
