// Machine 3's bonus game. Sections: opening, the frame steps, the catch
// phase, touches, leaving.
#include "bonus/jackpot3.h"

#include <algorithm>

#include "engine/touch.h"
#include "fx/effect.h"
#include "rules/sound.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"
#include "ui/ui_layer.h"

namespace {

// Runs the coin-catching bonus game: coins fall, a box follows the finger, and each coin that
// meets the box is credited through round. The touch handlers only record the finger's place and
// state; mainGame reads them once a frame in the catch step, so all movement and scoring happen in
// the frame steps. coin_effect_list links drops to catches: a new coin is added, finished ones are
// pruned, and the phase end depends on whether any remain. The box sprite and the hit test must
// use the same x, which comes from round.
constexpr int kEffectFrames = 180;
constexpr int kHintZ = 16;
constexpr int kMultiZ = 7;
constexpr int kBoxZ = 7;
constexpr int kCoinZ = 7;
constexpr int kCatchZ = 8;
// The four stars of a catch fan out sideways (effect 55 moves c a frame and grows to d).
constexpr float kStarArcs[] = {-2.0f, -1.0f, 1.0f, 2.0f};

constexpr unsigned kGateOpen = 30;

}  // namespace

// --- opening ---------------------------------------------------------------------------------

void Jackpot3::initJackpot3() {
    bonus_step = kJpWaitStart;
    bonus_count = 0;
    bonus_end = 0;
    // A game left through the lobby mid-catch must not hand its coins or its
    // finger to this one.
    round = Jackpot3Round{};
    play = {};
    coin_effect_list.clear();
    coin_drop_list.clear();
    start_flag = touching_flag = false;
    touch_x = 0;
    picked = Gate::None;
    get_multi = 0;
    pick_right = 0;
    award = 0;
    button1_flag = button2_flag = false;
    initJackPotGetCoin(0);
    initJackPotGetMulti(get_multi);
    startGates();
    if (eng::Node* layer = jackpotLayer()) {
        deleteSprite(layer, kJp3TouchNode);
        eng::Node* node = entryNode(layer, kJp3TouchNode, 0.0f, 0.0f, 0);
        eng::TouchHandlers h;
        h.began = [this](eng::Vec2 p) { return onTouchBegan(p.x); };
        h.moved = [this](eng::Vec2 p) { onTouchMoved(p.x); };
        h.ended = [this](eng::Vec2) { onTouchEnded(); };
        eng::addTouchListener(node, std::move(h));
    }
    run_flag = true;
}

// --- the frame steps ------------------------------------------------------------------------------

uint32_t Jackpot3::mainJackpot3() {
    if (!run_flag) return 0;
    const JackpotLayout l = JackpotLayout::now();
    const float y = l.gateY();
    GameBonusRandom rng;
    if (stepOpening(kJp3ReelsAway)) return 0;
    switch (bonus_step) {
    case kJp3ReelsAway:
        if (!waited(61)) break;
        showReels(false);
        for (int e : {e1, e2}) command(e, kEffBonusGate, kGateOpen);
        bonus_step = kJp3Wait;
        break;
    case kJp3Wait:
        if (waited(31)) bonus_step = kJp3Box;
        break;
    case kJp3Box:
        // Clears a box left under the same name, since geometry() and the steering find the sprite
        // by name.
        deleteSprite(jackpotLayer(), kJp3BoxNode);
        entrySprite(jackpotLayer(), kJp3BoxPicture, kJp3BoxNode, l.cx, geometry().boxY(), kBoxZ, kBoxScale, 0.0f, 255.0f,
                    0, true);
        // The place kept in round has to start where the sprite was just put, or the first
        // steering would begin from somewhere else.
        round.box = {l.cx, 0.0f};
        bonus_step = kJp3Hint;
        break;
    case kJp3Hint:
        e12 = startOn(kEffOperationHint, l.cx, l.cy, kEffectFrames, kHintZ, 2);
        bonus_step = kJp3WaitTouch;
        break;
    case kJp3WaitTouch:
        // Also accepts a finger that was already down when this step began. start_flag stays up
        // after release, so a short tap is not lost.
        if (touching_flag) start_flag = true;
        if (!start_flag) break;
        // The multipliers are drawn before the first coin falls, so catching cannot influence
        // them.
        round.revealGates(rng);
        e13 = startOn(kEffJackpotMultiplier, l.cx - 2.0f * l.w, y, kEffectFrames, kMultiZ,
                      static_cast<int>(round.gates.left_pic));
        e14 = startOn(kEffJackpotMultiplier, l.cx + 2.0f * l.w, y, kEffectFrames, kMultiZ,
                      static_cast<int>(round.gates.right_pic));
        endEffect(e12, kEffOperationHint);
        // A touch starts this game, so a spin press made in the meantime is discarded.
        uilayer.spin_flag = false;
        dispJackPotGetCoin(0);
        // mainGame times the drops by this count, and its first call sees 0 because the increment
        // follows the call.
        bonus_count = 0;
        bonus_step = kJp3Catch;
        break;
    case kJp3Catch:
        mainGame();
        ++bonus_count;
        // Tells round whether coins are still listed, so the end of the phase can take those still
        // falling into account.
        if (round.catchDone(!coin_effect_list.empty())) bonus_step = kJpPickShow;
        break;
    default:
        return stepPickAndAward(round, false);
    }
    return 0;
}

// --- the catch phase ---------------------------------------------------------------------------------

