// Effect pool: the entry record's sprite operations, the shared screen fade
// scripts, the free-entry search and the per-frame dispatch.
#include "fx/effect.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/extra_nodes.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"


namespace {

// Multiplies both the picture and what lies behind it by the picture's alpha: at alpha 0.5 the
// result is half of each, at alpha 1 the two simply add, and at alpha 0 the background goes black.
// BlendFunc::isAdditive() is false for it, since its dst factor is not kBlendOne.
constexpr eng::BlendFunc kBlendSrcAlphaBoth{eng::kBlendSrcAlpha, eng::kBlendSrcAlpha};
constexpr int kAnimationLoops = 999;

// Turns the blend number of an EffectLook into GL factors. Any number other than 1 and 2 falls
// through to the premultiplied normal blend, so an unknown value still draws.
eng::BlendFunc blendFor(int blend) {
    if (blend == 1) return eng::kBlendAdditive;
    if (blend == 2) return kBlendSrcAlphaBoth;
    return eng::kBlendNormal;
}

// Passes a null parent through as null, so lookups can be chained and a setter whose owner is gone
// finds nothing and does nothing.
eng::Node* child(eng::Node* parent, const std::string& name) {
    return parent ? parent->getChildByName(name) : nullptr;
}

// name inside the clipping node clip_name of owner.
eng::Node* clipped(eng::Node* owner, const std::string& name, const std::string& clip_name) {
    // The inner lookup may give null when the clipping node is missing; child() then returns null
    // for the picture as well.
    return child(child(owner, clip_name), name);
}


// Frames 0..last_index of the list; an index past the list is cut to it.
eng::Animation frameAnimation(std::span<const char* const> frames, int last_index, float delay) {
    eng::Animation animation;
    // With 5 frames and last_index 9 this gives 4. The size is cast to int before the subtraction
    // so that an empty list gives -1 and the loop below does not run, where an unsigned 0 - 1
    // would wrap to a huge index.
    const int last = std::min<int>(last_index, static_cast<int>(frames.size()) - 1);
    for (int i = 0; i <= last; ++i) animation.frames.emplace_back(frames[static_cast<size_t>(i)]);
    animation.delay = delay;
    animation.loops = kAnimationLoops;
    animation.restore = true;
    return animation;
}

// A clipping node at (x, y) whose window is a width x height rectangle
// centred on it.
eng::Node* addClip(eng::Node* owner, const std::string& clip_name, float x, float y, int z, float width,
                   float height) {
    // A null owner returns before anything is built; the clip forms below hand that null on as the
    // parent of their picture.
    if (!owner) return nullptr;
    // The rectangle is the stencil, and with inverted off the children show inside it and are cut
    // outside it.
    auto clip = eng::ClippingNode::create(eng::Sprite::createRect(width, height));
    clip->setInverted(false);
    clip->setAlphaThreshold(0.0f);
    clip->setPosition(x, y);
    clip->setName(clip_name);
    // The move empties the local pointer, as the parent owns the node from here on; the caller
    // works with what addChild returns.
    return owner->addChild(std::move(clip), z);
}

// One value serves as red, green and blue, so the squares are greys: the two callers below pass 0
// for black and 255 for white.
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

}  // namespace

Effect::~Effect() = default;

// --- pool ----------------------------------------------------------------------------

int getEffectNo() {
    // Gives the lowest free index but does not reserve it: until startEffect sets active_flag, a
    // second call returns the same number.
    for (int i = 0; i < kEffectPoolSize; ++i) {
        if (!effect[i].active_flag) return i;
    }
    // With every entry taken the last index comes back although its entry is still running, so a
    // caller has to test active_flag before it writes there, as startEffect does.
    return kEffectPoolSize - 1;
}

int countActiveEffects() {
    int n = 0;
    for (const Effect& e : effect) n += e.active_flag ? 1 : 0;
    return n;
}

// Drops an active entry unless it belongs to the master scene or the HUD layer. The owner pointer
// is compared but not followed, so this also works when the owner's node no longer exists; for the
// same reason no sprites are removed here.
void Effect::chackObject() {
    if (!active_flag) return;
    eng::Node* scene = masterScene();
    eng::Node* hud = hudLayer();
    const bool long_lived = owner != nullptr && (owner == scene || owner == hud);
    if (long_lived) return;
    active_flag = false;
    // The entry must not keep a pointer to a node that may be gone. The script and step numbers
    // stay as they were until startEffect writes them again.
    owner = nullptr;
}

