/*
 * Loads one machine's pay table and strips, then draws a first stop so that the windows show the
 * new normal strips.
 */
#include "reels/machine_data.h"

#include "reels/draw_pic.h"
#include "reels/pay_out.h"

bool loadMachineData(int slot_type_id) {
    const MachineDataRow* row = machineDataRow(slot_type_id);
    if (!row) return false;
    bool ok = payout.settingPayOutData(row->payout_file);
    // The call stands before && ok so that a failed file does not keep the later ones from
    // loading.
    ok = drawpic.loadPicDataToNormal(row->normal_file) && ok;
    ok = drawpic.loadPicDataToFree1(row->free_file) && ok;
    ok = drawpic.loadPicDataToHight1(row->high_file) && ok;
    drawpic.settingPicDataToList(0);
    drawpic.setDrawReel();
    drawpic.settingDrawPicTbl();
    drawpic.settingStopPicTbl();
    return ok;
}
