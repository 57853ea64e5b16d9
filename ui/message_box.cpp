/*
 * Shows a modal box with a message and one or two buttons. Creating it pauses the nodes of the
 * running scene, and close resumes them and removes the box from its parent, so every way out must
 * go through close. The caller receives the box unattached and adds it to a parent itself. The
 * positive button runs the stored callback before closing; "NO" only closes. Sizes are shares of
 * the visible area, and the message is wrapped beforehand to a number of characters estimated from
 * the font size.
 */
#include "ui/message_box.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/extra_nodes.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "scene/sprite_helpers.h"

namespace {

constexpr int kTypeOk = 0;  // "OK" alone; 1 "OK" + "NO"; 2 "YES" + "NO"
constexpr int kTypeYesNo = 2;

constexpr float kShadeOpacity = 232.0f;
constexpr eng::Color3B kPanelColor{215, 210, 211};
constexpr const char* kTextFont = "fonts/arial.ttf";
constexpr float kTextSize = 11.0f;
constexpr float kWrapShare = 0.45f;     // of the visible width
constexpr float kTextHeight = 1.11f;    // of the centre's y
// What the engine assumes a TrueType character takes (label.h), so that a
// wrapped line fits the measured label.
constexpr float kCharWidthEm = 0.6f;

constexpr eng::Color4F kLineColor{188 / 255.0f, 189 / 255.0f, 189 / 255.0f, 1.0f};
constexpr float kLineRadius = 0.5f;

constexpr const char* kButtonFont = "arial.ttf";
constexpr float kButtonTextSize = 15.0f;
constexpr eng::Color4B kButtonText{0, 122, 255, 255};
constexpr eng::Color4B kButtonTextPressed{0, 122, 255, 100};
constexpr float kPressedOpacity = 232.0f;

// A w x h rectangle holding `text` centred on it.
std::unique_ptr<eng::Sprite> buttonFace(const std::string& text, float w, float h, eng::Color3B back,
                                        float back_opacity, eng::Color4B ink) {
    auto face = eng::Sprite::createRect(w, h);
    face->setColor(back);
    face->setOpacity(opacityByte(back_opacity));
    auto label = eng::Label::createWithSystemFont(text, kButtonFont, kButtonTextSize);
    label->setTextColor(ink);
    label->setPosition(w * 0.5f, h * 0.5f);
    face->addChild(std::move(label), 1, "id_button_text");
    return face;
}

}  // namespace

MessageBoxSP::MessageBoxSP() : eng::Layer(eng::NodeKind::MessageBox) {}

// Returns null when init fails; otherwise the caller owns the box until it is added to a parent.
std::unique_ptr<MessageBoxSP> MessageBoxSP::create(const std::string& message, const std::string& extra, int type) {
    std::unique_ptr<MessageBoxSP> box(new MessageBoxSP());
    if (!box->init(message, extra, type)) return nullptr;
    return box;
}

bool MessageBoxSP::init(const std::string& message, const std::string& extra, int type) {
    (void)extra;
    if (!eng::Layer::init()) return false;
    setName(kMessageBoxName);
    auto& director = eng::Director::instance();
    // Runs after the base init, so a failure there leaves the scene running. The box is not in the
    // scene yet, so its own nodes are not paused along with the rest.
    stopNode(director.getRunningScene());

    const eng::Size vis = director.getVisibleSize();
    const float W = vis.width, H = vis.height;
    const eng::Vec2 c{W * 0.5f, H * 0.5f};
    const bool two = type != kTypeOk;

    entrySquare(this, "", c.x, c.y, W, H, 0, 0, 0, kShadeOpacity, 0);
    entrySquare(this, "", c.x, c.y, W * 0.5f, H * 0.4f, kPanelColor.r, kPanelColor.g, kPanelColor.b, 255.0f, 1);

    const float wrap_width = kWrapShare * W;
    // Estimated characters per line: at a width of 480 the limit is 216 points, and 216 / 6.6
    // gives 32. The minimum of 1 matters because wrapText takes 0 to mean no wrapping.
    const auto max_chars = static_cast<size_t>(std::max(1.0f, std::floor(wrap_width / (kCharWidthEm * kTextSize))));
    auto text = eng::Label::createWithTTF(wrapText(message, max_chars), kTextFont, kTextSize);
    text->setTextColor({0, 0, 0, 255});
    text->setPosition(c.x, kTextHeight * c.y);
    addChild(std::move(text), 2, "id_message_text");

    const float panel_left = c.x - W * 0.25f, panel_right = c.x + W * 0.25f;
    const float panel_bottom = c.y - H * 0.2f;
    const float button_h = H / 8.0f;
    if (two) {
        // A quarter of the centre's y equals H / 8, the button height, so the line runs along the
        // top of the buttons: at H = 320 the panel starts at 96 and the line lies at 136.
        const float line_y = panel_bottom + 0.25f * c.y;
        auto lines = eng::DrawNode::create();
        lines->drawSegment({panel_left + 1, line_y}, {panel_right - 1, line_y}, kLineRadius, kLineColor);
        lines->drawSegment({c.x, panel_bottom + 1}, {c.x, line_y - 1}, kLineRadius, kLineColor);
        addChild(std::move(lines), 2);
    }

    const float button_y = panel_bottom + button_h * 0.5f;
    const char* positive = type == kTypeYesNo ? "YES" : "OK";
    auto yes = createButton(positive, &MessageBoxSP::pushYesButton, two);
    // Two buttons are W / 4 wide with centres W / 8 from the middle, so each fills half of the
    // panel, the positive one on the right. A single button fills the whole width.
    yes->setPosition(two ? c.x + W / 8.0f : c.x, button_y);
    addChild(std::move(yes), 3, "id_yes_btn");
    if (two) {
        auto no = createButton("NO", &MessageBoxSP::pushNoButton, two);
        no->setPosition(c.x - W / 8.0f, button_y);
        addChild(std::move(no), 3, "id_no_btn");
    }
    return true;
}

