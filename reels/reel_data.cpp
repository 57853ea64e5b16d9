/*
 * Finds a strip or payout file through the engine, parses it into a scratch table and replaces the
 * caller's table when the parser accepts it.
 */
#include "reels/reel_data.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"

namespace {

// Table is deduced as the whole array type, so sizeof(Table) below covers every element of the
// caller's table.
template <class Table, class Parse>
bool loadFile(const std::string& file, Table& dest, Parse parse) {
    std::string error;
    const std::optional<std::vector<uint8_t>> data = eng::FileUtils::instance().getDataFromFile(file);
    Table scratch;
    bool ok = false;
    if (!data) {
        // A missing file reaches the parser as empty input.
        ok = parse("", 0, scratch, error);
        // Appended after the parser's own message, so the log tells a missing file from an empty
        // one.
        error += " (file not found)";
    } else {
        ok = parse(reinterpret_cast<const char*>(data->data()), data->size(), scratch, error);
    }
    if (!ok) {
        eng::log("%s: %s", file.c_str(), error.c_str());
        return false;
    }
    std::memcpy(dest, scratch, sizeof(Table));
    return true;
}

}  // namespace

bool loadStripFile(const std::string& file, StripSet& dest) { return loadFile(file, dest, parseStripXml); }

bool loadPayoutFile(const std::string& file, PayTable& dest) { return loadFile(file, dest, parsePayoutXml); }
