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

#include "engine/scene_walk.h"
#include "engine/types.h"

namespace eng {

class Node;
class Label;
class Scene;
struct BitmapFont;
struct Texture;

class SceneDrawer {
public:
    explicit SceneDrawer(SDL_Renderer* renderer);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // TrueType text is rendered at font size x this many pixels per point
    // (by default the scale of the first view drawn: the window at launch),
    // then scaled like everything else.
    void setTextPixelsPerPoint(float k) { walk_.setTextPixelsPerPoint(k); }

    // Draws `scene` into the current render target of out_w x out_h pixels:
    // the visible design area is scaled to fit and centred (letterbox).
    void drawScene(const Scene* scene, Size visible, int out_w, int out_h);

    const ViewMap& view() const { return walk_.view(); }

    // A texture went away: drop what points at it (bitmap font pages).
    void forgetTextures();
    // Text textures rendered so far (tests: an idle frame renders none).
    uint64_t textRenders() const { return text_renders_; }

private:
    struct TextEntry {
        std::string text;
        int pixel_size = 0;
        TextPicture<SDL_Texture*> picture;
        uint64_t last_used = 0;
    };

    // What the shared walk asks of this back end.
    friend class SceneWalk<SceneDrawer>;
    using Tex = SDL_Texture*;
    Tex white() const { return white_; }
    static Tex spriteTexture(const Texture& t) { return static_cast<SDL_Texture*>(t.backend_handle); }
    const std::vector<FontPage<Tex>>& fontPages(const BitmapFont& font);
    const TextPicture<Tex>* text(const Label* l, const std::string& file, int px);
    // Quad corners in local space (bl, br, tl, tr) and their texture
    // coordinates (0..1); flushes when the texture or blend changes.
    void quad(Tex tex, bool additive, const Affine& m, const Vec2 local[4], const Uv uv[4], Rgba8 c, bool fan);
    void setClip(const PixelBox* box);
    void flush();

    TTF_Font* ttfFont(const std::string& file, int pixel_size);
    void sweepText();

    SDL_Renderer* renderer_;
    SDL_Texture* white_ = nullptr;  // one white texel: the picture of plain shapes
    SceneWalk<SceneDrawer> walk_{"sdl"};

    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batch_texture_ = nullptr;
    SDL_BlendMode batch_blend_ = SDL_BLENDMODE_BLEND;
    SDL_Rect clip_rect_{};

    std::unordered_map<const BitmapFont*, std::vector<FontPage<SDL_Texture*>>> font_pages_;
    std::map<std::pair<std::string, int>, TTF_Font*> ttf_fonts_;
    std::unordered_map<const Label*, TextEntry> texts_;
    uint64_t frame_ = 0;
    uint64_t text_renders_ = 0;
    bool warned_font_ = false;
};

}  // namespace eng
