// The screen-height background picture that sways slowly left and right.
// The title screen and each machine's screen call initBack when they open,
// moveBack once per frame, and the machines switch pictures with changeBack.
#pragma once

#include <string>

#include "engine/node.h"

class Back {
public:
    virtual ~Back();

    eng::Node* owner = nullptr;  // node the background was added to (the screen's root)
    int sway_direction = 1;      // +1 moving right, -1 moving left
    float base_x = 0.0f;         // position given to initBack, design points
    float base_y = 0.0f;
    float sway_offset_x = 0.0f;  // current horizontal offset, design points
    float sway_offset_y = 0.0f;  // vertical offset, always 0
    std::string node_name = "id_back_image";

    // Creates the picture at (x, y) under parent, scaled to fill the screen
    // height, z 1, and restarts the sway.
    void initBack(eng::Node* parent, const std::string& picture, float x, float y);
    // Replaces the picture in place; the sway carries on.
    void changeBack(const std::string& picture);
    // One frame of the sway: +-(view_ajust_w x 30) around the base, 480 frames a side.
    void moveBack();
};

extern Back& back;

