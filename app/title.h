// The title screen shown after launch: the background sways, the start
// picture blinks, and a tap anywhere raises the start flag that the master
// loop reads. Driven by the master loop (modes 10-12).
#pragma once

namespace eng {
class Node;
}

class Title {
public:
    virtual ~Title() = default;

    void initLoadSpriteCacher();
    void initTitle();
    void updateTitle();
    void pushBtn(eng::Node* sender);
    void closeTitle();

    bool start_flag = false;  // raised by the start button, read by the master loop
    int blink_count = 0;      // frames since the start picture last toggled
};

extern Title& title;

// Registers the base atlas (title and loading screens) if it is not yet.
void registerBaseAtlas();
// Drops the base atlas's frames (and so its pixels) once neither screen shows.
void releaseBaseAtlas();
