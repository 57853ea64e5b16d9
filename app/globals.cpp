#include "app/globals.h"

float display_size_w = 0.0f;
float display_size_h = 0.0f;
float center_pos_x = 0.0f;
float center_pos_y = 0.0f;
float view_ajust_w = 0.0f;
float view_ajust_h = 0.0f;
float pic_ajust_w = 0.0f;
float pic_ajust_h = 0.0f;

int slot_type_id = 0;
int bet_coin_id = 0;
bool slot_close_flag = false;
bool coin_charge_flag = false;
bool long_pic_flag = false;
bool free_mode_flag = false;
bool high_mode_flag = false;
int free_game_stock = 0;
int hight_game_stock = 0;
bool lantern_on_flag = false;
int lantern_on_frame = 0;

void resetGameGlobals() {
    display_size_w = display_size_h = 0.0f;
    center_pos_x = center_pos_y = 0.0f;
    view_ajust_w = view_ajust_h = 0.0f;
    pic_ajust_w = pic_ajust_h = 0.0f;
    slot_type_id = 0;
    bet_coin_id = 0;
    slot_close_flag = false;
    coin_charge_flag = false;
    long_pic_flag = false;
    free_mode_flag = false;
    high_mode_flag = false;
    free_game_stock = 0;
    hight_game_stock = 0;
    lantern_on_flag = false;
    lantern_on_frame = 0;
}
