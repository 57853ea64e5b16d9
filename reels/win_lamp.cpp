/*
 * Places each win line's lamp in one of two side columns and draws the line as six straight
 * segments from the left lamp end, across the five reels, to the right one. Constant tables give
 * position, colour and picture by line index; the init methods turn them into named child nodes of
 * the caller's node. The disp methods build the same names again to find those nodes, so a lamp or
 * line has to be created before it can be shown or hidden. Layout units are scaled by view_ajust_w
 * and view_ajust_h on the way into points.
 */
#include "reels/win_lamp.h"

#include <array>

#include "engine/extra_nodes.h"
#include "reels/pay_out.h"
#include "scene/shared_values.h"
#include "scene/sprite_helpers.h"

namespace {

// Lamp columns: which lines sit on the left and right, top to bottom.
constexpr float kLampColumnX = 456.0f;
constexpr float kLampTopY = 261.0f;
constexpr float kLampStepY = 20.5f;
constexpr int kLampsPerColumn = 25;
// Line numbers from 1, in ascending order; the 25 numbers not listed here go to the right column.
constexpr int kLeftLines[kLampsPerColumn] = {1,  2,  3,  4,  5,  6,  13, 14, 15, 16, 17, 18, 26,
                                             27, 28, 29, 30, 31, 32, 39, 40, 41, 42, 43, 44};

// Line drawings: the five reel points and the two lamp ends, x in layout units.
constexpr float kLineEndX = 436.0f;
// Centre of each reel, 166.4 units apart, with the middle reel at 0.
constexpr float kReelPointX[kReels] = {-332.8f, -166.4f, 0.0f, 166.4f, 332.8f};
constexpr float kRowStepY = 128.0f;

// Indexed from 0, while the notes at the row ends count lines from 1.
constexpr LineColor kLineColorTbl[kLines] = {
    {0.8f, 0.27f, 0.8f},   {0.87f, 0.33f, 0.87f}, {0.93f, 0.4f, 0.93f},  {1.0f, 0.47f, 1.0f},   // 1-4
    {1.0f, 0.53f, 1.0f},   {1.0f, 0.6f, 1.0f},    {1.0f, 0.6f, 0.93f},   {1.0f, 0.53f, 0.87f},  // 5-8
    {1.0f, 0.47f, 0.8f},   {1.0f, 0.4f, 0.67f},   {1.0f, 0.33f, 0.53f},  {1.0f, 0.4f, 0.4f},    // 9-12
    {0.93f, 0.33f, 0.33f}, {0.93f, 0.33f, 0.27f}, {0.87f, 0.33f, 0.2f},  {0.87f, 0.33f, 0.13f}, // 13-16
    {0.73f, 0.4f, 0.07f},  {0.73f, 0.47f, 0.07f}, {0.73f, 0.47f, 0.13f}, {0.73f, 0.53f, 0.13f}, // 17-20
    {0.73f, 0.6f, 0.2f},   {0.8f, 0.67f, 0.2f},   {0.87f, 0.73f, 0.27f}, {1.0f, 0.87f, 0.33f},  // 21-24
    {1.0f, 1.0f, 0.4f},    {0.87f, 1.0f, 0.33f},  {0.8f, 1.0f, 0.33f},   {0.67f, 1.0f, 0.33f},  // 25-28
    {0.53f, 1.0f, 0.33f},  {0.47f, 1.0f, 0.33f},  {0.4f, 1.0f, 0.33f},   {0.4f, 1.0f, 0.4f},    // 29-32
    {0.33f, 1.0f, 0.33f},  {0.4f, 0.93f, 0.4f},   {0.47f, 0.87f, 0.47f}, {0.53f, 0.8f, 0.53f},  // 33-36
    {0.6f, 0.73f, 0.6f},   {0.67f, 0.67f, 0.67f}, {0.8f, 0.8f, 0.93f},   {0.73f, 0.73f, 0.93f}, // 37-40
    {0.67f, 0.67f, 1.0f},  {0.6f, 0.6f, 1.0f},    {0.53f, 0.53f, 1.0f},  {0.47f, 0.47f, 1.0f},  // 41-44
    {0.47f, 0.47f, 0.93f}, {0.53f, 0.47f, 0.93f}, {0.6f, 0.4f, 0.87f},   {0.67f, 0.4f, 0.8f},   // 45-48
    {0.67f, 0.33f, 0.73f}, {0.67f, 0.33f, 0.67f},                                               // 49-50
};

// Lamp positions by line, built once from the two columns.
constexpr std::array<LampPos, kLines> buildLampTbl() {
    std::array<LampPos, kLines> t{};
    // One slot more than there are lines, because it is indexed by line numbers 1 to kLines; slot
    // 0 stays unused.
    bool left[kLines + 1] = {};
    for (int line : kLeftLines) left[line] = true;
    int j_left = 0, j_right = 0;
    for (int line = 1; line <= kLines; ++line) {
        int& j = left[line] ? j_left : j_right;
        t[line - 1] = {left[line] ? -kLampColumnX : kLampColumnX, kLampTopY - kLampStepY * static_cast<float>(j)};
        ++j;
    }
    return t;
}
constexpr std::array<LampPos, kLines> kLampTbl = buildLampTbl();

// The lamp's picture of each line.
constexpr const char* kLampPictureTbl[kLines] = {
    "lamp1_2.png", "lamp2_2.png", "lamp3_2.png", "lamp4_2.png", "lamp5_2.png", "lamp6_2.png", "lamp7_2.png",
    "lamp8_2.png", "lamp9_2.png", "lamp10_2.png", "lamp11_2.png", "lamp12_2.png", "lamp13_2.png",
    "lamp14_2.png", "lamp15_2.png", "lamp16_2.png", "lamp17_2.png", "lamp18_2.png", "lamp19_2.png",
    "lamp20_2.png", "lamp21_2.png", "lamp22_2.png", "lamp23_2.png", "lamp24_2.png", "lamp25_2.png",
    "lamp26_2.png", "lamp27_2.png", "lamp28_2.png", "lamp29_2.png", "lamp30_2.png", "lamp31_2.png",
    "lamp32_2.png", "lamp33_2.png", "lamp34_2.png", "lamp35_2.png", "lamp36_2.png", "lamp37_2.png",
    "lamp38_2.png", "lamp39_2.png", "lamp40_2.png", "lamp41_2.png", "lamp42_2.png", "lamp43_2.png",
    "lamp44_2.png", "lamp45_2.png", "lamp46_2.png", "lamp47_2.png", "lamp48_2.png", "lamp49_2.png",
    "lamp50_2.png"
};

bool validLine(int line) { return line >= 0 && line < kLines; }

}  // namespace

