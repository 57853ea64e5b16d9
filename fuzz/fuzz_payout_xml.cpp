// Payout files (data/*/payout*.xml): parsePayoutXml on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_report.h"
#include "reels/reel_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PayTable pays;
    // The fill gives the table known, non-zero contents, so even a partial write before a refusal
    // shows up when the copy is compared below.
    std::memset(pays, 0x5a, sizeof pays);
    PayTable before;
    std::memcpy(before, pays, sizeof pays);
    std::string error;
    if (parsePayoutXml(reinterpret_cast<const char*>(data), size, pays, error)) {
        // An int32_t the parser left unwritten would still read 0x5a5a5a5a, that is 1515870810,
        // and not a plausible 0.
        for (const auto& row : pays)
            for (int32_t coin : row) fuzz::require(coin >= 0 && coin <= kMaxPayCoin, "a pay outside 0..kMaxPayCoin");
        fuzz::accepted();
    } else {
        fuzz::require(std::memcmp(before, pays, sizeof pays) == 0, "a refused payout file changed the table");
        fuzz::rejected(error);
    }
    return 0;
}
