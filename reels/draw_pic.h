// Reel strips of the open machine and the symbol windows of the current stop.
//
// One instance, `drawpic`, shared by the three machines: the machine's start
// routine fills the three strip sets from its data files and draws the stops
// the reels first show (setDrawReel); the spin cycles put each settled
// spin's stops here (settle/settle_spin.h) and rebuild the windows; the reel
// motion reads the strips and stop_pic_tbl, the symbol display draw_pic_tbl.
// The windows are not rebuilt by themselves: whoever changes draw_reel or
// pic_list calls settingDrawPicTbl and settingStopPicTbl.
//
// The member functions are thin over the plain functions of settle/stops.h.
#pragma once

#include <cstdint>
#include <string>

#include "reels/reel_defs.h"
#include "settle/stops.h"

// --- the game's instance ------------------------------------------------------

class DrawPic {
public:
    DrawPic() = default;
    virtual ~DrawPic() = default;

    int draw_reel[kReels] = {};                    // stop per reel: strip index shown in the top visible row
    int restart_reel[kReels] = {};                 // saved stop per reel (real stop of a restart, final stop of a reel back)
    int draw_pic_tbl[kVisibleRows][kReels] = {};   // visible window [row][reel], row 0 on top
    int stop_pic_tbl[kStopRows][kReels] = {};      // stop window [row][reel]: rows 1..4 are the visible rows
    int pic_list[kReels][kStripLength] = {};       // current strips [reel][position], a copy of one set below
    int normal_pic_data[kReels][kStripLength] = {};// normal play ("pic_nomal")
    int free1_pic_data[kReels][kStripLength] = {}; // free games ("pic_free")
    int hight1_pic_data[kReels][kStripLength] = {};// High Chance Zone ("pic_high")

    // Strip file readers: the set changes only when the whole file is valid;
    // otherwise one log line names the file and what was wrong. True on success.
    bool loadPicDataToNormal(const std::string& file);
    bool loadPicDataToFree1(const std::string& file);
    bool loadPicDataToHight1(const std::string& file);

    // 0 normal, 1 free games, 2 High Chance Zone into pic_list; others do nothing.
    void settingPicDataToList(unsigned set);
    // Draws the stops through getRamdam, forced by the player record's counts.
    void setDrawReel();
    void settingDrawPicTbl();
    void settingStopPicTbl();
};

extern DrawPic& drawpic;
