// The daily login bonus: three concentric rings spin and stop one after the
// other on one of six dice faces each; the three faces decide a prize of
// 25,000 to 500,000 coins. Opened by the master loop on the first lobby
// visit of a new day: initLoginBonus, updateLoginBonus every frame,
// getCloseFlag polled, closeLoginBonus behind the fade.
//
// The prize is credited and saved in the frame it is drawn, together with
// the new login day (which is stored nowhere before), so no kill or crash
// can keep the day and lose the prize; the collecting tap only closes.
#pragma once

#include <cstdint>

enum LoginBonusStatus : int {
    kLoginWaitTap = 0,     // the prompt blinks until a tap
    kLoginDraw = 1,        // draw and credit the prize
    kLoginSpin1 = 2,       // ring 1 spins
    kLoginSpin12 = 3,      // rings 1, 2 spin
    kLoginSpinAll = 10,    // all rings spin, then ring 1 stops
    kLoginStop1 = 11,      // ring 1's highlight
    kLoginSpin23 = 12,     // rings 2, 3 spin, then ring 2 stops
    kLoginStop2 = 13,      // ring 2's highlight
    kLoginSpin3 = 14,      // ring 3 spins, then stops
    kLoginStop3 = 20,      // ring 3's highlight, the dim layer
    kLoginResult = 30,     // dice, "=", the prize; a tap closes
};

constexpr int kLoginRings = 3;
constexpr int kLoginFaces = 6;

// One row of the prize table: three faces (0 = any other face) and a prize.
struct LoginPrize {
    int faces[3];
    uint32_t coins;
};
constexpr int kLoginPrizeRows = 13;
extern const LoginPrize login_prize_tbl[kLoginPrizeRows];

// The prize of three results (each 1..6).
uint32_t loginPrizeFor(const int results[kLoginRings]);

class LoginBonus {
public:
    void initLoginBonus();
    void updateLoginBonus();
    void pushBtn();
    void judgeOutput();
    bool getCloseFlag() const { return close_flag; }
    void closeLoginBonus();

    int bonus_status = kLoginWaitTap;
    int bonus_count = 0;                       // frames in the current state
    int dice_no = 0;                           // result dice shown, 0..3
    int roulette_angle[kLoginRings] = {};      // ring rotations, whole degrees 0..359
    int start_effect_no = 0;                   // effect entry of the tap-to-start prompt
    int roulette_result[kLoginRings] = {};     // faces 1..6 the rings stop on
    int dice_effect_no[kLoginRings] = {};      // effect entries of the result dice
    uint32_t bonus_coin = 0;                   // prize of this roulette
    bool close_flag = false;                   // collected (read by the master loop)
    float roulette_x = 0.0f;                   // centre of the roulette
    float roulette_y = 0.0f;
    int glow_object_no = -1;                   // object entry of the glow; -1 = none
    int due_login_day = 0;                     // the new day the draw stores (master loop)
    int due_login_year = 0;                    // its year

private:
    void spinRing(int ring);
    void stopRing(int ring);
    void stepResult();
};

extern LoginBonus& loginbonus;
