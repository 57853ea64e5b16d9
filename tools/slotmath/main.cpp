// The machines' math tool.
//
//   slotmath check [data folder]   checks the strip and payout files (default:
//                                  the data folder of the source tree)
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/slotmath/data_check.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: slotmath check [data folder]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || std::strcmp(argv[1], "check") != 0) return usage();
    const std::string dir = argc == 3 ? argv[2] : SLOT_DATA_DIR;
    const std::vector<std::string> lines = checkDataFolder(dir);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    if (lines.empty()) std::printf("%s: all constraints hold\n", dir.c_str());
    return lines.empty() ? 0 : 1;
}
