// The daily login bonus shown on the first launch of each day. This first
// version has no roulette yet: it reports closed at once.
#pragma once

class LoginBonus {
public:
    virtual ~LoginBonus() = default;
    void initLoginBonus();
    void updateLoginBonus();
    bool getCloseFlag() const { return close_flag; }
    void closeLoginBonus();

    bool close_flag = false;
};

extern LoginBonus loginbonus;
