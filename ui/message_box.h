// The game's own modal dialog: a dimmed screen, a light panel with a wrapped
// message and one or two text buttons along its bottom edge. While it shows,
// every node that was in the running scene when it opened is paused (the
// master layer's frame update, actions, touches and keys included), so the
// game stands still until the player answers.
//
// Who drives it: a screen that asks the player something (the social-post
// offer) creates it, sets the callback and adds it to the master layer;
// the box's own buttons close it. Type: 0 "OK" alone, 1 "OK" and "NO",
// 2 "YES" and "NO" (the positive button on the right).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"

class MessageBoxSP : public eng::Layer {
public:
    // A box built and ready to add, or null when the layer cannot be built.
    // `extra` plays no part in the box.
    static std::unique_ptr<MessageBoxSP> create(const std::string& message, const std::string& extra, int type);

    using eng::Layer::init;
    // Pauses the running scene's nodes, then builds the layout.
    bool init(const std::string& message, const std::string& extra, int type);
    // Called by the positive button before the box closes.
    void setCallback(std::function<void()> callback) { callback_ = std::move(callback); }

    void pushYesButton();  // the callback (when set), then close
    void pushNoButton();   // close
    // Resumes the running scene and removes "id_message_box" from the box's parent.
    void close();

    // Pause / resume of every node below `node`, down to the leaves;
    // `node` itself is left alone.
    static void stopNode(eng::Node* node);
    static void runNode(eng::Node* node);

    // Splits `text` into lines of at most `max_chars` characters: at a blank
    // where one falls inside the line, otherwise inside the word. Existing
    // line breaks stay.
    static std::string wrapText(const std::string& text, size_t max_chars);

private:
    MessageBoxSP();
    // A text button w x h: transparent with blue text; pressed, a light
    // rectangle with faded text.
    std::unique_ptr<eng::Node> createButton(const std::string& text, void (MessageBoxSP::*handler)(),
                                            bool twoButtons);

    std::function<void()> callback_;
};

constexpr const char* kMessageBoxName = "id_message_box";
