// Effect scripts the bonus games steer by command steps: 36 and 37 (shutter
// halves), 38 (jackpot multiplier display), 39 (bonus gate), 40 (small reel
// column), 44 (operation hint), 45 (end display), 50 (dice blocks), 51 (dice
// roll). Each waits in its idle step for the next command; none ends at its
// time before the command to end comes.
#include <algorithm>

#include "bonus/jackpot1_rules.h"
#include "fx/effect.h"
#include "fx/script_kit.h"
#include "machines/machine_defs.h"

using fxkit::draw;
using fxkit::pictureAt;

namespace {

// Shutter: the halves travel 4 units; a unit is one reel cell's height.
constexpr float kShutterTravel = 4.0f;

// Multiplier pictures: ids 0..6 in the normal look, 7..13 dimmed.
constexpr const char* kJackpotMultipliers[] = {
    "jp_mul1.png", "jp_mul2.png", "jp_mul3.png",  "jp_mul4.png",  "jp_mul5.png",  "jp_mul6.png",  "jp_mul7.png",
    "jp_mul8.png", "jp_mul9.png", "jp_mul10.png", "jp_mul11.png", "jp_mul12.png", "jp_mul13.png", "jp_mul14.png",
};
constexpr int kMultiplierIds = 7;
constexpr int kMultiplierPlateZ = 0;    // inside the multiplier's window
constexpr int kMultiplierPictureZ = 1;

// Hint pairs: the hand of p (0 tap, 1 push, 2 drag, 3 arrow alone); the
// bonus games pass 4 when the two push buttons appear, which is the push hand.
constexpr const char* kHintPairs[][2] = {
    {"tap1.png", "tap2.png"},      // 0
    {"push1.png", "push2.png"},    // 1
    {"drag1.png", "drag2.png"},    // 2
    {"arrow1.png", "arrow2.png"},  // 3
    {"push1.png", "push2.png"},    // 4 push buttons
};
constexpr float kHintDirections[] = {0.0f, 90.0f, 180.0f, 270.0f};

constexpr const char* kDiceBlocks[] = {"sai_block1.png", "sai_block2.png", "sai_block3.png",
                                       "sai_block4.png", "sai_block5.png", "sai_block6.png"};
constexpr const char* kDiceRolls[] = {"sai_roll1.png", "sai_roll2.png", "sai_roll3.png",
                                      "sai_roll4.png", "sai_roll5.png", "sai_roll6.png"};

// Each machine dresses its bonus gate and shutters in its own material, in
// its row of kMachineDefs.
const MachineDef& dressing() { return dressingDef(slot_type_id); }

// A turned card shows its value on a face of the card's own size.
constexpr const char* kCardFaces[] = {"", "card_face1.png", "card_face2.png", "card_face3.png",
                                      "card_face4.png", "card_face5.png", "card_face6.png"};

eng::Node* clipOf(const Effect& e) { return e.owner ? e.owner->getChildByName(e.sprite_name2) : nullptr; }

}  // namespace

void Effect::mainEffect036() { runShutter(-1.0f); }
void Effect::mainEffect037() { runShutter(1.0f); }

