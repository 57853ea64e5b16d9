// Object pool: the entry record, the free-entry search and the per-frame
// dispatch, the starter and the sprite operations the object scripts share.
// The scripts live in the family files object_<family>.cpp.
#include "fx/object_item.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/extra_nodes.h"
#include "engine/label.h"
#include "fx/effect.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"


ObjectItem::~ObjectItem() = default;

int getObjectNo() {
    for (int i = 0; i < kObjectPoolSize; ++i) {
        if (!obj[i].active_flag) return i;
    }
    return kObjectPoolSize - 1;
}

int countActiveObjects() {
    int n = 0;
    for (const ObjectItem& o : obj) n += o.active_flag ? 1 : 0;
    return n;
}

bool coinCountUpRunning() {
    for (const ObjectItem& o : obj) {
        if (o.active_flag && o.script_no == kObjCoinCountUp) return true;
    }
    return false;
}

void ObjectItem::chackObject() {
    if (!active_flag) return;
    eng::Node* scene = masterScene();
    eng::Node* hud = hudLayer();
    eng::Node* personal = hud ? hud->getChildByName("id_personal") : nullptr;
    const bool long_lived = owner != nullptr && (owner == scene || owner == hud || owner == personal);
    if (long_lived) return;
    active_flag = false;
    owner = nullptr;
}

void ObjectItem::mainObjectDummy() {}

void ObjectItem::endScript() {
    active_flag = false;
    step_no = 0;
}

const ObjectScript object_script_tbl[kObjectScriptCount] = {
    &ObjectItem::mainObjectDummy,  // 0  nothing
    &ObjectItem::mainObject001,    // 1  big-win plate
    &ObjectItem::mainObject002,    // 2  reel-frame lanterns
    &ObjectItem::mainObject003,    // 3  trigger announcement
    &ObjectItem::mainObject004,    // 4  gate, machine 1
    nullptr,                       // 5  no script of this number
    &ObjectItem::mainObject006,    // 6  payout plate
    nullptr,                       // 7  no script of this number
    &ObjectItem::mainObject008,    // 8  light frame round a cell
    &ObjectItem::mainObject009,    // 9  running light along a win line
    nullptr,                       // 10 no script of this number
    &ObjectItem::mainObject011,    // 11 rainbow
    &ObjectItem::mainObject012,    // 12 reach spotlight
    &ObjectItem::mainObject013,    // 13 high chance zone roll lights
    &ObjectItem::mainObject014,    // 14 white flower burst
    nullptr,                       // 15 no script of this number
    &ObjectItem::mainObject016,    // 16 medium win plate
    &ObjectItem::mainObject017,    // 17 HUD coin count-up
    &ObjectItem::mainObject018,    // 18 experience meter
    &ObjectItem::mainObject019,    // 19 big win number
    &ObjectItem::mainObject020,    // 20 free-game counter
    &ObjectItem::mainObject021,    // 21 cell light pattern, notice 1
    nullptr,                       // 22 no script of this number
    &ObjectItem::mainObject023,    // 23 cell light pattern, notice 2
    &ObjectItem::mainObject024,    // 24 spin production, machine 1
    &ObjectItem::mainObject025,    // 25 gate, machine 2
    &ObjectItem::mainObject026,    // 26 reach lights, then the spotlight
    &ObjectItem::mainObject027,    // 27 gate, machine 3
    &ObjectItem::mainObject028,    // 28 login roulette glow
    &ObjectItem::mainObject029,    // 29 falling paper
    &ObjectItem::mainObject030,    // 30 thrown items
    &ObjectItem::mainObject031,    // 31 spin production without a reel production
    &ObjectItem::mainObject032,    // 32 school of fish
    &ObjectItem::mainObject033,    // 33 reel waiting
    nullptr,                       // 34 no script of this number
    &ObjectItem::mainObject035,    // 35 bonus game 2 card
    &ObjectItem::mainObject036,    // 36 rings or fireworks at a reel
    &ObjectItem::mainObject037,    // 37 spin production, machine 2
    &ObjectItem::mainObject038,    // 38 spin production, machine 3
    &ObjectItem::mainObject039,    // 39 fire over a held reel
    &ObjectItem::mainObject040,    // 40 stock icons
    &ObjectItem::mainObject041,    // 41 sparks round a cell
};