// A script number is the index into this table, so the order is fixed: a row put in or taken out
// in the middle would shift every later number and start the wrong scripts. New scripts go at the
// end, together with a larger kEffectScriptCount. Rows left out at the end would be null, which
// runEffectScript skips.
const EffectScript effect_script_tbl[kEffectScriptCount] = {
    &Effect::mainEffectDummy,  // 0  nothing
    &Effect::mainEffect001,    // 1  coin burst
    &Effect::mainEffect002,    // 2  thrown sparkle
    &Effect::mainEffect003,    // 3  number picture
    &Effect::mainEffect004,    // 4  fading circle
    &Effect::mainEffect005,    // 5  star hold and fade
    &Effect::mainEffect006,    // 6  turning flash
    &Effect::mainEffect007,    // 7  lifted reel symbol
    &Effect::mainEffect008,    // 8  win-line light
    &Effect::mainEffect009,    // 9  shrinking flash
    &Effect::mainEffect010,    // 10 rising star
    &Effect::mainEffect011,    // 11 "WIN" lettering
    &Effect::mainEffect012,    // 12 "GET" lettering
    &Effect::mainEffect013,    // 13 drifting star
    &Effect::mainEffect014,    // 14 rising roll with stars
    &Effect::mainEffect015,    // 15 flashing picture
    &Effect::mainEffect016,    // 16 symbol pulse, free-game wait
    &Effect::mainEffect017,    // 17 expanding flash
    &Effect::mainEffect018,    // 18 screen fade
    &Effect::mainEffect019,    // 19 widening symbol
    &Effect::mainEffect020,    // 20 quick screen fade
    &Effect::mainEffect021,    // 21 symbol pulse
    &Effect::mainEffect022,    // 22 symbol pulse and move
    &Effect::mainEffect023,    // 23 long-symbol animation
    &Effect::mainEffect024,    // 24 cherry spiral
    &Effect::mainEffect025,    // 25 popping star
    &Effect::mainEffect026,    // 26 turning flash until ended
    &Effect::mainEffect027,    // 27 flying coin
    &Effect::mainEffect028,    // 28 flying star
    &Effect::mainEffect029,    // 29 frame highlight
    &Effect::mainEffect030,    // 30 lantern lights
    &Effect::mainEffect031,    // 31 light round a rectangle
    &Effect::mainEffect032,    // 32 light trail piece
    &Effect::mainEffect033,    // 33 long-symbol win animation
    &Effect::mainEffect034,    // 34 win-line light while a long symbol shows
    &Effect::mainEffect035,    // 35 big reel symbol
    &Effect::mainEffect036,    // 36 shutter, lower half
    &Effect::mainEffect037,    // 37 shutter, upper half
    &Effect::mainEffect038,    // 38 jackpot multiplier display
    &Effect::mainEffect039,    // 39 bonus-game gate
    &Effect::mainEffect040,    // 40 bonus-game symbol column
    &Effect::mainEffect041,    // 41 jackpot number
    &Effect::mainEffect042,    // 42 star burst
    &Effect::mainEffect043,    // 43 jackpot light
    &Effect::mainEffect044,    // 44 operation hint
    &Effect::mainEffect045,    // 45 bonus-game end display
    &Effect::mainEffect046,    // 46 gate halves over the middle reels
    &Effect::mainEffect047,    // 47 yellow cell frame
    &Effect::mainEffect048,    // 48 full-screen fade
    &Effect::mainEffect049,    // 49 butterfly
    &Effect::mainEffect050,    // 50 dice blocks
    &Effect::mainEffect051,    // 51 dice roll
    &Effect::mainEffect052,    // 52 falling paper
    &Effect::mainEffect053,    // 53 thrown item
    &Effect::mainEffect054,    // 54 falling coin
    &Effect::mainEffect055,    // 55 arcing star
    &Effect::mainEffect056,    // 56 fish
    &Effect::mainEffect057,    // 57 reel waiting
    &Effect::mainEffect058,    // 58 bubbles around a wild
    &Effect::mainEffect059,    // 59 rising bubble
    &Effect::mainEffect060,    // 60 "continue" panel
    &Effect::mainEffect061,    // 61 dice flash
    &Effect::mainEffect062,    // 62 ring of sprites
    &Effect::mainEffect063,    // 63 ring
    &Effect::mainEffect064,    // 64 login start prompt
    &Effect::mainEffect065,    // 65 dice face
    &Effect::mainEffect066,    // 66 firework animation
    &Effect::mainEffect067,    // 67 high chance zone text
    &Effect::mainEffect068,    // 68 opening light
    &Effect::mainEffect069,    // 69 gliding flower
    &Effect::mainEffect070,    // 70 firework burst
    &Effect::mainEffect071,    // 71 light beam
    &Effect::mainEffect072,    // 72 side picture
    &Effect::mainEffect073,    // 73 fire
    &Effect::mainEffect074,    // 74 free-game text
    &Effect::mainEffect075,    // 75 white flash
    &Effect::mainEffect076,    // 76 multiplier picture
};

