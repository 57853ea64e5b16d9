// Number-to-text helpers behind every counter on screen.
#pragma once

#include <cstdint>
#include <string>

// Decimal digits of value; 0 has one digit.
unsigned getDigitNumber(uint32_t value);
// Decimal text with "," between groups of three digits: 1234 -> "1,234".
// Takes the whole 64-bit range: coins and the jackpot are 64-bit in the
// record and pass 2^31 in long play. A negative value (only a damaged record
// holds one) gets a leading '-'. Every per-spin amount (unsigned 32-bit)
// converts without loss.
std::string convertNumber(int64_t value);
