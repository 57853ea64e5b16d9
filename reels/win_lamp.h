// The lamp and the drawn line of one win line.
//
// 50 instances, the global `winlamp` (line index 0..49). The machine frame
// creates every lamp and line, hidden, when a machine opens; its lamp
// sequencer (controlWinLamp) shows and hides them. Both live on the machine
// layer and go with it.
#pragma once

#include <cstdint>
#include <string>

#include "reels/reel_defs.h"

namespace eng {
class Node;
}

constexpr int kLampZ = 9;
constexpr float kLampScale = 0.854f;
constexpr int kLineSegments = 6;  // seven points: lamp, five reels, lamp
constexpr float kLineRadius = 1.2f;

// Lamp position of a line in layout units from the machine centre
// (x view_ajust_w, view_ajust_h).
struct LampPos {
    float x;
    float y;
};
// Line l (0..49); the row table in win_lamp.cpp.
LampPos lampPosition(int line);

// Line colour (red, green, blue 0..1; alpha is always 1).
struct LineColor {
    float r, g, b;
};
LineColor lineColor(int line);

// The n-th point (0..6) of line l in layout units from the machine centre.
struct LinePoint {
    float x;
    float y;
};
LinePoint linePoint(int line, int point);

// Names of line l (0..49): "Winlamp" + (l + 1), "Winline" + (l + 1),
// "lamp" + (l + 1) + "_1.png", "lamp" + (l + 1) + "_2.png" (the lamp's picture).
std::string lampNodeName(int line);
std::string lineName(int line);
std::string lampPicture(int line);
// Node of segment k of line l: "id_winLine" + l + "_" + k.
std::string lineSegmentName(int line, int segment);

class WinLamp {
public:
    WinLamp() = default;
    virtual ~WinLamp() = default;

    uint32_t lamp_index = 0;  // line index 0..49
    float lamp_x = 0.0f;      // lamp offset from the machine centre, points
    float lamp_y = 0.0f;
    std::string lamp_name;    // "Winlamp" + (index + 1)
    std::string line_name;    // "Winline" + (index + 1)

    void initWinLamp(eng::Node* node, unsigned line, float x, float y, bool visible);
    void dispWinLamp(eng::Node* node, unsigned line, bool visible);
    void initWinLine(eng::Node* node, unsigned line, float x, float y, bool visible);
    void dispWinLine(eng::Node* node, unsigned line, bool visible);
};

extern WinLamp (&winlamp)[kLines];
