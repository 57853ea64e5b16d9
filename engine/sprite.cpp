/*
 * Builds sprites from atlas frames, picture files or plain rectangles, and keeps each sprite's
 * frame, texture rectangle and content size in step. Atlas names go through findFrame, which logs
 * a missing name once. File sprites share whole-picture frames through a map of weak pointers. A
 * failed lookup still gives a sprite, only without a frame.
 */
#include "engine/sprite.h"

#include <map>
#include <set>

#include "engine/director.h"
#include "engine/engine_internal.h"
#include "engine/log.h"
#include "engine/textures.h"

namespace eng {
namespace {

// Frame names already reported missing: one log line per name.
std::set<std::string>& missingFrames() {
    // Allocated once and not deleted, so the set stays usable while other static objects are being
    // destroyed.
    static auto* s = new std::set<std::string>;
    return *s;
}

// Whole-picture frames of file sprites, by texture path; one frame per
// picture, shared by its sprites and freed with the last of them.
std::map<std::string, std::weak_ptr<const SpriteFrame>>& fileFrames() {
    static auto* m = new std::map<std::string, std::weak_ptr<const SpriteFrame>>;
    return *m;
}

std::shared_ptr<const SpriteFrame> findFrame(const std::string& name) {
    std::shared_ptr<const SpriteFrame> f = SpriteFrameCache::instance().findSpriteFrame(name);
    // insert().second is true only when the name was not yet in the set.
    if (!f && missingFrames().insert(name).second) log("missing picture frame: %s", name.c_str());
    return f;
}

}  // namespace

Sprite::Sprite() : Node(NodeKind::Sprite) { setDefaultAnchor({0.5f, 0.5f}); }

std::unique_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frame_name) {
    std::unique_ptr<Sprite> s(new Sprite());
    s->picture_ = frame_name;
    s->frame_ = findFrame(frame_name);
    if (s->frame_) {
        s->texture_rect_ = s->frame_->rect;
        s->setContentSize(s->frame_->size_points);
    }
    return s;
}

std::unique_ptr<Sprite> Sprite::create(const std::string& file) {
    std::unique_ptr<Sprite> s(new Sprite());
    s->picture_ = file;
    if (Texture* t = TextureCache::instance().addImage(file)) {
        const float scale = Director::instance().getContentScaleFactor();
        // The content size is in points but the texture rectangle stays in pixels: 200 pixels at
        // scale 2 make 100 points.
        const Size points{static_cast<float>(t->width) / scale, static_cast<float>(t->height) / scale};
        // Keyed by the texture's own path, so different file names that lead to one texture share
        // a frame. The reference lets the assignment below update the map entry.
        std::weak_ptr<const SpriteFrame>& slot = fileFrames()[t->path];
        std::shared_ptr<const SpriteFrame> f = slot.lock();
        // A freed frame, or one made at another scale or picture size, is replaced. Sprites
        // holding the old frame keep it.
        if (!f || f->size_points.width != points.width || f->size_points.height != points.height) {
            SpriteFrame made;
            made.name = file;
            made.texture_path = t->path;
            made.rect = Rect{0, 0, static_cast<float>(t->width), static_cast<float>(t->height)};
            made.size_points = points;
            f = std::make_shared<const SpriteFrame>(std::move(made));
            slot = f;
        }
        s->frame_ = f;
        s->texture_rect_ = f->rect;
        s->setContentSize(f->size_points);
    }
    return s;
}

std::unique_ptr<Sprite> Sprite::createRect(float width, float height) {
    std::unique_ptr<Sprite> s(new Sprite());
    s->rectangle_ = true;
    s->texture_rect_ = Rect{0, 0, width, height};
    s->setContentSize(Size{width, height});
    return s;
}

void Sprite::setSpriteFrame(const std::string& frame_name) {
    // An unknown frame leaves the current picture (logged once per name).
    std::shared_ptr<const SpriteFrame> f = findFrame(frame_name);
    // Setting the same frame again changes nothing, so a rectangle given to setTextureRect
    // survives it.
    if (!f || f == frame_) return;
    frame_ = std::move(f);
    picture_ = frame_name;
    // A sprite made by createRect turns into a picture sprite here.
    rectangle_ = false;
    texture_rect_ = frame_->rect;
    setContentSize(frame_->size_points);
}

void Sprite::setTextureRect(Rect r) {
    texture_rect_ = r;
    setContentSize(Size{r.width, r.height});
}

namespace detail {
// Names already reported can be logged once more after this.
void resetSpriteWarnings() { missingFrames().clear(); }
}  // namespace detail

}  // namespace eng
