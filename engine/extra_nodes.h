// The remaining node kinds: clipping node, line-segment draw node, colour
// layer and web view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace eng {

// Children draw only where the stencil node draws (or where it does not,
// when inverted). Pixels of the stencil with alpha <= threshold do not count.
class ClippingNode : public Node {
public:
    static std::unique_ptr<ClippingNode> create(std::unique_ptr<Node> stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool inv) { inverted_ = inv; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float t) { alpha_threshold_ = t; }
    float getAlphaThreshold() const { return alpha_threshold_; }

protected:
    ClippingNode();

private:
    std::unique_ptr<Node> stencil_;  // not a child: positioned in this node's space
    bool inverted_ = false;
    float alpha_threshold_ = 1.0f;
};

struct Segment {
    Vec2 from;
    Vec2 to;
    float radius = 1.0f;  // half the line width, design points
    Color4F color;
};

class DrawNode : public Node {
public:
    static std::unique_ptr<DrawNode> create();
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4F color);
    void clear();
    const std::vector<Segment>& getSegments() const { return segments_; }

protected:
    DrawNode();

private:
    std::vector<Segment> segments_;
};

// A solid rectangle from its bottom-left corner (anchor (0, 0)).
class LayerColor : public Node {
public:
    static std::unique_ptr<LayerColor> create(Color4B color, float width, float height);

protected:
    LayerColor();
};

// An embedded web page. The desktop back end opens the address in the
// user's browser when the node becomes visible; headless records it.
class WebView : public Node {
public:
    static std::unique_ptr<WebView> create();
    void loadURL(const std::string& url);
    const std::string& getURL() const { return url_; }

protected:
    WebView();

private:
    std::string url_;
};

}  // namespace eng
