// The machines' strip and payout files (XML, tinyxml2) parsed from bytes.
// A parse fills its table only when the whole buffer is valid and otherwise
// says in `error` what was wrong; finding a file and logging the refusal are
// the caller's (reels/reel_data.h, slotmath check).
#pragma once

#include <cstddef>
#include <string>

#include "settle/pay_out.h"
#include "settle/spin_defs.h"

// 5 "reel" of 64 "rank", each with a "pic" in 0..13.
bool parseStripXml(const char* data, size_t size, StripSet& out, std::string& error);
// 13 "pic" of 5 "kindof", each with a "coin" in 0..kMaxPayCoin.
bool parsePayoutXml(const char* data, size_t size, PayTable& out, std::string& error);
