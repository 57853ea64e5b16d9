// What the three machines share until the machine frame is built: each
// machine's screen is its layer "id_ui_slot" under the master layer, its four
// atlases registered from its own folder, and its machine mode and spin state.
#pragma once

#include <string>

class MachineScreen {
public:
    MachineScreen(int machine_no, const char* folder) : machine_no_(machine_no), folder_(folder) {}
    virtual ~MachineScreen() = default;

    void registerAtlases();  // search path = the machine folder, then tex_slot1..4
    void open();
    void step();
    void close();

    int machineNo() const { return machine_no_; }
    const char* folder() const { return folder_; }

    int machine_mode = 0;  // normal play / free games / high chance zone / bonus
    int spin_state = 0;    // step of the running spin cycle
    int frame_count = 0;   // frames since the machine opened

private:
    int machine_no_;
    const char* folder_;
};
