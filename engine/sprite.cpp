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
    static auto* s = new std::set<std::string>;
    return *s;
}

// Whole-picture frames of file sprites, by texture path. Map nodes never move,
// and entries are never dropped, so sprites may keep pointing at them.
std::map<std::string, SpriteFrame>& fileFrames() {
    static auto* m = new std::map<std::string, SpriteFrame>;
    return *m;
}

const SpriteFrame* findFrame(const std::string& name) {
    const SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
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
        SpriteFrame& f = fileFrames()[t->path];
        f.name = file;
        f.texture_path = t->path;
        f.rect = Rect{0, 0, static_cast<float>(t->width), static_cast<float>(t->height)};
        f.rotated = false;
        f.size_points = Size{static_cast<float>(t->width) / scale, static_cast<float>(t->height) / scale};
        s->frame_ = &f;
        s->texture_rect_ = f.rect;
        s->setContentSize(f.size_points);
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
    if (frame_ && picture_ == frame_name) return;
    // An unknown frame leaves the current picture (logged once per name).
    const SpriteFrame* f = findFrame(frame_name);
    if (!f) return;
    frame_ = f;
    picture_ = frame_name;
    rectangle_ = false;
    texture_rect_ = f->rect;
    setContentSize(f->size_points);
}

void Sprite::setTextureRect(Rect r) {
    texture_rect_ = r;
    setContentSize(Size{r.width, r.height});
}

namespace detail {
void resetSpriteWarnings() { missingFrames().clear(); }
}  // namespace detail

}  // namespace eng
