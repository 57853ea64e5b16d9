// slotmath check: the constraints the shipped strip and payout files must
// meet so that every feature can start and every presentation shows what it
// announces. Reads the three machines' files under a data folder (the one
// holding kanzashi/, nangoku/ and sengoku/).
#pragma once

#include <string>
#include <vector>

// One line per broken constraint: "<file>: [reel r: ][position p: ]what".
// Empty when everything holds.
std::vector<std::string> checkDataFolder(const std::string& data_dir);
