/*
 * Passes the shared reel state to the plain strip and window functions: a strip set is copied into
 * pic_list, stops are drawn into draw_reel, and both windows are then built from those two.
 */
#include "reels/draw_pic.h"

#include <cstring>

#include "reels/reel_data.h"
#include "rules/random.h"
#include "rules/user_data.h"


// --- DrawPic ----------------------------------------------------------------------

bool DrawPic::loadPicDataToNormal(const std::string& file) { return loadStripFile(file, normal_pic_data); }
bool DrawPic::loadPicDataToFree1(const std::string& file) { return loadStripFile(file, free1_pic_data); }
bool DrawPic::loadPicDataToHight1(const std::string& file) { return loadStripFile(file, hight1_pic_data); }

void DrawPic::settingPicDataToList(unsigned set) {
    const StripSet* sets[] = {&normal_pic_data, &free1_pic_data, &hight1_pic_data};
    // Checked before the number indexes the array, so an unknown set leaves pic_list as it was.
    if (set >= 3) return;
    std::memcpy(pic_list, *sets[set], sizeof(pic_list));
}

void DrawPic::setDrawReel() {
    GameRandom rng;
    drawStops(rng, forcedFreeStops(userdata.spin_counter, userdata.free_game_count), draw_reel, restart_reel);
}

void DrawPic::settingDrawPicTbl() { buildDrawWindow(pic_list, draw_reel, draw_pic_tbl); }

void DrawPic::settingStopPicTbl() { buildStopWindow(pic_list, draw_reel, stop_pic_tbl); }
