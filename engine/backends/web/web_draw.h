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

#include "engine/types.h"

namespace eng {

class Node;
class Label;
class Scene;
struct BitmapFont;

// How the visible design area (points, y up) sits in an output of pixels
// (y down): scaled to fit, centred, bars where the aspect ratios differ.
struct CanvasView {
    float scale = 1.0f;
    float off_x = 0.0f;
    float off_y = 0.0f;
    float visible_h = 320.0f;

    static CanvasView fit(Size visible, int out_w, int out_h);
    Vec2 toPixel(Vec2 p) const { return {off_x + p.x * scale, off_y + (visible_h - p.y) * scale}; }
    Vec2 toDesign(float px, float py) const { return {(px - off_x) / scale, visible_h - (py - off_y) / scale}; }
};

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
    const CanvasView& view() const { return view_; }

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
        unsigned texture = 0;
        int width = 0;
        int height = 0;
        uint64_t last_used = 0;
    };
    struct Rgba {
        uint8_t r, g, b, a;
    };

    void visit(const Node* n, const Affine& parent, float cascade_opacity);
    void visitClipped(const Node* clip, const Affine& m, float cascade_opacity);
    void drawSprite(const Node* n, const Affine& m, float alpha);
    void drawLabel(const Label* l, const Affine& m, float alpha);
    void drawBitmapText(const Label* l, const BitmapFont& font, const Affine& m, Rgba c);
    void drawTrueTypeText(const Label* l, const Affine& m, Rgba c);
    void drawSegments(const Node* n, const Affine& m, float alpha);
    void drawSolid(const Affine& m, float w, float h, Rgba c, bool additive);
    void quad(unsigned tex, bool additive, const Affine& m, const Vec2 local[4], const float uv[4][2], Rgba c);
    void flush();
    void setScissor(bool on, int x, int y, int w, int h);

    // Font pages and their sizes (pixels).
    struct Page {
        unsigned texture = 0;
        int width = 0;
        int height = 0;
    };
    const std::vector<Page>& fontPages(const BitmapFont& font);
    bool rasterise(const std::string& font_file, const std::string& text, int px, TextEntry& e);
    const std::vector<uint8_t>* fontData(const std::string& file);
    void sweepText();

    unsigned program_ = 0;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    int u_out_ = -1;
    int u_tex_ = -1;
    unsigned white_ = 0;
    CanvasView view_;
    int out_w_ = 0;
    int out_h_ = 0;
    bool flip_y_ = false;
    float text_px_per_point_ = 0.0f;

    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    unsigned batch_texture_ = 0;
    bool batch_additive_ = false;
    struct Box {
        int x, y, w, h;  // pixels, y down
    };
    std::vector<Box> clips_;

    std::unordered_map<const BitmapFont*, std::vector<Page>> font_pages_;
    std::map<std::string, std::vector<uint8_t>> font_files_;
    std::unordered_map<const Label*, TextEntry> texts_;
    uint64_t frame_ = 0;
    bool warned_inverted_ = false;
    bool warned_font_ = false;
};

}  // namespace eng
