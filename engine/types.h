// Small value types shared by the whole engine layer and the game.
#pragma once
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.0f;  // design points, origin bottom left, y up
    float y = 0.0f;
};

struct Size {
    float width = 0.0f;   // design points
    float height = 0.0f;  // design points
};

struct Rect {
    float x = 0.0f;  // left edge
    float y = 0.0f;  // bottom edge
    float width = 0.0f;
    float height = 0.0f;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct Color4F {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;  // 0..1 each
};

// Blend factors as the game names them (the GL constants).
constexpr int kBlendZero = 0;
constexpr int kBlendOne = 1;
constexpr int kBlendSrcAlpha = 770;
constexpr int kBlendOneMinusSrcAlpha = 771;

struct BlendFunc {
    int src = kBlendOne;                 // premultiplied "normal"
    int dst = kBlendOneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool isAdditive() const { return dst == kBlendOne; }
};
constexpr BlendFunc kBlendNormal{kBlendOne, kBlendOneMinusSrcAlpha};
constexpr BlendFunc kBlendAdditive{kBlendSrcAlpha, kBlendOne};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine then(const Affine& parent) const;  // this transform followed by parent's
    Affine inverse() const;
};

// The keys the game listens to (desktop keyboard, scripted input).
enum class Key : uint8_t { None, Space, A, B, Backspace, Nine, Zero, H, Escape, Up, Down, Q, Left, Right, Enter };
// Modifier keys held with a key press, a bit each.
enum KeyMod : uint8_t { kModNone = 0, kModShift = 1 };

// One input or lifecycle event from the platform.
struct PlatformEvent {
    // WindowChanged: the desktop window moved, resized or went in or out of
    // full screen (engine/window.h reports it to the game). Wheel: the mouse
    // wheel turned over the window (engine/keys.h hands it on).
    enum Kind { TouchBegan, TouchMoved, TouchEnded, Background, Foreground, Quit, KeyDown, WindowChanged, Wheel } kind;
    Vec2 point;            // design points, for touches
    Key key = Key::None;   // for KeyDown
    uint8_t mods = kModNone;  // for KeyDown: the KeyMod bits held
    float wheel = 0.0f;    // for Wheel: notches, positive away from the player (scroll up)
};

}  // namespace eng
