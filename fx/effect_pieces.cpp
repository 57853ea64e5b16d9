// Effect scripts, pieces of the spin productions and feature decorations: 46
// (gate halves), 49 (butterfly), 52 (falling paper), 53 (thrown item), 56
// (fish), 58 (bubbles round a wild), 59 (rising bubble), 60 ("continue"
// panel), 63 (ring), 66 (firework in a window), 69 (gliding flower), 70
// (firework burst), 73 (fire).
#include <algorithm>

#include "fx/effect.h"
#include "fx/script_kit.h"
#include "machines/machine_defs.h"

using fxkit::draw;
using fxkit::pictureAt;

namespace {

constexpr const char* kButterflyFrames[] = {"butterfly2_1.png", "butterfly2_2.png"};
constexpr const char* kPapers[] = {"kami2_1.png", "kami2_2.png", "kami2_3.png"};
constexpr const char* kFish[] = {"fish1_1.png", "fish1_2.png", "fish1_3.png", "fish1_4.png"};
constexpr const char* kFireworkFrames[] = {
    "hanabi_00000.png", "hanabi_00001.png", "hanabi_00002.png", "hanabi_00003.png", "hanabi_00004.png",
    "hanabi_00005.png", "hanabi_00006.png", "hanabi_00007.png", "hanabi_00008.png", "hanabi_00009.png",
    "hanabi_00010.png", "hanabi_00011.png", "hanabi_00012.png", "hanabi_00013.png", "hanabi_00014.png",
    "hanabi_00015.png", "hanabi_00016.png", "hanabi_00017.png", "hanabi_00018.png", "hanabi_00019.png",
    "hanabi_00020.png", "hanabi_00021.png", "hanabi_00022.png", "hanabi_00023.png", "hanabi_00024.png",
    "hanabi_00025.png", "hanabi_00026.png", "hanabi_00027.png", "hanabi_00028.png", "hanabi_00029.png",
    "hanabi_00030.png", "hanabi_00031.png", "hanabi_00032.png", "hanabi_00033.png", "hanabi_00034.png",
    "hanabi_00035.png", "hanabi_00036.png", "hanabi_00037.png", "hanabi_00038.png", "hanabi_00039.png",
    "hanabi_00040.png", "hanabi_00041.png", "hanabi_00042.png", "hanabi_00043.png", "hanabi_00044.png",
};
constexpr int kFireworkLast = 44;
constexpr const char* kFireFrames[] = {"fire1_1.png", "fire1_2.png", "fire1_3.png", "fire1_4.png",
                                       "fire1_5.png", "fire1_6.png", "fire1_7.png"};
constexpr const char* kSecondFireFrames[] = {"fire2_1.png", "fire2_2.png", "fire2_3.png", "fire2_4.png"};

eng::Node* clipOf(const Effect& e) { return e.owner ? e.owner->getChildByName(e.sprite_name2) : nullptr; }

}  // namespace

