/*
 * Opens a machine by its id: finds its row of files, turns the machine away when its largest spin
 * total passes kMaxSpinTotal, and otherwise fills payout and drawpic. The check parses the payout
 * file into a table of its own, so a refusal leaves the shared tables untouched.
 */
#include "reels/machine_data.h"

#include <optional>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "reels/draw_pic.h"
#include "reels/pay_out.h"
#include "reels/reel_data.h"

std::string machineDataRefusal(int slot_type_id) {
    const MachineDataRow* row = machineDataRow(slot_type_id);
    if (!row) return "";
    // A file that does not read is the loader's to refuse and log.
    const std::optional<std::vector<uint8_t>> data = eng::FileUtils::instance().getDataFromFile(row->payout_file);
    PayTable pay{};
    std::string error;
    if (!data || !parsePayoutXml(reinterpret_cast<const char*>(data->data()), data->size(), pay, error)) return "";
    const int64_t total = largestSpinTotal(pay, slot_type_id);
    if (total <= kMaxSpinTotal) return "";
    const std::string why = std::string(row->payout_file) + ": largest spin total " + std::to_string(total) +
                            " coins does not fit the pay total (" + std::to_string(kMaxSpinTotal) +
                            "); machine " + std::to_string(slot_type_id) + " does not open";
    eng::log("%s", why.c_str());
    return why;
}

MachineLoad loadMachineData(int slot_type_id) {
    const MachineDataRow* row = machineDataRow(slot_type_id);
    if (!row) return MachineLoad::Unknown;
    if (!machineDataRefusal(slot_type_id).empty()) return MachineLoad::Refused;
    bool ok = payout.settingPayOutData(row->payout_file);
    // The load call stands left of && so that it runs even after an earlier file failed; with ok
    // first, one broken file would skip the rest.
    ok = drawpic.loadPicDataToNormal(row->normal_file) && ok;
    ok = drawpic.loadPicDataToFree1(row->free_file) && ok;
    ok = drawpic.loadPicDataToHight1(row->high_file) && ok;
    drawpic.settingPicDataToList(0);
    drawpic.setDrawReel();
    // The windows are built from pic_list and draw_reel, so the strips and the stops must be in
    // place first.
    drawpic.settingDrawPicTbl();
    drawpic.settingStopPicTbl();
    return ok ? MachineLoad::Loaded : MachineLoad::Kept;
}
