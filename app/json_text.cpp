/*
 * Appends JSON strings and numbers to a caller's buffer, leaving what is already there in place.
 */
#include "app/json_text.h"

#include <cmath>
#include <cstdio>

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    // Read as unsigned so that UTF-8 bytes from 0x80 up are copied through instead of comparing as
    // negative and being escaped.
    for (const unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // Negative zero compares equal to 0.0, so this replaces it with the positive one.
    if (v == 0.0) v = 0.0;  // no "-0"
    char buf[32];
    // Whole numbers print in full: 1234567 stays "1234567", where %.6g would give "1.23457e+06".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.6g", v);
    }
    out += buf;
}
