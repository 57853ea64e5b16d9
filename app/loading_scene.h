// The loading screen, shown by the master loop whenever it needs a texture
// group that has not finished loading. It shows a turning spinner and the
// group's count of loaded archives, and reports done when all are in.
// Driven by the master loop (modes 90-92); the texture callbacks write the
// count through setLoadCount.
#pragma once

namespace eng {
class Node;
}

class LoadingScene {
public:
    virtual ~LoadingScene() = default;

    void initLoadSpriteCacher();
    void initLoading(int total);
    void updateLoading();
    void setLoadCount(int group, int count);
    void closeLoading();

    int requested_group = -1;    // group waited for (0 common, 1..3 machines); -1 = not shown
    int total = 0;               // archives to wait for
    int load_count = 0;          // archives of the requested group loaded so far
    eng::Node* root = nullptr;   // "id_loading_scene" while the screen is up
    int spinner_angle = 0;       // degrees
    bool done_flag = false;      // raised when load_count >= total
};

extern LoadingScene& loading;