// A shutter half starting open, 4 units below (36) or above (37). Command 10
// closes it with a bounce (11) to idle closed (20); 30 opens it to idle open
// (40); 90 and 99 end it.
void Effect::runShutter(float direction) {
    enum : unsigned { kOpenIdle = 1, kClose = 10, kBounce = 11, kClosedIdle = 20, kOpen = 30, kOpenedIdle = 40,
                      kEndNow = 90 };
    const float unit = pic_ajust_h;
    const bool lower = direction < 0.0f;
    auto place = [&] {
        if (lower) {
            setEffectSpritePosXY(owner, sprite_name, sprite_name2, pos_x, pos_y + speed_y, 0.0f, speed_y);
        } else {
            setEffectSpritePosXY(owner, sprite_name, pos_x, pos_y + speed_y);
        }
    };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kOpenIdle);
        speed_y = kShutterTravel * unit * direction;  // offset
        speed_x = 0.0f;                               // speed
        if (lower) {
            sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
            entryEffectClip(owner, dressing().shutter_lower, sprite_name, sprite_name2, display_size_w, display_size_h,
                            {.x = pos_x, .y = pos_y, .z = z_order, .scale = 1.6f});
        } else {
            entryEffectSprite(owner, dressing().shutter_upper, sprite_name, {.x = pos_x, .y = pos_y + speed_y, .z = z_order});
        }
        place();
        break;
    case kClose:
        speed_x = std::min(speed_x + unit / 30.0f, unit);
        speed_y -= speed_x * direction;
        if (speed_y * direction <= 0.0f) {
            speed_y = 0.0f;
            speed_x = -unit / 4.0f;
            nextStep(kBounce);
        }
        place();
        break;
    case kBounce:
        speed_x += unit / 30.0f;
        speed_y -= speed_x * direction;
        if (speed_x > 0.0f && speed_y * direction <= 0.0f) {
            speed_y = 0.0f;
            nextStep(kClosedIdle);
        }
        place();
        break;
    case kOpen:
        speed_y += unit / 10.0f * direction;
        if (speed_y * direction >= kShutterTravel * unit) {
            speed_y = kShutterTravel * unit * direction;
            nextStep(kOpenedIdle);
        }
        place();
        break;
    case kEndNow:
        nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();  // the idle steps do nothing
        break;
    }
}

// 38: multiplier id p on its display, fading in over steps 1..10, then idle;
// command 20 dims it; 99 ends it.
void Effect::mainEffect038() {
    enum : unsigned { kFadeIn = 1, kShown = 10, kDim = 20, kDimmed = 21 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kFadeIn);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        alpha = 0.0f;
        // Inside the window the plate lies under the multiplier: the window
        // takes the script's z among the gates, the plate and picture their own.
        if (eng::Sprite* plate = entryEffectClip(owner, "display_s_7.png", sprite_name + "_back", sprite_name2,
                                                 1.5f * pic_ajust_w, pic_ajust_h,
                                                 {.x = pos_x, .y = pos_y, .z = z_order, .opacity = alpha}))
            plate->setLocalZOrder(kMultiplierPlateZ);
        if (const char* pic = param_no >= 0 && param_no < kMultiplierIds ? kJackpotMultipliers[param_no] : nullptr)
            entryEffectSprite(clipOf(*this), pic, sprite_name, {.z = kMultiplierPictureZ, .opacity = alpha});
        break;
    case kDim:
        if (const char* pic = param_no >= 0 && param_no < kMultiplierIds
                                  ? kJackpotMultipliers[param_no + kMultiplierIds]
                                  : nullptr) {
            changeEffectSprite(owner, pic, sprite_name, sprite_name2, true, 0, 0, kMultiplierPictureZ, false, 1.0f, 0,
                               255);
        }
        nextStep(kDimmed);
        break;
    default:
        if (step_no >= kFadeIn && step_no < kShown) {
            alpha = std::min(alpha + 255.0f / 9.0f, 255.0f);
            setEffectSpriteAlpha(owner, sprite_name, sprite_name2, alpha);
            setEffectSpriteAlpha(owner, sprite_name + "_back", sprite_name2, alpha);
            ++step_no;
            break;
        }
        commonStep();
        break;
    }
}

