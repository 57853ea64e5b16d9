// Strip files (data/*/reel*.xml): parseStripXml on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_report.h"
#include "reels/reel_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StripSet strips;
    // Bytes of 0x5a read as 90 or more whatever the width of an element, so a symbol that an
    // accepted file left unfilled fails the range check below.
    std::memset(strips, 0x5a, sizeof strips);
    StripSet before;
    std::memcpy(before, strips, sizeof strips);
    std::string error;
    if (parseStripXml(reinterpret_cast<const char*>(data), size, strips, error)) {
        for (const auto& reel : strips)
            for (int pic : reel) fuzz::require(pic >= 0 && pic < kSymbolIds, "a strip symbol outside 0..13");
        fuzz::accepted();
    } else {
        // The whole table is compared, so a reel written before the error was found counts as a
        // change.
        fuzz::require(std::memcmp(before, strips, sizeof strips) == 0, "a refused strip file changed the table");
        fuzz::rejected(error);
    }
    return 0;
}
