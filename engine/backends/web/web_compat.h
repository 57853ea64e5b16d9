// The browser build's C++ library (Emscripten 3.1.6's libc++ 14) has no
// floating-point std::from_chars / std::to_chars; these stand in for them
// there, with the same results for the decimal text the game reads and
// writes (shortest text that reads back to the same double). The web preset
// includes this header ahead of every file.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    // strtod takes leading blanks, a '+' and hex, which from_chars does not.
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
        return {first, errc::invalid_argument};
    const char* digits = (*first == '-') ? first + 1 : first;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = 0.0;
        return {digits + 1, errc()};  // from_chars reads the "0" and stops at the 'x'
    }
    char buf[128];
    const size_t n = static_cast<size_t>(last - first) < sizeof buf - 1 ? static_cast<size_t>(last - first) : sizeof buf - 1;
    std::memcpy(buf, first, n);
    buf[n] = '\0';
    char* end = nullptr;
    const double d = std::strtod(buf, &end);
    if (end == buf) return {first, errc::invalid_argument};
    value = d;
    return {first + (end - buf), errc()};
}

inline to_chars_result to_chars(char* first, char* last, double value) {
    char buf[64];
    int len = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        len = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    if (len <= 0 || len > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(len));
    return {first + len, errc()};
}

}  // namespace std