// An index out of range gives the machine centre.
LampPos lampPosition(int line) { return validLine(line) ? kLampTbl[line] : LampPos{0.0f, 0.0f}; }

LineColor lineColor(int line) { return validLine(line) ? kLineColorTbl[line] : LineColor{1.0f, 1.0f, 1.0f}; }

// Point 0 is the left end, 1 to 5 are the reels and 6 is the right end. Both ends lie at the
// height of the line's lamp, whichever column that lamp is in.
LinePoint linePoint(int line, int point) {
    if (!validLine(line) || point < 0 || point > kReels + 1) return {0.0f, 0.0f};
    const float y0 = kLampTbl[line].y;
    if (point == 0) return {-kLineEndX, y0};
    if (point == kReels + 1) return {kLineEndX, y0};
    const int k = point - 1;
    // Rows are counted relative to the line's row on the first reel, so point 1 is level with the
    // lamp. One row further on than the first reel lowers the point by 128: with y0 at 261 it
    // lands at 133.
    const int rows = kLineRows[line][k] - kLineRows[line][0];
    return {kReelPointX[k], y0 - kRowStepY * static_cast<float>(rows)};
}

// Names count lines from 1, but lineSegmentName counts from 0: index 0 gives "Winlamp1" and
// "id_winLine0_0".
std::string lampNodeName(int line) { return "Winlamp" + std::to_string(line + 1); }
std::string lineName(int line) { return "Winline" + std::to_string(line + 1); }
std::string lampPicture(int line) { return validLine(line) ? kLampPictureTbl[line] : ""; }
std::string lineSegmentName(int line, int segment) {
    return "id_winLine" + std::to_string(line) + "_" + std::to_string(segment);
}

void WinLamp::initWinLamp(eng::Node* node, unsigned line, float x, float y, bool visible) {
    const int l = static_cast<int>(line);
    // An unsigned value too large for int turns negative in the cast and is refused here, before
    // any field changes.
    if (!validLine(l)) return;
    lamp_index = line;
    const LampPos p = lampPosition(l);
    // The fields keep the scaled offset alone; x and y, the caller's centre, are added unscaled
    // when the sprite is placed.
    lamp_x = p.x * view_ajust_w;
    lamp_y = p.y * view_ajust_h;
    lamp_name = lampNodeName(l);
    entrySprite(node, lampPicture(l), lamp_name, x + lamp_x, y + lamp_y, kLampZ, kLampScale, 0.0f, 255.0f, 0,
                visible);
}

void WinLamp::dispWinLamp(eng::Node* node, unsigned line, bool visible) {
    if (!validLine(static_cast<int>(line))) return;
    // The name is built from the argument, not read from lamp_name, so the result does not depend
    // on which instance is called.
    setSpriteDisp(node, lampNodeName(static_cast<int>(line)), visible);
}

void WinLamp::initWinLine(eng::Node* node, unsigned line, float x, float y, bool visible) {
    const int l = static_cast<int>(line);
    // The node is checked here because addChild is called on it directly below.
    if (!node || !validLine(l)) return;
    line_name = lineName(l);
    const LineColor c = lineColor(l);
    for (int k = 0; k < kLineSegments; ++k) {
        // Neighbouring segments share a point, so six segments join seven points without gaps.
        const LinePoint a = linePoint(l, k), b = linePoint(l, k + 1);
        auto draw = eng::DrawNode::create();
        draw->drawSegment({x + view_ajust_w * a.x, y + view_ajust_h * a.y},
                          {x + view_ajust_w * b.x, y + view_ajust_h * b.y}, kLineRadius, {c.r, c.g, c.b, 1.0f});
        // Has to come before addChild, which takes the node over and leaves draw empty.
        draw->setVisible(visible);
        node->addChild(std::move(draw), kLampZ, lineSegmentName(l, k));
    }
}

void WinLamp::dispWinLine(eng::Node* node, unsigned line, bool visible) {
    const int l = static_cast<int>(line);
    if (!validLine(l)) return;
    // Each segment is a node of its own, so all six are switched to show or hide the line.
    for (int k = 0; k < kLineSegments; ++k) setSpriteDisp(node, lineSegmentName(l, k), visible);
}
