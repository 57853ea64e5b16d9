/*
 * Goes through the machine table from row 1 on, reads the payout file and three strip files of a
 * machine, and gathers broken constraints as text lines in one shared Report. A file that cannot
 * be read or parsed adds its error and skips its own checks, while the remaining files are still
 * checked. Strip sets all pass checkShape; checkSpinTables then holds the normal and zone strips
 * against the fixed stop tables that the presentations use. Payout tables go through checkPayout.
 */
#include "tools/slotmath/data_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "settle/bet_table.h"
#include "settle/machine_table.h"
#include "settle/pay_out.h"
#include "settle/stops.h"
#include "settle/strip_data.h"
#include "tools/slotmath/data_file.h"

namespace {

// Collects the findings in the order they are made. Reels and positions come in counted from 0,
// and -1 leaves that part out; only the reel is printed counted from 1, so reel 4, pos 54 reads
// "reel 5: position 54: ".
struct Report {
    std::vector<std::string> lines;
    void add(const std::string& file, int reel, int pos, const std::string& what) {
        std::ostringstream s;
        s << file << ": ";
        if (reel >= 0) s << "reel " << reel + 1 << ": ";
        if (pos >= 0) s << "position " << pos << ": ";
        s << what;
        lines.push_back(s.str());
    }
};

// The machine row names files as the game looks them up ("data/...").
std::string pathIn(const std::string& dir, const char* game_name) {
    // With dir "d", the name "data/nangoku/a.xml" becomes "d/nangoku/a.xml"; a name without the
    // prefix is appended whole.
    std::string name = game_name;
    const std::string prefix = "data/";
    if (name.compare(0, prefix.size(), prefix) == 0) name = name.substr(prefix.size());
    return dir + "/" + name;
}

// Runs both stages, reading and parsing, and reports the error of whichever fails under the file's
// path. After false the caller must not use `out`, as it may not have been filled.
template <class Table, class Parse>
bool readTable(const std::string& path, Table& out, Parse parse, Report& report) {
    std::string text, error;
    if (!readDataFile(path, text, error)) {
        report.add(path, -1, -1, error);
        return false;
    }
    if (!parse(text.data(), text.size(), out, error)) {
        report.add(path, -1, -1, error);
        return false;
    }
    return true;
}

// True when one of the visible cells from `pos` downwards holds the symbol. Cell numbers pass
// through stripIndex, so callers hand in sums such as first + 1 unreduced.
bool windowShows(const StripSet& s, int reel, int pos, int pic) {
    for (int r = 0; r < kVisibleRows; ++r)
        if (s[reel][stripIndex(pos + r)] == pic) return true;
    return false;
}

// Indexed by hit_kind of a reel-back row, so the order must follow the kind numbers; entry 0 only
// fills the place of kind 0.
constexpr int kKindPic[4] = {0, kPicFree, kPicHight, kPicBonus};

// Reels a reel back can mark for a kind: the bonus only on reels 2..4.
bool reelBackReel(int kind, int reel) { return kind != kHitBonus || (reel >= 1 && reel <= 3); }

// Cells a reel back must bring into view: the one cell below its first window.
bool reelBackCell(int reel, int pos, int pic) {
    // With four visible rows, a first stop of 50 shows 50 to 53 and the final stop, one further,
    // shows 51 to 54, so 54 is the one new cell. The symbol must match too: a different special
    // symbol on that cell is not excused.
    for (const ReelBackRow& row : kReelBackTbl) {
        if (kKindPic[row.hit_kind] == pic && reelBackReel(row.hit_kind, reel) &&
            stripIndex(row.pos[reel] + kVisibleRows) == pos)
            return true;
    }
    return false;
}

void checkShape(const std::string& file, const StripSet& s, Report& report) {
    for (int k = 0; k < kReels; ++k) {
        for (int p = 0; p < kStripLength; ++p) {
            if (s[k][p] == kPicEmpty) report.add(file, k, p, "empty symbol 0 (drawn like symbol 1, never pays)");
        }
    }
    // Counts reels, not symbols: the break leaves a reel after its first match, so a strip holding
    // the symbol many times still adds one.
    for (int pic : {kPicFree, kPicHight}) {
        int reels = 0;
        for (int k = 0; k < kReels; ++k) {
            for (int p = 0; p < kStripLength; ++p) {
                if (s[k][p] == pic) {
                    ++reels;
                    break;
                }
            }
        }
        if (reels < 3) {
            report.add(file, -1, -1, "symbol " + std::to_string(pic) + " stands on " + std::to_string(reels) +
                                         " reels, its feature needs 3");
        }
    }
    // Indexes 1 to 3 are reels 2 to 4. They are tested one by one because the bonus needs all
    // three, whereas the symbols above may stand on any three reels.
    for (int k = 1; k <= 3; ++k) {
        bool found = false;
        for (int p = 0; p < kStripLength; ++p) found = found || s[k][p] == kPicBonus;
        if (!found) report.add(file, k, -1, "no bonus symbol 11, the bonus game needs it on reels 2, 3 and 4");
    }
}

// Normal and zone strips: forced stops, reel back, restart decoys, bonus reels.
void checkSpinTables(const std::string& file, const StripSet& s, Report& report) {
    // Both counts use the same forced stops: symbol 9 has to reach three reels there, and symbol
    // 10 has to stay below three so that the forced spin does not announce the zone as well.
    int free_reels = 0, hight_reels = 0;
    for (int k = 0; k < kReels; ++k) {
        free_reels += windowShows(s, k, kForcedFreeStops[k], kPicFree) ? 1 : 0;
        hight_reels += windowShows(s, k, kForcedFreeStops[k], kPicHight) ? 1 : 0;
    }
    if (free_reels < 3) {
        report.add(file, -1, -1, "the forced stops show symbol 9 on " + std::to_string(free_reels) +
                                     " reels, 3 needed (the forced spin would repeat for ever)");
    }
    if (hight_reels >= 3) {
        report.add(file, -1, -1, "the forced stops also show symbol 10 on " + std::to_string(hight_reels) + " reels");
    }

    for (int i = 0; i < kReelBackRows; ++i) {
        const ReelBackRow& row = kReelBackTbl[i];
        const int pic = kKindPic[row.hit_kind];
        for (int k = 0; k < kReels; ++k) {
            if (!reelBackReel(row.hit_kind, k)) continue;
            const int first = row.pos[k];
            const std::string tag = "reel-back row " + std::to_string(i + 1);
            // The two tests work as a pair. If the first window lacks the symbol and the window
            // one stop on has it, the symbol must stand on the cell that just came into view,
            // which is the cell reelBackCell computes.
            if (windowShows(s, k, first, pic)) {
                report.add(file, k, first, tag + " first stop already shows symbol " + std::to_string(pic));
            }
            if (!windowShows(s, k, first + 1, pic)) {
                report.add(file, k, stripIndex(first + 1),
                           tag + " final stop does not show symbol " + std::to_string(pic));
            }
        }
    }
    for (int k : {0, 4}) {
        for (int p = 0; p < kStripLength; ++p) {
            if (s[k][p] == kPicBonus) report.add(file, k, p, "bonus symbol 11 outside reels 2, 3 and 4");
        }
    }

    // A decoy must not show a symbol that can trigger the restart of its
    // reel. The reel-back cells are the exception: reel-back row 1 and
    // restart row 8 both cover reel 5 position 54, and what a reel back
    // pays is what it shows, so there the reel back wins.
    for (int i = 0; i < kRestartRows; ++i) {
        for (int k = 0; k < kReels; ++k) {
            for (int r = 0; r < kVisibleRows; ++r) {
                // Looks at the cells singly instead of calling windowShows, so that the report
                // names the exact position and the reel-back exception applies to one cell at a
                // time.
                const int p = stripIndex(kRestartTbl[i].pos[k] + r);
                const int pic = s[k][p];
                if (pic != kPicFree && pic != kPicHight && pic != kPicBonus) continue;
                if (reelBackCell(k, p, pic)) continue;
                report.add(file, k, p,
                           "restart row " + std::to_string(i + 1) + " decoy shows symbol " + std::to_string(pic));
            }
        }
    }
}

void checkPayout(const std::string& file, int machine, const PayTable& pay, Report& report) {
    // Symbols and counts start at 1 but the table at 0, so symbol 9 on 3 reels is pay[8][2].
    auto need = [&](int pic, int count, const char* what) {
        if (pay[pic - 1][count - 1] == 0) {
            report.add(file, -1, -1, "pic " + std::to_string(pic) + " kindof " + std::to_string(count) +
                                         ": pay 0, " + what + " needs a pay to start");
        }
    };
    for (int n = 3; n <= 5; ++n) {
        need(kPicFree, n, "free games");
        need(kPicHight, n, "the High Chance Zone");
    }
    // Only a count of 3 is asked for, since the bonus symbol belongs on just three reels.
    need(kPicBonus, 3, "the bonus game");

    const int64_t total = largestSpinTotal(pay, machine);
    if (total > kMaxSpinTotal) {
        report.add(file, -1, -1, "largest spin total " + std::to_string(total) + " coins does not fit the pay total (" +
                                     std::to_string(kMaxSpinTotal) + ")");
    }
}

}  // namespace

std::vector<std::string> checkDataFolder(const std::string& data_dir) {
    Report report;
    // Machine numbers start at 1, so row 0 is skipped.
    for (int m = 1; m < kMachineRows; ++m) {
        const MachineDataRow& row = kMachineDataTbl[m];
        const std::string pay_file = pathIn(data_dir, row.payout_file);
        PayTable pay;
        if (readTable(pay_file, pay, parsePayoutXml, report)) checkPayout(pay_file, m, pay, report);

        const char* sets[3] = {row.normal_file, row.free_file, row.high_file};
        // The order matters: index 1 has to stay the free-games strip, which the test on `i` below
        // leaves out of checkSpinTables.
        for (int i = 0; i < 3; ++i) {
            const std::string file = pathIn(data_dir, sets[i]);
            StripSet strips;
            if (!readTable(file, strips, parseStripXml, report)) continue;
            checkShape(file, strips, report);
            if (i != 1) checkSpinTables(file, strips, report);  // free games draw no production
        }
    }
    return report.lines;
}
