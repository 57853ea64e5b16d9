// Object scripts that dress the machine screen: 2 (lanterns), 3 (trigger
// announcement), 8 (light frame round a cell), 9 (light along a win line),
// 11 (rainbow), 12 and 26 (reach spotlight), 13 (zone roll lights), 14
// (flower burst), 21 and 23 (cell light patterns), 33 (reel waiting), 41
// (sparks round a cell).
#include <algorithm>

#include "fx/effect.h"
#include "fx/object_item.h"
#include "fx/script_kit.h"
#include "reels/win_lamp.h"

using fxkit::draw;

// 2: the lanterns of the reel frame, lit for lantern_on_frame frames when the
// spin cycle raises lantern_on_flag (taken and cleared here, so a machine
// left in that window does not light the next one's lanterns).
void ObjectItem::mainObject002() {
    enum : unsigned { kWatch = 1, kLit = 2 };
    constexpr const char* kLeft = "id_light_l1";
    constexpr const char* kRight = "id_light_r1";
    auto lanterns = [&](const char* left, const char* right) {
        changeSpriteNode(owner, sprite_name4, left, kLeft, -492.5f * view_ajust_w, -144.0f * view_ajust_h, 3, 1.0f, 0,
                         255, true);
        changeSpriteNode(owner, sprite_name4, right, kRight, 494.5f * view_ajust_w, -144.0f * view_ajust_h, 3, 1.0f,
                         0, 255, true);
    };
    switch (step_no) {
    case 0:
        scale = 1.0f;
        rotation = 0.0f;
        alpha = 255.0f;
        sprite_name = kLeft;
        sprite_name2 = kRight;
        entrySpriteNode(owner, sprite_name4, "light1_1.png", kLeft, -492.5f * view_ajust_w, -144.0f * view_ajust_h, 3,
                        1.0f, 0, 255, true);
        entrySpriteNode(owner, sprite_name4, "light2_1.png", kRight, 494.5f * view_ajust_w, -144.0f * view_ajust_h, 3,
                        1.0f, 0, 255, true);
        nextStep(kWatch);
        break;
    case kWatch:
        if (lantern_on_flag) {
            lantern_on_flag = false;
            lanterns("light1_2.png", "light2_2.png");
            for (float side : {-1.0f, 1.0f}) {
                startEffect(kEffLanternLights, owner,
                            {.x = center_pos_x + side * 487.0f * view_ajust_w, .y = center_pos_y + 150.0f * view_ajust_h,
                             .time_frames = lantern_on_frame, .z = 17});
            }
            startEffect(kEffScreenFade, owner,
                        {.x = center_pos_x, .y = center_pos_y, .time_frames = lantern_on_frame, .z = 16,
                         .a = display_size_w, .b = display_size_h, .c = 30});
            fxkit::playSE(34);
            time_frames = lantern_on_frame;
            nextStep(kLit);
        }
        break;
    case kLit:
        if (countReach(time_frames)) {
            lanterns("light1_1.png", "light2_1.png");
            time_frames = 0;
            nextStep(kWatch);
        }
        break;
    case kObjectStepEnd:
        deleteSpriteNode(owner, sprite_name4, kLeft);
        deleteSpriteNode(owner, sprite_name4, kRight);
        endScript();
        break;
    default:
        break;
    }
}

