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

#include "reels/pay_out.h"
#include "reels/reel_defs.h"

// 5 "reel" of 64 "rank", each with a "pic" in 0..13.
bool parseStripXml(const char* data, size_t size, StripSet& out, std::string& error);
// 13 "pic" of 5 "kindof", each with a "coin" in 0..kMaxPayCoin.
bool parsePayoutXml(const char* data, size_t size, PayTable& out, std::string& error);

bool loadStripFile(const std::string& file, StripSet& dest);
bool loadPayoutFile(const std::string& file, PayTable& dest);
