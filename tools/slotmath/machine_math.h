// A machine's data (settle/machine_math.h) read from a data folder (the one
// holding kanzashi/, nangoku/ and sengoku/). Read from the files each run,
// so an edited strip shows in the next report without rebuilding anything.
#pragma once

#include <string>

#include "settle/machine_math.h"

// Reads machine 1..3 from `data_dir`. False with `error` naming the file
// and what was wrong.
bool loadMachineMath(const std::string& data_dir, int machine, MachineMath& out, std::string& error);