// 3: the announcement of a feature: the screen darkens, "GET" letterings
// slide in with sweeping stars, and the cover fades when the feature starts.
void ObjectItem::mainObject003() {
    enum : unsigned { kDarken = 1, kSweep = 2, kWait = 3, kDeepen = 4, kHold = 5, kLighten = 6 };
    // Where the sweep starts, by param_no (rows 0..5 from the right).
    constexpr float kSweepStart[] = {832.5f, 832.5f, 832.5f, 832.5f, 832.5f, 832.5f, -832.5f, -832.5f};
    switch (step_no) {
    case 0: {
        scale = rotation = alpha = 0.0f;
        work_x = kSweepStart[std::min<unsigned>(param_no, 7)];
        param_b = work_x >= 0.0f ? 13.5f : -13.5f;
        param_a = work_x >= 0.0f ? -150.0f : 150.0f;
        for (int p : {static_cast<int>(param_no), 6}) {
            startEffect(kEffGetLettering, owner,
                        {.x = center_pos_x, .y = center_pos_y, .time_frames = 120, .z = 12, .param_no = p});
        }
        sprite_name = "id_special_cover";
        if (eng::Sprite* cover = entrySquare(owner, sprite_name, center_pos_x, center_pos_y, 2.0f * center_pos_x,
                                             2.0f * center_pos_y, 0, 0, 0, 0, 12)) {
            (void)cover;
        }
        nextStep(kDarken);
        break;
    }
    case kDarken:
        alpha = std::min(alpha + 12.0f, 192.0f);
        setSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(15)) nextStep(kSweep);
        break;
    case kSweep:
        work_x += param_a;
        param_a += param_b;
        for (int k = 0; k < 8; ++k) {
            const float i = static_cast<float>(draw(0, 7));
            const float j = static_cast<float>(draw(0, 3));
            startEffect(kEffDriftingStar, owner,
                        {.x = center_pos_x + (work_x - 100.0f * i * view_ajust_w) * view_ajust_w,
                         .y = center_pos_y + (120.0f + 40.0f * j * view_ajust_h) * view_ajust_h, .time_frames = 30,
                         .z = 12, .param_no = 2, .a = 300, .b = 100, .c = 1});
            const float j2 = static_cast<float>(draw(0, 3));
            startEffect(kEffDriftingStar, owner,
                        {.x = center_pos_x + (work_x - 50.0f * static_cast<float>(draw(0, 7)) * view_ajust_w) *
                                                 view_ajust_w,
                         .y = center_pos_y + (-80.0f + 40.0f * j2 * view_ajust_h) * view_ajust_h, .time_frames = 30,
                         .z = 12, .param_no = 2, .a = -300, .b = -100, .c = 1});
        }
        if (countReach(15)) nextStep(kWait);
        break;
    case kWait:
        if (param_no <= 1 ? free_mode_flag : countReach(30)) nextStep(kDeepen);
        break;
    case kDeepen:
        alpha = std::min(alpha + 4.0f, 255.0f);
        setSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(30)) nextStep(kHold);
        break;
    case kHold:
        if (countReach(30)) nextStep(kLighten);
        break;
    case kLighten:
        alpha = std::max(alpha - 8.0f, 0.0f);
        setSpriteAlpha(owner, sprite_name, alpha);
        if (countReach(60)) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, sprite_name);
        endScript();
        break;
    default:
        break;
    }
}

// 8: four line lights round a reel cell for T frames; the object itself ends
// the next frame.
void ObjectItem::mainObject008() {
    if (step_no == 0) {
        const float hw = pic_ajust_w / 2.0f, hh = pic_ajust_h / 2.0f;
        const float dx[] = {0.0f, -hw, 0.0f, hw};
        const float dy[] = {hh, 0.0f, -hh, 0.0f};
        for (int a = 0; a < 4; ++a) {
            startEffect(kEffLineLight, owner,
                        {.x = pos_x + dx[a], .y = pos_y + dy[a], .time_frames = time_frames, .z = 11,
                         .a = static_cast<float>(a)});
        }
        step_no = kObjectStepEnd;
        return;
    }
    if (step_no == kObjectStepEnd) endScript();
}

