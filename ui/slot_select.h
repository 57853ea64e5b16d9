// The lobby: the player picks one of the three machines. This first version
// offers the three machines as plain buttons; picking one sets
// `slot_type_id` and raises `close_flag` for the master loop.
#pragma once

class SlotSelect {
public:
    virtual ~SlotSelect() = default;
    void initSlotSelect();
    void updateSlotSelect();
    void closeSlotSelect();
    void pushSlotBtn(int machine);

    bool close_flag = false;  // a machine was chosen
};

extern SlotSelect slotselect;