std::unique_ptr<eng::Node> MessageBoxSP::createButton(const std::string& text, void (MessageBoxSP::*handler)(),
                                                      bool twoButtons) {
    const eng::Size vis = eng::Director::instance().getVisibleSize();
    const float w = vis.width / (twoButtons ? 4.0f : 2.0f);
    const float h = vis.height / 8.0f;
    // The normal face has opacity 0, so the panel shows through; the pressed face is nearly opaque
    // white with fainter text. The handler is a member pointer, so both buttons share this code.
    auto item = eng::MenuItem::createWithSprites(buttonFace(text, w, h, {255, 255, 255}, 0.0f, kButtonText),
                                                 buttonFace(text, w, h, {255, 255, 255}, kPressedOpacity,
                                                            kButtonTextPressed),
                                                 [this, handler](eng::Node*) { (this->*handler)(); });
    return eng::Menu::createWithItem(std::move(item));
}

// The callback starts before close, while the scene below is still paused. Without one, the button
// just closes.
void MessageBoxSP::pushYesButton() {
    // A copy: the callback may set another one or close the box itself.
    std::function<void()> callback = callback_;
    if (callback) callback();
    close();
}

void MessageBoxSP::pushNoButton() { close(); }

// Removal comes last because the parent owns the box and may destroy it there; no member is used
// afterwards.
void MessageBoxSP::close() {
    runNode(eng::Director::instance().getRunningScene());
    if (eng::Node* parent = getParent()) parent->removeChildByName(kMessageBoxName);
}

void MessageBoxSP::stopNode(eng::Node* node) { eng::pauseDescendants(node); }

void MessageBoxSP::runNode(eng::Node* node) { eng::resumeDescendants(node); }

// Breaks text into lines of at most max_chars bytes and keeps existing line breaks. With a limit
// of 10, "hello world foo" overflows at the 11th byte, breaks at the blank and becomes "hello",
// then "world foo".
std::string MessageBoxSP::wrapText(const std::string& text, size_t max_chars) {
    if (max_chars == 0) return text;
    std::string out;
    std::string line;
    auto flush = [&] {
        out += line;
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\n') {
            flush();
            out += '\n';
            continue;
        }
        line += ch;
        if (line.size() <= max_chars) continue;
        // Too long: break at the last blank of the line, or inside the word.
        const size_t blank = line.rfind(' ', max_chars);
        std::string rest;
        // The blank itself is dropped. One at position 0 is not used, as it would produce an empty
        // line.
        if (blank != std::string::npos && blank > 0) {
            rest = line.substr(blank + 1);
            line.resize(blank);
        } else {
            // The line holds max_chars + 1 bytes here, so this index is valid. With a limit of 4,
            // "abc" plus a two-byte letter cuts at 3, and the whole letter moves to the next line.
            size_t cut = max_chars;  // never inside a UTF-8 sequence
            while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            rest = line.substr(cut);
            line.resize(cut);
        }
        flush();
        out += '\n';
        // The remainder is never longer than max_chars, so one break per added byte is enough.
        line = rest;
    }
    // Writes the last line, which has no line break after it.
    flush();
    return out;
}
