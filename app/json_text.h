// Minimal JSON text building for the state and scene dumps: escaping and a
// stable number format (the same value always prints the same text).
#pragma once

#include <string>

void appendJsonString(std::string& out, const std::string& s);
// Shortest round-trip-stable form with at most 6 significant digits; -0 prints as 0.
void appendJsonNumber(std::string& out, double v);
