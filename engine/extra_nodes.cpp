/*
 * Builds four kinds of node and keeps their state; the drawing itself is not done here. The
 * constructors are protected, so outside code gets a node from its create function, which hands
 * ownership to the caller. A clipping node owns its stencil, a draw node gathers segments until
 * they are cleared, and a web view passes its address straight to the back end.
 */
#include "engine/extra_nodes.h"

#include "engine/backend.h"
#include "engine/director.h"

namespace eng {

// --- ClippingNode --------------------------------------------------------------

ClippingNode::ClippingNode() : Node(NodeKind::Clipping) {}

std::unique_ptr<ClippingNode> ClippingNode::create(std::unique_ptr<Node> stencil) {
    std::unique_ptr<ClippingNode> c(new ClippingNode());
    c->stencil_ = std::move(stencil);
    return c;
}

// --- DrawNode ---------------------------------------------------------------------

DrawNode::DrawNode() : Node(NodeKind::Draw) {}

std::unique_ptr<DrawNode> DrawNode::create() { return std::unique_ptr<DrawNode>(new DrawNode()); }

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, Color4F color) {
    segments_.push_back(Segment{from, to, radius, color});
}

void DrawNode::clear() { segments_.clear(); }

// --- LayerColor ---------------------------------------------------------------------

LayerColor::LayerColor() : Node(NodeKind::ColorLayer) {}

std::unique_ptr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    std::unique_ptr<LayerColor> l(new LayerColor());
    l->setContentSize(Size{width, height});
    l->setColor(Color3B{color.r, color.g, color.b});
    // Alpha becomes the node's opacity, because the colour set above carries only red, green and
    // blue.
    l->setOpacity(color.a);
    return l;
}

// --- WebView -------------------------------------------------------------------------

WebView::WebView() : Node(NodeKind::WebView) {}

std::unique_ptr<WebView> WebView::create() { return std::unique_ptr<WebView>(new WebView()); }

void WebView::loadURL(const std::string& url) {
    url_ = url;
    // The address is kept first, so getURL answers even when no back end is set.
    if (Backend* b = Director::instance().getBackend()) b->openWebPage(url);
}

}  // namespace eng