// 9: a light running along paying line param_no, from its left lamp through
// the five reel points to its right lamp, two sub-steps a frame, a segment
// in about three frames, leaving a trail of shrinking flashes. The path is
// the drawn line's, in design units from the screen centre.
void ObjectItem::mainObject009() {
    enum : unsigned { kRun = 1 };
    constexpr int kSubSteps = 2;
    constexpr float kSegmentParts = 6.0f;
    constexpr int kFlashFrames = 8;
    constexpr int kFlashZ = 9;
    const int line = static_cast<int>(param_no);
    switch (step_no) {
    case 0: {
        // A line that does not exist has no path to run along.
        if (line < 0 || line >= kLines) {
            nextStep(kObjectStepEnd);
            break;
        }
        const LinePoint first = linePoint(line, 0);
        frame_count = value = 0;
        pos_x = first.x;
        pos_y = first.y;
        work_x = work_y = 0.0f;
        nextStep(kRun);
        break;
    }
    case kRun:
        if (value >= kLineSegments) {
            nextStep(kObjectStepEnd);
            break;
        }
        for (int i = 0; i < kSubSteps; ++i) {
            const LinePoint p = linePoint(line, value), q = linePoint(line, value + 1);
            work_x += (q.x - p.x) / kSegmentParts;
            work_y += (q.y - p.y) / kSegmentParts;
            if (q.x < pos_x + work_x) ++value;
            if (value >= kLineSegments) return;  // past the right lamp: no flash
        }
        startEffect(kEffShrinkingFlash, owner,
                    {.x = center_pos_x + (pos_x + work_x) * view_ajust_w,
                     .y = center_pos_y + (pos_y + work_y) * view_ajust_h, .time_frames = kFlashFrames, .z = kFlashZ});
        break;
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}

// 11: the rainbow over free games, swaying and breathing, with rising stars;
// ends when free games end.
void ObjectItem::mainObject011() {
    enum : unsigned { kShine = 1 };
    constexpr const char* kRainbow = "id_rainbow_image";
    switch (step_no) {
    case 0:
        pos_x += 750.0f * view_ajust_w;
        work_x = work_y = 0.0f;
        param_a = 0.0f;   // angle
        alpha = 159.0f;
        value = 1;        // opacity direction
        sprite_name = kRainbow;
        entryObjectBack(owner, "rainbow1_1.png", kRainbow, pos_x, pos_y, 1);
        nextStep(kShine);
        break;
    case kShine:
        if (!free_mode_flag) {
            nextStep(kObjectStepEnd);
            break;
        }
        ++frame_count;
        param_a = param_a + 1.0f >= 360.0f ? 0.0f : param_a + 1.0f;
        work_x += 1.3333f * fxkit::sinDeg(param_a);
        setObjectBackXY(owner, kRainbow, pos_x + work_x * view_ajust_w, pos_y + work_y * view_ajust_h);
        setObjectBackScale(owner, kRainbow, 8.0f, 10.0f + fxkit::sinDeg(param_a));
        alpha += static_cast<float>(value);
        if (alpha >= 255.0f || alpha <= 159.0f) value = -value;
        setObjectBackAlpha(owner, kRainbow, alpha);
        if (frame_count % 5 == 0) {
            for (int i = 0; i < 3; ++i) {
                const int r = draw(0, 1 << 30);
                startEffect(kEffRisingStar, owner,
                            {.x = center_pos_x + static_cast<float>(r % 1200 - 600) * view_ajust_w,
                             .y = center_pos_y + static_cast<float>(r % 200 - 200) * view_ajust_h, .time_frames = 80,
                             .z = 2});
            }
        }
        break;
    case kObjectStepEnd:
        deleteSprite(owner, kRainbow);
        endScript();
        break;
    default:
        break;
    }
}

// 26: the reach's two running lights round reel k, then the entry becomes
// the spotlight (object 12) from the next frame.
void ObjectItem::mainObject026() {
    const float x = center_pos_x + (static_cast<float>(param_no) - 2.0f) * pic_ajust_w;
    for (int p : {0, 2}) {
        startEffect(kEffRunningLight, owner,
                    {.x = x, .y = center_pos_y + 7.0f, .time_frames = time_frames + 23, .z = 12, .param_no = p});
    }
    script_no = kObjSpotlight;
    step_no = 0;
    time_frames += 45;
    pos_x = center_pos_x;
    pos_y = center_pos_y;
    frame_count = value = 0;
    param_a = param_b = param_c = param_d = 0.0f;
}

// 12: everything but reel param_no darkened for T frames.
void ObjectItem::mainObject012() {
    enum : unsigned { kHold = 1 };
    switch (step_no) {
    case 0:
        sprite_name4 = "id_obj012_clip";
        sprite_name = "id_obj012_cover";
        entryObjectMask(owner, sprite_name4, sprite_name,
                        (static_cast<float>(param_no) - 2.0f) * pic_ajust_w + pos_x, pos_y, 10);
        step_no = kHold;
        frame_count = 1;
        break;
    case kHold:
        if (countReach(time_frames)) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, sprite_name4);
        endScript();
        break;
    default:
        break;
    }
}

