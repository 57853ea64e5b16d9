// Scene-graph nodes: the base of everything the game puts on screen.
//
// Ownership: a parent owns its children. Game code creates a node with a
// factory (`Node::create()` and the kind-specific ones), hands it to
// `addChild`, which returns the raw pointer for immediate use, and finds it
// again later by name. A removed node is detached at once (it no longer draws,
// is no longer found, its actions and touch listeners stop) but is destroyed
// only at the end of the current frame, so a pointer obtained in this frame
// stays valid until the frame ends.
//
// Drawing order among siblings: ascending z; equal z in insertion order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/types.h"

namespace eng {

class Action;

enum class NodeKind : uint8_t {
    Node,
    Scene,
    Layer,
    Sprite,
    Label,
    Menu,
    MenuItem,
    Clipping,
    Draw,
    ColorLayer,
    RenderTarget,
    WebView,
    MessageBox,
};

// Stable lower-case name of a kind for dumps ("node", "sprite", "menu item", ...).
const char* nodeKindName(NodeKind kind);

class Node {
public:
    static std::unique_ptr<Node> create();
    virtual ~Node();

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeKind kind() const { return kind_; }

    // --- identity -------------------------------------------------------
    const std::string& getName() const { return name_; }
    void setName(std::string name);

    // --- tree ------------------------------------------------------------
    // Adds `child` with z-order `z`; returns it. Null in, null out.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0) {
        T* raw = child.get();
        adopt(std::unique_ptr<Node>(std::move(child)), z);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z, std::string name) {
        if (child) child->setName(std::move(name));
        return addChild(std::move(child), z);
    }

    Node* getParent() const { return parent_; }
    // Direct child with this name, first in drawing order; null when none.
    Node* getChildByName(std::string_view name) const;
    // Children in drawing order (z, then insertion order).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }

    // Detach with clean-up (actions and listeners of the whole subtree stop).
    void removeFromParent();
    void removeChildByName(std::string_view name);  // first match only
    void removeChild(Node* child);
    void removeAllChildren();

    int getLocalZOrder() const { return z_; }
    // A changed z also moves the node behind the others of its new z.
    void setLocalZOrder(int z);
    uint64_t getOrderOfArrival() const { return arrival_; }

    // --- placement --------------------------------------------------------
    Vec2 getPosition() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    float getScaleX() const { return scale_x_; }
    float getScaleY() const { return scale_y_; }
    float getScale() const { return scale_x_; }  // the uniform scale (x)
    void setScale(float s) { scale_x_ = scale_y_ = s; }
    void setScale(float sx, float sy) { scale_x_ = sx; scale_y_ = sy; }
    void setScaleX(float sx) { scale_x_ = sx; }
    void setScaleY(float sy) { scale_y_ = sy; }

    float getRotation() const { return rotation_; }  // degrees, clockwise
    void setRotation(float degrees) { rotation_ = degrees; }

    Vec2 getAnchorPoint() const { return anchor_; }  // 0..1 of the content size
    void setAnchorPoint(Vec2 a) { anchor_ = a; }

    Size getContentSize() const { return content_size_; }  // unscaled, design points
    virtual void setContentSize(Size s) { content_size_ = s; }

    // --- look ------------------------------------------------------------
    uint8_t getOpacity() const { return opacity_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // True when this node and every ancestor are visible.
    bool isVisibleInTree() const;

    bool isFlippedX() const { return flip_x_; }
    bool isFlippedY() const { return flip_y_; }
    void setFlippedX(bool f) { flip_x_ = f; }
    void setFlippedY(bool f) { flip_y_ = f; }

    Color3B getColor() const { return color_; }
    virtual void setColor(Color3B c) { color_ = c; }

    // --- transforms --------------------------------------------------------
    // Local space (origin at the bottom-left of the content box) to the
    // parent's space, and to the running scene's space (design points).
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    // Bounding box in the parent's space.
    Rect getBoundingBox() const;

    // --- actions ------------------------------------------------------------
    // Starts `action` on this node at once (its first step is in the next
    // frame's action step); the engine holds it until it finishes, is
    // stopped, or the node is removed or destroyed.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    size_t getNumberOfRunningActions() const;

    // A paused node's actions and touch listeners do not run (its subtree too).
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Own pause: this node's actions, scheduled update, touch and key
    // listeners stop, but not its children's. The message box pauses every
    // node below the running scene one by one this way (pauseDescendants),
    // so that the box, added afterwards, stays live.
    void setOwnPaused(bool p) { own_paused_ = p; }
    bool isOwnPaused() const { return own_paused_; }
    // True when this node is paused on its own, or it or an ancestor is paused.
    bool isPausedInTree() const;

    // True while the node is in a tree below the running scene.
    bool isRunning() const;

    // --- per-frame update ----------------------------------------------------
    // After scheduleUpdate() the director calls update() once per frame (step 3
    // of the frame), while the node is in the running scene and not paused.
    // Removal unschedules.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return update_scheduled_; }
    virtual void update(float dt) { (void)dt; }

protected:
    explicit Node(NodeKind kind);

private:
    void adopt(std::unique_ptr<Node> child, int z);
    // Where `child` stands in ordered_ (it must be a child); the list is
    // sorted by (z, arrival), so a binary search finds it.
    size_t orderIndex(const Node* child) const;
    void insertOrdered(Node* child);
    bool eraseOrdered(const Node* child);  // false when it was not listed
    void cleanupSubtree();

    NodeKind kind_;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    // Drawing order, kept sorted as children come, go and change z (a long
    // run adds and removes effect sprites every frame: a re-sort each time
    // cost more than the game).
    std::vector<Node*> ordered_;
    // Name hash -> the children of that hash in drawing order, built once a
    // node holds many children (the machine layer holds hundreds, and every
    // running effect looks its sprite up by name each frame).
    using NameIndex = std::unordered_map<uint32_t, std::vector<Node*>>;
    std::unique_ptr<NameIndex> by_name_;
    uint32_t name_hash_;
    void indexAdd(Node* child);
    void indexRemove(const Node* child);
    int z_ = 0;
    uint64_t arrival_ = 0;

    Vec2 position_{};
    float scale_x_ = 1.0f;
    float scale_y_ = 1.0f;
    float rotation_ = 0.0f;
    Vec2 anchor_{0.0f, 0.0f};
    Size content_size_{};
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool flip_x_ = false;
    bool flip_y_ = false;
    bool paused_ = false;
    bool own_paused_ = false;
    bool update_scheduled_ = false;
    Color3B color_{};

protected:
    // Kind-specific constructors set their own default anchor (sprites: centre).
    void setDefaultAnchor(Vec2 a) { anchor_ = a; }
};

// Own pause (or its end) of every node below `root`, down to the leaves;
// `root` itself is left as it is. Called by the message box on the running
// scene when it opens and when it closes.
void pauseDescendants(Node* root);
void resumeDescendants(Node* root);

// Nodes in the tree below `root`, `root` itself not counted (the state
// report; the soak compares it between spins to find nodes left behind).
size_t countDescendants(const Node* root);

// The root of what is drawn; the director runs one scene at a time.
class Scene : public Node {
public:
    static std::unique_ptr<Scene> create();  // content size = visible size
protected:
    Scene();
};

// A full-screen grouping node; the game's master layer derives from it.
class Layer : public Node {
public:
    static std::unique_ptr<Layer> create();
    // Called once by the creator after construction; derived layers build
    // their content here. Returns false when the layer cannot be built.
    virtual bool init();

protected:
    Layer();
    explicit Layer(NodeKind kind);
};

}  // namespace eng
