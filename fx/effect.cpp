// Effect pool: the entry record's sprite operations, the shared screen fade
// scripts, the free-entry search and the per-frame dispatch.
#include "fx/effect.h"

#include <algorithm>

#include "app/slot.h"
#include "engine/action.h"
#include "engine/extra_nodes.h"
#include "scene/sprite_helpers.h"


namespace {

constexpr eng::BlendFunc kBlendSrcAlphaBoth{eng::kBlendSrcAlpha, eng::kBlendSrcAlpha};
constexpr int kAnimationLoops = 999;

eng::BlendFunc blendFor(int blend) {
    if (blend == 1) return eng::kBlendAdditive;
    if (blend == 2) return kBlendSrcAlphaBoth;
    return eng::kBlendNormal;
}

eng::Node* child(eng::Node* parent, const std::string& name) {
    return parent ? parent->getChildByName(name) : nullptr;
}

// name inside the clipping node clip_name of owner.
eng::Node* clipped(eng::Node* owner, const std::string& name, const std::string& clip_name) {
    return child(child(owner, clip_name), name);
}


// Frames 0..last_index of the list; an index past the list is cut to it.
eng::Animation frameAnimation(std::span<const char* const> frames, int last_index, float delay) {
    eng::Animation animation;
    const int last = std::min<int>(last_index, static_cast<int>(frames.size()) - 1);
    for (int i = 0; i <= last; ++i) animation.frames.emplace_back(frames[static_cast<size_t>(i)]);
    animation.delay = delay;
    animation.loops = kAnimationLoops;
    animation.restore = true;
    return animation;
}

eng::Sprite* addAnimated(eng::Node* parent, std::span<const char* const> frames, const std::string& name,
                         int last_index, bool visible, float x, float y, int z, bool additive, float scale,
                         float rotation, float opacity, float delay) {
    if (!parent || frames.empty()) return nullptr;
    eng::Sprite* sprite = addFramePicture(parent, frames[0], name, visible, x, y, z,
                                     additive ? eng::kBlendAdditive : eng::kBlendNormal, scale, rotation, opacity);
    if (sprite && last_index > 0) sprite->runAction(eng::animate(frameAnimation(frames, last_index, delay)));
    return sprite;
}

// A clipping node at (x, y) whose window is a width x height rectangle
// centred on it.
eng::Node* addClip(eng::Node* owner, const std::string& clip_name, float x, float y, int z, float width,
                   float height) {
    if (!owner) return nullptr;
    auto clip = eng::ClippingNode::create(eng::Sprite::createRect(width, height));
    clip->setInverted(false);
    clip->setAlphaThreshold(0.0f);
    clip->setPosition(x, y);
    clip->setName(clip_name);
    return owner->addChild(std::move(clip), z);
}

eng::Sprite* addSquare(eng::Node* owner, const std::string& name, bool visible, float x, float y, int z,
                       float scale, float rotation, float opacity, float width, float height, int rgb) {
    eng::Sprite* square = entrySquare(owner, name, x, y, width, height, rgb, rgb, rgb, opacity, z);
    if (square) {
        square->setVisible(visible);
        square->setScale(scale);
        square->setRotation(rotation);
    }
    return square;
}

// Screen fade: 10 frames in, an optional hold, 10 frames out.
enum FadeStep : unsigned {
    kFadeStepIn = 1,
    kFadeStepHold = 2,
    kFadeStepOut = 3,
};
constexpr int kFadeRampFrames = 10;  // frames of the ramp up and of the ramp down
constexpr int kFadeHoldTail = 19;    // hold lasts time_frames - 19 frames

}  // namespace

Effect::~Effect() = default;

// --- pool ----------------------------------------------------------------------------

int getEffectNo() {
    for (int i = 0; i < kEffectPoolSize; ++i) {
        if (!effect[i].active_flag) return i;
    }
    return kEffectPoolSize - 1;
}

void Effect::chackObject() {
    if (!active_flag) return;
    eng::Node* scene = Slot::getSlotScene();
    eng::Node* hud = Slot::getUILayer();
    const bool long_lived = owner != nullptr && (owner == scene || owner == hud);
    if (long_lived) return;
    active_flag = false;
    owner = nullptr;
}

