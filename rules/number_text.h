// Number-to-text helpers behind every counter on screen.
#pragma once

#include <cstdint>
#include <string>

// Decimal digits of value; 0 has one digit.
unsigned getDigitNumber(uint32_t value);
// Decimal text with "," between groups of three digits: 1234 -> "1,234".
std::string convertNumber(uint32_t value);
