// Reading the machines' strip and payout files (XML, tinyxml2).
//
// A file is parsed into a scratch table and copied into the game's table only
// when the whole file is valid, so a broken file leaves the previous table
// whole. The parse functions work on a buffer and report what was wrong; the
// load functions find the file through the engine's look-up and log one line,
// "<file>: <what was wrong>", when they refuse it. slotmath check uses the
// parse functions on files of a folder.
#pragma once

#include <cstddef>
#include <string>

#include "settle/strip_data.h"

bool loadStripFile(const std::string& file, StripSet& dest);
bool loadPayoutFile(const std::string& file, PayTable& dest);