// 46: one gate half (a 0 left, 1 right) sliding in over the middle reels,
// shaking while closed, sliding out at the end of T.
void Effect::mainEffect046() {
    enum : unsigned { kIn = 1, kShake = 2, kOut = 3 };
    constexpr int kSlideFrames = 8;
    const float width = 1.25f * pic_ajust_w;
    const float side = param_a >= 1.0f ? 1.0f : -1.0f;  // outward
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kIn);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        speed_x = width * side;  // offset of the half inside its window
        entryEffectClip(owner, "gate1_1.png", sprite_name, sprite_name2, width, 4.0f * pic_ajust_h,
                        {.x = pos_x, .y = pos_y, .z = z_order, .flip_x = side > 0.0f});
        setEffectSpritePosXY(owner, sprite_name, sprite_name2, pos_x, pos_y, 0, 0);
        if (eng::Node* c = clipOf(*this)) setEffectSpritePosXY(c, sprite_name, speed_x, 0);
        break;
    case kIn:
        speed_x -= width * side / kSlideFrames;
        if (eng::Node* c = clipOf(*this)) setEffectSpritePosXY(c, sprite_name, speed_x, 0);
        if (countReach(kSlideFrames)) {
            fxkit::playSE(23);
            nextStep(kShake);
        }
        break;
    case kShake:
        if (eng::Node* c = clipOf(*this))
            setEffectSpritePosXY(c, sprite_name, static_cast<float>(draw(0, 1)), static_cast<float>(draw(0, 1)));
        if (countReach(time_frames - 2 * kSlideFrames)) nextStep(kOut);
        break;
    case kOut:
        speed_x += width * side / kSlideFrames;
        if (eng::Node* c = clipOf(*this)) setEffectSpritePosXY(c, sprite_name, speed_x, 0);
        if (countReach(kSlideFrames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

void Effect::mainEffect049() { runGlide(nullptr, 0.05f); }
void Effect::mainEffect069() { runGlide("haibisukasu1_1.png", 0.1f); }

// 49 (butterfly, flapping) and 69 (flower): glides in over 10 frames from
// 5 (a, b) outward, growing, then fades from 228 to 0 over T.
void Effect::runGlide(const char* picture, float growth) {
    enum : unsigned { kGlide = 1, kFade = 2 };
    constexpr int kGlideFrames = 10;
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kGlide);
        scale = 0.5f;
        alpha = 228.0f;
        speed_x = -5.0f * param_a;  // offset, shrinking by a tenth of its start a frame
        speed_y = -5.0f * param_b;
        eng::Node* at = makeHome(pos_x + speed_x, pos_y + speed_y);
        if (picture) {
            entryEffectSprite(at, picture, "id_flower", {.scale = scale, .opacity = alpha});
        } else {
            entryEffectSprite(at, kButterflyFrames, "id_butterfly", 1, 0.1f, {.scale = scale, .opacity = alpha});
        }
        break;
    }
    case kGlide: {
        ++frame_count;
        const float left = 1.0f - static_cast<float>(frame_count) / kGlideFrames;
        scale += growth;
        if (eng::Node* at = home()) {
            at->setPosition(pos_x + speed_x * left, pos_y + speed_y * left);
            at->setScale(scale * 2.0f);
        }
        if (frame_count >= kGlideFrames) nextStep(kFade);
        break;
    }
    case kFade:
        alpha = std::max(alpha - fxkit::perFrame(228.0f, time_frames), 0.0f);
        setEffectSpriteAlpha(home(), picture ? "id_flower" : "id_butterfly", alpha);
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 52: a paper piece falling from the top edge at x = cx + a, swinging and
// drifting; fades near the bottom; ends off screen.
void Effect::mainEffect052() {
    enum : unsigned { kFall = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFall);
        pos_x = center_pos_x + param_a;
        pos_y = display_size_h + 20.0f;
        rotation = static_cast<float>(draw(0, 359));
        alpha = 255.0f;
        speed_y = -(1.0f + static_cast<float>(draw(0, 10)) / 10.0f);
        entryEffectSprite(owner, kPapers[draw(0, 2)], sprite_name,
                          {.x = pos_x, .y = pos_y, .z = z_order, .scale = 0.6f, .rotation = rotation});
        break;
    case kFall:
        ++frame_count;
        pos_y += speed_y;
        pos_x += 0.8f * fxkit::sinDeg(4.0f * static_cast<float>(frame_count));
        rotation += 10.0f;
        if (pos_y < 0.15f * display_size_h) alpha = std::max(alpha - 5.0f, 0.0f);
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order, 0.6f, rotation, alpha);
        if (pos_y < -20.0f || alpha <= 0.0f) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 53: an item of the machine thrown up with speeds (a, d): it rises braking
// by 0.5 a frame, falls gathering 0.1, spins; ends below the screen.
void Effect::mainEffect053() {
    enum : unsigned { kFly = 1 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kFly);
        speed_x = param_a * view_ajust_w / 5.0f;
        speed_y = param_d;
        param_c = param_a >= 0.0f ? 10.0f : -10.0f;  // spin
        rotation = 0.0f;
        if (const char* pic = pictureAt(dressingDef(slot_type_id).thrown_items, param_no))
            entryEffectSprite(owner, pic, sprite_name, {.x = pos_x, .y = pos_y, .z = z_order});
        break;
    }
    case kFly:
        pos_x += speed_x;
        pos_y += speed_y;
        speed_y -= speed_y > 0.0f ? 0.5f : 0.1f;
        rotation += param_c;
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order, 1.0f, rotation, 255);
        if (pos_y < -40.0f) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 56: fish p swimming left, its height waving; ends past the left edge.
