// Sprites: a picture from an atlas frame or a picture file, or a plain
// coloured rectangle. Anchor defaults to the centre.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

namespace eng {

struct SpriteFrame;

class Sprite : public Node {
public:
    // From a frame of a registered atlas. A name no atlas holds is logged once
    // per name and gives a sprite that draws nothing (content size 0).
    static std::unique_ptr<Sprite> createWithSpriteFrameName(const std::string& frame_name);
    // From a picture file found through the search paths (loaded synchronously).
    static std::unique_ptr<Sprite> create(const std::string& file);
    // A picture-less sprite: a solid rectangle of the sprite's colour with the
    // texture rectangle (0, 0, width, height).
    static std::unique_ptr<Sprite> createRect(float width, float height);

    // Switches the picture to another atlas frame (frame animations use this);
    // the content size follows the frame. An unknown name is logged once and
    // keeps the current picture.
    void setSpriteFrame(const std::string& frame_name);

    // Atlas frame name, or the file name for file sprites, empty for rectangles.
    const std::string& getPictureName() const { return picture_; }
    bool isRectangle() const { return rectangle_; }
    // True when the sprite has something to draw (a found frame or a rectangle).
    bool hasPicture() const { return frame_ != nullptr || rectangle_; }
    const SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void setTextureRect(Rect r);  // rectangles: size of the drawn area
    Rect getTextureRect() const { return texture_rect_; }

    BlendFunc getBlendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

protected:
    Sprite();

private:
    std::string picture_;
    std::shared_ptr<const SpriteFrame> frame_;  // shared with the frame cache
    bool rectangle_ = false;
    Rect texture_rect_{};
    BlendFunc blend_ = kBlendNormal;
};

}  // namespace eng