// 39: one half of the bonus games' centre gate, a panel 1.5 cells wide in a
// window of its closed size: a = 0 the left half (it opens leftward), 1 the
// right half (mirrored, opens rightward). It starts open (idle, 1); command
// 10 closes it (to idle closed, 12); 30 opens it (to idle open, 31); 40
// closes it evenly over time_frames (bonus game 1's tap phase, whose tap
// range is what the gate leaves open); 41 closes it again as 10 does; 99 ends
// it. speed_x is the panel's offset from closed: -1.5 W .. 0 on the left,
// 0 .. 1.5 W on the right.
void Effect::mainEffect039() {
    enum : unsigned { kOpenIdle = 1, kClose = 10, kClosed = 12, kOpening = 30, kOpened = 31, kCloseOver = 40,
                      kCloseAgain = 41 };
    constexpr int kSlideFrames = 11;
    const float width = 1.5f * pic_ajust_w;
    const float side = param_a >= 1.0f ? 1.0f : -1.0f;
    auto place = [&] {
        if (eng::Node* clip = clipOf(*this)) {
            if (eng::Node* panel = clip->getChildByName(sprite_name)) panel->setPosition(speed_x, 0);
        }
    };
    auto closeBy = [&](float step) {
        speed_x = fxkit::toward(speed_x, step, 0.0f);
        place();
        if (speed_x == 0.0f) {
            fxkit::playSE(23);
            nextStep(kClosed);
        }
    };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kOpenIdle);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        speed_x = side * width;
        if (eng::Sprite* panel = entryEffectClip(owner, dressing().bonus_gate, sprite_name, sprite_name2, width,
                                                 4.0f * pic_ajust_h,
                                                 {.x = pos_x, .y = pos_y, .z = z_order, .flip_x = side > 0.0f})) {
            const eng::Size size = panel->getContentSize();
            if (size.width > 0.0f && size.height > 0.0f)
                panel->setScale(width / size.width, 4.0f * pic_ajust_h / size.height);
        }
        place();
        break;
    case kClose:
    case kCloseAgain:
        step_no = kClose;
        closeBy(width / kSlideFrames);
        break;
    case kCloseOver:
        closeBy(fxkit::perFrame(width, time_frames));
        break;
    case kOpening:
        speed_x = fxkit::toward(speed_x, width / kSlideFrames, side * width);
        place();
        if (speed_x == side * width) nextStep(kOpened);
        break;
    default:
        commonStep();  // the idle steps do nothing
        break;
    }
}