void Effect::mainEffect056() {
    enum : unsigned { kSwim = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kSwim);
        if (const char* pic = pictureAt(kFish, param_no))
            entryEffectSprite(owner, pic, sprite_name, {.x = pos_x, .y = pos_y, .z = z_order});
        break;
    case kSwim:
        ++frame_count;
        pos_x -= 3.0f;
        setEffectSpritePosXY(owner, sprite_name, pos_x, pos_y);
        setEffectSpriteScale(owner, sprite_name, 1.0f, 1.0f + 0.15f * fxkit::sinDeg(12.0f * frame_count));
        if (pos_x < -60.0f) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 58: bubbles round a wild cell of machine 2: after p frames the pieces come
// up and turn; they stay until the free-game cycle sends them to step 5, where
// the ring flies apart and everything fades in 10 frames, then the end.
void Effect::mainEffect058() {
    enum : unsigned { kDelay = 1, kGrow = 2, kTurn = 3, kBurst = kWildBubblesBurstStep };
    constexpr int kBurstFrames = 10;
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kDelay);
        break;
    case kDelay:
        if (countReach(param_no)) {
            scale = 0.0f;
            rotation = 0.0f;
            eng::Node* at = makeHome(pos_x, pos_y);
            entryEffectSprite(at, "awa_blue_1.png", "id_bubble_eff", {.z = 0, .scale = scale, .blend = kBlendAdd});
            entryEffectSprite(at, fxkit::symbolPicture(12), "id_wild_eff", {.z = 1, .scale = scale});
            eng::Node* ring = entryNode(at, "id_circle_eff", 0, 0, 2);
            for (int i = 0; i < 6; ++i) {
                entryEffectSprite(ring, i % 2 ? "bubble_2.png" : "bubble_1.png", "b" + std::to_string(i),
                                  {.x = 0.45f * pic_ajust_w * fxkit::cosDeg(60.0f * i),
                                   .y = 0.45f * pic_ajust_h * fxkit::sinDeg(60.0f * i), .scale = 0.5f});
            }
            nextStep(kGrow);
        }
        break;
    case kGrow:
    case kTurn: {
        if (step_no == kGrow) {
            scale = std::min(scale + 0.1f, 1.0f);
            if (scale >= 1.0f) nextStep(kTurn);
        }
        rotation += 3.0f;
        eng::Node* at = home();
        setEffectSpriteScale(at, "id_bubble_eff", scale);
        setEffectSpriteScale(at, "id_wild_eff", scale);
        setEffectSpriteRotation(at, "id_circle_eff", rotation);
        break;
    }
    case kBurst: {
        // Sent here before its delay ran out, it has nothing to show.
        eng::Node* at = home();
        if (!at || countPast(kBurstFrames)) {
            nextStep(kEffectStepEnd);
            break;
        }
        const float opacity = 255.0f * static_cast<float>(kBurstFrames - frame_count) / kBurstFrames;
        rotation += 3.0f;
        setEffectSpriteScale(at, "id_circle_eff", 1.0f + 0.1f * static_cast<float>(frame_count));
        setEffectSpriteRotation(at, "id_circle_eff", rotation);
        setEffectSpriteAlpha(at, "id_bubble_eff", opacity);
        setEffectSpriteAlpha(at, "id_wild_eff", opacity);
        if (eng::Node* ring = at->getChildByName("id_circle_eff")) {
            for (eng::Node* b : ring->getChildren()) b->setOpacity(static_cast<uint8_t>(opacity));
        }
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 59: a bubble rising 6 points a frame from a random x, swaying; fades in its
// last 9 frames; ends at T.
void Effect::mainEffect059() {
    enum : unsigned { kRise = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kRise);
        pos_x = static_cast<float>(draw(0, static_cast<int>(display_size_w)));
        speed_x = pos_x;
        scale = 0.3f + static_cast<float>(draw(0, 70)) / 100.0f;
        alpha = 255.0f;
        entryEffectSprite(owner, "bubble_1.png", sprite_name, {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale});
        break;
    case kRise:
        ++frame_count;
        pos_y += 6.0f;
        pos_x = speed_x + 5.0f * fxkit::sinDeg(3.0f * static_cast<float>(frame_count));
        if (frame_count > time_frames - 9) alpha = std::max(alpha - 20.0f, 0.0f);
        setEffectSprite(owner, sprite_name, true, pos_x, pos_y, z_order, scale, 0, alpha);
        if (frame_count >= time_frames) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 60: the "continue" panel of a sticky wild cell of machine 3: after p frames
// it zooms in from 10 to 1 (SE 43) and four lights run round it; ends at T.
void Effect::mainEffect060() {
    enum : unsigned { kDelay = 1, kZoom = 2, kLit = 3 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kDelay);
        break;
    case kDelay:
        if (countReach(param_no)) {
            scale = 10.0f;
            eng::Node* at = makeHome(pos_x, pos_y);
            eng::Node* ema = entryNode(at, "ema", 0, 0, 1);
            entryEffectSprite(ema, "continue_panel.png", "panel", {.z = 0});
            entryEffectSprite(ema, "continue_god.png", "god", {.y = 0.1f * pic_ajust_h, .z = 1});
            entryEffectSprite(ema, "continue_text.png", "text", {.y = -0.3f * pic_ajust_h, .z = 2});
            ema->setScale(scale);
            fxkit::playSE(43);
            nextStep(kZoom);
        }
        break;
    case kZoom:
        scale = std::max(scale - 0.5f, 1.0f);
        if (eng::Node* at = home()) setEffectSpriteScale(at, "ema", scale);
        if (scale <= 1.0f) {
            eng::Node* at = home();
            const float hw = pic_ajust_w / 2.0f, hh = pic_ajust_h / 2.0f;
            const float x[] = {0, -hw, 0, hw}, y[] = {-hh, 0, hh, 0}, rot[] = {0, 90, 0, 90};
            for (int i = 0; i < 4; ++i) {
                entryEffectSprite(at, "line_light_6.png", "light" + std::to_string(i + 1),
                                  {.x = x[i], .y = y[i], .z = 3, .rotation = rot[i], .blend = kBlendAdd});
            }
            nextStep(kLit);
        }
        break;
    case kLit: {
        ++frame_count;
        const float glow = 160.0f + 95.0f * fxkit::sinDeg(8.0f * frame_count);
        for (int i = 0; i < 4; ++i) setEffectSpriteAlpha(home(), "light" + std::to_string(i + 1), glow);
        if (frame_count >= time_frames - param_no) nextStep(kEffectStepEnd);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 63: machine 2's ring at a reel, one of a series p = 0..9 (b 1: larger):
// 19 frames of spreading and fading in its window.
void Effect::mainEffect063() {
    enum : unsigned { kSpread = 1 };
    constexpr int kFrames = 19;
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kSpread);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        scale = 0.2f;
        alpha = 255.0f;
        entryEffectClip(owner, "ring2_1.png", sprite_name, sprite_name2, pic_ajust_w, 4.0f * pic_ajust_h,
                        {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale, .blend = kBlendAdd});
        break;
    case kSpread:
        scale += (param_b > 0.0f ? 0.16f : 0.1f);
        alpha = std::max(alpha - 255.0f / kFrames, 0.0f);
        setEffectSpriteScale(owner, sprite_name, sprite_name2, scale);
        setEffectSpriteAlpha(owner, sprite_name, sprite_name2, alpha);
        if (countReach(kFrames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 66: machine 3's firework at a reel, its 45 frames played one a game frame
// in a window over the reel.
void Effect::mainEffect066() {
    enum : unsigned { kPlay = 1 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kPlay);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        entryEffectClip(owner, kFireworkFrames[0], sprite_name, sprite_name2, pic_ajust_w, 4.0f * pic_ajust_h,
                        {.x = pos_x, .y = pos_y, .z = z_order, .scale = param_b > 0.0f ? 1.5f : 1.0f,
                         .blend = kBlendAdd});
        break;
    case kPlay:
        ++frame_count;
        if (frame_count > kFireworkLast) {
            nextStep(kEffectStepEnd);
            break;
        }
        if (eng::Node* c = clipOf(*this)) {
            if (auto* s = dynamic_cast<eng::Sprite*>(c->getChildByName(sprite_name)))
                s->setSpriteFrame(kFireworkFrames[frame_count]);
        }
        break;
    default:
        commonStep();
        break;
    }
}

// 70: a firework burst at scale 4 tinted (a, b, c); ends at T.
void Effect::mainEffect070() {
    enum : unsigned { kBurst = 1 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kBurst);
        eng::Sprite* s = entryEffectSprite(owner, kFireworkFrames, sprite_name, kFireworkLast, 0.025f,
                                           {.x = pos_x, .y = pos_y, .z = z_order, .scale = 4.0f, .blend = kBlendAdd});
        auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
        if (s) s->setColor({channel(param_a), channel(param_b), channel(param_c)});
        break;
    }
    case kBurst:
        if (countReach(time_frames)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 73: fire over a held reel of machine 1: a dark back, the fire fading in 15
// a frame, then a second layer; stays until the free-game cycle writes 99.
void Effect::mainEffect073() {
    enum : unsigned { kFadeIn = 1, kSecond = 2, kBurn = 3 };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kFadeIn);
        alpha = 0.0f;
        eng::Node* at = makeHome(pos_x, pos_y);
        createEffectSquareBlack(at, "back", true, 0, 0, 0, 1.0f, 0, 96, pic_ajust_w, 4.0f * pic_ajust_h);
        entryEffectSprite(at, kFireFrames, "fire1", 6, 0.1f, {.z = 1, .scale = 2.0f, .opacity = 0, .blend = kBlendAdd});
        break;
    }
    case kFadeIn:
        alpha = std::min(alpha + 15.0f, 255.0f);
        setEffectSpriteAlpha(home(), "fire1", alpha);
        if (alpha >= 255.0f) nextStep(kSecond);
        break;
    case kSecond:
        entryEffectSprite(home(), kSecondFireFrames, "fire2", 3, 0.1f,
                          {.y = 0.5f * pic_ajust_h, .z = 2, .scale = 2.0f, .opacity = 200, .blend = kBlendAdd});
        entryEffectSprite(home(), kSecondFireFrames, "fire3", 3, 0.1f,
                          {.y = -0.5f * pic_ajust_h, .z = 2, .scale = 2.0f, .opacity = 200, .blend = kBlendAdd,
                           .flip_x = true});
        nextStep(kBurn);
        break;
    default:
        commonStep();
        break;
    }
}
