// Object scripts of the spin productions and the features: 24, 31, 37, 38
// (gate halves, opening light and decorations), 29 (falling paper), 30
// (thrown items), 32 (school of fish), 35 (bonus game 2 card), 36 (rings or
// fireworks at a reel), 39 (fire over a held reel).
#include <algorithm>

#include "fx/effect.h"
#include "fx/object_item.h"
#include "fx/script_kit.h"
#include "machines/machine_defs.h"

using fxkit::draw;

namespace {

// An effect this object steers by its stored index: only when that entry
// still runs the script it was started with.
Effect* steered(float stored_index, unsigned script) {
    const int n = static_cast<int>(stored_index);
    if (n < 0 || n >= kEffectPoolSize) return nullptr;
    Effect& e = effect[n];
    return e.active_flag && e.script_no == script ? &e : nullptr;
}

float effectIndex(const Effect& e) { return static_cast<float>(&e - effect); }

}  // namespace

void ObjectItem::mainObject024() { runProduction(kEffButterfly); }
void ObjectItem::mainObject031() { runProduction(0); }
void ObjectItem::mainObject037() { runProduction(kEffGlidingFlower); }
void ObjectItem::mainObject038() { runProduction(kEffFireworkBurst); }

// Gate halves over the middle reels after `value` frames; without a
// decoration (31) it ends when they open, else an opening light and three
// groups of decorations follow.
void ObjectItem::runProduction(unsigned decoration) {
    enum : unsigned { kDelay = 1, kGates = 2, kClosed = 3, kLight = 4, kDecorate = 5 };
    const int z = static_cast<int>(param_no);
    const float cy7 = center_pos_y + 7.0f;
    const float W = pic_ajust_w, H = pic_ajust_h;
    switch (step_no) {
    case 0:
        nextStep(kDelay);
        break;
    case kDelay:
        if (countPast(value)) nextStep(kGates);
        break;
    case kGates:
        for (int a = 0; a < 2; ++a) {
            const float side = a == 0 ? -1.0f : 1.0f;
            startEffect(kEffGateHalves, owner,
                        {.x = center_pos_x + side * (1.25f * W - 1.5f * view_ajust_w), .y = cy7,
                         .time_frames = time_frames - value - 40, .z = z, .param_no = 140,
                         .a = static_cast<float>(a)});
        }
        nextStep(kClosed);
        break;
    case kClosed:
        if (countPast(time_frames - value)) nextStep(decoration == 0 ? kObjectStepEnd : kLight);
        break;
    case kLight:
        startEffect(kEffOpeningLight, owner, {.x = center_pos_x, .y = cy7, .time_frames = 60, .z = z});
        fxkit::playSE(42);
        nextStep(kDecorate);
        break;
    case kDecorate: {
        ++frame_count;
        struct Place {
            float dx, dy;  // in cells from the centre
        };
        static constexpr Place kCorners[] = {{-1.5f, 1}, {1.5f, 1}, {-1.5f, -1}, {1.5f, -1}};
        static constexpr Place kMiddles[] = {{0, 1}, {0, -1}};
        static constexpr Place kSides[] = {{-1.5f, 0}, {1.5f, 0}};
        // Firework colours by group.
        static constexpr float kColours[3][3] = {{255, 40, 40}, {40, 255, 40}, {40, 40, 255}};
        const int group = frame_count == 10 ? 0 : frame_count == 20 ? 1 : frame_count == 30 ? 2 : -1;
        if (group >= 0) {
            std::span<const Place> places = group == 0 ? std::span<const Place>(kCorners)
                                            : group == 1 ? std::span<const Place>(kMiddles)
                                                         : std::span<const Place>(kSides);
            for (const Place& p : places) {
                EffectStart s{.x = center_pos_x + p.dx * W, .y = cy7 + p.dy * H, .time_frames = 20, .z = 16};
                if (decoration == kEffFireworkBurst) {
                    s.a = kColours[group][0];
                    s.b = kColours[group][1];
                    s.c = kColours[group][2];
                } else {
                    // Aimed inward: a and b point from the place toward the centre.
                    s.a = p.dx > 0 ? -0.2f * W : (p.dx < 0 ? 0.2f * W : 0.0f);
                    s.b = p.dy > 0 ? -0.2f * H : (p.dy < 0 ? 0.2f * H : 0.0f);
                }
                startEffect(decoration, owner, s);
            }
            if (group == 2) nextStep(kObjectStepEnd);
        }
        break;
    }
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}

// The productions' paper and thrown items fly over the reels and under the
// lamps: at z 0 the machine's background (z 1) would cover them whole.
constexpr int kProductionPieceZ = 8;

// 29: falling paper in three streams (left, middle, right) until the count
// passes T.
void ObjectItem::mainObject029() {
    enum : unsigned { kFall = 1 };
    const int w = static_cast<int>(display_size_w);
    switch (step_no) {
    case 0:
        fxkit::playSE(34);
        nextStep(kFall);
        [[fallthrough]];
    case kFall: {
        auto paper = [&](float a) { startEffect(kEffFallingPaper, owner, {.z = kProductionPieceZ, .a = a}); };
        if (frame_count % 33 == 0) paper(static_cast<float>(draw(0, 3 * w / 10)) - 0.5f * display_size_w);
        // The right-hand stream mirrors the left one, inside the right edge:
        // drawn from the centre it would start past the screen.
        if (frame_count % 21 == 0) paper(static_cast<float>(draw(w / 2, 8 * w / 10)) - 0.3f * display_size_w);
        if (frame_count % 10 == 0) paper(static_cast<float>(draw(0, w / 2)) - 0.1f * display_size_w);
        if (countPast(time_frames)) nextStep(kObjectStepEnd);
        break;
    }
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}

// 30: volleys of thrown items after a delay, by the production values b, c, d.
void ObjectItem::mainObject030() {
    enum : unsigned { kDelay = 1, kThrow = 2 };
    struct Item {
        float a, d;  // sideways and upward speed
    };
    static constexpr Item kFirstKind[] = {{25, 9}, {15, 9}, {5, 9}, {-5, 9}, {-15, 9}, {-25, 9}};
    static constexpr Item kSecondKind[] = {{28, 11}, {20, 12}, {12, 11}, {4, 12},
                                           {-4, 12}, {-12, 11}, {-20, 12}, {-28, 11}};
    auto volley = [&](std::span<const Item> items) {
        for (const Item& it : items) {
            startEffect(kEffThrownItem, owner,
                        {.x = center_pos_x, .y = 0.0f, .z = kProductionPieceZ, .param_no = value, .a = it.a, .d = it.d});
        }
        fxkit::playSE(38);
    };
    const bool big = static_cast<int>(param_b) > 4;
    switch (step_no) {
    case 0:
        work_x = 0.0f;  // set while a volley holds the count
        nextStep(kDelay);
        break;
    case kDelay:
        if (countReach(static_cast<int>(param_a))) {
            time_frames -= static_cast<int>(param_a);
            nextStep(kThrow);
        }
        break;
    case kThrow: {
        // The frame a volley holds the count: its frame count was tested
        // already, so it moves on without throwing again.
        if (work_x != 0.0f) {
            work_x = 0.0f;
            if (countPast(time_frames)) nextStep(kObjectStepEnd);
            break;
        }
        const int f = frame_count;
        bool thrown = false;
        if (f == 0 || (f == 50 && (big || param_c == 1.0f)) || (f == 100 && (big ? param_c : param_d) == 1.0f)) {
            volley(kFirstKind);
            thrown = true;
        } else if (time_frames == f + 70 && big && param_d == 1.0f) {
            volley(kSecondKind);
            thrown = true;
        }
        // A volley takes a frame of its own: the count waits once.
        if (thrown) {
            work_x = 1.0f;
            break;
        }
        if (countPast(time_frames)) nextStep(kObjectStepEnd);
        break;
    }
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}

// 32: a school of eleven fish from beyond the right edge, then bubbles every
// fifth frame until T - 30; ends when the count passes T.
void ObjectItem::mainObject032() {
    enum : unsigned { kSwim = 1 };
    struct Fish {
        float dx;
        float rows;  // dy in cells
        int picture;
    };
    static constexpr Fish kSchool[] = {
        {70, 0, 1},  {180, 1, 1},  {180, -1, 0}, {330, 1, 0}, {330, -1, 1}, {460, 1, 0},
        {430, -1, 1}, {250, 0, 1}, {200, 0, 2},  {350, 0, 3}, {500, 0, 2},
    };
    switch (step_no) {
    case 0:
        for (const Fish& f : kSchool) {
            startEffect(kEffFish, owner,
                        {.x = display_size_w + f.dx, .y = center_pos_y + 7.0f + f.rows * pic_ajust_h, .z = 20,
                         .param_no = f.picture});
        }
        fxkit::playSE(44);
        nextStep(kSwim);
        break;
    case kSwim:
        if (frame_count % 5 == 0 && frame_count < time_frames - 30)
            startEffect(kEffRisingBubble, owner, {.y = 0.0f, .time_frames = 40, .z = 21});
        if (countPast(time_frames)) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}

// 35: a card of bonus game 2: its dice block, idle until command 10 (a match:
// flashes, the face, a ring and the number) or 99 (ends the block with it).
void ObjectItem::mainObject035() {
    enum : unsigned { kBlock = 1, kIdle = 2, kMatch = 10, kMatched = 11 };
    switch (step_no) {
    case 0:
        nextStep(kBlock);
        break;
    case kBlock: {
        Effect& block = startEffect(kEffDiceBlocks, owner,
                                    {.x = pos_x, .y = pos_y, .time_frames = 180, .z = 7, .a = param_a, .b = param_b,
                                     .d = param_d});
        param_c = effectIndex(block);
        value = 0;
        nextStep(kIdle);
        break;
    }
    case kMatch:
        ++frame_count;
        if (frame_count % 5 == 0 && value <= 2) {
            startEffect(kEffDiceFlash, owner,
                        {.x = pos_x, .y = pos_y + (param_b - 1.5f) * pic_ajust_h, .time_frames = 100 - 5 * value,
                         .z = 8});
            ++value;
        }
        if (frame_count == 100) {
            if (Effect* block = steered(param_c, kEffDiceBlocks)) block->nextStep(10);
        }
        if (frame_count == 110) {
            const float row_y = pos_y + (param_b - 1.5f) * pic_ajust_h;
            startEffect(kEffSpriteRing, owner, {.x = pos_x, .y = row_y, .time_frames = 20, .z = 8});
            startEffect(kEffJackpotNumber, owner,
                        {.x = pos_x, .y = row_y, .time_frames = 30, .z = 8, .param_no = static_cast<int>(param_d) + 8});
            nextStep(kMatched);
        }
        break;
    case kObjectStepEnd:
        if (Effect* block = steered(param_c, kEffDiceBlocks)) block->nextStep(kEffectStepEnd);
        endScript();
        break;
    default:
        break;  // idle until the bonus game's next command
    }
}

// 36: ten rings (machine 2) or fireworks (machine 3) at a reel, one every
// fifth frame.
void ObjectItem::mainObject036() {
    enum : unsigned { kPlay = 1 };
    const MachineDef* machine = machineDef(slot_type_id);
    const bool fireworks = machine && machine->reel_fireworks;
    switch (step_no) {
    case 0:
        fxkit::playSE(fireworks ? 41 : 40);
        value = 0;
        nextStep(kPlay);
        [[fallthrough]];
    case kPlay:
        if (frame_count % 5 == 0) {
            startEffect(fireworks ? kEffFireworkClip : kEffRing, owner,
                        {.x = pos_x, .y = pos_y, .z = 5, .param_no = value, .b = param_b});
            if (++value >= 10) {
                nextStep(kObjectStepEnd);
                break;
            }
        }
        ++frame_count;
        break;
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}

// 39: fire over a held reel after `value` frames, the free-game text 30
// frames later; idles until the free-game cycle writes 99.
void ObjectItem::mainObject039() {
    enum : unsigned { kDelay = 1, kFire = 2, kText = 3, kIdle = 4 };
    switch (step_no) {
    case 0:
        param_b = param_c = -1.0f;
        nextStep(kDelay);
        break;
    case kDelay:
        if (countReach(value)) nextStep(kFire);
        break;
    case kFire:
        param_b = effectIndex(startEffect(kEffFire, owner, {.x = pos_x, .y = pos_y, .z = 20}));
        fxkit::playSE(39);
        nextStep(kText);
        break;
    case kText:
        if (countReach(30)) {
            param_c = effectIndex(startEffect(kEffFreeGameText, owner,
                                              {.x = pos_x, .y = pos_y, .time_frames = 60, .z = 20,
                                               .param_no = static_cast<int>(param_a)}));
            nextStep(kIdle);
        }
        break;
    case kObjectStepEnd:
        if (Effect* fire = steered(param_b, kEffFire)) fire->nextStep(kEffectStepEnd);
        if (Effect* text = steered(param_c, kEffFreeGameText)) text->nextStep(kEffectStepEnd);
        endScript();
        break;
    default:
        break;
    }
}