// 40: one cell of bonus game 1's small reel over its 64-place strip
// (kSmallReelStrip), showing place a; cell b (1 top, 2 middle, 3 bottom) sits
// a cell above, on or below (pos_x, pos_y). Command 10 spins it; command 20
// runs it on to its starting place (a short run-in of kStopRunIn places) and
// lands there, reporting the symbol in param_d; 99 ends it. So the middle
// cell reports the symbol its starter's place holds, the one the rules drew.
void Effect::mainEffect040() {
    enum : unsigned { kStand = 1, kSpin = 10, kStop = 20, kRunIn = 21, kLanded = 22 };
    constexpr int kFramesPerPlace = 3;
    constexpr int kStopRunIn = 4;
    const int start_place = std::clamp(static_cast<int>(param_a), 0, kSmallReelLength - 1);
    auto show = [&](float offset) {
        changeEffectSprite(owner, fxkit::symbolPicture(smallReelSymbol(static_cast<int>(param_c))), sprite_name,
                           sprite_name2, true, 0, offset, 1, false, 1.0f, 0, 255);
    };
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kStand);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        param_c = static_cast<float>(start_place);  // the place shown
        param_d = 0.0f;                             // nothing landed yet
        const float row = std::clamp(param_b, 1.0f, 3.0f);
        entryEffectClip(owner, fxkit::symbolPicture(smallReelSymbol(start_place)), sprite_name, sprite_name2,
                        pic_ajust_w, pic_ajust_h, {.x = pos_x, .y = pos_y + (2.0f - row) * pic_ajust_h, .z = z_order});
        break;
    }
    case kStop:
        // The run-in: a few more places before the starting one comes round.
        param_c = static_cast<float>((start_place - kStopRunIn + kSmallReelLength) % kSmallReelLength);
        frame_count = 0;
        step_no = kRunIn;
        [[fallthrough]];
    case kSpin:
    case kRunIn: {
        ++frame_count;
        if (frame_count % kFramesPerPlace == 0) {
            param_c = static_cast<float>((static_cast<int>(param_c) + 1) % kSmallReelLength);
            if (step_no == kRunIn && static_cast<int>(param_c) == start_place) {
                param_d = static_cast<float>(smallReelSymbol(start_place));
                show(0.0f);
                nextStep(kLanded);
                break;
            }
        }
        show(pic_ajust_h * static_cast<float>(frame_count % kFramesPerPlace) / kFramesPerPlace);
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 44: a hand (pair p) tapping in turn and an arrow gliding along direction a,
// over and over until 99.
void Effect::mainEffect044() {
    enum : unsigned { kLoop = 1 };
    constexpr int kLoopFrames = 30;
    constexpr float kGlide = 40.0f;  // design units per loop
    const auto* pair = param_no >= 0 && param_no < static_cast<int>(std::size(kHintPairs)) ? kHintPairs[param_no]
                                                                                           : nullptr;
    const float angle = kHintDirections[std::clamp(static_cast<int>(param_a), 0, 3)];
    switch (step_no) {
    case kEffectStepStart: {
        beginScript(kLoop);
        eng::Node* at = makeHome(pos_x, pos_y);
        if (pair) entryEffectSprite(at, pair[0], "hand", {.z = 1});
        entryEffectSprite(at, "arrow1.png", "arrow", {.rotation = angle});
        break;
    }
    case kLoop: {
        ++frame_count;
        const int phase = frame_count % kLoopFrames;
        const float along = kGlide * static_cast<float>(phase) / kLoopFrames;
        eng::Node* at = home();
        setEffectSpritePosXY(at, "arrow", along * fxkit::cosDeg(angle) * view_ajust_w,
                             -along * fxkit::sinDeg(angle) * view_ajust_h);
        if (pair && phase == 0) {
            const int shown = (frame_count / kLoopFrames) % 2;
            changeEffectSprite(at, pair[shown], "hand", true, 0, 0, 1, 0, 1.0f, 0, 255);
            changeEffectSprite(at, shown ? "arrow2.png" : "arrow1.png", "arrow", true, 0, 0, 0, 0, 1.0f, angle, 255);
        }
        break;
    }
    default:
        commonStep();
        break;
    }
}

// 45: the white-out at a bonus game's end in a display-sized window: up over
// a frames (1), hold (2), down over p frames (3).
void Effect::mainEffect045() {
    enum : unsigned { kUp = 1, kHold = 2, kDown = 3 };
    const int up = std::max(static_cast<int>(param_a), 1);
    const int down = std::max(param_no, 1);
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kUp);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        alpha = 0.0f;
        entryEffectClip(owner, "display_s_7.png", sprite_name, sprite_name2, display_size_w, display_size_h,
                        {.x = pos_x, .y = pos_y, .z = z_order, .opacity = 0, .visible = false});
        createEffectSquareWhite(clipOf(*this), sprite_name + "_white", true, 0, 0, 1, 1.0f, 0, alpha, display_size_w,
                                display_size_h);
        break;
    case kUp:
        alpha = std::min(alpha + 255.0f / up, 255.0f);
        setEffectSpriteAlpha(clipOf(*this), sprite_name + "_white", alpha);
        if (countReach(up)) nextStep(kHold);
        break;
    case kHold:
        if (countReach(time_frames - up - down)) nextStep(kDown);
        break;
    case kDown:
        alpha = std::max(alpha - 255.0f / down, 0.0f);
        setEffectSpriteAlpha(clipOf(*this), sprite_name + "_white", alpha);
        if (countReach(down)) nextStep(kEffectStepEnd);
        break;
    default:
        commonStep();
        break;
    }
}

