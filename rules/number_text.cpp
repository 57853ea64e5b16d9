#include "rules/number_text.h"

unsigned getDigitNumber(uint32_t value) {
    unsigned digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

std::string convertNumber(uint32_t value) {
    if (value == 0) return "0";
    std::string text;
    uint64_t rest = value;
    bool started = false;
    // Twelve positions, 10^11 down to 10^0; a comma follows the 10^9, 10^6
    // and 10^3 positions once digits have begun.
    uint64_t power = 100000000000ull;
    for (int position = 11; position >= 0; --position, power /= 10) {
        const uint64_t digit = rest / power;
        rest %= power;
        if (digit != 0) started = true;
        if (!started) continue;
        text.push_back(static_cast<char>('0' + digit));
        if (position == 9 || position == 6 || position == 3) text.push_back(',');
    }
    return text;
}