// 13: pairs of rising roll lights every 180 frames of the zone; ends with it.
void ObjectItem::mainObject013() {
    enum : unsigned { kShine = 1 };
    switch (step_no) {
    case 0:
        rotation = 90.0f;
        value = 0;  // pairs started
        nextStep(kShine);
        break;
    case kShine:
        if (!high_mode_flag) {
            nextStep(kObjectStepEnd);
            break;
        }
        ++frame_count;
        if (frame_count % 180 == 1) {
            const bool second = value % 2 == 1;
            for (float side : {-1.0f, 1.0f}) {
                startEffect(kEffRisingRoll, owner,
                            {.x = center_pos_x + side * 475.0f * view_ajust_w, .y = center_pos_y, .time_frames = 480,
                             .z = 2, .param_no = second ? 2 : 0, .b = second ? 255.0f : 0.0f});
            }
            ++value;
        }
        break;
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}

// 14: cherry spirals for 120 frames, then a white cover rises, holds and
// falls away.
void ObjectItem::mainObject014() {
    enum : unsigned { kSpirals = 1, kWhiteUp = 2, kWhiteHold = 3, kWhiteDown = 4 };
    constexpr const char* kCover = "id_flower_cover";
    switch (step_no) {
    case 0:
        sprite_name = kCover;
        alpha = 0.0f;
        if (eng::Sprite* cover = entrySquare(owner, kCover, center_pos_x, center_pos_y, 2.0f * center_pos_x,
                                             2.0f * center_pos_y, 255, 255, 255, 0, 18)) {
            cover->setVisible(false);
        }
        nextStep(kSpirals);
        break;
    case kSpirals:
        ++frame_count;
        if (frame_count % 3 == 0) {
            const int r = draw(0, 1 << 30);
            const int t = 100 + r % 20;
            startEffect(kEffCherrySpiral, owner,
                        {.x = center_pos_x, .y = center_pos_y + 7.0f, .time_frames = t, .z = 17, .param_no = r % 360,
                         .a = static_cast<float>(240 + r % 240), .b = 480.0f,
                         .d = static_cast<float>(frame_count <= 60 ? t : 75)});
        }
        if (frame_count >= 120) {
            setSpriteDisp(owner, kCover, true);
            nextStep(kWhiteUp);
        }
        break;
    case kWhiteUp:
        alpha = std::min(alpha + 8.0f, 255.0f);
        setSpriteAlpha(owner, kCover, alpha);
        if (alpha >= 255.0f) nextStep(kWhiteHold);
        break;
    case kWhiteHold:
        if (countReach(60)) nextStep(kWhiteDown);
        break;
    case kWhiteDown:
        alpha = std::max(alpha - 8.0f, 0.0f);
        setSpriteAlpha(owner, kCover, alpha);
        if (alpha <= 0.0f) nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, kCover);
        endScript();
        break;
    default:
        break;
    }
}

namespace {
// Rows lit per phase (1 top .. 4 bottom, 0 none), one line per reel.
constexpr int kPattern1[11][5] = {
    {0, 0, 4, 0, 0}, {4, 3, 2, 3, 4}, {3, 2, 1, 2, 3}, {2, 1, 0, 1, 2}, {1, 0, 0, 0, 1}, {0, 0, 1, 0, 0},
    {0, 1, 2, 1, 0}, {1, 2, 3, 2, 1}, {2, 3, 4, 3, 2}, {3, 4, 0, 4, 3}, {4, 0, 0, 0, 4},
};
constexpr int kPattern2[15][5] = {
    {1, 0, 0, 0, 0}, {3, 2, 1, 0, 0}, {4, 3, 2, 1, 0}, {1, 4, 3, 2, 1}, {2, 1, 4, 3, 2},
    {3, 2, 1, 4, 3}, {4, 3, 2, 1, 4}, {1, 4, 3, 2, 1}, {2, 1, 4, 3, 2}, {3, 2, 1, 4, 3},
    {4, 3, 2, 1, 4}, {0, 4, 3, 2, 1}, {0, 0, 4, 3, 2}, {0, 0, 0, 4, 3}, {0, 0, 0, 0, 4},
};
}  // namespace

