// Scene drawing for the browser back end.
//
// The walk itself is shared (engine/scene_walk.h); this file holds what
// talks to GL: the program, textures, text rasterising, batches and the
// scissor box.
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

// Text textures nobody drew for this many frames are freed.
constexpr uint64_t kTextKeepFrames = 120;
// 16-bit indices: a batch is flushed before it outgrows them.
constexpr size_t kMaxBatchVertices = 60000;

// Keeps the trailing slash so that a page name can be appended directly: "fonts/a.fnt" gives
// "fonts/", and a bare "a.fnt" gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The attribute locations must match the glVertexAttribPointer calls in the constructor. With a
// 480 x 320 output, pixel (0, 0) lands at clip (-1, 1), the top left corner, and (240, 160) at the
// centre; with u_out.z = -1 the first row goes to the bottom instead.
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

// The texture is multiplied by the vertex colour, so one white texel yields solid fills and white
// text takes on its tint.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D u_tex;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag;
void main() { frag = texture(u_tex, v_uv) * v_color; }
)";

// Returns 0 on failure, after logging the compiler's message and deleting the shader object. The
// constructor relies on that 0 to leave out the link step.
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

// --- GL set-up -----------------------------------------------------------------------

GlSceneDrawer::GlSceneDrawer() {
    // Room for 1024 quads at 4 vertices and 6 indices each; larger batches simply grow the
    // vectors.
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
    // A linked program keeps its attached shaders alive, so the handles can go now. This also
    // frees the one that compiled when the other did not.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    // With program_ at 0, ready() reports false and drawScene returns at once, so no other GL
    // object is needed.
    if (!program_) return;
    u_out_ = glGetUniformLocation(program_, "u_out");
    u_tex_ = glGetUniformLocation(program_, "u_tex");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // Both buffers are bound while the vertex array is: glVertexAttribPointer records the current
    // array buffer, and the index buffer binding is itself part of the vertex array's state.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    const uint8_t texel[4] = {255, 255, 255, 255};
    white_ = uploadRgba(texel, 1, 1);
}

// The GL context must still be current here. Bitmap font pages are left alone, because their
// handles come from TextureCache and are only borrowed.
GlSceneDrawer::~GlSceneDrawer() {
    for (auto& [label, e] : texts_) {
        if (e.picture.texture) glDeleteTextures(1, &e.picture.texture);
    }
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

// Leaves the new texture bound to the active unit. That is harmless in the middle of a walk only
// because flush binds its own texture before drawing.
unsigned GlSceneDrawer::uploadRgba(const uint8_t* rgba, int w, int h) {
    if (!rgba || w <= 0 || h <= 0) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only level 0 is filled, so the minifying filter has to be one without mipmaps; GL's default
    // would make the texture incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Smooth scaling: the art is made for a larger screen than most canvases.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Without clamping, linear filtering at a picture's border would blend in texels from the
    // opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &t);
        return 0;
    }
    return t;
}

// --- the frame ------------------------------------------------------------------------

