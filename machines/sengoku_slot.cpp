#include "machines/sengoku_slot.h"

#include "app/globals.h"
#include "reels/draw_pic.h"

void SengokuSlot::startWildRunPictures() {
    bool any = false;
    for (int k = 0; k < kReels; ++k) {
        for (int j = 0; j < kVisibleRows;) {
            int len = 0;
            while (j + len < kVisibleRows && drawpic.draw_pic_tbl[j + len][k] == kPicWild) ++len;
            if (len >= 2) {
                startLongPicture(k, j, len);
                any = true;
            }
            j += len > 0 ? len : 1;  // scanning goes on below the run
        }
    }
    long_pic_flag = any;
}
