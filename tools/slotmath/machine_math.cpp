/*
 * Fills a MachineMath for one machine from its table row and four files in the data folder: three
 * strip sets, then the payout table. Each file is read whole into one reused text buffer and
 * parsed before the next is opened. The first failure returns false with that file's path in front
 * of the reason, leaving `out` partly filled. The masks come last, when strips, pays and game
 * counts are in place.
 */
#include "tools/slotmath/machine_math.h"

#include <fstream>
#include <iterator>

#include "settle/line_masks.h"
#include "settle/machine_table.h"
#include "settle/strip_data.h"
#include "tools/slotmath/data_file.h"

namespace {

// The machine row names files as the game looks them up ("data/...").
std::string pathIn(const std::string& dir, const std::string& game_name) {
    // With dir "d", both "data/a.xml" and "a.xml" become "d/a.xml".
    const std::string prefix = "data/";
    const std::string name = game_name.compare(0, prefix.size(), prefix) == 0 ? game_name.substr(prefix.size()) : game_name;
    return dir + "/" + name;
}

}  // namespace

bool loadMachineMath(const std::string& data_dir, int machine, MachineMath& out, std::string& error) {
    const MachineDataRow* row = machineDataRow(machine);
    if (!row) {
        error = "machine " + std::to_string(machine) + " does not exist (1, 2 or 3)";
        return false;
    }
    out.machine = machine;
    // An empty dir makes pathIn return "/" plus the folder without its "data/" prefix; substr(1)
    // drops that slash.
    out.name = pathIn("", row->folder).substr(1);
    // The order is the index the rest of the tool uses: free series spin on strips[1], the zone on
    // strips[2].
    const char* strip_files[kStripSets] = {row->normal_file, row->free_file, row->high_file};
    std::string text;
    for (int i = 0; i < kStripSets; ++i) {
        out.files[i] = pathIn(data_dir, strip_files[i]);
        std::string why;
        if (!readDataFile(out.files[i], text, why)) {
            error = out.files[i] + ": " + why;
            return false;
        }
        if (!parseStripXml(text.data(), text.size(), out.strips[i], why)) {
            error = out.files[i] + ": " + why;
            return false;
        }
    }
    // The payout path takes the slot after the strip files.
    out.files[kStripSets] = pathIn(data_dir, row->payout_file);
    std::string why;
    if (!readDataFile(out.files[kStripSets], text, why)) {
        error = out.files[kStripSets] + ": " + why;
        return false;
    }
    if (!parsePayoutXml(text.data(), text.size(), out.pay, why)) {
        error = out.files[kStripSets] + ": " + why;
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        out.free_games[c] = row->free_games[c];
        out.hight_games[c] = row->hight_games[c];
    }
    buildMachineMasks(out);
    return true;
}