void runObjectScript(ObjectItem& o) {
    if (o.script_no >= kObjectScriptCount) return;
    if (ObjectScript script = object_script_tbl[o.script_no]) (o.*script)();
}

ObjectItem& startObject(unsigned script, eng::Node* owner) {
    const int n = getObjectNo();
    ObjectItem& o = obj[n];
    if (o.active_flag) {
        // Full pool: the script running here ends now, nodes and all.
        o.step_no = kObjectStepEnd;
        runObjectScript(o);
        o.active_flag = false;
    }
    o.active_flag = true;
    o.script_no = script;
    o.owner = owner;
    o.step_no = 0;
    o.frame_count = 0;
    o.whole_value = 0;
    o.steps = fx_start_steps;
    return o;
}

float countUpStep(float amount, int frames) {
    const float q = amount / static_cast<float>(std::max(frames, 1));
    const int e = static_cast<int>(q);
    if (e == 0) return q;
    return static_cast<float>(e % 10 == 0 ? e + 1 : e);
}

void runObjectPool() {
    for (ObjectItem& o : obj) {
        if (!o.active_flag) continue;
        // A quick entry runs its steps back to back; what it starts meanwhile is quick too.
        const int steps = o.steps;
        const unsigned script = o.script_no;
        const int outer = fx_start_steps;
        fx_start_steps = steps;
        for (int i = 0; i < steps && o.active_flag && o.script_no == script; ++i) runObjectScript(o);
        fx_start_steps = outer;
    }
}

// --- sprite operations ---------------------------------------------------------------

namespace {
eng::Node* child(eng::Node* parent, const std::string& name) {
    return parent ? parent->getChildByName(name) : nullptr;
}

eng::Label* addLabel(eng::Node* parent, const char* font, const std::string& text, const std::string& name, float x,
                     float y, int z, float s, bool visible = true) {
    if (!parent) return nullptr;
    auto label = eng::Label::createWithBMFont(font, text);
    label->setPosition(x, y);
    label->setScale(2.0f * s);
    label->setVisible(visible);
    return parent->addChild(std::move(label), z, name);
}

std::string winText(uint32_t amount) { return "WIN " + convertNumber(amount); }
std::string levelText(int row) { return "LV." + convertNumber(static_cast<uint32_t>(getLevel(row))); }
}  // namespace

void ObjectItem::entryObjectMask(eng::Node* parent, const std::string& clip_name, const std::string& cover_name,
                                 float x, float y, int z) {
    if (!parent) return;
    auto stencil = eng::Sprite::createRect(pic_ajust_w - 6.0f * view_ajust_w, 4.0f * pic_ajust_h);
    stencil->setColor({0, 0, 0});
    auto clip = eng::ClippingNode::create(std::move(stencil));
    clip->setInverted(true);
    clip->setAlphaThreshold(0.0f);
    clip->setPosition(x, y + 7.0f);
    eng::ClippingNode* raw = parent->addChild(std::move(clip), z, clip_name);
    auto cover = eng::LayerColor::create({0, 0, 0, 96}, 2.0f * center_pos_x, 2.0f * center_pos_y);
    cover->setPosition(-x, -y);
    cover->setOpacity(96);
    raw->addChild(std::move(cover), z, cover_name);
}

void ObjectItem::displayObjectSprite(eng::Node* parent, const std::string& name, float s1, float t1, float s2,
                                     float t2) {
    eng::Node* n = child(parent, name);
    if (!n) return;
    std::vector<std::unique_ptr<eng::Action>> steps;
    steps.push_back(eng::scaleTo(t1, s1));
    steps.push_back(eng::scaleTo(t2, s2));
    n->runAction(eng::sequence(std::move(steps)));
}