// 50: a card's dice block dropping in (a random block) in row b of the cards,
// idle until command 10 turns it to show the card's value d on a face as big
// as the card; 99 ends it.
void Effect::mainEffect050() {
    enum : unsigned { kDrop = 1, kIdle = 2, kTurn = 10, kTurnBack = 11, kFace = 12 };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kDrop);
        sprite_name2 = "id_eff_clip" + std::to_string(effect_no);
        scale = 0.0f;
        // Row b of the card grid, row 0 at the bottom (object 35's flashes agree).
        entryEffectClip(owner, kDiceBlocks[draw(0, 5)], sprite_name, sprite_name2, pic_ajust_w, pic_ajust_h,
                        {.x = pos_x, .y = pos_y + (param_b - 1.5f) * pic_ajust_h, .z = z_order, .scale = scale});
        break;
    case kDrop:
        scale = std::min(scale + 0.1f, 1.0f);
        setEffectSpriteScale(owner, sprite_name, sprite_name2, scale);
        if (scale >= 1.0f) {
            fxkit::playSE(24);
            nextStep(kIdle);
        }
        break;
    case kTurn:
        scale = std::max(scale - 0.2f, 0.0f);
        if (eng::Node* c = clipOf(*this)) setEffectSpriteScale(c, sprite_name, scale, 1.0f);
        if (scale <= 0.0f) {
            if (const char* face = pictureAt(kCardFaces, static_cast<int>(param_d)); face && *face)
                changeEffectSprite(owner, face, sprite_name, sprite_name2, true, 0, 0, z_order, false, 1.0f, 0, 255);
            nextStep(kTurnBack);
        }
        break;
    case kTurnBack:
        scale = std::min(scale + 0.2f, 1.0f);
        if (eng::Node* c = clipOf(*this)) setEffectSpriteScale(c, sprite_name, scale, 1.0f);
        if (scale >= 1.0f) nextStep(kFace);
        break;
    default:
        commonStep();
        break;
    }
}

// 51: a rolling die: drops in (1..4) and tumbles until command 10, slows
// (10..13) onto face p (1..6; a random one without) reported in param_d,
// idles there (20); 99 ends.
void Effect::mainEffect051() {
    enum : unsigned { kDrop = 1, kRolling = 4, kStop = 10, kSettle = 13, kLanded = 20 };
    auto showRoll = [&](int index) {
        changeEffectSprite(owner, kDiceRolls[index % 6], sprite_name, true, pos_x, pos_y, z_order, 0, scale, rotation,
                           255);
    };
    switch (step_no) {
    case kEffectStepStart:
        beginScript(kDrop);
        scale = 2.0f;
        rotation = 0.0f;
        entryEffectSprite(owner, kDiceRolls[0], sprite_name, {.x = pos_x, .y = pos_y, .z = z_order, .scale = scale});
        fxkit::playSE(24);
        break;
    case kRolling:
        rotation += 24.0f;
        if (countReach(4)) {
            frame_count = 0;
            showRoll(draw(0, 5));
        }
        setEffectSpriteRotation(owner, sprite_name, rotation);
        break;
    case kSettle:
        // The thrown face when the game gave one (it pays on it), else a random one.
        param_d = static_cast<float>(param_no >= 1 && param_no <= 6 ? param_no : draw(1, 6));
        rotation = 0.0f;
        changeEffectSprite(owner, kDiceRolls[static_cast<int>(param_d) - 1], sprite_name, true, pos_x, pos_y, z_order,
                           0, 1.0f, 0, 255);
        fxkit::playSE(24);
        nextStep(kLanded);
        break;
    default:
        if (step_no >= kDrop && step_no < kRolling) {
            scale = std::max(scale - 0.34f, 1.0f);
            setEffectSpriteScale(owner, sprite_name, scale);
            ++step_no;
            break;
        }
        if (step_no >= kStop && step_no < kSettle) {
            rotation += 8.0f;
            setEffectSpriteRotation(owner, sprite_name, rotation);
            if (countReach(6)) {
                frame_count = 0;
                ++step_no;
            }
            break;
        }
        commonStep();
        break;
    }
}
