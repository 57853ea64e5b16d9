// The values every screen shares: the display metrics written once by the
// master layer's initialisation, and the game-state flags the screens raise
// and read. Each flag's owner is named beside it. They are declared here,
// below the screens, reels and effects that read them, as references into
// the game world (app/game_world.h), which holds them as members made from
// SLOT_PLAIN_GLOBALS; its one reset is resetGame (app/globals.h).
#pragma once

#include <cstdint>

// --- display metrics (Slot::init) -----------------------------------------
extern float& display_size_w;  // visible width in design points
extern float& display_size_h;  // visible height in design points (320)
extern float& center_pos_x;    // screen centre x
extern float& center_pos_y;    // screen centre y
extern float& view_ajust_w;    // 2 / content scale: layout units to points
extern float& view_ajust_h;
extern float& pic_ajust_w;     // 332 / content scale: one reel symbol cell, width
extern float& pic_ajust_h;     // 256 / content scale: one reel symbol cell, height

// --- game state -------------------------------------------------------------
extern int& slot_type_id;       // open machine 1..3, 0 = none (lobby sets it)
extern int& bet_coin_id;        // bet step 0..4 (bet panel)
extern bool& slot_close_flag;   // HUD lobby button: close the machine
extern bool& pending_close;     // lobby pressed while a spin, series, award or bonus ran: close once idle (machine frame)
extern bool& coin_charge_flag;  // coins too few: open the coin shop in sale mode
extern bool& long_pic_flag;     // a long symbol is being shown
extern bool& free_mode_flag;    // free games running
extern bool& high_mode_flag;    // high chance zone running
extern int& free_game_stock;    // free games won inside another series
extern int& hight_game_stock;   // high chance zone won inside another series
extern bool& lantern_on_flag;   // lantern notice lit
extern int& lantern_on_frame;   // frames since the lantern lit
extern int& fx_start_steps;     // script steps a frame of the effects and objects started now: 1, or
                                // 4 for a quick spin's presentation (machine frame; a running entry's own)
extern int& playing_machine;    // the machine whose own mode the master loop ran last frame, 0 in any
                                // other mode (lobby, shop, loading): written by the master loop
extern bool& screenshot_wanted; // a big win's picture for the social post (spin cycles, bonus award):
                                // taken by the master loop after the machine's frame
extern int64_t& post_offer_win; // a big win to offer for the social post, coins (0 = none): the
                                // master loop shows the offer after the machine's frame

// Content scale the art is made for (2048 x 1536 frame on a 320-point height).
constexpr float kContentScale = 1536.0f / 320.0f;
constexpr float kDesignWidth = 480.0f;
constexpr float kDesignHeight = 320.0f;

// Type, name and program-start value of every value above: the game world's
// members are made from this list and app/globals.cpp binds the names above
// to them.
#define SLOT_PLAIN_GLOBALS(X)         \
    X(float, display_size_w, 0.0f)    \
    X(float, display_size_h, 0.0f)    \
    X(float, center_pos_x, 0.0f)      \
    X(float, center_pos_y, 0.0f)      \
    X(float, view_ajust_w, 0.0f)      \
    X(float, view_ajust_h, 0.0f)      \
    X(float, pic_ajust_w, 0.0f)       \
    X(float, pic_ajust_h, 0.0f)       \
    X(int, slot_type_id, 0)           \
    X(int, bet_coin_id, 0)            \
    X(bool, slot_close_flag, false)   \
    X(bool, pending_close, false)     \
    X(bool, coin_charge_flag, false)  \
    X(bool, long_pic_flag, false)     \
    X(bool, free_mode_flag, false)    \
    X(bool, high_mode_flag, false)    \
    X(int, free_game_stock, 0)        \
    X(int, hight_game_stock, 0)       \
    X(bool, lantern_on_flag, false)   \
    X(int, lantern_on_frame, 0)       \
    X(int, fx_start_steps, 1)         \
    X(bool, screenshot_wanted, false) \
    X(int, playing_machine, 0)        \
    X(int64_t, post_offer_win, 0)
