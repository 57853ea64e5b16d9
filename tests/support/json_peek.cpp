/*
 * Picks single values out of JSON text by searching for the key, without parsing the document. The
 * typed readers share one search and differ in how they read what follows it; no value means the
 * key is absent or its value has another form. The dump helpers expect one node per line and apply
 * the string reader to each line.
 */
#include "support/json_peek.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
// The first match wins, at whatever depth, and no space may stand before the colon. In {"w":12}
// the pattern is found at 1 and is 4 long, so the value starts at 5.
std::optional<size_t> valueStart(const std::string& json, const std::string& key) {
    const std::string pat = "\"" + key + "\":";
    const size_t at = json.find(pat);
    if (at == std::string::npos) return std::nullopt;
    return at + pat.size();
}
}  // namespace

std::optional<double> jsonNumber(const std::string& json, const std::string& key) {
    const auto at = valueStart(json, key);
    if (!at) return std::nullopt;
    const char* begin = json.c_str() + *at;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod did not move, so there is no number here.
    if (end == begin) return std::nullopt;
    return v;
}

std::optional<std::string> jsonString(const std::string& json, const std::string& key) {
    const auto at = valueStart(json, key);
    if (!at || *at >= json.size() || json[*at] != '"') return std::nullopt;
    std::string out;
    for (size_t i = *at + 1; i < json.size(); ++i) {
        // An escape is copied as it stands, backslash included, so an escaped quote does not end
        // the string.
        if (json[i] == '\\' && i + 1 < json.size()) {
            out += json[i];
            out += json[++i];
        } else if (json[i] == '"') {
            return out;
        } else {
            out += json[i];
        }
    }
    return std::nullopt;
}

std::optional<bool> jsonBool(const std::string& json, const std::string& key) {
    const auto at = valueStart(json, key);
    if (!at) return std::nullopt;
    if (json.compare(*at, 4, "true") == 0) return true;
    if (json.compare(*at, 5, "false") == 0) return false;
    return std::nullopt;
}

// Drops what stands before the first brace, such as indentation.
std::vector<std::string> dumpNodeLines(const std::string& dump) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const size_t b = line.find('{');
        if (b != std::string::npos && line.find("\"name\":") != std::string::npos) lines.push_back(line.substr(b));
    }
    return lines;
}

std::optional<std::string> dumpNode(const std::string& dump, const std::string& name,
                                    const std::optional<std::string>& parent) {
    for (const std::string& line : dumpNodeLines(dump)) {
        // A line without the key gives no value, which differs from any name.
        if (jsonString(line, "name") != name) continue;
        if (parent && jsonString(line, "parent") != *parent) continue;
        return line;
    }
    return std::nullopt;
}

// A file that cannot be opened gives an empty string.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