const EffectScript effect_script_tbl[kEffectScriptCount] = {
    &Effect::mainEffectDummy,  // 0  nothing
    nullptr,                   // 1  coin burst
    nullptr,                   // 2  thrown sparkle
    nullptr,                   // 3  number picture
    nullptr,                   // 4  fading circle
    nullptr,                   // 5  star hold and fade
    nullptr,                   // 6  turning flash
    nullptr,                   // 7  reel symbol above the reels
    nullptr,                   // 8  win-line light
    nullptr,                   // 9  shrinking flash
    nullptr,                   // 10 rising star
    nullptr,                   // 11 "WIN" lettering
    nullptr,                   // 12 "GET" lettering
    nullptr,                   // 13 drifting star
    nullptr,                   // 14 rising roll with stars
    nullptr,                   // 15 flashing picture
    nullptr,                   // 16 symbol pulse, free-game wait
    nullptr,                   // 17 expanding flash
    &Effect::mainEffect018,    // 18 screen fade
    nullptr,                   // 19 widening symbol
    &Effect::mainEffect020,    // 20 quick screen fade
    nullptr,                   // 21 symbol pulse
    nullptr,                   // 22 symbol pulse and move
    nullptr,                   // 23 long-symbol animation
    nullptr,                   // 24 spiral
    nullptr,                   // 25 star pop
    nullptr,                   // 26 turning light
    nullptr,                   // 27 flying coin
    nullptr,                   // 28 flying star
    nullptr,                   // 29 frame highlight
    nullptr,                   // 30 lights
    nullptr,                   // 31 running light
    nullptr,                   // 32 trail piece
    nullptr,                   // 33 long-symbol win animation
    nullptr,                   // 34 long-symbol line light
    nullptr,                   // 35 large reel symbol
    nullptr,                   // 36 shutter, lower half
    nullptr,                   // 37 shutter, upper half
    nullptr,                   // 38 jackpot multiplier display
    nullptr,                   // 39 bonus-game gate
    nullptr,                   // 40 bonus-game symbol column
    nullptr,                   // 41 jackpot number
    nullptr,                   // 42 star burst
    nullptr,                   // 43 jackpot light
    nullptr,                   // 44 operation hint
    nullptr,                   // 45 bonus-game display element
    nullptr,                   // 46 gate halves
    nullptr,                   // 47 yellow frame flash
    nullptr,                   // 48 full-screen fade
    nullptr,                   // 49 butterfly
    nullptr,                   // 50 dice blocks
    nullptr,                   // 51 dice roll
    nullptr,                   // 52 falling paper
    nullptr,                   // 53 thrown item
    nullptr,                   // 54 falling coin
    nullptr,                   // 55 arcing star
    nullptr,                   // 56 fish
    nullptr,                   // 57 reel waiting
    nullptr,                   // 58 bubbles around a wild
    nullptr,                   // 59 rising bubble
    nullptr,                   // 60 "continue" panel
    nullptr,                   // 61 dice flash
    nullptr,                   // 62 ring of sprites
    nullptr,                   // 63 ring effect
    nullptr,                   // 64 login start prompt
    nullptr,                   // 65 dice face
    nullptr,                   // 66 firework animation
    nullptr,                   // 67 high chance zone text
    nullptr,                   // 68 opening light
    nullptr,                   // 69 gliding flower
    nullptr,                   // 70 firework burst
    nullptr,                   // 71 light beam
    nullptr,                   // 72 side picture
    nullptr,                   // 73 fire
    nullptr,                   // 74 free-game text
    nullptr,                   // 75 white flash
    nullptr,                   // 76 multiplier picture
};

void runEffectPool() {
    // Never compacted while looping: an entry ends by clearing its own flag,
    // and an effect started here runs this frame if its index is higher.
    for (Effect& e : effect) {
        if (!e.active_flag || e.script_no >= kEffectScriptCount) continue;
        if (EffectScript script = effect_script_tbl[e.script_no]) (e.*script)();
    }
}


// --- scripts -------------------------------------------------------------------------

void Effect::mainEffectDummy() {}

void Effect::mainEffect018() { runScreenFade(true); }

void Effect::mainEffect020() { runScreenFade(false); }