void ObjectItem::mainObject021() { runCellPattern(kPattern1, 11, "id_cover_021"); }
void ObjectItem::mainObject023() { runCellPattern(kPattern2, 15, "id_cover_023"); }

// Notices 1 and 2: the reel window darkened, then one phase of lit cells
// every time_frames frames; value = reel 1's x, param_a = the top row's y,
// param_b / param_c = the cell size. work_x counts the phases lit.
void ObjectItem::runCellPattern(const int (*phases)[5], int phase_count, const char* cover) {
    enum : unsigned { kPhases = 1, kLastWait = 2 };
    auto light = [&](int phase) {
        for (int r = 0; r < 5; ++r) {
            const int g = phases[phase][r];
            if (g == 0) continue;
            const float x = static_cast<float>(value) + param_b * static_cast<float>(r);
            const float y = param_a - param_c * static_cast<float>(g - 1);
            startEffect(kEffCellFrame, owner,
                        {.x = x, .y = y, .time_frames = time_frames, .z = 25, .param_no = static_cast<int>(x),
                         .a = y, .b = param_b, .c = param_c, .d = param_d});
        }
    };
    switch (step_no) {
    case 0:
        sprite_name = cover;
        Effect().createEffectSquareBlack(owner, cover, true, static_cast<float>(value) + 2.0f * param_b,
                                         param_a - 1.5f * param_c, 10, 1.0f, 0, 128, 5.0f * param_b, 4.0f * param_c);
        work_x = 1.0f;
        light(0);
        nextStep(kPhases);
        break;
    case kPhases:
        if (countReach(time_frames)) {
            frame_count = 0;
            if (static_cast<int>(work_x) < phase_count) {
                light(static_cast<int>(work_x));
                work_x += 1.0f;
            } else {
                nextStep(kLastWait);
            }
        }
        break;
    case kLastWait:
        nextStep(kObjectStepEnd);
        break;
    case kObjectStepEnd:
        deleteSprite(owner, sprite_name);
        endScript();
        break;
    default:
        break;
    }
}

// 33: five reel-waiting animations across the reels; ends at once.
void ObjectItem::mainObject033() {
    if (step_no == 0) {
        for (int n : {2, 1, 0, -1, -2}) {
            startEffect(kEffReelWaiting, owner,
                        {.x = center_pos_x + static_cast<float>(n) * pic_ajust_w,
                         .y = center_pos_y + 7.0f + 2.0f * pic_ajust_h, .time_frames = 60, .z = 20});
        }
        fxkit::playSE(38);
    }
    endScript();
}

// 41: two sparks tracing a cell's outline from the middle of its bottom edge
// out, up both sides and in along the top, where they meet.
void ObjectItem::mainObject041() {
    enum : unsigned { kTrace = 1 };
    switch (step_no) {
    case 0:
        work_x = 0.0f;
        work_y = -pic_ajust_h / 2.0f;
        param_a = 0.0f;  // phase: out along the bottom, up the sides, in along the top
        nextStep(kTrace);
        break;
    case kTrace:
        for (int o : {235, 245, 255}) {
            if (param_a == 0.0f) {
                work_x += 3.0f;
                if (work_x > pic_ajust_w / 2.0f) work_x = pic_ajust_w / 2.0f, param_a = 1.0f;
            } else if (param_a == 1.0f) {
                work_y += 3.0f;
                if (work_y > pic_ajust_h / 2.0f) param_a = 2.0f;
            } else {
                work_x -= 3.0f;
                if (work_x < 0.0f) {
                    work_x = 0.0f;
                    step_no = kObjectStepEnd;
                }
            }
            for (float side : {-1.0f, 1.0f}) {
                startEffect(kEffWhiteFlash, owner,
                            {.x = pos_x + side * work_x, .y = pos_y + work_y, .time_frames = 0, .z = 8, .param_no = o});
            }
            if (step_no == kObjectStepEnd) break;
        }
        break;
    case kObjectStepEnd:
        endScript();
        break;
    default:
        break;
    }
}
