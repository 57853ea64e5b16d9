// Draws a scene tree through an SDL_Renderer: sprites, rectangles, colour
// layers, bitmap and TrueType labels, line segments and rectangular clipping.
// Owned by the SDL back end, which calls drawScene once per frame (and for
// captures into a render-target texture).
//
// Everything is submitted as textured or plain triangles (SDL_RenderGeometry)
// so rotation, skew and flips come straight from the node transform. Quads
// that share a texture and blend mode are batched; the buffers are kept
// between frames, so a frame whose scene did not change allocates nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/types.h"

namespace eng {

class Node;
class Label;
class Scene;
struct BitmapFont;
struct Texture;

// How the visible design area (points, y up) sits in an output of pixels
// (y down): scaled to fit, centred, bars where the aspect ratios differ.
struct ViewMap {
    float scale = 1.0f;      // pixels per point
    float off_x = 0.0f;      // pixels left of the view
    float off_y = 0.0f;      // pixels above the view
    float visible_h = 320.0f;  // points

    static ViewMap fit(Size visible, int out_w, int out_h);
    Vec2 toPixel(Vec2 p) const { return {off_x + p.x * scale, off_y + (visible_h - p.y) * scale}; }
    Vec2 toDesign(float px, float py) const;
};

class SceneDrawer {
public:
    explicit SceneDrawer(SDL_Renderer* renderer);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // TrueType text is rendered at font size x this many pixels per point
    // (by default the scale of the first view drawn: the window at launch),
    // then scaled like everything else.
    void setTextPixelsPerPoint(float k) { text_px_per_point_ = k; }

    // Draws `scene` into the current render target of out_w x out_h pixels:
    // the visible design area is scaled to fit and centred (letterbox).
    void drawScene(const Scene* scene, Size visible, int out_w, int out_h);

    const ViewMap& view() const { return view_; }

    // A texture went away: drop what points at it (bitmap font pages).
    void forgetTextures();
    // Text textures rendered so far (tests: an idle frame renders none).
    uint64_t textRenders() const { return text_renders_; }

private:
    struct TextEntry {
        std::string text;
        int pixel_size = 0;
        SDL_Texture* texture = nullptr;
        int width = 0;   // pixels
        int height = 0;  // pixels
        uint64_t last_used = 0;
    };

    void visit(const Node* n, const Affine& parent, float cascade_opacity);
    void drawSprite(const Node* n, const Affine& m, float alpha);
    void drawLabel(const Label* l, const Affine& m, float alpha);
    void drawBitmapText(const Label* l, const BitmapFont& font, const Affine& m, SDL_Color c);
    void drawTrueTypeText(const Label* l, const Affine& m, SDL_Color c);
    void drawSegments(const Node* n, const Affine& m, float alpha);
    void drawSolid(const Affine& m, float w, float h, SDL_Color c, SDL_BlendMode blend);
    void visitClipped(const Node* clip, const Affine& m, float cascade_opacity);

    // Quad corners in local space (bl, br, tl, tr) and their texture
    // coordinates (0..1); flushes when the texture or blend changes.
    void quad(SDL_Texture* tex, SDL_BlendMode blend, const Affine& m, const Vec2 local[4], const SDL_FPoint uv[4],
              SDL_Color c, bool fan = false);
    void flush();
    void pushClip(const SDL_Rect& r);
    void popClip();

    const std::vector<SDL_Texture*>& fontPages(const BitmapFont& font);
    TTF_Font* ttfFont(const std::string& file, int pixel_size);
    void sweepText();

    SDL_Renderer* renderer_;
    SDL_Texture* white_ = nullptr;  // one white texel: the picture of plain shapes
    ViewMap view_;
    float text_px_per_point_ = 0.0f;  // 0: not chosen yet

    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batch_texture_ = nullptr;
    SDL_BlendMode batch_blend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Rect> clips_;

    std::unordered_map<const BitmapFont*, std::vector<SDL_Texture*>> font_pages_;
    std::map<std::pair<std::string, int>, TTF_Font*> ttf_fonts_;
    std::unordered_map<const Label*, TextEntry> texts_;
    uint64_t frame_ = 0;
    uint64_t text_renders_ = 0;
    bool warned_inverted_ = false;
    bool warned_font_ = false;
};

}  // namespace eng
