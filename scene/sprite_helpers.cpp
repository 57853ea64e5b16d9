/*
 * Builds and edits the scene tree through names instead of kept pointers. Pictures go through
 * addFramePicture, labels through entryText and rectangles through entrySquare, which set the node
 * up and then hand it to the parent. The setters look up a direct child and quietly do nothing
 * when it is missing; the group variants first find a child of parent and then work inside it.
 * walkPath serves deeper look-ups and can explain a failure.
 */
#include "scene/sprite_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

eng::Node* child(eng::Node* parent, const std::string& name) {
    return parent ? parent->getChildByName(name) : nullptr;
}

eng::Label* entryText(eng::Node* parent, const char* font, const std::string& text, float x, float y, int z,
                      float scale) {
    if (!parent) return nullptr;
    auto label = eng::Label::createWithBMFont(font, text);
    label->setPosition(x, y);
    label->setScale(scale);
    return parent->addChild(std::move(label), z);
}

// Clamps where opacityByte wraps: 300 becomes 255 here but 44 there.
uint8_t colourChannel(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

uint8_t opacityByte(float opacity) {
    // Truncate to an integer first, then keep the low 8 bits: 300 -> 44.
    // Going through int64 keeps negative and huge values defined.
    if (!std::isfinite(opacity) || std::fabs(opacity) >= 9.2e18f) return 0;
    // The cast drops the fraction towards zero, so -0.5 gives 0, but -1 becomes all one bits and
    // keeps 255. A fade-out that steps below zero would therefore jump to full opacity unless the
    // caller stops it at 0.
    const int64_t whole = static_cast<int64_t>(opacity);
    return static_cast<uint8_t>(static_cast<uint64_t>(whole) & 0xFFu);
}

eng::Node* entryNode(eng::Node* parent, const std::string& name, float x, float y, int z) {
    if (!parent) return nullptr;
    auto node = eng::Node::create();
    node->setPosition(x, y);
    node->setName(name);
    return parent->addChild(std::move(node), z);
}

eng::Label* entryTextBlack(eng::Node* parent, const std::string& text, float x, float y, int z, float scale) {
    return entryText(parent, kFontBlack, text, x, y, z, scale);
}
eng::Label* entryTextWhite(eng::Node* parent, const std::string& text, float x, float y, int z, float scale) {
    return entryText(parent, kFontWhite, text, x, y, z, scale);
}
eng::Label* entryTextGold(eng::Node* parent, const std::string& text, float x, float y, int z, float scale) {
    return entryText(parent, kFontGold, text, x, y, z, scale);
}
eng::Label* entryTextNumber(eng::Node* parent, const std::string& text, float x, float y, int z, float scale) {
    return entryText(parent, kFontNumber, text, x, y, z, scale);
}

// Does not check whether name is already taken. Look-ups return the first match, so a caller
// replacing a picture has to delete the old child first, as changeSpriteNode does.
eng::Sprite* addFramePicture(eng::Node* parent, const std::string& picture, const std::string& name, bool visible,
                             float x, float y, int z, eng::BlendFunc blend, float scale, float rotation,
                             float opacity) {
    if (!parent) return nullptr;
    auto sprite = eng::Sprite::createWithSpriteFrameName(picture);
    sprite->setPosition(x, y);
    sprite->setVisible(visible);
    sprite->setScale(scale);
    sprite->setRotation(rotation);
    sprite->setOpacity(opacityByte(opacity));
    sprite->setBlendFunc(blend);
    sprite->setName(name);
    return parent->addChild(std::move(sprite), z);
}

eng::Sprite* entrySprite(eng::Node* parent, const std::string& picture, const std::string& name, float x, float y,
                         int z, float scale, float rotation, float opacity, int blend, bool visible) {
    return addFramePicture(parent, picture, name, visible, x, y, z, blend != 0 ? eng::kBlendAdditive : eng::kBlendNormal,
                           scale, rotation, opacity);
}

eng::Sprite* entrySprite(eng::Node* parent, const std::string& picture, const std::string& name, float x, float y,
                         int z, bool flipX, bool flipY) {
    eng::Sprite* sprite = entrySprite(parent, picture, name, x, y, z, 1.0f, 0.0f, 255.0f, 0, true);
    if (sprite) {
        if (flipX) sprite->setFlippedX(true);
        if (flipY) sprite->setFlippedY(true);
    }
    return sprite;
}

eng::Sprite* entrySpriteNode(eng::Node* parent, const std::string& group, const std::string& picture,
                             const std::string& name, float x, float y, int z, float scale, float rotation,
                             float opacity, bool visible) {
    // A missing group comes back from child() as null, which addFramePicture answers with null, so
    // nothing is created. x and y are relative to the group, not to parent.
    return entrySprite(child(parent, group), picture, name, x, y, z, scale, rotation, opacity, 0, visible);
}

eng::Sprite* entrySquare(eng::Node* parent, const std::string& name, float x, float y, float width, float height,
                         int red, int green, int blue, float opacity, int z) {
    if (!parent) return nullptr;
    auto square = eng::Sprite::createRect(width, height);
    square->setTextureRect({0.0f, 0.0f, width, height});
    square->setColor({colourChannel(red), colourChannel(green), colourChannel(blue)});
    square->setPosition(x, y);
    square->setOpacity(opacityByte(opacity));
    square->setName(name);
    return parent->addChild(std::move(square), z);
}

eng::Sprite* entrySquareNode(eng::Node* parent, const std::string& group, const std::string& name, float x, float y,
                             float width, float height, int red, int green, int blue, float opacity, int z) {
    return entrySquare(child(parent, group), name, x, y, width, height, red, green, blue, opacity, z);
}

void deleteSprite(eng::Node* parent, const std::string& name) {
    if (name.empty() || !parent) return;
    parent->removeChildByName(name);
}

void deleteSpriteNode(eng::Node* parent, const std::string& group, const std::string& name) {
    if (name.empty()) return;
    if (eng::Node* g = child(parent, group)) g->removeChildByName(name);
}

// Builds a fresh node instead of editing the old one, so flips, colour or children given to the
// old one are lost and blending returns to normal. Removing first keeps the old node from
// answering to the name in later look-ups.
eng::Sprite* changeSpriteNode(eng::Node* parent, const std::string& group, const std::string& picture,
                              const std::string& name, float x, float y, int z, float scale, float rotation,
                              float opacity, bool visible) {
    deleteSpriteNode(parent, group, name);  // skipped for an empty name; the creation still runs
    return entrySpriteNode(parent, group, picture, name, x, y, z, scale, rotation, opacity, visible);
}

void setSpriteDisp(eng::Node* parent, const std::string& name, bool visible) {
    // Labels from entryText are given no name, so looking up an empty name could hit one of them;
    // this guard, repeated in the setters below, prevents that.
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) n->setVisible(visible);
}

