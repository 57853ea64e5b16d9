// Node tree, transforms and the removal rules (detach now, destroy at frame end).
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine_internal.h"
#include "engine/keys.h"
#include "engine/touch.h"

namespace eng {
namespace {

// One counter for all parents, so arrival numbers stay unique even when a node changes parent. A
// node that was never added or re-ordered still has 0.
uint64_t g_next_arrival = 1;

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// FNV-1a: cheap, and equal names always hash equal, which is all a lookup needs.
constexpr uint32_t nameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed and
        // hash differently there.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// Nodes start with this hash, the one setName("") also gives, so unnamed children are indexed and
// found like the rest.
constexpr uint32_t kEmptyNameHash = nameHash({});

// Children a node holds before it keeps an index of their names.
constexpr size_t kIndexFrom = 32;

}  // namespace

const char* nodeKindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Node: return "node";
        case NodeKind::Scene: return "scene";
        case NodeKind::Layer: return "layer";
        case NodeKind::Sprite: return "sprite";
        case NodeKind::Label: return "label";
        case NodeKind::Menu: return "menu";
        case NodeKind::MenuItem: return "menu item";
        case NodeKind::Clipping: return "clipping";
        case NodeKind::Draw: return "draw";
        case NodeKind::ColorLayer: return "colour layer";
        case NodeKind::RenderTarget: return "render target";
        case NodeKind::WebView: return "web view";
        case NodeKind::MessageBox: return "message box";
    }
    // Reached only by a value outside the enum. There is no default case, so compilers can warn
    // about a kind missing above.
    return "unknown";
}

std::unique_ptr<Node> Node::create() { return std::unique_ptr<Node>(new Node(NodeKind::Node)); }

Node::Node(NodeKind kind) : kind_(kind), name_hash_(kEmptyNameHash) {}

void Node::setName(std::string name) {
    // Not listed while its parent takes all its children out (removeAllChildren).
    bool listed = false;
    if (parent_ && parent_->by_name_) {
        const size_t at = parent_->orderIndex(this);
        listed = at < parent_->ordered_.size() && parent_->ordered_[at] == this;
    }
    // The index is keyed by the name's hash: the node has to leave its old bucket before the hash
    // changes, and join the new one after.
    if (listed) parent_->indexRemove(this);
    name_ = std::move(name);
    name_hash_ = nameHash(name_);
    if (listed) parent_->indexAdd(this);
}

Node::~Node() {
    // The derived part is gone already, so actions are dropped without their
    // stop() (which may call back into a sprite).
    detail::dropActionsOf(this);
    removeTouchListeners(this);
    removeKeyListeners(this);
    if (update_scheduled_) Director::instance().unscheduleUpdate(this);
    // Children go with their parent; they must not look back at it.
    for (auto& c : children_) c->parent_ = nullptr;
}

// --- tree ---------------------------------------------------------------------

void Node::adopt(std::unique_ptr<Node> child, int z) {
    if (!child) return;
    // z and arrival form the sort key, so both are set before insertOrdered places the node.
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = g_next_arrival++;
    Node* raw = child.get();
    // children_ owns the nodes in the order they were added; ordered_ holds plain pointers to the
    // same nodes in drawing order.
    children_.push_back(std::move(child));
    insertOrdered(raw);
}

namespace {
// Drawing order: ascending z, then arrival (unique, so the order is total).
bool drawsBefore(const Node* l, int z, uint64_t arrival) {
    // For example, z 0 with arrival 9 draws before z 1 with arrival 3; at equal z, arrival 3 draws
    // before 9.
    if (l->getLocalZOrder() != z) return l->getLocalZOrder() < z;
    return l->getOrderOfArrival() < arrival;
}
}  // namespace

size_t Node::orderIndex(const Node* child) const {
    // Searches by the child's current z and arrival, not by pointer, so these must not change
    // while it is listed. For an unlisted child the result is only the place where it would go,
    // possibly the end, and callers must compare the slot.
    const auto it = std::lower_bound(ordered_.begin(), ordered_.end(), child, [](const Node* l, const Node* c) {
        return drawsBefore(l, c->z_, c->arrival_);
    });
    return static_cast<size_t>(it - ordered_.begin());
}

void Node::insertOrdered(Node* child) {
    // A new arrival goes behind every sibling of its z: usually at the end.
    size_t at = ordered_.size();
    // With z values 0, 0, 5, a new child of z 5 is appended without a search, while one of z 0
    // goes to index 2, before the 5.
    if (!ordered_.empty() && !drawsBefore(ordered_.back(), child->z_, child->arrival_)) at = orderIndex(child);
    ordered_.insert(ordered_.begin() + static_cast<std::ptrdiff_t>(at), child);
    if (by_name_) {
        indexAdd(child);
    } else if (ordered_.size() >= kIndexFrom) {
        // Built when the 32nd child arrives. That child is already in ordered_, so the loop covers
        // it too. The index stays when the count falls again; removeAllChildren drops it.
        by_name_ = std::make_unique<NameIndex>();
        for (Node* c : ordered_) (*by_name_)[c->name_hash_].push_back(c);  // in drawing order
    }
}