void Effect::runScreenFade(bool hold) {
    switch (step_no) {
    case kEffectStepStart:
        active_flag = true;
        step_no = kFadeStepIn;
        frame_count = 0;
        sprite_name = "id_eff" + std::to_string(effect_no);
        scale = 1.0f;
        rotation = 0.0f;
        alpha = 0.0f;
        createEffectSquareBlack(owner, sprite_name, true, pos_x, pos_y, z_order, scale, rotation, alpha, param_a,
                                param_b);
        break;
    case kFadeStepIn:
        alpha = std::min(alpha + param_c / kFadeRampFrames, param_c);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (++frame_count > kFadeRampFrames) {
            step_no = kFadeStepHold;
            frame_count = 0;
        }
        break;
    case kFadeStepHold:
        if (hold) {
            if (++frame_count >= time_frames - kFadeHoldTail) {
                step_no = kFadeStepOut;
                frame_count = 0;
            }
            break;
        }
        step_no = kFadeStepOut;  // the quick fade goes straight on
        frame_count = 0;
        [[fallthrough]];
    case kFadeStepOut:
        alpha = std::max(alpha - param_c / kFadeRampFrames, 0.0f);
        setEffectSpriteAlpha(owner, sprite_name, alpha);
        if (++frame_count > kFadeRampFrames) {
            step_no = kEffectStepEnd;
            frame_count = 0;
        }
        break;
    case kEffectStepWaitOut:
        if (++frame_count >= time_frames) {
            step_no = kEffectStepEnd;
            frame_count = 0;
        }
        break;
    case kEffectStepEnd:
        deleteEffectSprite(owner, sprite_name);
        active_flag = false;
        step_no = 0;
        break;
    default:
        break;
    }
}

// --- sprite operations ---------------------------------------------------------------

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       bool visible, float x, float y, int z, int blend) {
    return addFramePicture(o, picture, name, visible, x, y, z, blendFor(blend), 1.0f, 0.0f, 255.0f);
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       bool visible, float x, float y, int z, bool additive, float sc, float rot,
                                       float opacity) {
    return addFramePicture(o, picture, name, visible, x, y, z, additive ? eng::kBlendAdditive : eng::kBlendNormal, sc,
                      rot, opacity);
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       bool visible, float x, float y, int z, bool additive, float sc, float rot,
                                       float opacity, bool flipX, bool flipY) {
    eng::Sprite* sprite = entryEffectSprite(o, picture, name, visible, x, y, z, additive, sc, rot, opacity);
    if (sprite) {
        sprite->setFlippedX(flipX);
        sprite->setFlippedY(flipY);
    }
    return sprite;
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, std::span<const char* const> frames, const std::string& name,
                                       int last_index, bool visible, float x, float y, int z, bool additive,
                                       float sc, float rot, float opacity, float delay) {
    return addAnimated(o, frames, name, last_index, visible, x, y, z, additive, sc, rot, opacity, delay);
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       const std::string& clip_name, bool visible, float x, float y, int z,
                                       bool additive, float width, float height) {
    eng::Node* clip = addClip(o, clip_name, x, y, z, width, height);
    return addFramePicture(clip, picture, name, visible, 0.0f, 0.0f, z,
                      additive ? eng::kBlendAdditive : eng::kBlendNormal, 1.0f, 0.0f, 255.0f);
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       const std::string& clip_name, bool visible, float x, float y, int z,
                                       bool additive, float width, float height, bool flipX, bool flipY) {
    eng::Sprite* sprite = entryEffectSprite(o, picture, name, clip_name, visible, x, y, z, additive, width, height);
    if (sprite) {
        sprite->setFlippedX(flipX);
        sprite->setFlippedY(flipY);
    }
    return sprite;
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, std::span<const char* const> frames, const std::string& name,
                                       const std::string& clip_name, int last_index, bool visible, float x, float y,
                                       int z, bool additive, float sc, float rot, float opacity, float delay,
                                       float width, float height) {
    eng::Node* clip = addClip(o, clip_name, x, y, z, width, height);
    return addAnimated(clip, frames, name, last_index, visible, 0.0f, 0.0f, z, additive, sc, rot, opacity, delay);
}

eng::Sprite* Effect::changeEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                        bool visible, float x, float y, int z, int blend, float sc, float rot,
                                        float opacity) {
    // An empty name would remove some unnamed child: only the creation runs.
    if (!name.empty() && o) o->removeChildByName(name);
    return addFramePicture(o, picture, name, visible, x, y, z, blendFor(blend), sc, rot, opacity);
}

// (x, y) is the picture's place inside the clipping node.
eng::Sprite* Effect::changeEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                        const std::string& clip_name, bool visible, float x, float y, int z,
                                        bool additive, float sc, float rot, float opacity) {
    eng::Node* clip = child(o, clip_name);
    if (!name.empty() && clip) clip->removeChildByName(name);
    return addFramePicture(clip, picture, name, visible, x, y, z, additive ? eng::kBlendAdditive : eng::kBlendNormal, sc,
                      rot, opacity);
}

