/*
 * Creates text nodes and keeps their content size in step with their text. Each factory stores the
 * font and text and then calls relayout, and setString calls it again on a change. Bitmap labels
 * are measured from the glyph advances of a font shared through FontCache; the other kinds, and
 * bitmap labels whose font could not be read, get a size estimated from character counts.
 */
#include "engine/label.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/fonts.h"

namespace eng {
namespace {

// Headless estimate for fonts we cannot measure: 0.6 em per character, 1.2 em a line.
constexpr float kCharWidthEm = 0.6f;
constexpr float kLineHeightEm = 1.2f;
// Size assumed for a bitmap label whose font could not be read (points).
constexpr float kUnreadableBitmapPoints = 12.0f;

// Characters (code points) of the longest line, and the number of lines.
void countText(const std::string& text, size_t& longest, size_t& lines) {
    longest = 0;
    lines = 1;
    size_t cur = 0;
    for (unsigned char ch : text) {
        if (ch == '\n') {
            longest = std::max(longest, cur);
            cur = 0;
            ++lines;
        } else if ((ch & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
            ++cur;
        }
    }
    longest = std::max(longest, cur);
}

// For "Hi\nabc" at 20 points the longest line has 3 characters, so the width is 0.6 * 20 * 3 = 36
// and the height 1.2 * 20 * 2 = 48.
Size estimate(const std::string& text, float points) {
    size_t longest = 0, lines = 1;
    countText(text, longest, lines);
    return Size{kCharWidthEm * points * static_cast<float>(longest),
                kLineHeightEm * points * static_cast<float>(lines)};
}

}  // namespace

Label::Label() : Node(NodeKind::Label) { setDefaultAnchor({0.5f, 0.5f}); }

std::unique_ptr<Label> Label::createWithBMFont(const std::string& fnt_file, const std::string& text) {
    std::unique_ptr<Label> l(new Label());
    l->font_kind_ = FontKind::Bitmap;
    l->font_ = fnt_file;
    // May be null, which relayout allows for. It must be set before that call, as it decides how
    // the text is measured.
    l->bitmap_ = FontCache::instance().getBitmapFont(fnt_file);
    l->text_ = text;
    l->relayout();
    return l;
}

std::unique_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& ttf_file, float size) {
    std::unique_ptr<Label> l(new Label());
    l->font_kind_ = FontKind::TrueType;
    l->font_ = ttf_file;
    l->font_size_ = size;
    l->text_ = text;
    l->relayout();
    return l;
}

std::unique_ptr<Label> Label::createWithSystemFont(const std::string& text, const std::string& font_name,
                                                   float size) {
    std::unique_ptr<Label> l(new Label());
    l->font_kind_ = FontKind::System;
    l->font_ = font_name;
    l->font_size_ = size;
    l->text_ = text;
    l->relayout();
    return l;
}

void Label::setString(const std::string& text) {
    // Setting the same text every frame costs no new measurement.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::relayout() {
    if (font_kind_ == FontKind::Bitmap) {
        if (!bitmap_) {
            setContentSize(estimate(text_, kUnreadableBitmapPoints));
            return;
        }
        float w = 0, h = 0;
        measureBitmapText(*bitmap_, text_, w, h);
        // The measured size is in pixels: at a scale of 4.8, 96 pixels become 20 points. The
        // factor is read only here, so after a change of scale a label keeps its size until its
        // text changes.
        const float scale = Director::instance().getContentScaleFactor();
        setContentSize(Size{w / scale, h / scale});
        return;
    }
    setContentSize(estimate(text_, font_size_));
}

}  // namespace eng
