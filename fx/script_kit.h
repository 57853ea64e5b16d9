// Small pieces the script family files share: picture lists read safely,
// signed random draws, clamped moves and the sound door.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "rules/random.h"
#include "rules/sound.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"

namespace fxkit {

// Picture `index` of a script's list; null outside it (the script then
// shows nothing rather than reading past its table).
inline const char* pictureAt(std::span<const char* const> list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)];
}

// A reel symbol's picture of one class ("pic<symbol>_<kind>_1.png"); the
// symbol pictures themselves come with the reels. Empty outside 1..14.
inline std::string symbolPicture(int symbol, int kind = 1) {
    if (symbol < 1 || symbol > 14) return {};
    char name[32];
    std::snprintf(name, sizeof name, "pic%d_%d_1.png", symbol, kind);
    return name;
}

// Whole-number draw min..max (min <= max, both >= 0) as a signed int, so
// "draw - 120" can go below zero. From the cosmetic stream: what a script
// draws only changes how things look.
inline int draw(int min, int max) {
    return static_cast<int>(getCosmeticRamdam(static_cast<uint32_t>(min), static_cast<uint32_t>(max)));
}

// value moved by step toward target and stopped there.
inline float toward(float value, float step, float target) {
    if (value < target) return std::min(value + std::fabs(step), target);
    return std::max(value - std::fabs(step), target);
}

// Per-frame amount of a change spread over `frames` frames (at least one).
inline float perFrame(float amount, int frames) { return amount / static_cast<float>(std::max(frames, 1)); }

inline float sinDeg(float degrees) { return std::sin(degrees * 3.14159265f / 180.0f); }
inline float cosDeg(float degrees) { return std::cos(degrees * 3.14159265f / 180.0f); }

inline void playSE(int index) { sound.onSE(index, false); }

}  // namespace fxkit
