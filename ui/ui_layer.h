// The in-game HUD over the lobby and the machines. This first version holds
// the lobby and buy-coins buttons; the coin, bet, win and jackpot displays
// come with the HUD's own work.
#pragma once

class UILayer {
public:
    virtual ~UILayer() = default;
    void initUILayer();
    void closeUILayer();
    void disableAllbutton();
    void eableAllbutton();
    void controlDisplay();
    void pushLobbyBtn();
    void pushCoinBtn();

    bool coin_btn_flag = false;     // buy-coins button pressed (read by the master loop)
    bool disp_update_flag = false;  // texts need redrawing (raised by the master loop)
    int disp_update_count = 0;      // redraws done (diagnostics)
};

extern UILayer uilayer;
