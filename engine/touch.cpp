// Single-touch dispatch (step 1 of the frame).
//
// A touch that begins goes to the first taker in reverse drawing order over
// the whole running scene: a pressable menu item whose box holds the point, or
// a listener whose began handler returns true. That taker owns the touch
// until it ends. Removed nodes live until the end of the frame, so the
// candidates gathered before the handlers run stay valid while they run.
#include "engine/touch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/director.h"
#include "engine/engine_internal.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"

namespace eng {
namespace {

struct Listener {
    Node* owner;
    TouchHandlers handlers;
};

struct TouchState {
    std::vector<std::shared_ptr<Listener>> listeners;  // in registration order
    std::vector<Node*> candidates;                      // reused for every began
    std::vector<std::shared_ptr<Listener>> owned_by;    // reused per candidate
    MenuItem* item = nullptr;                           // owner of the touch, or
    std::shared_ptr<Listener> listener;                 // this one
};

TouchState& state() {
    static auto* s = new TouchState;
    return *s;
}

// Reverse of drawing order: children above (z >= 0) last-drawn first, the
// node itself, then the children below it.
void gatherTopFirst(Node* n, std::vector<Node*>& out) {
    const std::vector<Node*>& kids = n->getChildren();
    size_t i = kids.size();
    while (i > 0 && kids[i - 1]->getLocalZOrder() >= 0) gatherTopFirst(kids[--i], out);
    out.push_back(n);
    while (i > 0) gatherTopFirst(kids[--i], out);
}

bool pressable(const MenuItem* item) { return item->isPressable(); }

bool hits(const Node* n, Vec2 world) {
    const Vec2 p = n->convertToNodeSpace(world);
    const Size s = n->getContentSize();
    return Rect{0, 0, s.width, s.height}.contains(p);
}

void releaseCurrent() {
    TouchState& s = state();
    if (s.item) s.item->setPressed(false);
    s.item = nullptr;
    s.listener.reset();
}

void began(Scene* scene, Vec2 p) {
    TouchState& s = state();
    releaseCurrent();  // single touch: a new one replaces an unfinished one
    s.candidates.clear();
    gatherTopFirst(scene, s.candidates);
    for (size_t i = 0; i < s.candidates.size(); ++i) {
        Node* n = s.candidates[i];
        if (n->kind() == NodeKind::MenuItem) {
            auto* item = static_cast<MenuItem*>(n);
            if (pressable(item) && hits(item, p)) {
                s.item = item;
                item->setPressed(true);
                return;
            }
        }
        if (!n->isRunning() || n->isPausedInTree()) continue;
        s.owned_by.clear();
        for (const auto& l : s.listeners) {
            if (l->owner == n) s.owned_by.push_back(l);
        }
        for (size_t k = 0; k < s.owned_by.size(); ++k) {
            std::shared_ptr<Listener> l = s.owned_by[k];
            if (!l->owner || !l->handlers.began) continue;  // dropped by an earlier handler
            if (l->handlers.began(p)) {
                if (l->owner) s.listener = l;  // unless it dropped itself
                s.owned_by.clear();
                return;
            }
        }
        s.owned_by.clear();
    }
}

void moved(Vec2 p) {
    TouchState& s = state();
    if (s.item) {
        s.item->setPressed(pressable(s.item) && hits(s.item, p));
    } else if (s.listener) {
        std::shared_ptr<Listener> l = s.listener;
        if (l->owner && !l->owner->isPausedInTree() && l->handlers.moved) l->handlers.moved(p);
    }
}

void ended(Vec2 p) {
    TouchState& s = state();
    MenuItem* item = s.item;
    std::shared_ptr<Listener> l = std::move(s.listener);
    s.item = nullptr;
    s.listener.reset();
    if (item) {
        item->setPressed(false);
        if (pressable(item) && hits(item, p)) item->activate();
    } else if (l) {
        if (l->owner && !l->owner->isPausedInTree() && l->handlers.ended) l->handlers.ended(p);
    }
}

}  // namespace

void addTouchListener(Node* owner, TouchHandlers handlers) {
    if (!owner) {
        log("touch listener without an owner node ignored");
        return;
    }
    state().listeners.push_back(std::make_shared<Listener>(Listener{owner, std::move(handlers)}));
}

void removeTouchListeners(Node* owner) {
    TouchState& s = state();
    if (s.item == owner) s.item = nullptr;
    if (s.listener && s.listener->owner == owner) s.listener.reset();
    if (s.listeners.empty()) return;
    for (auto& l : s.listeners) {
        if (l->owner == owner) l->owner = nullptr;  // a handler running now sees it gone
    }
    s.listeners.erase(std::remove_if(s.listeners.begin(), s.listeners.end(),
                                     [](const std::shared_ptr<Listener>& l) { return l->owner == nullptr; }),
                      s.listeners.end());
}

bool touchReaches(const MenuItem* item) {
    if (!item || !pressable(item)) return false;
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return false;
    const Size s = item->getContentSize();
    const Vec2 centre = item->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
    std::vector<Node*> nodes;
    gatherTopFirst(scene, nodes);
    for (Node* n : nodes) {
        if (n == item) return true;
        if (n->kind() != NodeKind::MenuItem) continue;
        const auto* above = static_cast<const MenuItem*>(n);
        if (pressable(above) && hits(above, centre)) return false;
    }
    return false;
}

namespace detail {

void dispatchTouch(Scene* scene, const PlatformEvent& e) {
    switch (e.kind) {
        case PlatformEvent::TouchBegan:
            if (scene) began(scene, e.point);
            break;
        case PlatformEvent::TouchMoved: moved(e.point); break;
        case PlatformEvent::TouchEnded: ended(e.point); break;
        default: break;
    }
}

void resetTouch() {
    TouchState& s = state();
    s.item = nullptr;
    s.listener.reset();
    for (auto& l : s.listeners) l->owner = nullptr;
    s.listeners.clear();
    s.candidates.clear();
}

}  // namespace detail
}  // namespace eng
