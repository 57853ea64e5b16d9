/*
 * Shows one reel cell: the symbol sprite with its animations and overlays, a gate of two halves,
 * and a copy lifted above the reels. initReelPic must come first, since it stores the position and
 * the node names by which later calls find the sprites in the clip node. mainReelPic turns a
 * pending kind into an action number; setReelPicAction looks that up in the machine's table and
 * passes it to the still, animation, gate or text code. The lifted copy and the zone text are
 * entries of the shared effect pool.
 */
#include "reels/picture.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/action.h"
#include "engine/sprite.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/machine_defs.h"
#include "reels/picture_kinds.h"
#include "scene/master_nodes.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"

namespace {

// Orders count only between children of one parent: in the clip node the gate (8) covers the
// symbol (4), while effect (5) and mask (6) are children of the symbol sprite and rank against
// each other there.
constexpr int kSymbolZ = 4;
constexpr int kEffectZ = 5;
constexpr int kMaskZ = 6;
constexpr int kGateZ = 8;
constexpr int kLiftZ = 11;
constexpr int kHightTextZ = 8;
constexpr int kHightTextFrames = 60;
constexpr float kHightTextDrop = 10.0f;

constexpr float kAnimeDelay = 0.08f;  // seconds a frame of the symbol animations
constexpr unsigned kAnimeLoopForever = 9999;
constexpr float kMaskStepSeconds = 0.1f;  // highlight: wait reel x this, then fade

// Gate halves, in layout units (x view_ajust_w) from the cell's centre.
constexpr float kGateRest = 40.0f;
constexpr float kGateCloseFrom = 120.0f;
struct GateMove {
    float units;    // towards the centre for the left half
    float seconds;
};
// The moves must add up to kGateCloseFrom minus kGateRest: 80 - 8 + 8 = 80 units, from 120 to 40.
// Otherwise a closed gate would rest away from where opening starts.
constexpr GateMove kGateCloseMoves[] = {
    {80.0f, 0.15f},  // slide in
    {-8.0f, 0.04f},  // bounce back
    {8.0f, 0.02f},   // settle
};
constexpr GateMove kGateOpenMove = {-80.0f, 0.2f};

constexpr const char* kGatePictures[] = {"gate3_1.png", "gate3_2.png", "gate3_3.png"};

// Kind 10..19 -> picture action.
constexpr int kKindAction[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10};

// Null for an unknown machine, one without actions, or a symbol or action outside the table;
// setReelPicAction then leaves the cell as it is.
const PicAction* picAction(int machine, int symbol, unsigned act) {
    const MachineDef* d = machineDef(machine);
    if (!d || !d->pic_actions || symbol < 0 || symbol >= kSymbolIds || act >= kPicActions) return nullptr;
    return &d->pic_actions[symbol][act];
}

// Reel 2, row 1 with "id_pic" gives "id_pic2_1", so cells that share a clip node keep separate
// names.
std::string cellName(const char* prefix, unsigned reel, unsigned row) {
    return prefix + std::to_string(reel) + "_" + std::to_string(row);
}

}  // namespace

std::string reelSymbolPicture(int symbol) {
    if (symbol < 0 || symbol >= kSymbolIds) return "";
    // The first name of every symbol's list is its plain still, on every machine.
    return kMachineDefs[1].pic_names[symbol][0];
}

