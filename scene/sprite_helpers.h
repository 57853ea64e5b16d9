// Named-node helpers. The game keeps no pointers to its sprites: every node is
// created with a name under a parent, found again by that name, changed and
// removed by name. Every screen and script builds its tree through these.
//
// Conventions:
// - the look-up is the parent's direct child of that name (first match);
// - positions are design points relative to the parent; larger z draws above;
// - opacity arguments are floats on the 0..255 scale, truncated to an integer
//   and cut to its low 8 bits (25.5 -> 25, 300 -> 44): callers clamp;
// - the change and remove helpers do nothing for an empty name, so optional
//   sprites whose name was left empty are skipped; getSpritePosXY and the
//   removal step of changeSpriteNode are the exceptions noted below;
// - a non-empty name without a matching child, or a null parent, does nothing.
//
// Pictures are frames of atlases registered beforehand (title / loading).
#pragma once

#include <cstdint>
#include <string>

#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/types.h"

// Float opacity to the engine's 8 bits: truncation, then the low 8 bits.
// NaN and values beyond 64 bits give 0.
uint8_t opacityByte(float opacity);

// The one way every helper makes an atlas-frame picture: placed, shown or
// hidden, scaled, turned, faded, blended, named and added with z.
eng::Sprite* addFramePicture(eng::Node* parent, const std::string& picture, const std::string& name, bool visible,
                             float x, float y, int z, eng::BlendFunc blend, float scale, float rotation,
                             float opacity);

// --- creating -----------------------------------------------------------------
// Each adds the new node to parent with z and returns it (null for a null
// parent, or when the group named is missing).

eng::Node* entryNode(eng::Node* parent, const std::string& name, float x, float y, int z);

// Labels in the game's bitmap fonts, left-aligned, unnamed (callers name the
// returned label when they need to find it again).
eng::Label* entryTextBlack(eng::Node* parent, const std::string& text, float x, float y, int z, float scale);
eng::Label* entryTextWhite(eng::Node* parent, const std::string& text, float x, float y, int z, float scale);
eng::Label* entryTextGold(eng::Node* parent, const std::string& text, float x, float y, int z, float scale);
eng::Label* entryTextNumber(eng::Node* parent, const std::string& text, float x, float y, int z, float scale);

constexpr const char* kFontBlack = "fonts/slot_font_gyo_black.fnt";
constexpr const char* kFontWhite = "fonts/slot_font_gyo_white.fnt";
constexpr const char* kFontGold = "fonts/slot_font_gyo_gold.fnt";
constexpr const char* kFontNumber = "fonts/number_font_4.fnt";

// Atlas frame picture; blend != 0 draws it additively.
eng::Sprite* entrySprite(eng::Node* parent, const std::string& picture, const std::string& name, float x, float y,
                         int z, float scale, float rotation, float opacity, int blend, bool visible);
// Scale 1, no rotation, opacity 255, normal blending, visible; then mirrored.
eng::Sprite* entrySprite(eng::Node* parent, const std::string& picture, const std::string& name, float x, float y,
                         int z, bool flipX, bool flipY);
// As the full entrySprite without blending, added to parent's child group.
eng::Sprite* entrySpriteNode(eng::Node* parent, const std::string& group, const std::string& picture,
                             const std::string& name, float x, float y, int z, float scale, float rotation,
                             float opacity, bool visible);

// Solid rectangle (colour channels 0..255) centred on (x, y).
eng::Sprite* entrySquare(eng::Node* parent, const std::string& name, float x, float y, float width, float height,
                         int red, int green, int blue, float opacity, int z);
eng::Sprite* entrySquareNode(eng::Node* parent, const std::string& group, const std::string& name, float x, float y,
                             float width, float height, int red, int green, int blue, float opacity, int z);

// --- changing and removing ---------------------------------------------------------

void deleteSprite(eng::Node* parent, const std::string& name);
void deleteSpriteNode(eng::Node* parent, const std::string& group, const std::string& name);
// deleteSpriteNode then entrySpriteNode; an empty name skips only the removal.
eng::Sprite* changeSpriteNode(eng::Node* parent, const std::string& group, const std::string& picture,
                              const std::string& name, float x, float y, int z, float scale, float rotation,
                              float opacity, bool visible);
void setSpriteDisp(eng::Node* parent, const std::string& name, bool visible);
void setSpritePosXY(eng::Node* parent, const std::string& name, float x, float y);
void setSpriteScale(eng::Node* parent, const std::string& name, float scale);
void setSpriteScale(eng::Node* parent, const std::string& name, float scaleX, float scaleY);
void setSpriteRotation(eng::Node* parent, const std::string& name, float degrees);
void setSpriteAlpha(eng::Node* parent, const std::string& name, float opacity);
void setSpriteParam(eng::Node* parent, const std::string& name, float scale, float rotation, float opacity);
void setSpriteName(eng::Node* parent, const std::string& name, const std::string& new_name);
void setSpriteAnchor(eng::Node* parent, const std::string& name, float ax, float ay);
// Position of the child; (0, 0) when there is none. No empty-name check.
eng::Vec2 getSpritePosXY(eng::Node* parent, const std::string& name);

// --- paths (scripted input, tests) --------------------------------------------------
// "a/b/c": child a of root, its child b, then c, each by name.

// Null when any name along the path is missing.
eng::Node* findChildPath(eng::Node* root, const std::string& path);
// The same, but on failure writes to *error a message naming the whole path
// and the first missing name (or the malformed path).
eng::Node* findChildChecked(eng::Node* root, const std::string& path, std::string* error = nullptr);
