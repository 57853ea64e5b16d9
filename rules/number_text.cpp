/*
 * Counts decimal digits by repeated division, and writes 64-bit numbers with commas by collecting
 * the digits lowest first and copying them out backwards.
 */
#include "rules/number_text.h"

unsigned getDigitNumber(uint32_t value) {
    unsigned digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

std::string convertNumber(int64_t value) {
    // The magnitude as unsigned, so INT64_MIN has one too.
    uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits;
    // The body runs before the test, so 0 still yields one digit.
    do {
        digits.push_back(static_cast<char>('0' + rest % 10));
        rest /= 10;
    } while (rest != 0);
    std::string text;
    if (value < 0) text.push_back('-');
    for (size_t i = digits.size(); i-- > 0;) {
        text.push_back(digits[i]);
        // i is the number of digits still to come: 1234 writes 1 at i = 3, then the comma.
        if (i != 0 && i % 3 == 0) text.push_back(',');
    }
    return text;
}