// Runs one step of the entry's script. A number past the table or a null row does nothing and
// leaves the entry's flags alone.
void runEffectScript(Effect& e) {
    if (e.script_no >= kEffectScriptCount) return;
    if (EffectScript script = effect_script_tbl[e.script_no]) (e.*script)();
}

// Gives each active entry its steps for this frame, in index order. An effect started at a lower
// index than the running one has been passed already and gets its first step on the next call.
void runEffectPool() {
    // Never compacted while looping: an entry ends by clearing its own flag,
    // and an effect started here runs this frame if its index is higher.
    for (Effect& e : effect) {
        if (!e.active_flag) continue;
        // The step count and script number are copied first because the script may rewrite its own
        // entry, or have its slot taken over, while the loop below runs.
        const int steps = e.steps;
        const unsigned script = e.script_no;
        // Effects started by this entry's script take their step count from fx_start_steps in
        // startEffect. While an entry with 2 steps a frame runs, its children also get 2; the old
        // value is put back afterwards so that it does not leak to the next entry or to starts
        // made elsewhere.
        const int outer = fx_start_steps;
        fx_start_steps = steps;
        // Stops early when the entry ends or changes to another script. With 3 steps, an effect
        // that finishes on its second is not run a third time, and a newly set script waits for
        // the next frame instead of using up the rest of these steps.
        for (int i = 0; i < steps && e.active_flag && e.script_no == script; ++i) runEffectScript(e);
        fx_start_steps = outer;
    }
}

// Claims a slot and sets it to the start step without running the new script. Position, time, z
// order and parameters keep what the slot's last user left, so the caller either sets those its
// script reads or uses the overload with EffectStart. The reference is to a pool slot, which a
// later effect may take over.
Effect& startEffect(unsigned script, eng::Node* owner) {
    const int n = getEffectNo();
    Effect& e = effect[n];
    // True when getEffectNo found no free entry and gave back the last one.
    if (e.active_flag) {
        // Full pool: the script running here ends now, nodes and all.
        e.step_no = kEffectStepEnd;
        // The old owner and sprite names are still in the entry, so its end step can find and
        // remove its nodes; this has to come before the new values are written. The flag is
        // cleared afterwards for scripts that do not clear it themselves.
        runEffectScript(e);
        e.active_flag = false;
    }
    e.active_flag = true;
    e.reserved_flag = false;
    // The slot index makes the node names of effects running at the same time differ, see
    // beginScript.
    e.effect_no = n;
    e.script_no = script;
    e.step_no = kEffectStepStart;
    e.owner = owner;
    // Taken from whoever starts the effect: during runEffectPool this is the step count of the
    // entry whose script is running.
    e.steps = fx_start_steps;
    return e;
}

// The values are written after the slot is claimed and before the new script has run, so its first
// step already sees them.
Effect& startEffect(unsigned script, eng::Node* owner, const EffectStart& start) {
    Effect& e = startEffect(script, owner);
    e.pos_x = start.x;
    e.pos_y = start.y;
    e.time_frames = start.time_frames;
    e.z_order = start.z;
    e.param_no = start.param_no;
    e.param_a = start.a;
    e.param_b = start.b;
    e.param_c = start.c;
    e.param_d = start.d;
    return e;
}

// Names the entry's main node after its slot, so slot 12 uses "id_eff12" and two running effects
// with the same owner do not collide. It has to run before makeHome, home or finish, which all go
// by that name.
void Effect::beginScript(unsigned first_step) {
    active_flag = true;
    step_no = first_step;
    frame_count = 0;
    sprite_name = "id_eff" + std::to_string(effect_no);
    // The slot may still hold the second name of an earlier effect; left in place, finish() would
    // delete a node this effect did not make.
    sprite_name2.clear();
}

// Frees the slot and nothing else. Nodes stay in the tree, so a script that calls this directly
// has to remove its own or leave them on purpose.
void Effect::endScript() {
    active_flag = false;
    step_no = 0;
}

// Removes the nodes known by the entry's two names, then frees the slot. An empty second name is
// skipped by deleteEffectSprite. Nodes a script added to the owner under other names are not
// touched and have to be removed by the script.
void Effect::finish() {
    deleteEffectSprite(owner, sprite_name);
    deleteEffectSprite(owner, sprite_name2);
    endScript();
}