void setSpritePosXY(eng::Node* parent, const std::string& name, float x, float y) {
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) n->setPosition(x, y);
}

void setSpriteScale(eng::Node* parent, const std::string& name, float scale) {
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) n->setScale(scale);
}

void setSpriteScale(eng::Node* parent, const std::string& name, float scaleX, float scaleY) {
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) n->setScale(scaleX, scaleY);
}

void setSpriteRotation(eng::Node* parent, const std::string& name, float degrees) {
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) n->setRotation(degrees);
}

void setSpriteAlpha(eng::Node* parent, const std::string& name, float opacity) {
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) n->setOpacity(opacityByte(opacity));
}

// One look-up serves all three properties, where separate setter calls would search the children
// three times. Position and visibility stay as they were.
void setSpriteParam(eng::Node* parent, const std::string& name, float scale, float rotation, float opacity) {
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) {
        n->setScale(scale);
        n->setRotation(rotation);
        n->setOpacity(opacityByte(opacity));
    }
}

// The old name stops finding this node at once. An empty new_name puts it out of reach of the
// setters here, and one already used by a sibling leaves only the first match reachable.
void setSpriteName(eng::Node* parent, const std::string& name, const std::string& new_name) {
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) n->setName(new_name);
}

void setSpriteAnchor(eng::Node* parent, const std::string& name, float ax, float ay) {
    if (name.empty()) return;
    if (eng::Node* n = child(parent, name)) n->setAnchorPoint({ax, ay});
}

// A child at the origin and a missing child both give (0, 0). Where the difference matters, call
// getChildByName directly, as Back::changeBack does.
eng::Vec2 getSpritePosXY(eng::Node* parent, const std::string& name) {
    if (eng::Node* n = child(parent, name)) return n->getPosition();
    return {0.0f, 0.0f};
}

namespace {

// Walks "a/b/c"; on failure says why in *error (when given).
eng::Node* walkPath(eng::Node* root, const std::string& path, std::string* error) {
    // *error is written only here, so after a success it still holds whatever the caller had in
    // it; judge the outcome by the returned pointer.
    auto fail = [&](const std::string& why) -> eng::Node* {
        if (error) *error = why;
        return nullptr;
    };
    if (!root) return fail("no root node to look up \"" + path + "\" in");
    if (path.empty()) return fail("empty node path");
    eng::Node* node = root;
    size_t from = 0;
    while (true) {
        const size_t slash = path.find('/', from);
        // For "a/b/c", from goes 0, 2, 4 and the names are a, b, c; the last has no slash after
        // it, so npos takes the rest of the string.
        const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // Catches a leading, doubled or trailing slash. In "a/" from ends at 2, the string's
        // length, where substr is still valid and yields an empty name.
        if (name.empty()) return fail("node path \"" + path + "\" has an empty name at offset " + std::to_string(from));
        eng::Node* next = node->getChildByName(name);
        if (!next) {
            // from - 1 is the slash before the failing name, so the prefix is the part already
            // walked: a missing c in "a/b/c" has from 4 and reports "a/b".
            const std::string where = from == 0 ? "the root" : "\"" + path.substr(0, from - 1) + "\"";
            return fail("node path \"" + path + "\": no child \"" + name + "\" under " + where);
        }
        node = next;
        if (slash == std::string::npos) return node;
        from = slash + 1;
    }
}

}  // namespace

eng::Node* findChildPath(eng::Node* root, const std::string& path) { return walkPath(root, path, nullptr); }

eng::Node* findChildChecked(eng::Node* root, const std::string& path, std::string* error) {
    return walkPath(root, path, error);
}
