// The effect pool: 768 short-lived visual effects, each a small frame-driven
// script chosen by number.
//
// A starter takes n = getEffectNo(), writes active_flag, effect_no = n,
// script_no, step_no = 0, reserved_flag = false, owner and the parameters its
// script reads, and forgets the entry. Slot::controlEffect (runEffectPool)
// advances every active entry once per frame in index order, right after the
// object pool. A script removes its own nodes and frees its entry at step 99.
//
// Steps: 0 start (builds sprite_name = "id_eff<effect_no>" and its nodes),
// 1.. the script's own, 98 wait until time_frames then end, 99 end.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/node.h"
#include "engine/sprite.h"

class Effect {
public:
    Effect() = default;
    Effect(const Effect&) = default;
    Effect& operator=(const Effect&) = default;
    virtual ~Effect();

    eng::Node* owner = nullptr;  // node the script adds its sprites to
    bool active_flag = false;    // in use; only active entries run
    bool reserved_flag = false;  // written false by every starter; nothing reads it
    int effect_no = 0;           // the entry's own index, for unique node names
    unsigned script_no = 0;      // effect script 0..76 (0 does nothing)
    unsigned step_no = 0;        // 0 start, 1.. script steps, 98 wait out, 99 end
    int frame_count = 0;         // frames spent in the current step
    int time_frames = 0;         // duration parameter, frames
    int z_order = 0;             // z of the sprites the script adds
    float pos_x = 0.0f;          // position in the owner's space, design points
    float pos_y = 0.0f;
    float speed_x = 0.0f;        // per-frame velocity or offset, points
    float speed_y = 0.0f;
    float scale = 1.0f;          // current scale
    float rotation = 0.0f;       // current rotation, degrees clockwise
    float alpha = 255.0f;        // current opacity 0..255
    int param_no = 0;            // integer parameter, usually a picture index
    float param_a = 0.0f;        // float parameters, meaning per script
    float param_b = 0.0f;
    float param_c = 0.0f;
    float param_d = 0.0f;
    std::string sprite_name;     // the script's main node
    std::string sprite_name2;    // a second node (clipping node or second sprite)

    // Drops the entry when its owner is not a long-lived layer (the master
    // layer or the HUD); its nodes go away with the closing machine layer.
    // Each machine's close routine calls it for every entry.
    void chackObject();

    // --- scripts (one frame each) ------------------------------------------------
    void mainEffectDummy();
    void mainEffect018();  // screen fade with hold (master loop)
    void mainEffect020();  // quick screen fade, no hold