// Handles the two steps that scripts share. True means the step was dealt with here, also while
// the wait is still running, so the calling script has nothing more to do in this step.
bool Effect::commonStep() {
    if (step_no == kEffectStepWaitOut) {
        // Reaching the time only switches to the end step; the nodes are removed when the script
        // is next run, so they stay for one step more.
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        return true;
    }
    if (step_no == kEffectStepEnd) {
        finish();
        return true;
    }
    return false;
}

// Creates the effect's parent node under sprite_name. Pictures added below it need no names of
// their own for clean-up, since finish() removes this node together with its children.
eng::Node* Effect::makeHome(float x, float y) { return entryNode(owner, sprite_name, x, y, z_order); }

// Looked up by name on each call instead of kept as a pointer, so it gives null once the node has
// been removed.
eng::Node* Effect::home() const { return child(owner, sprite_name); }

// Does not end the entry either: an effect with script 0 holds its slot until something else
// clears active_flag.
void Effect::mainEffectDummy() {}

// --- sprite operations ---------------------------------------------------------------

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       const EffectLook& look) {
    // The other entryEffectSprite and entryEffectClip forms all end up here, so a change to how a
    // look is applied belongs in this one. The flips are set separately because addFramePicture
    // does not take them.
    eng::Sprite* sprite = addFramePicture(o, picture, name, look.visible, look.x, look.y, look.z, blendFor(look.blend),
                                          look.scale, look.rotation, look.opacity);
    if (sprite) {
        sprite->setFlippedX(look.flip_x);
        sprite->setFlippedY(look.flip_y);
    }
    return sprite;
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, std::span<const char* const> frames, const std::string& name,
                                       int last_index, float delay, const EffectLook& look) {
    // The empty check protects frames[0] below.
    if (!o || frames.empty()) return nullptr;
    eng::Sprite* sprite = entryEffectSprite(o, frames[0], name, look);
    // A last_index of 0 or less leaves the first frame standing as a still picture, with no action
    // running on the sprite.
    if (sprite && last_index > 0) sprite->runAction(eng::animate(frameAnimation(frames, last_index, delay)));
    return sprite;
}

// Shows a picture through a fixed window. The look's scale, rotation and opacity go to the
// picture, while the window keeps its place and its width x height.
eng::Sprite* Effect::entryEffectClip(eng::Node* o, const std::string& picture, const std::string& name,
                                     const std::string& clip_name, float width, float height, const EffectLook& look) {
    eng::Node* clip = addClip(o, clip_name, look.x, look.y, look.z, width, height);
    EffectLook inside = look;
    // The clipping node already stands at the look's position, so the picture goes to its origin.
    // For a look at (100, 50) it would otherwise land at (200, 100), outside a small window.
    inside.x = inside.y = 0.0f;
    return entryEffectSprite(clip, picture, name, inside);
}

eng::Sprite* Effect::entryEffectClip(eng::Node* o, std::span<const char* const> frames, const std::string& name,
                                     const std::string& clip_name, int last_index, float delay, float width,
                                     float height, const EffectLook& look) {
    // As in the single-picture form, the window takes the position and the animated sprite sits at
    // its origin. With a null owner the clip is null, and the frame form then returns null too.
    eng::Node* clip = addClip(o, clip_name, look.x, look.y, look.z, width, height);
    EffectLook inside = look;
    inside.x = inside.y = 0.0f;
    return entryEffectSprite(clip, frames, name, last_index, delay, inside);
}