void ObjectItem::fallObjectSprite(eng::Node* parent, const std::string& name, float dy1, float t1, float dy2,
                                  float t2) {
    eng::Node* n = child(parent, name);
    if (!n) return;
    std::vector<std::unique_ptr<eng::Action>> steps;
    steps.push_back(eng::moveBy(t1, {0.0f, dy1}));
    steps.push_back(eng::moveBy(t2, {0.0f, dy2}));
    n->runAction(eng::sequence(std::move(steps)));
}

void ObjectItem::initWinCoin(eng::Node* parent, const std::string& holder, const std::string& label, uint32_t amount,
                             float dx, float dy, float s) {
    eng::Node* h = child(parent, holder);
    if (!h) return;
    const eng::Size size = h->getContentSize();
    addLabel(h, kFontBlack, winText(amount), label, size.width / 2.0f + dx, size.height / 2.0f + dy, 20, s);
}

void ObjectItem::dispWinCoin(eng::Node* parent, const std::string& holder, const std::string& label,
                             uint32_t amount) {
    eng::Node* h = child(parent, holder);
    eng::Node* old = child(h, label);
    if (!old) return;
    const eng::Vec2 at = old->getPosition();
    const float sc = old->getScale();
    const int z = old->getLocalZOrder();
    h->removeChild(old);
    addLabel(h, kFontBlack, winText(amount), label, at.x, at.y, z, sc / 2.0f);
}

void ObjectItem::initBigWinCoin(eng::Node* parent, const std::string& label, int64_t amount, float x, float y,
                                bool visible, float s) {
    addLabel(parent, kFontNumber, convertNumber(amount), label, x, y, 13, s, visible);
}

void ObjectItem::dispBigWinCoin(eng::Node* parent, const std::string& label, int64_t amount, float x, float y,
                                bool visible, float s) {
    if (parent && !label.empty()) parent->removeChildByName(label);
    initBigWinCoin(parent, label, amount, x, y, visible, s);
}

void ObjectItem::initLevelRankTitle(eng::Node* parent, const std::string& label, int row, float x, float y,
                                    float s) {
    addLabel(parent, "fonts/hggothicE_lv.fnt", levelText(row), label, x, y, 12, s);
}

void ObjectItem::dispLevelRankTitle(eng::Node* parent, const std::string& label, int row) {
    eng::Node* old = child(parent, label);
    if (!old) return;
    const eng::Vec2 at = old->getPosition();
    const float sc = old->getScale();
    parent->removeChild(old);
    addLabel(parent, "fonts/hggothicE_lv.fnt", levelText(row), label, at.x, at.y, 12, sc / 2.0f);
}

void ObjectItem::initFreeGameStatus(eng::Node* parent, const std::string& holder, const std::string& label,
                                    int played, int total, float dx, float dy, float s, bool zone) {
    addLabel(child(parent, holder), kFontBlack,
             (zone ? "HIGH CHANCE " : "FREE GAME ") + std::to_string(played) + "/" + std::to_string(total), label, dx,
             dy, 16, s);
}

void ObjectItem::entryObjectBack(eng::Node* parent, const std::string& picture, const std::string& name, float x,
                                 float y, int z) {
    if (eng::Sprite* s = addFramePicture(parent, picture, name, true, x, y, z, eng::kBlendAdditive, 1.0f, 0.0f, 255.0f))
        s->setScale(4.0f, 5.0f);
}

void ObjectItem::setObjectBackXY(eng::Node* parent, const std::string& name, float x, float y) {
    if (!name.empty()) setSpritePosXY(parent, name, x, y);
}

void ObjectItem::setObjectBackScale(eng::Node* parent, const std::string& name, float sx, float sy) {
    if (!name.empty()) setSpriteScale(parent, name, sx, sy);
}

void ObjectItem::setObjectBackAlpha(eng::Node* parent, const std::string& name, float opacity) {
    if (!name.empty()) setSpriteAlpha(parent, name, opacity);
}

