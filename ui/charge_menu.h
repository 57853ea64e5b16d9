// The coin shop. This first version offers only its close button; the
// purchase flow comes with the shop's own work.
#pragma once

class ChargeMenu {
public:
    virtual ~ChargeMenu() = default;
    void initIAP();
    void initChargeMenu();
    void updateChargeMenu();
    void closeChargeMenu();

    bool close_flag = false;  // the player closed the shop
    bool sale_flag = false;   // opened because coins ran short (written by the master loop)
};

extern ChargeMenu chargemenu;
