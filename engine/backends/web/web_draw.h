// Draws a scene tree with WebGL 2 (GLES3): sprites, rectangles, colour
// layers, bitmap and TrueType labels, line segments and rectangular
// clipping, the way the desktop back end draws them.
//
// Every node becomes textured triangles in design points mapped to the
// output's pixels (letterboxed); quads that share a texture and blend mode go
// out in one draw call. Clipping is the scissor box around the stencil's
// pictures. TrueType text is rasterised once per label and text (stb_truetype)
// into a texture of its own, tinted per draw.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene_walk.h"
#include "engine/types.h"

namespace eng {

class Node;
class Label;
class Scene;
struct BitmapFont;

// The design area's place in the canvas: the same fit as the desktop's.
using CanvasView = ViewMap;

class GlSceneDrawer {
public:
    GlSceneDrawer();
    ~GlSceneDrawer();
    GlSceneDrawer(const GlSceneDrawer&) = delete;
    GlSceneDrawer& operator=(const GlSceneDrawer&) = delete;

    // False when the shaders could not be built (logged); nothing draws then.
    bool ready() const { return program_ != 0; }

    // Draws `scene` into the bound framebuffer of out_w x out_h pixels.
    // `flip_y` draws upside down (a framebuffer read back top row first).
    void drawScene(const Scene* scene, Size visible, int out_w, int out_h, bool flip_y = false);
    const CanvasView& view() const { return walk_.view(); }

    // A GL texture made from RGBA pixels (top row first); 0 on failure.
    static unsigned uploadRgba(const uint8_t* rgba, int w, int h);
    void forgetTextures() { font_pages_.clear(); }

private:
    struct Vertex {
        float x, y;    // pixels
        float u, v;
        uint8_t r, g, b, a;
    };
    struct TextEntry {
        std::string text;
        int pixel_size = 0;
        TextPicture<unsigned> picture;
        uint64_t last_used = 0;
    };

    // What the shared walk asks of this back end.
    friend class SceneWalk<GlSceneDrawer>;
    using Tex = unsigned;
    Tex white() const { return white_; }
    static Tex spriteTexture(const Texture& t) {
        return static_cast<unsigned>(reinterpret_cast<uintptr_t>(t.backend_handle));
    }
    const std::vector<FontPage<Tex>>& fontPages(const BitmapFont& font);
    const TextPicture<Tex>* text(const Label* l, const std::string& file, int px);
    void quad(Tex tex, bool additive, const Affine& m, const Vec2 local[4], const Uv uv[4], Rgba8 c, bool fan);
    void setClip(const PixelBox* box);
    void flush();

    bool rasterise(const std::string& font_file, const std::string& text, int px, TextPicture<unsigned>& out);
    const std::vector<uint8_t>* fontData(const std::string& file);
    void sweepText();

    unsigned program_ = 0;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    int u_out_ = -1;
    int u_tex_ = -1;
    unsigned white_ = 0;
    SceneWalk<GlSceneDrawer> walk_{"web"};
    int out_w_ = 0;
    int out_h_ = 0;
    bool flip_y_ = false;

    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    unsigned batch_texture_ = 0;
    bool batch_additive_ = false;

    std::unordered_map<const BitmapFont*, std::vector<FontPage<unsigned>>> font_pages_;
    std::map<std::string, std::vector<uint8_t>> font_files_;
    std::unordered_map<const Label*, TextEntry> texts_;
    uint64_t frame_ = 0;
    bool warned_font_ = false;
};

}  // namespace eng