// --- the long forms, over the look ---------------------------------------------------

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       bool visible, float x, float y, int z, int blend) {
    // Fields not named here keep the defaults of EffectLook. The names have to stay in the order
    // the struct declares them, or the designated initialisers do not compile.
    return entryEffectSprite(o, picture, name, {.x = x, .y = y, .z = z, .blend = blend, .visible = visible});
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       bool visible, float x, float y, int z, bool additive, float sc, float rot,
                                       float opacity) {
    // This form takes a bool where the shorter one above takes a blend number. Passing 2 here
    // converts to true and gives the additive blend, not the one with source alpha on both sides.
    return entryEffectSprite(o, picture, name,
                             {.x = x, .y = y, .z = z, .scale = sc, .rotation = rot, .opacity = opacity,
                              .blend = additive ? kBlendAdd : kBlendPlain, .visible = visible});
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       bool visible, float x, float y, int z, bool additive, float sc, float rot,
                                       float opacity, bool flipX, bool flipY) {
    return entryEffectSprite(o, picture, name,
                             {.x = x, .y = y, .z = z, .scale = sc, .rotation = rot, .opacity = opacity,
                              .blend = additive ? kBlendAdd : kBlendPlain, .visible = visible, .flip_x = flipX,
                              .flip_y = flipY});
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, std::span<const char* const> frames, const std::string& name,
                                       int last_index, bool visible, float x, float y, int z, bool additive,
                                       float sc, float rot, float opacity, float delay) {
    return entryEffectSprite(o, frames, name, last_index, delay,
                             {.x = x, .y = y, .z = z, .scale = sc, .rotation = rot, .opacity = opacity,
                              .blend = additive ? kBlendAdd : kBlendPlain, .visible = visible});
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       const std::string& clip_name, bool visible, float x, float y, int z,
                                       bool additive, float width, float height) {
    // Scale, rotation and opacity are not part of this form and come from the EffectLook defaults.
    return entryEffectClip(o, picture, name, clip_name, width, height,
                           {.x = x, .y = y, .z = z, .blend = additive ? kBlendAdd : kBlendPlain, .visible = visible});
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, const std::string& picture, const std::string& name,
                                       const std::string& clip_name, bool visible, float x, float y, int z,
                                       bool additive, float width, float height, bool flipX, bool flipY) {
    return entryEffectClip(o, picture, name, clip_name, width, height,
                           {.x = x, .y = y, .z = z, .blend = additive ? kBlendAdd : kBlendPlain, .visible = visible,
                            .flip_x = flipX, .flip_y = flipY});
}

eng::Sprite* Effect::entryEffectSprite(eng::Node* o, std::span<const char* const> frames, const std::string& name,
                                       const std::string& clip_name, int last_index, bool visible, float x, float y,
                                       int z, bool additive, float sc, float rot, float opacity, float delay,
                                       float width, float height) {
    return entryEffectClip(o, frames, name, clip_name, last_index, delay, width, height,
                           {.x = x, .y = y, .z = z, .scale = sc, .rotation = rot, .opacity = opacity,
                            .blend = additive ? kBlendAdd : kBlendPlain, .visible = visible});
}

// Swaps a picture by removing the node and adding a new one under the same name. Actions on the
// old node and pointers to it do not carry over, and neither do its flips, because this goes
// straight to addFramePicture; the look has to be given in full.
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
    // The clipping node is looked up, not created, so one of the clip forms has to have run
    // before. Its window stays as it is and only the picture inside is replaced.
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
    // An empty name could match some unnamed child, the same hazard as in changeEffectSprite. The
    // setters and deletes below all begin with this test, so an entry whose sprite_name2 is unset
    // can be passed through them.
    if (name.empty()) return;
    // A missing node is passed over silently, so a script may go on setting a sprite that has
    // already been removed.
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

// Moves the window while the picture stays at (x, y) in the owner's coordinates. With x = 100 and
// dx = 30 the window goes to 70 and the picture to 30 inside it, which is 100 again. A growing dx
// slides the window off the picture and wipes it away; dx = dy = 0 is the layout entryEffectClip
// creates.
void Effect::setEffectSpritePosXY(eng::Node* o, const std::string& name, const std::string& clip_name, float x,
                                  float y, float dx, float dy) {
    if (name.empty()) return;
    eng::Node* clip = child(o, clip_name);
    if (!clip) return;
    clip->setPosition(x - dx, y - dy);
    // The offset has to match the one taken from the window above; changing one without the other
    // makes the picture drift.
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

// Scales the picture inside the window; the window itself keeps its size, so an enlarged picture
// is cut at the same edges.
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

// Leaves position and visibility alone, unlike setEffectSprite, so it suits a sprite that
// something else is moving or hiding.
void Effect::setEffectSpriteParam(eng::Node* o, const std::string& name, float sc, float rot, float opacity) {
    if (name.empty()) return;
    if (eng::Node* n = child(o, name)) {
        n->setScale(sc);
        n->setRotation(rot);
        n->setOpacity(opacityByte(opacity));
    }
}

// Later calls have to use the new name. If the old one was the entry's sprite_name or
// sprite_name2, that field has to be changed as well, or finish() no longer finds the node and it
// outlives the effect.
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

// Removes the window along with the picture, even when no picture of that name is in it. Other
// pictures inside the same clipping node go too.
void Effect::deleteEffectSprite(eng::Node* o, const std::string& name, const std::string& clip_name) {
    if (name.empty() || !o) return;
    if (eng::Node* clip = o->getChildByName(clip_name)) {
        clip->removeChildByName(name);
        // The parent owns the clipping node, so the pointer must not be used after this call.
        clip->removeFromParent();
    }
}