eng::Sprite* Effect::createEffectSquareBlack(eng::Node* o, const std::string& name, bool visible, float x, float y,
                                             int z, float sc, float rot, float opacity, float width, float height) {
    return addSquare(o, name, visible, x, y, z, sc, rot, opacity, width, height, 0);
}

eng::Sprite* Effect::createEffectSquareWhite(eng::Node* o, const std::string& name, bool visible, float x, float y,
                                             int z, float sc, float rot, float opacity, float width, float height) {
    return addSquare(o, name, visible, x, y, z, sc, rot, opacity, width, height, 255);
}

void Effect::setEffectSprite(eng::Node* o, const std::string& name, bool visible, float x, float y, int z, float sc,
                             float rot, float opacity) {
    (void)z;  // z stays as created
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) {
        n->setPosition(x, y);
        n->setVisible(visible);
        n->setScale(sc);
        n->setRotation(rot);
        n->setOpacity(opacityByte(opacity));
    }
}

void Effect::setEffectSpriteDisp(eng::Node* o, const std::string& name, bool visible) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) n->setVisible(visible);
}

void Effect::setEffectSpriteDisp(eng::Node* o, const std::string& name, const std::string& clip_name, bool visible) {
    if (name.empty()) return;
    if (eng::Node* n = clipped(o, name, clip_name)) n->setVisible(visible);
}

void Effect::setEffectSpritePosXY(eng::Node* o, const std::string& name, float x, float y) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) n->setPosition(x, y);
}

void Effect::setEffectSpritePosXY(eng::Node* o, const std::string& name, const std::string& clip_name, float x,
                                  float y, float dx, float dy) {
    if (name.empty()) return;
    eng::Node* clip = child(o, clip_name);
    if (!clip) return;
    clip->setPosition(x - dx, y - dy);
    if (eng::Node* n = clip->getChildByName(name)) n->setPosition(dx, dy);
}

void Effect::setEffectSpriteScale(eng::Node* o, const std::string& name, float sc) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) n->setScale(sc);
}

void Effect::setEffectSpriteScale(eng::Node* o, const std::string& name, float scaleX, float scaleY) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) n->setScale(scaleX, scaleY);
}

void Effect::setEffectSpriteScale(eng::Node* o, const std::string& name, const std::string& clip_name, float sc) {
    if (name.empty()) return;
    if (eng::Node* n = clipped(o, name, clip_name)) n->setScale(sc);
}

void Effect::setEffectSpriteRotation(eng::Node* o, const std::string& name, float degrees) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) n->setRotation(degrees);
}

void Effect::setEffectSpriteRotation(eng::Node* o, const std::string& name, const std::string& clip_name,
                                     float degrees) {
    if (name.empty()) return;
    if (eng::Node* n = clipped(o, name, clip_name)) n->setRotation(degrees);
}

void Effect::setEffectSpriteAlpha(eng::Node* o, const std::string& name, float opacity) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) n->setOpacity(opacityByte(opacity));
}

void Effect::setEffectSpriteAlpha(eng::Node* o, const std::string& name, const std::string& clip_name,
                                  float opacity) {
    if (name.empty()) return;
    if (eng::Node* n = clipped(o, name, clip_name)) n->setOpacity(opacityByte(opacity));
}

void Effect::setEffectSpriteParam(eng::Node* o, const std::string& name, float sc, float rot, float opacity) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) {
        n->setScale(sc);
        n->setRotation(rot);
        n->setOpacity(opacityByte(opacity));
    }
}

void Effect::setEffectSpriteName(eng::Node* o, const std::string& name, const std::string& new_name) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) n->setName(new_name);
}

void Effect::setEffectSpriteAnchor(eng::Node* o, const std::string& name, float ax, float ay) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) n->setAnchorPoint({ax, ay});
}

void Effect::deleteEffectSprite(eng::Node* o, const std::string& name) {
    if (name.empty() || !o) return;
    o->removeChildByName(name);
}

void Effect::deleteEffectSprite(eng::Node* o, const std::string& name, const std::string& clip_name) {
    if (name.empty() || !o) return;
    if (eng::Node* clip = o->getChildByName(clip_name)) {
        clip->removeChildByName(name);
        clip->removeFromParent();
    }
}
