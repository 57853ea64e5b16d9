// Scene drawing for the SDL back end.
//
// The walk itself is shared (engine/scene_walk.h); this file holds what
// talks to SDL: textures, text rendering, batches and the clip rectangle.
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

// Text textures nobody drew for this many frames are freed.
constexpr uint64_t kTextKeepFrames = 120;

// The slash is kept so a page name can be appended directly: "fonts/a.fnt" gives "fonts/". A path
// without a slash gives an empty string, leaving the page name as it stands.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer) : renderer_(renderer) {
    vertices_.reserve(4096);
    indices_.reserve(6144);
    // Solid shapes are drawn with one white texel, so every quad takes the
    // textured path and its blend mode (the software renderer ignores the
    // draw blend mode for plain triangles).
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        const uint32_t texel = 0xFFFFFFFFu;
        SDL_UpdateTexture(white_, nullptr, &texel, 4);
    } else {
        log("sdl: cannot make the plain-colour texture (%s)", SDL_GetError());
    }
}

SceneDrawer::~SceneDrawer() {
    if (white_) SDL_DestroyTexture(white_);
    for (auto& [label, e] : texts_) {
        if (e.picture.texture) SDL_DestroyTexture(e.picture.texture);
    }
    for (auto& [key, font] : ttf_fonts_) {
        if (font) TTF_CloseFont(font);
    }
}

// --- the frame ------------------------------------------------------------------------

void SceneDrawer::drawScene(const Scene* scene, Size visible, int out_w, int out_h) {
    ++frame_;
    vertices_.clear();
    indices_.clear();
    batch_texture_ = nullptr;
    walk_.run(scene, visible, out_w, out_h, *this);
    if (frame_ % kTextKeepFrames == 0) sweepText();
}

// --- text ---------------------------------------------------------------------------------------

const std::vector<FontPage<SDL_Texture*>>& SceneDrawer::fontPages(const BitmapFont& font) {
    auto it = font_pages_.find(&font);
    if (it != font_pages_.end()) return it->second;
    // First use of the font: load its pages once (a failed page stays null).
    std::vector<FontPage<SDL_Texture*>> pages;
    const std::string folder = folderOf(font.file);
    for (const std::string& page : font.pages) {
        Texture* t = TextureCache::instance().addImage(folder + page);
        FontPage<SDL_Texture*> p;
        p.texture = t ? static_cast<SDL_Texture*>(t->backend_handle) : nullptr;
        if (p.texture) SDL_QueryTexture(p.texture, nullptr, nullptr, &p.width, &p.height);
        pages.push_back(p);
    }
    return font_pages_.emplace(&font, std::move(pages)).first->second;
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

// Rendered once per label and text in white, tinted per draw.
const TextPicture<SDL_Texture*>* SceneDrawer::text(const Label* l, const std::string& file, int px) {
    TextEntry& e = texts_[l];
    if (e.pixel_size != px || e.text != l->getString()) {
        if (e.picture.texture) SDL_DestroyTexture(e.picture.texture);
        e = TextEntry{};
        e.text = l->getString();
        e.pixel_size = px;
        if (TTF_Font* font = ttfFont(file, px)) {
            ++text_renders_;
            SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
            if (surf) {
                e.picture.texture = SDL_CreateTextureFromSurface(renderer_, surf);
                e.picture.width = surf->w;
                e.picture.height = surf->h;
                SDL_FreeSurface(surf);
                if (e.picture.texture) SDL_SetTextureScaleMode(e.picture.texture, SDL_ScaleModeLinear);
            }
        }
    }
    e.last_used = frame_;
    return &e.picture;
}

void SceneDrawer::sweepText() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.last_used >= kTextKeepFrames) {
            if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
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

void SceneDrawer::quad(SDL_Texture* tex, bool additive, const Affine& m, const Vec2 local[4], const Uv uv[4],
                       Rgba8 c8, bool fan) {
    if (!tex) return;
    const SDL_BlendMode blend = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    const SDL_Color c{c8.r, c8.g, c8.b, c8.a};
    const ViewMap& view_ = walk_.view();
    if (!vertices_.empty() && (tex != batch_texture_ || blend != batch_blend_)) flush();
    batch_texture_ = tex;
    batch_blend_ = blend;
    const int base = static_cast<int>(vertices_.size());
    for (int k = 0; k < 4; ++k) {
        const Vec2 p = view_.toPixel(m.apply(local[k]));
        vertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, c, SDL_FPoint{uv[k].u, uv[k].v}});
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
    const SDL_FPoint mid_uv{(uv[0].u + uv[3].u) * 0.5f, (uv[0].v + uv[3].v) * 0.5f};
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

void SceneDrawer::setClip(const PixelBox* box) {
    flush();
    if (!box) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    clip_rect_ = SDL_Rect{box->x, box->y, box->w, box->h};
    SDL_RenderSetClipRect(renderer_, &clip_rect_);
}

}  // namespace eng