Jackpot3Geometry Jackpot3::geometry() const {
    // These half sizes from the constants serve while no box sprite exists, as when the box step
    // asks for boxY() in order to create it.
    Jackpot3Geometry g{center_pos_x, center_pos_y, pic_ajust_w, pic_ajust_h,
                       kBoxScale * kBoxPicWidth / 2.0f, kBoxScale * kBoxPicHeight / 2.0f};
    if (eng::Node* layer = jackpotLayer()) {
        if (const eng::Node* box = layer->getChildByName(kJp3BoxNode)) {
            const eng::Size s = box->getContentSize();
            // The real picture replaces the estimate: a content width of 200 at scale 0.5 gives a
            // half width of 50.
            g.box_half_w = box->getScale() * s.width / 2.0f;
            g.box_half_h = box->getScale() * s.height / 2.0f;
        }
    }
    return g;
}

// Tests a point against the box place last kept in round, without moving the box.
bool Jackpot3::judgeOnHit(float x, float y) const { return boxHits(round.box.x, x, y, geometry()); }

void Jackpot3::mainGame() {
    eng::Node* layer = jackpotLayer();
    const Jackpot3Geometry g = geometry();
    // 1. The box follows the finger.
    const float box_x = round.steer(touching_flag, touch_x, g);
    setSpritePosXY(layer, kJp3BoxNode, box_x, g.boxY());
    // 2. Coins that landed (or an entry some other script took over) leave
    // the list; one that was not caught has landed, which the player decided too.
    const size_t decided_before = play.coins.size();
    for (size_t i = 0; i < coin_effect_list.size();) {
        if (steered(coin_effect_list[i], kEffFallingCoin)) {
            ++i;
            continue;
        }
        const int number = coin_drop_list[i] + 1;  // as play.coins counts it: caught +n, landed -n
        if (std::find(play.coins.begin(), play.coins.end(), number) == play.coins.end()) play.coins.push_back(-number);
        coin_effect_list.erase(coin_effect_list.begin() + static_cast<std::ptrdiff_t>(i));
        coin_drop_list.erase(coin_drop_list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // 3. A coin every 30 frames.
    GameBonusRandom rng;
    if (dropDue(bonus_count, round.drops)) {
        // What falls decides what a catch pays, so the rules draw it (the
        // same draws the player model takes); effect 54 only shows it.
        const int param_d = round.drop(rng);
        const FallingCoin look = drawCoinLook(rng, param_d, g);
        const int e = startOn(kEffFallingCoin, look.x, g.coinBaseY(), 0, kCoinZ);
        if (Effect* coin = steered(e, kEffFallingCoin)) {
            coin->param_d = static_cast<float>(look.kind);
            coin->param_c = look.speed;
            coin_effect_list.push_back(e);
            coin_drop_list.push_back(round.drops - 1);
        }
    }
    // 4. Catches, at each coin's drawn place.
    for (size_t i = 0; i < coin_effect_list.size(); ++i) {
        Effect* coin = steered(coin_effect_list[i], kEffFallingCoin);
        if (!coin || coin->step_no == kEffectStepStart || coin->step_no == kEffectStepEnd) continue;
        if (!boxHits(box_x, coin->pos_x + coin->speed_x, coin->pos_y + coin->speed_y, g)) continue;
        const CoinCatch c = round.catchCoin(static_cast<int>(coin->param_d));
        for (float arc : kStarArcs) {
            Effect& star = startEffect(kEffArcingStar, layer,
                                       {.x = box_x, .y = g.boxY(), .time_frames = 30, .z = kCatchZ, .a = arc,
                                        .b = 20.0f, .c = arc, .d = 0.8f});
            star.speed_x = star.speed_y = 0.0f;
        }
        // The picture of the catch: a gold coin's value, or the plaque's mark.
        if (c.number_pic != kNoNumberPic)
            startOn(kEffJackpotNumber, box_x, g.cy + 7.0f - 1.4f * g.cell_h, 30, kCatchZ, c.number_pic);
        coin->nextStep(kEffectStepEnd);
        play.coins.push_back(coin_drop_list[i] + 1);
        dispJackPotGetCoin(round.get_coin);
    }
    if (play.coins.size() != decided_before) saveDecided();
}

// --- touches ----------------------------------------------------------------------------------------

bool Jackpot3::onTouchBegan(float x) {
    // The fraction is cut off, so 412.7 steers to 412.
    touch_x = static_cast<int>(x);
    touching_flag = true;
    // A tap that begins and ends between two frames still starts the coins.
    if (bonus_step == kJp3WaitTouch) start_flag = true;
    // Claims the touch, where Jackpot1's handler lets it pass on to the HUD.
    return true;
}

void Jackpot3::onTouchMoved(float x) { touch_x = static_cast<int>(x); }

// touch_x keeps its last value and start_flag is left alone, so a tap released before the next
// frame still counts as a start.
void Jackpot3::onTouchEnded() { touching_flag = false; }

// --- leaving ------------------------------------------------------------------------------------------

void Jackpot3::exitJackpot3() {
    for (int e : coin_effect_list) command(e, kEffFallingCoin, kEffectStepEnd);
    coin_effect_list.clear();
    coin_drop_list.clear();
    eng::Node* layer = jackpotLayer();
    deleteSprite(layer, kJp3BoxNode);
    // Its listener goes with it: left over, it would claim every touch in normal play.
    if (layer) {
        if (eng::Node* node = layer->getChildByName(kJp3TouchNode)) {
            eng::removeTouchListeners(node);
            layer->removeChild(node);
        }
    }
    touching_flag = false;
    exitCommon();
}