const char* picFrameName(int machine, int symbol, int index) {
    const MachineDef* d = machineDef(machine);
    if (!d || !d->pic_names || symbol < 0 || symbol >= kSymbolIds || index < 0) return nullptr;
    const PicNameList list = d->pic_names[symbol];
    // Null past the end of the list is what stops changeReelPicAnime, so callers must test the
    // result.
    return static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

// Looked up by name on each call instead of being kept as a pointer, so a missing layer or clip
// node gives null and the callers do nothing.
eng::Node* Picture::clipNode() const {
    eng::Node* layer = machineLayer();
    return layer ? layer->getChildByName(clip_node_name) : nullptr;
}

void Picture::initReelPic(const std::string& clip, unsigned reel, unsigned row, int symbol, unsigned index, float x,
                          float y) {
    cell_reel = reel;
    base_x = x;
    base_y = y;
    cell_symbol = symbol;
    gate_closed = false;
    hight_text_shown = false;
    lift_effect_no = -1;
    clip_node_name = clip;
    pic_name = cellName("id_pic", reel, row);
    pic_eff_name = cellName("id_pic_eff", reel, row);
    pic_mask_name = cellName("id_pic_mask", reel, row);
    gate_l_name = cellName("id_pic_gatel", reel, row);
    gate_r_name = cellName("id_pic_gater", reel, row);

    eng::Node* node = clipNode();
    // Position, names and flags are already stored at this point, so they hold even when no sprite
    // can be made.
    if (!node) return;
    if (const char* frame = picFrameName(slot_type_id, symbol, static_cast<int>(index))) {
        entrySprite(node, frame, pic_name, x, y, kSymbolZ, false, false);
    }
    const float gate = kGateRest * view_ajust_w;
    if (eng::Sprite* l = entrySprite(node, kGatePictures[0], gate_l_name, x - gate, y, kGateZ, false, false)) {
        l->setVisible(false);
    }
    if (eng::Sprite* r = entrySprite(node, kGatePictures[0], gate_r_name, x + gate, y, kGateZ, true, false)) {
        r->setVisible(false);
    }
}

void Picture::mainReelPic() {
    // The range check guards the table index; a kind outside the range is not cleared and stays
    // pending.
    if (pending_kind < kPicKindSpin || pending_kind > kPicKindGateOpenFull) return;
    // Kind 10 is index 0 and gives action 0; kind 15 is index 5 and gives action 6, as the table
    // skips action 5.
    setReelPicAction(cell_symbol, static_cast<unsigned>(kKindAction[pending_kind - kPicKindSpin]));
    // Cleared so that the next call does not start the same action again.
    pending_kind = kPicKindNone;
}

void Picture::setReelPicAction(int symbol, unsigned act) {
    const PicAction* a = picAction(slot_type_id, symbol, act);
    if (!a) return;
    // The text leaves before the flag is cleared below, so repeating this action shows the text
    // once; another action lets it show again.
    if (a->type == kPicActHightText) {
        showHightText();
        return;
    }
    hight_text_shown = false;
    switch (a->type) {
        case kPicActShow:
            // Equal ends mean a still; a range such as 2 to 5 plays its four pictures once.
            if (a->first == a->last) {
                changeReelPicSprite(symbol, a->first, a->last, a->effect, a->mask, false, 0);
            } else {
                changeReelPicAnime(symbol, a->first, a->last, a->effect, a->mask, kAnimeDelay, false, 1);
            }
            break;
        case kPicActLoop:
            changeReelPicAnime(symbol, a->first, a->last, a->effect, a->mask, kAnimeDelay, true, kAnimeLoopForever);
            break;
        case kPicActGateClose: closeReelPicGate(true); break;
        case kPicActGateOpen: openReelPicGate(true); break;
        // The opacity stays on the halves: the plain close and open pass none, so the 128 set here
        // lasts until the full open puts back 255.
        case kPicActGateCloseHalf: closeReelPicGate(true, 128.0f); break;
        case kPicActGateOpenFull: openReelPicGate(true, 255.0f); break;
        default: break;
    }
}

// Removes the cell's sprite and puts picture `first` of the symbol in its
// place; null (and the cell left empty) when the index is outside the list.
eng::Sprite* Picture::replaceSprite(int symbol, unsigned first) {
    eng::Node* node = clipNode();
    if (!node) return nullptr;
    eng::Vec2 at{base_x, base_y};
    if (eng::Node* old = node->getChildByName(pic_name)) {
        // Read before the removal so that a symbol moved by changeReelPicXY keeps its place; the
        // base position serves only when there is no old sprite.
        at = old->getPosition();
        node->removeChild(old);
    }
    const char* frame = picFrameName(slot_type_id, symbol, static_cast<int>(first));
    if (!frame) return nullptr;
    return entrySprite(node, frame, pic_name, at.x, at.y, kSymbolZ, false, false);
}

namespace {

// Overlays become children of the symbol sprite, so they move and go with it. Index 0 means no
// overlay, which is why a symbol's first picture cannot be one.
void addOverlays(eng::Sprite* sprite, int symbol, unsigned eff, unsigned mask, const Picture& cell) {
    if (!sprite) return;
    if (eff != 0) {
        if (const char* frame = picFrameName(slot_type_id, symbol, static_cast<int>(eff))) {
            entrySprite(sprite, frame, cell.pic_eff_name, 0.5f * pic_ajust_w, 0.25f * pic_ajust_h, kEffectZ, false,
                        false);
        }
    }
    if (mask != 0) {
        if (const char* frame = picFrameName(slot_type_id, symbol, static_cast<int>(mask))) {
            eng::Sprite* m = entrySprite(sprite, frame, cell.pic_mask_name, 0.5f * pic_ajust_w, 0.5f * pic_ajust_h,
                                         kMaskZ, false, false);
            if (m) {
                std::vector<std::unique_ptr<eng::Action>> fade;
                // The wait grows with the reel, so the highlight fades reel after reel: a cell on
                // reel 3 waits 0.3 seconds, then fades over 0.1.
                fade.push_back(eng::delayTime(static_cast<float>(cell.cell_reel) * kMaskStepSeconds));
                fade.push_back(eng::fadeTo(kMaskStepSeconds, 0));
                fade.push_back(eng::fadeOut(kMaskStepSeconds));
                m->runAction(eng::sequence(std::move(fade)));
            }
        }
    }
}

}  // namespace

// The last picture, restore flag and loop count are ignored, as a still has no use for them.
void Picture::changeReelPicSprite(int symbol, unsigned first, unsigned, unsigned eff, unsigned mask, bool, unsigned) {
    addOverlays(replaceSprite(symbol, first), symbol, eff, mask, *this);
}

void Picture::changeReelPicAnime(int symbol, unsigned first, unsigned last, unsigned eff, unsigned mask, float delay,
                                 bool restore, unsigned loops) {
    eng::Sprite* sprite = replaceSprite(symbol, first);
    if (!sprite) return;
    eng::Animation animation;
    for (unsigned i = first; i <= last; ++i) {
        const char* frame = picFrameName(slot_type_id, symbol, static_cast<int>(i));
        if (!frame) break;  // a range past the list plays what the list has
        animation.frames.emplace_back(frame);
    }
    animation.delay = delay;
    animation.loops = static_cast<int>(loops);
    animation.restore = restore;
    sprite->runAction(eng::animate(std::move(animation)));
    addOverlays(sprite, symbol, eff, mask, *this);
}

// Slides both halves as mirror images; a null opacity leaves the present one unchanged.
void Picture::slideGates(bool close, bool visible, const float* opacity) {
    eng::Node* node = clipNode();
    if (!node) return;
    eng::Node* halves[2] = {node->getChildByName(gate_l_name), node->getChildByName(gate_r_name)};
    for (int side = 0; side < 2; ++side) {
        eng::Node* gate = halves[side];
        if (!gate) continue;
        const float dir = side == 0 ? 1.0f : -1.0f;  // the left half moves right to close
        // The slides are relative moves, so one still running would add to the new one. Stopping
        // it and setting a fixed start makes the end position exact.
        gate->stopAllActions();
        gate->setVisible(visible);
        if (opacity) gate->setOpacity(opacityByte(*opacity));
        if (close) {
            // With a scale of 1 the right half (dir -1) starts at base_x + 120 and its first move
            // of -80 takes it to base_x + 40.
            gate->setPosition(base_x - dir * kGateCloseFrom * view_ajust_w, base_y);
            std::vector<std::unique_ptr<eng::Action>> moves;
            for (const GateMove& m : kGateCloseMoves) {
                moves.push_back(eng::moveBy(m.seconds, {dir * m.units * view_ajust_w, 0.0f}));
            }
            gate->runAction(eng::sequence(std::move(moves)));
        } else {
            gate->setPosition(base_x - dir * kGateRest * view_ajust_w, base_y);
            gate->runAction(eng::moveBy(kGateOpenMove.seconds, {dir * kGateOpenMove.units * view_ajust_w, 0.0f}));
        }
    }
    // Set as the slide starts, so it tells the direction last asked for and not that the gate has
    // arrived.
    gate_closed = close;
}

void Picture::closeReelPicGate(bool visible) { slideGates(true, visible, nullptr); }
void Picture::closeReelPicGate(bool visible, float opacity) { slideGates(true, visible, &opacity); }
void Picture::openReelPicGate(bool visible) { slideGates(false, visible, nullptr); }
void Picture::openReelPicGate(bool visible, float opacity) { slideGates(false, visible, &opacity); }

void Picture::setGateTexture(int look) {
    // Looks other than 1 and 2 all give the third picture.
    const char* frame = look == 1 ? kGatePictures[0] : look == 2 ? kGatePictures[1] : kGatePictures[2];
    eng::Node* node = clipNode();
    if (!node) return;
    for (const std::string* name : {&gate_l_name, &gate_r_name}) {
        if (auto* gate = dynamic_cast<eng::Sprite*>(node->getChildByName(*name))) gate->setSpriteFrame(frame);
    }
}

// Moves the symbol sprite alone; base_x, base_y and the gate halves stay where they were.
void Picture::changeReelPicXY(float x, float y) { setSpritePosXY(clipNode(), pic_name, x, y); }

void Picture::dispReelPic(bool visible) { setSpriteDisp(clipNode(), pic_name, visible); }

void Picture::returnReelPicPriority() {
    // The cell's own symbol comes back first, whether or not a lifted copy is still up.
    dispReelPic(true);
    if (lift_effect_no < 0 || lift_effect_no >= kEffectPoolSize) return;
    Effect& e = effect[lift_effect_no];
    // The entry may have ended by its time and been taken by another effect since.
    if (e.active_flag && e.script_no == kEffLiftedSymbol && e.owner != nullptr && e.owner == machineLayer() &&
        e.step_no != kEffectStepEnd) {
        e.step_no = kEffectStepEnd;
    }
    lift_effect_no = -1;
}

void Picture::changeReelPicPriority(int symbol, float x, float y, unsigned frames) {
    eng::Node* layer = machineLayer();
    // Tested before anything is hidden, so a call that cannot lift the symbol leaves it showing.
    if (!layer || symbol < 0 || symbol >= kSymbolIds) return;
    // One copy per cell: a copy still up from an earlier reach ends first.
    if (lift_effect_no >= 0) returnReelPicPriority();
    // Must follow the return above, which shows the cell again; the other way round the symbol
    // would stay visible along with its copy.
    dispReelPic(false);
    Effect& e = startEffect(kEffLiftedSymbol, layer);
    e.time_frames = static_cast<int>(frames);
    e.z_order = kLiftZ;
    e.pos_x = x;
    e.pos_y = y;
    e.param_no = symbol;
    e.param_a = e.param_b = e.param_c = e.param_d = 0.0f;
    // The pool index is kept so that returnReelPicPriority can end this copy.
    lift_effect_no = e.effect_no;
}

void Picture::showHightText() {
    if (hight_text_shown) return;
    eng::Node* node = clipNode();
    if (!node) return;
    Effect& e = startEffect(kEffZoneText, node);
    e.time_frames = kHightTextFrames;
    e.z_order = kHightTextZ;
    e.pos_x = base_x;
    e.pos_y = base_y - kHightTextDrop;
    e.param_no = 0;
    e.param_a = e.param_b = e.param_c = e.param_d = 0.0f;
    // Set only after the effect has started, so a call that found no clip node can be tried again.
    hight_text_shown = true;
}
