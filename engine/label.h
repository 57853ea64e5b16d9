// Text labels in a bitmap font (.fnt), a TrueType file or a system font.
// Anchor defaults to the centre; text is left-aligned inside the label.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

namespace eng {

struct BitmapFont;

enum class FontKind : uint8_t { Bitmap, TrueType, System };

class Label : public Node {
public:
    // Bitmap font from a .fnt file found through the search paths. A font that
    // cannot be read is logged once; the label then has an estimated size.
    static std::unique_ptr<Label> createWithBMFont(const std::string& fnt_file, const std::string& text);
    // TrueType and system labels are not measured headless: their size is
    // estimated as 0.6 x size wide per character and 1.2 x size high per line.
    static std::unique_ptr<Label> createWithTTF(const std::string& text, const std::string& ttf_file, float size);
    static std::unique_ptr<Label> createWithSystemFont(const std::string& text, const std::string& font_name,
                                                       float size);

    const std::string& getString() const { return text_; }
    void setString(const std::string& text);

    FontKind getFontKind() const { return font_kind_; }
    const std::string& getFontName() const { return font_; }  // file or system font name
    float getFontSize() const { return font_size_; }          // points; 0 for bitmap fonts
    const BitmapFont* getBitmapFont() const { return bitmap_; }

    Color4B getTextColor() const { return text_color_; }
    void setTextColor(Color4B c) { text_color_ = c; }

protected:
    Label();

private:
    void relayout();

    std::string text_;
    std::string font_;
    FontKind font_kind_ = FontKind::System;
    float font_size_ = 0.0f;
    const BitmapFont* bitmap_ = nullptr;
    Color4B text_color_{};
};

}  // namespace eng
