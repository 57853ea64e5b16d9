/*
 * Stands in for a real platform: it fakes a display, replays queued events and counts or records
 * what the engine asks for, so a test can check it afterwards. A test sets the display size and
 * queues events first, then openDisplay and pollEvents hand them to the engine. Each draw counts a
 * frame and, with recording on, walks the node tree through visit to rebuild the list of draw
 * records. The file also supplies null factories for back ends that are not built in.
 */
#include "engine/backends/headless/headless_backend.h"

#include "engine/label.h"
#include "engine/extra_nodes.h"
#include "engine/sprite.h"

namespace eng {

bool HeadlessBackend::openDisplay(const std::string& title, int& width_px, int& height_px) {
    title_ = title;
    width_px = width_px_;
    height_px = height_px_;
    return true;
}

void HeadlessBackend::pollEvents(const std::function<void(const PlatformEvent&)>& sink) {
    if (platform_events_.empty()) return;
    for (const PlatformEvent& e : platform_events_) sink(e);
    platform_events_.clear();
}

void HeadlessBackend::draw(Scene* scene) {
    ++frames_drawn_;
    if (!record_draws_) return;
    // The list is emptied first, so it holds one frame at most; a null scene leaves it empty.
    draws_.clear();
    if (scene) visit(scene);
}

// Drawing order: children below (z < 0), the node, children above.
void HeadlessBackend::visit(const Node* n) {
    // A hidden node hides its whole subtree.
    if (!n->isVisible()) return;
    const std::vector<Node*>& kids = n->getChildren();
    size_t i = 0;
    // Stops at the first child with z >= 0, so it relies on children sorted by z: with -2, -1, 0,
    // 3 the first two come before the node.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visit(kids[i]);

    DrawRecord r{n->kind(), n, n->getName(), {}, {}, n->getContentSize(), n->getOpacity(), n->getColor(),
                 kBlendNormal};
    bool drawn = false;
    switch (n->kind()) {
        case NodeKind::Sprite: {
            auto* s = static_cast<const Sprite*>(n);
            // A sprite without a picture leaves no record, but its children are still visited.
            if (s->hasPicture()) {
                drawn = true;
                if (!s->isRectangle()) r.content = s->getPictureName();
                r.blend = s->getBlendFunc();
            }
            break;
        }
        case NodeKind::Label: {
            auto* l = static_cast<const Label*>(n);
            drawn = true;
            r.content = l->getString();
            const Color4B c = l->getTextColor();
            r.color = Color3B{c.r, c.g, c.b};
            break;
        }
        case NodeKind::ColorLayer: drawn = true; break;
        default: break;
    }
    if (drawn) {
        const Size s = n->getContentSize();
        const Vec2 a = n->getAnchorPoint();
        // The anchor is a fraction of the size: 0.5, 0.5 on 100 x 40 gives the local point 50, 20.
        r.world = n->convertToWorldSpace(Vec2{a.x * s.width, a.y * s.height});
        draws_.push_back(std::move(r));
    }

    // Carries on from where the first loop stopped, so no child is visited twice.
    for (; i < kids.size(); ++i) visit(kids[i]);
}

void HeadlessBackend::capture(Scene*, int width, int height, std::vector<uint8_t>& rgba) {
    ++captures_;
    // Widened before multiplying so a large picture cannot overflow int; a zero or negative side
    // gives an empty buffer.
    const size_t n = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    rgba.assign(n * 4, 128);
    for (size_t i = 0; i < n; ++i) rgba[i * 4 + 3] = 255;
}

void HeadlessBackend::textureLoaded(Texture&, DecodedImage*) { ++textures_loaded_; }

void HeadlessBackend::textureReleased(Texture&) { ++textures_released_; }

void HeadlessBackend::showAlert(const std::string& message, const std::string& title) {
    alerts_.push_back(Alert{message, title});
}

std::unique_ptr<Backend> createHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

#ifndef SLOT_HAVE_SDL
std::unique_ptr<Backend> createSdlBackend() { return nullptr; }
void showDesktopMessage(const std::string&, const std::string&) {}
#endif
#ifndef SLOT_HAVE_WEB
std::unique_ptr<Backend> createWebBackend() { return nullptr; }
#endif

}  // namespace eng