void GlSceneDrawer::drawScene(const Scene* scene, Size visible, int out_w, int out_h, bool flip_y) {
    if (!program_) return;
    // Counted before the walk, since text() stamps its entries with this number and sweepText
    // measures their age against it.
    ++frame_;
    out_w_ = out_w;
    out_h_ = out_h;
    flip_y_ = flip_y;
    glViewport(0, 0, out_w, out_h);
    glUseProgram(program_);
    glUniform3f(u_out_, static_cast<float>(out_w), static_cast<float>(out_h), flip_y ? -1.0f : 1.0f);
    glUniform1i(u_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array, so it must be set again for the
    // uploads in flush.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnable(GL_BLEND);
    vertices_.clear();
    indices_.clear();
    batch_texture_ = 0;
    // The walk calls back into quad, text, fontPages and setClip. Nothing below flushes, so the
    // walk has to send its last batch itself; leftovers would be cleared at the next frame's
    // start.
    walk_.run(scene, visible, out_w, out_h, *this);
    glBindVertexArray(0);
    // The sweep runs every 120th frame, so an unused text goes 120 to 239 frames after its last
    // draw: one last drawn in frame 1 has age 119 at frame 120, stays, and is freed at frame 240.
    if (frame_ % kTextKeepFrames == 0) sweepText();
}

void GlSceneDrawer::setClip(const PixelBox* box) {
    // Quads already queued belong to the old clip, so they must be drawn before the scissor
    // changes.
    flush();
    if (!box) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // GL's scissor counts from the bottom row; a flipped draw already has y down.
    glScissor(box->x, flip_y_ ? box->y : out_h_ - (box->y + box->h), box->w, box->h);
}

// --- text ---------------------------------------------------------------------------------

const std::vector<FontPage<unsigned>>& GlSceneDrawer::fontPages(const BitmapFont& font) {
    // Cached by the font's address until forgetTextures. The returned reference survives later
    // insertions, but not that clearing.
    auto it = font_pages_.find(&font);
    if (it != font_pages_.end()) return it->second;
    std::vector<FontPage<unsigned>> pages;
    const std::string folder = folderOf(font.file);
    for (const std::string& page : font.pages) {
        Texture* t = TextureCache::instance().addImage(folder + page);
        FontPage<unsigned> p;
        if (t && t->backend_handle) {
            p.texture = static_cast<unsigned>(reinterpret_cast<uintptr_t>(t->backend_handle));
            p.width = t->width;
            p.height = t->height;
        }
        // A page that failed to load still gets an entry, so positions here keep matching those in
        // font.pages.
        pages.push_back(p);
    }
    return font_pages_.emplace(&font, std::move(pages)).first->second;
}

const std::vector<uint8_t>* GlSceneDrawer::fontData(const std::string& file) {
    auto it = font_files_.find(file);
    // An empty entry records a failed read: the file is not tried again and the caller gets null.
    if (it != font_files_.end()) return it->second.empty() ? nullptr : &it->second;
    std::vector<uint8_t> bytes;
    if (auto data = FileUtils::instance().getDataFromFile(file)) bytes = std::move(*data);
    if (bytes.empty() && !warned_font_) {
        warned_font_ = true;
        log("web: cannot read the font %s; its labels stay blank", file.c_str());
    }
    // Map entries do not move when others are added, so the returned pointer stays valid while
    // further fonts are loaded.
    auto& kept = font_files_[file] = std::move(bytes);
    return kept.empty() ? nullptr : &kept;
}

// White text with its coverage as alpha, one line per '\n', lines left-aligned.
bool GlSceneDrawer::rasterise(const std::string& font_file, const std::string& text, int px, TextPicture<unsigned>& e) {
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
    // The descent is negative in stb_truetype, so subtracting it adds its depth. With k = 0.02,
    // ascent 800, descent -200 and gap 90, a line is ceil(21.8) = 22 pixels high and the baseline
    // sits at 16.
    const int line_h = static_cast<int>(std::ceil((ascent - descent + gap) * k));
    const int base = static_cast<int>(std::lround(ascent * k));
    // Lines and their widths first.
    std::vector<std::vector<int>> lines(1);
    // The loop has no step of its own; nextCodePoint moves i forward. A trailing '\n' leaves an
    // empty last line, which still adds to the height.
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
        // The widest line decides, with one spare pixel for rounding: 40.2 gives 42.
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
            // y0 is measured from the baseline and is negative above it. On the second line, with
            // line height 22, baseline 16 and y0 = -14, the glyph starts at row 24.
            const int gy = static_cast<int>(li) * line_h + base + y0;
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing is drawn, but the pen still advances below.
            if (gw > 0 && gh > 0) {
                std::vector<uint8_t> glyph(static_cast<size_t>(gw) * static_cast<size_t>(gh));
                stbtt_MakeCodepointBitmap(&info, glyph.data(), gw, gh, gw, k, k, ln[j]);
                for (int yy = 0; yy < gh; ++yy) {
                    const int ty = gy + yy;
                    if (ty < 0 || ty >= height) continue;
                    for (int xx = 0; xx < gw; ++xx) {
                        const int tx = gx + xx;
                        // A glyph's ink may reach outside the area measured from the advances, for
                        // instance left of the first pen position; those pixels are cut off.
                        if (tx < 0 || tx >= width) continue;
                        uint8_t& dst = alpha[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)];
                        // Taking the larger coverage keeps a kerned glyph's box from wiping out
                        // its neighbour's edge.
                        dst = std::max(dst, glyph[static_cast<size_t>(yy) * static_cast<size_t>(gw) + static_cast<size_t>(xx)]);
                    }
                }
            }
            // The same pen steps as in the width pass; change both together or the text will no
            // longer fit its bitmap.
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

// Rendered once per label and text, tinted per draw.
const TextPicture<unsigned>* GlSceneDrawer::text(const Label* l, const std::string& file, int px) {
    TextEntry& e = texts_[l];
    if (e.pixel_size != px || e.text != l->getString()) {
        if (e.picture.texture) glDeleteTextures(1, &e.picture.texture);
        e = TextEntry{};
        e.text = l->getString();
        e.pixel_size = px;
        // The result is ignored on purpose of the cache key: a failed text keeps texture 0, which
        // quad skips, and is not retried until its string or size changes.
        rasterise(file, e.text, px, e.picture);
    }
    e.last_used = frame_;
    return &e.picture;
}

void GlSceneDrawer::sweepText() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.last_used >= kTextKeepFrames) {
            if (it->second.picture.texture) glDeleteTextures(1, &it->second.picture.texture);
            // The label pointer is just a key here and is not dereferenced, so entries of labels
            // already destroyed can age out too.
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- batching -----------------------------------------------------------------------------

void GlSceneDrawer::quad(unsigned tex, bool additive, const Affine& m, const Vec2 local[4], const Uv uv[4], Rgba8 c,
                         bool /*fan*/) {
    if (!tex) return;
    const ViewMap& view_ = walk_.view();
    // Quads are drawn in the order queued, so only neighbours with the same texture and blend mode
    // share a batch. At 59996 vertices one more quad still fits; at 60000 the batch goes out
    // first.
    if (!vertices_.empty() &&
        (tex != batch_texture_ || additive != batch_additive_ || vertices_.size() + 4 > kMaxBatchVertices))
        flush();
    batch_texture_ = tex;
    batch_additive_ = additive;
    // Taken after the possible flush, so a new batch starts at 0. For a second quad base is 4 and
    // the indices are 4, 5, 6, 5, 7, 6.
    const auto base = static_cast<uint16_t>(vertices_.size());
    for (int k = 0; k < 4; ++k) {
        const Vec2 p = view_.toPixel(m.apply(local[k]));
        vertices_.push_back(Vertex{p.x, p.y, uv[k].u, uv[k].v, c.r, c.g, c.b, c.a});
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
        // Adds the source scaled by its alpha and leaves the target's alpha untouched.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5
        // = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, batch_texture_);
    // Each batch replaces the buffer's whole contents, which is why its indices can count from 0
    // again.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)),
                 indices_.data(), GL_STREAM_DRAW);
    // With an index buffer bound, the null pointer means offset 0 in that buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    vertices_.clear();
    indices_.clear();
}

}  // namespace eng