void Node::indexAdd(Node* child) {
    std::vector<Node*>& bucket = (*by_name_)[child->name_hash_];
    // Walks back from the end to keep the bucket in drawing order, so the first name match in it
    // is also the first one drawn.
    auto at = bucket.end();
    while (at != bucket.begin() && !drawsBefore(*(at - 1), child->z_, child->arrival_)) --at;
    bucket.insert(at, child);
}

void Node::indexRemove(const Node* child) {
    // Uses the child's present hash, so this must run before a rename changes it.
    const auto it = by_name_->find(child->name_hash_);
    if (it == by_name_->end()) return;
    std::vector<Node*>& bucket = it->second;
    bucket.erase(std::remove(bucket.begin(), bucket.end(), child), bucket.end());
    // Effect sprites carry an entry's number in their name: keep only names in use.
    if (bucket.empty()) by_name_->erase(it);
}

bool Node::eraseOrdered(const Node* child) {
    const size_t at = orderIndex(child);
    // The slot must hold this very child; otherwise nothing is erased and the caller learns that
    // it was not listed.
    if (at >= ordered_.size() || ordered_[at] != child) return false;
    ordered_.erase(ordered_.begin() + static_cast<std::ptrdiff_t>(at));
    if (by_name_) indexRemove(child);
    return true;
}

const std::vector<Node*>& Node::getChildren() const { return ordered_; }

Node* Node::getChildByName(std::string_view name) const {
    const uint32_t h = nameHash(name);
    if (by_name_) {
        const auto it = by_name_->find(h);
        if (it == by_name_->end()) return nullptr;
        for (Node* c : it->second) {
            // Different names can share a hash, so the name itself decides.
            if (c->name_ == name) return c;
        }
        return nullptr;
    }
    for (Node* c : ordered_) {
        // Comparing the integers first spares a string comparison for nearly every other child.
        if (c->name_hash_ == h && c->name_ == name) return c;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    // An unchanged z keeps the arrival number too, so the node does not move behind its siblings.
    if (z == z_) return;
    // Not listed while its parent takes all its children out: nothing to move.
    const bool listed = parent_ && parent_->eraseOrdered(this);
    // The sort key changes only while the node is off the list; otherwise the binary search could
    // no longer find it.
    z_ = z;
    // A re-ordered node goes behind the others of its new z, as if added again.
    arrival_ = g_next_arrival++;
    if (listed) parent_->insertOrdered(this);
}

void Node::cleanupSubtree() {
    // Children are cleaned before their parent. The nodes are still whole here, so actions are
    // stopped properly, not just dropped as in the destructor.
    for (auto& c : children_) c->cleanupSubtree();
    detail::stopActionsOf(this);
    removeTouchListeners(this);
    removeKeyListeners(this);
    unscheduleUpdate();
}

void Node::removeChild(Node* child) {
    if (!child) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Ownership is taken out first, since erasing a filled slot would destroy the node at once.
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    // Needs the node alive and its z and arrival unchanged, as the search reads them.
    eraseOrdered(child);
    owned->parent_ = nullptr;
    owned->cleanupSubtree();
    // Handed over last, already detached and cleaned up; code still holding the pointer can use it
    // until the frame ends.
    Director::instance().destroyLater(std::move(owned));
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeChildByName(std::string_view name) {
    if (Node* c = getChildByName(name)) removeChild(c);
}

void Node::removeAllChildren() {
    // Taken out first, so clean-up code that looks at this node sees no children.
    std::vector<std::unique_ptr<Node>> gone;
    gone.swap(children_);
    ordered_.clear();
    by_name_.reset();
    for (auto& c : gone) {
        c->parent_ = nullptr;
        c->cleanupSubtree();
    }
    // A second loop, so that the whole group is detached and cleaned before the first node is
    // handed over.
    for (auto& c : gone) Director::instance().destroyLater(std::move(c));
}

// --- state ----------------------------------------------------------------------

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

bool Node::isPausedInTree() const {
    // An own pause counts only for the node itself. The climb below looks at paused_ alone, so an
    // own-paused parent does not pause its children.
    if (own_paused_) return true;
    for (const Node* n = this; n; n = n->parent_) {
        if (n->paused_) return true;
    }
    return false;
}

bool Node::isRunning() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // The climb ends at the topmost node, so the running scene itself counts as running, and a
    // detached subtree does not.
    const Node* scene = Director::instance().getRunningScene();
    return scene != nullptr && root == scene;
}

void pauseDescendants(Node* root) {
    if (!root) return;
    for (Node* c : root->getChildren()) {
        // Marks the nodes present now; a child added later starts unpaused.
        c->setOwnPaused(true);
        pauseDescendants(c);
    }
}

void resumeDescendants(Node* root) {
    if (!root) return;
    for (Node* c : root->getChildren()) {
        // The flag is not a count: one call ends the own pause however often it was set.
        c->setOwnPaused(false);
        resumeDescendants(c);
    }
}

size_t countDescendants(const Node* root) {
    if (!root) return 0;
    size_t n = 0;
    // Each child counts as 1 plus what lies below it: two children, one of them with three leaves,
    // give 1 + 4 = 5.
    for (const Node* c : root->getChildren()) n += 1 + countDescendants(c);
    return n;
}

// --- transforms -------------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    // translate(position) * rotate(-rotation) * scale * translate(-anchor in points);
    // the rotation is clockwise on a y-up screen.
    const float rad = rotation_ * kDegToRad;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    Affine m;
    // (a, b) is where the local x axis points and (c, d) the y axis. At 90 degrees and scale 1, x
    // becomes (0, -1), pointing down, which is the clockwise turn.
    m.a = cs * scale_x_;
    m.b = -sn * scale_x_;
    m.c = sn * scale_y_;
    m.d = cs * scale_y_;
    const float ax = anchor_.x * content_size_.width;
    const float ay = anchor_.y * content_size_.height;
    // Shifts the node so that its anchor lands on the position. A 100 x 40 node at (200, 100),
    // centre anchor, scale 2 and no rotation gets tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 20 =
    // 60.
    m.tx = position_.x - (m.a * ax + m.c * ay);
    m.ty = position_.y - (m.b * ax + m.d * ay);
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    // Works outward from this node, and the root's own transform is included. Nothing is cached,
    // so the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) m = m.then(p->nodeToParentTransform());
    return m;
}

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }

Rect Node::getBoundingBox() const {
    const Affine m = nodeToParentTransform();
    // All four corners are needed because rotation can make any of them the outermost. A 100 x 40
    // node turned 90 degrees about a bottom-left anchor at (0, 0) gives x 0, y -100, width 40,
    // height 100. Children are not included.
    const Vec2 corners[4] = {m.apply({0, 0}), m.apply({content_size_.width, 0}),
                             m.apply({0, content_size_.height}),
                             m.apply({content_size_.width, content_size_.height})};
    // Starts from a real corner; starting from zero would stretch the box to the parent's origin.
    float minx = corners[0].x, maxx = corners[0].x, miny = corners[0].y, maxy = corners[0].y;
    for (const Vec2& c : corners) {
        minx = std::min(minx, c.x);
        maxx = std::max(maxx, c.x);
        miny = std::min(miny, c.y);
        maxy = std::max(maxy, c.y);
    }
    return Rect{minx, miny, maxx - minx, maxy - miny};
}

// --- actions and updates ------------------------------------------------------------

Action* Node::runAction(std::unique_ptr<Action> action) { return detail::addAction(this, std::move(action)); }

void Node::stopAllActions() { detail::stopActionsOf(this); }

size_t Node::getNumberOfRunningActions() const { return detail::countActionsOf(this); }

void Node::scheduleUpdate() {
    // The flag keeps the node from being registered twice with the director.
    if (update_scheduled_) return;
    update_scheduled_ = true;
    Director::instance().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    // Makes repeated calls harmless, so clean-up can call this for nodes that were never
    // scheduled.
    if (!update_scheduled_) return;
    update_scheduled_ = false;
    Director::instance().unscheduleUpdate(this);
}

// --- Scene and Layer ------------------------------------------------------------------

std::unique_ptr<Scene> Scene::create() { return std::unique_ptr<Scene>(new Scene()); }

// The size is copied once, here, so the director must know the visible size before a scene is
// created.
Scene::Scene() : Node(NodeKind::Scene) { setContentSize(Director::instance().getVisibleSize()); }

std::unique_ptr<Layer> Layer::create() {
    std::unique_ptr<Layer> layer(new Layer());
    // Called after construction because a virtual call inside a constructor would not reach a
    // derived init. On failure the layer is destroyed and the caller gets null.
    if (!layer->init()) return nullptr;
    return layer;
}

Layer::Layer() : Layer(NodeKind::Layer) {}

Layer::Layer(NodeKind kind) : Node(kind) { setContentSize(Director::instance().getVisibleSize()); }

bool Layer::init() { return true; }

namespace detail {

void cleanupTree(Node* n) {
    if (!n) return;
    // Does the work of cleanupSubtree from outside the class. The nodes stay linked and alive;
    // only their actions, listeners and updates end.
    for (Node* c : n->getChildren()) cleanupTree(c);
    n->stopAllActions();
    removeTouchListeners(n);
    removeKeyListeners(n);
    n->unscheduleUpdate();
}

}  // namespace detail
}  // namespace eng