    // --- sprite operations ------------------------------------------------------------
    // All take the owner first. The setters and deleteEffectSprite do nothing
    // for an empty name; the creating operations have no such check.
    // blend: 0 normal, 1 additive (770, 1), 2 both factors 770.
    // Pass clip names as std::string: a bare string literal makes the call
    // ambiguous with the unclipped forms (it converts to their bool).

    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   bool visible, float x, float y, int z, int blend);
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   bool visible, float x, float y, int z, bool additive, float scale,
                                   float rotation, float opacity);
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   bool visible, float x, float y, int z, bool additive, float scale,
                                   float rotation, float opacity, bool flipX, bool flipY);
    // Frames 0..last_index of frames, delay seconds each, 999 times, back to
    // the first frame at the end.
    eng::Sprite* entryEffectSprite(eng::Node* owner, std::span<const char* const> frames, const std::string& name,
                                   int last_index, bool visible, float x, float y, int z, bool additive, float scale,
                                   float rotation, float opacity, float delay);
    // A clipping node clip_name at (x, y) with a width x height window centred
    // on it; the picture named name at (0, 0) inside. Returns the picture.
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   const std::string& clip_name, bool visible, float x, float y, int z, bool additive,
                                   float width, float height);
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   const std::string& clip_name, bool visible, float x, float y, int z, bool additive,
                                   float width, float height, bool flipX, bool flipY);
    eng::Sprite* entryEffectSprite(eng::Node* owner, std::span<const char* const> frames, const std::string& name,
                                   const std::string& clip_name, int last_index, bool visible, float x, float y, int z,
                                   bool additive, float scale, float rotation, float opacity, float delay, float width,
                                   float height);

    // Removes name and creates it again (an empty name only skips the removal).
    eng::Sprite* changeEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                    bool visible, float x, float y, int z, int blend, float scale, float rotation,
                                    float opacity);
    eng::Sprite* changeEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                    const std::string& clip_name, bool visible, float x, float y, int z,
                                    bool additive, float scale, float rotation, float opacity);

    eng::Sprite* createEffectSquareBlack(eng::Node* owner, const std::string& name, bool visible, float x, float y,
                                         int z, float scale, float rotation, float opacity, float width,
                                         float height);
    eng::Sprite* createEffectSquareWhite(eng::Node* owner, const std::string& name, bool visible, float x, float y,
                                         int z, float scale, float rotation, float opacity, float width,
                                         float height);

    // Position, visibility, scale, rotation, opacity (z is not applied).
    void setEffectSprite(eng::Node* owner, const std::string& name, bool visible, float x, float y, int z,
                         float scale, float rotation, float opacity);
    void setEffectSpriteDisp(eng::Node* owner, const std::string& name, bool visible);
    void setEffectSpriteDisp(eng::Node* owner, const std::string& name, const std::string& clip_name, bool visible);
    void setEffectSpritePosXY(eng::Node* owner, const std::string& name, float x, float y);
    // Clipping node to (x - dx, y - dy), the picture inside to (dx, dy): the
    // picture stays at (x, y) while the window moves.
    void setEffectSpritePosXY(eng::Node* owner, const std::string& name, const std::string& clip_name, float x,
                              float y, float dx, float dy);
    void setEffectSpriteScale(eng::Node* owner, const std::string& name, float scale);
    void setEffectSpriteScale(eng::Node* owner, const std::string& name, float scaleX, float scaleY);
    void setEffectSpriteScale(eng::Node* owner, const std::string& name, const std::string& clip_name, float scale);
    void setEffectSpriteRotation(eng::Node* owner, const std::string& name, float degrees);
    void setEffectSpriteRotation(eng::Node* owner, const std::string& name, const std::string& clip_name,
                                 float degrees);
    void setEffectSpriteAlpha(eng::Node* owner, const std::string& name, float opacity);
    void setEffectSpriteAlpha(eng::Node* owner, const std::string& name, const std::string& clip_name, float opacity);
    void setEffectSpriteParam(eng::Node* owner, const std::string& name, float scale, float rotation, float opacity);
    void setEffectSpriteName(eng::Node* owner, const std::string& name, const std::string& new_name);
    void setEffectSpriteAnchor(eng::Node* owner, const std::string& name, float ax, float ay);
    void deleteEffectSprite(eng::Node* owner, const std::string& name);
    // Removes name from inside clip_name, then clip_name itself.
    void deleteEffectSprite(eng::Node* owner, const std::string& name, const std::string& clip_name);

private:
    void runScreenFade(bool hold);
};

constexpr int kEffectPoolSize = 768;
constexpr unsigned kEffectScriptCount = 77;  // script numbers 0..76

// Step numbers every effect script shares.
constexpr unsigned kEffectStepStart = 0;
constexpr unsigned kEffectStepWaitOut = 98;
constexpr unsigned kEffectStepEnd = 99;

extern Effect effect[kEffectPoolSize];

// Script number -> script; null = no script yet (the entry stays active and
// does nothing).
using EffectScript = void (Effect::*)();
extern const EffectScript effect_script_tbl[kEffectScriptCount];

// Lowest free entry; 767 when every entry is active (the caller then
// overwrites the running entry 767).
int getEffectNo();

// One frame of every active entry, in index order (Slot::controlEffect).
void runEffectPool();
