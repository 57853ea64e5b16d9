/*
 * Turns a node tree into JSON text by a recursive walk and optionally writes it to a file. walk
 * fixes the order and builds the parent paths, and dumpOne writes one object: the fields common to
 * all nodes, then those of its kind. The output string and the flag for the first object are
 * passed by reference through the whole recursion, so commas come out right across levels. The
 * small helpers append to that same string.
 */
#include "app/tree_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/json_text.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/extra_nodes.h"
#include "engine/files.h"
#include "engine/sprite.h"
#include "engine/textures.h"

namespace {

void key(std::string& out, const char* k) {
    // The comma comes first, so a key written this way can never open an object; dumpOne writes
    // "name" by hand for that reason.
    out += ",\"";
    out += k;
    out += "\":";
}

void num(std::string& out, const char* k, double v) {
    key(out, k);
    appendJsonNumber(out, v);
}

void boolean(std::string& out, const char* k, bool v) {
    key(out, k);
    out += v ? "true" : "false";
}

void str(std::string& out, const char* k, const std::string& v) {
    key(out, k);
    appendJsonString(out, v);
}

void color(std::string& out, const char* k, int r, int g, int b, int a = -1) {
    key(out, k);
    out += '[' + std::to_string(r) + ',' + std::to_string(g) + ',' + std::to_string(b);
    // A negative alpha means the colour has none: 255, 0, 0 gives [255,0,0], and with alpha 128 it
    // gives [255,0,0,128].
    if (a >= 0) out += ',' + std::to_string(a);
    out += ']';
}

void pair(std::string& out, const char* k, double a, double b) {
    key(out, k);
    out += '[';
    appendJsonNumber(out, a);
    out += ',';
    appendJsonNumber(out, b);
    out += ']';
}

// The texture a sprite's picture comes from, relative to the asset root
// (textures are known by canonical path), so dumps from two builds compare.
std::string texturePath(const eng::Sprite* s) {
    const eng::SpriteFrame* f = s->getSpriteFrame();
    if (!f || f->texture_path.empty()) return {};
    static std::string root_given, root_canonical;
    const std::string& root = eng::FileUtils::instance().getAssetRoot();
    // The canonical root is kept between calls because working it out touches the file system for
    // what may be hundreds of sprites. It is redone only when the asset root changes.
    if (root != root_given) {
        std::error_code ec;
        root_given = root;
        root_canonical = std::filesystem::weakly_canonical(root, ec).string();
        if (ec) root_canonical = root;
        // The closing slash keeps the prefix test on whole directory names. With root /data/ld/,
        // the path /data/ld/a.png becomes a.png, while /data/ld2/a.png does not match and is
        // returned in full.
        if (!root_canonical.empty() && root_canonical.back() != '/') root_canonical += '/';
    }
    if (!root_canonical.empty() && f->texture_path.compare(0, root_canonical.size(), root_canonical) == 0)
        return f->texture_path.substr(root_canonical.size());
    return f->texture_path;
}

void dumpOne(std::string& out, const eng::Node* n, const std::string& parent_path, bool& first) {
    out += first ? "\n  {" : ",\n  {";
    first = false;
    out += "\"name\":";
    appendJsonString(out, n->getName());
    str(out, "kind", eng::nodeKindName(n->kind()));
    str(out, "parent", parent_path);
    num(out, "z", n->getLocalZOrder());
    pair(out, "pos", n->getPosition().x, n->getPosition().y);
    const eng::Size cs = n->getContentSize();
    const eng::Vec2 a = n->getAnchorPoint();
    // The anchor is a fraction of the size, so it is scaled to a local point before conversion. A
    // 100 by 40 node anchored at 0.5, 0.5 reports where its local point 50, 20 lands, with the
    // transforms of its parents included.
    const eng::Vec2 world = n->convertToWorldSpace({a.x * cs.width, a.y * cs.height});
    pair(out, "screen", world.x, world.y);
    pair(out, "anchor", a.x, a.y);
    pair(out, "size", cs.width, cs.height);
    num(out, "scale_x", n->getScaleX());
    num(out, "scale_y", n->getScaleY());
    num(out, "rotation", n->getRotation());
    num(out, "opacity", n->getOpacity());
    boolean(out, "visible", n->isVisible());
    boolean(out, "shown", n->isVisibleInTree());

    // The casts below are unchecked and rely on kind() matching the real class. Kinds without a
    // case get just the common fields.
    switch (n->kind()) {
        case eng::NodeKind::Sprite: {
            const auto* s = static_cast<const eng::Sprite*>(n);
            str(out, "frame", s->getPictureName());
            boolean(out, "has_picture", s->hasPicture());
            boolean(out, "flip_x", s->isFlippedX());
            boolean(out, "flip_y", s->isFlippedY());
            boolean(out, "additive", s->getBlendFunc().isAdditive());
            if (s->isRectangle()) {
                const eng::Color3B c = s->getColor();
                color(out, "color", c.r, c.g, c.b);
                pair(out, "rect", s->getTextureRect().width, s->getTextureRect().height);
            }
            str(out, "texture", texturePath(s));
            break;
        }
        case eng::NodeKind::Label: {
            const auto* l = static_cast<const eng::Label*>(n);
            str(out, "text", l->getString());
            str(out, "font", l->getFontName());
            num(out, "font_size", l->getFontSize());
            const eng::Color4B c = l->getTextColor();
            color(out, "color", c.r, c.g, c.b, c.a);
            break;
        }
        case eng::NodeKind::MenuItem: {
            const auto* m = static_cast<const eng::MenuItem*>(n);
            boolean(out, "enabled", m->isEnabled());
            break;
        }
        case eng::NodeKind::ColorLayer: {
            const eng::Color3B c = n->getColor();
            color(out, "color", c.r, c.g, c.b);
            break;
        }
        case eng::NodeKind::Draw: {
            const auto* d = static_cast<const eng::DrawNode*>(n);
            key(out, "segments");
            out += '[';
            bool f = true;
            for (const eng::Segment& seg : d->getSegments()) {
                if (!f) out += ',';
                f = false;
                // A segment is a bare array in fixed order: from x, from y, to x, to y, radius.
                out += '[';
                appendJsonNumber(out, seg.from.x);
                out += ',';
                appendJsonNumber(out, seg.from.y);
                out += ',';
                appendJsonNumber(out, seg.to.x);
                out += ',';
                appendJsonNumber(out, seg.to.y);
                out += ',';
                appendJsonNumber(out, seg.radius);
                out += ']';
            }
            out += ']';
            break;
        }
        case eng::NodeKind::Clipping: {
            const auto* c = static_cast<const eng::ClippingNode*>(n);
            boolean(out, "inverted", c->isInverted());
            num(out, "alpha_threshold", c->getAlphaThreshold());
            break;
        }
        case eng::NodeKind::WebView:
            str(out, "url", static_cast<const eng::WebView*>(n)->getURL());
            break;
        default:
            break;
    }
    out += '}';
}

// Drawing order: children with negative z, the node itself, then the rest.
void walk(std::string& out, const eng::Node* n, const std::string& parent_path, bool& first) {
    const auto& kids = n->getChildren();
    // This path is the parent of the children, while the node itself is written with parent_path.
    // Nodes directly below the scene therefore have an empty parent.
    const std::string path = parent_path.empty() ? n->getName() : parent_path + "/" + n->getName();
    size_t i = 0;
    // Relies on the children being sorted by z, since the loop stops at the first one that is not
    // negative. With z values -1, 0 and 2, the order is the -1 child, this node, then 0 and 2. The
    // index carries on into the second loop, so no child is visited twice.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(out, kids[i], path, first);
    dumpOne(out, n, parent_path, first);
    for (; i < kids.size(); ++i) walk(out, kids[i], path, first);
}

}  // namespace

std::string dumpSceneTree(const eng::Node* scene, unsigned long frame) {
    std::string out = "{\"frame\":" + std::to_string(frame) + ",\"nodes\":[";
    bool first = true;
    // The scene itself gets no entry, and a null scene still gives a valid object with an empty
    // list.
    if (scene) {
        for (const eng::Node* child : scene->getChildren()) walk(out, child, "", first);
    }
    out += "\n]}\n";
    return out;
}

bool writeSceneTree(const std::string& path, const eng::Node* scene, unsigned long frame) {
    const std::string text = dumpSceneTree(scene, frame);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        eng::log("dump: cannot write %s (%s)", path.c_str(), std::strerror(errno));
        return false;
    }
    // Flushing here brings out errors of data still sitting in the buffer, while errno can still
    // be saved before fclose changes it.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    const int write_errno = errno;
    // fclose stands first so that the file is closed even after a failed write. The message then
    // uses the saved errno if writing failed, or the current one if only closing did.
    if (std::fclose(f) != 0 || !written) {
        eng::log("dump: cannot write %s (%s)", path.c_str(), std::strerror(written ? errno : write_errno));
        return false;
    }
    return true;
}
