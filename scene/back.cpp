/*
 * Builds a named background sprite under the owner node and shifts it sideways a little per call.
 * No sprite pointer is kept: the picture is found by node_name each time, and the sway state lives
 * in the object, so it outlasts a picture swap. initBack must come first, because the later calls
 * work on the owner and base position it stores.
 */
#include "scene/back.h"

#include "engine/sprite.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"


namespace {

constexpr int kBackZ = 1;
constexpr float kSwayUnits = 30.0f;    // amplitude in layout units (x view_ajust_w)
constexpr float kSwayFrames = 480.0f;  // frames from the centre to one side

// Uniform scale that makes the picture fill the screen height.
float heightFillScale(const eng::Sprite* sprite) {
    const float h = sprite->getContentSize().height;
    return h > 0.0f ? display_size_h / h : 1.0f;  // a missing frame has no size
}

eng::Sprite* createBackImage(eng::Node* parent, const std::string& picture, const std::string& name, float x,
                             float y) {
    eng::Sprite* sprite = entrySprite(parent, picture, name, x, y, kBackZ, false, false);
    if (sprite) sprite->setScale(heightFillScale(sprite));
    return sprite;
}

}  // namespace

Back::~Back() = default;

void Back::initBack(eng::Node* parent, const std::string& picture, float x, float y) {
    owner = parent;
    base_x = x;
    base_y = y;
    sway_offset_x = 0.0f;
    sway_offset_y = 0.0f;
    sway_direction = 1;
    createBackImage(owner, picture, node_name, x, y);
}

void Back::changeBack(const std::string& picture) {
    if (!owner) return;
    // Used only when no picture is found under the name; otherwise the old one's position is taken
    // over, so the swap shows no jump.
    eng::Vec2 at{base_x + sway_offset_x, base_y + sway_offset_y};
    if (eng::Node* old = owner->getChildByName(node_name)) {
        at = old->getPosition();
        owner->removeChild(old);
    }
    createBackImage(owner, picture, node_name, at.x, at.y);
}

void Back::moveBack() {
    const float amplitude = view_ajust_w * kSwayUnits;
    // With view_ajust_w at 0.5 the amplitude is 15 points and the step 0.03125, so a full
    // side-to-side pass takes about 960 calls.
    const float step = amplitude / kSwayFrames;
    if (sway_direction < 1) {
        sway_offset_x -= step;
        if (sway_offset_x < -amplitude) {
            sway_offset_x = -amplitude;
            sway_direction = 1;
        }
    } else {
        sway_offset_x += step;
        if (sway_offset_x > amplitude) {
            sway_offset_x = amplitude;
            sway_direction = -1;
        }
    }
    setSpritePosXY(owner, node_name, base_x + sway_offset_x, base_y + sway_offset_y);
}
