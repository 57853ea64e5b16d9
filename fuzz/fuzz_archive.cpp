// Texture archives (.pvr.ccz): peekArchive and decodeArchive with the
// build's key on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "build_settings.h"
#include "engine/archive.h"
#include "fuzz_report.h"

namespace {

const eng::ArchiveKey kKey{{build_settings::kArchiveKey[0], build_settings::kArchiveKey[1],
                            build_settings::kArchiveKey[2], build_settings::kArchiveKey[3]}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    int w = -1, h = -1;
    const eng::ArchiveStatus peeked = eng::peekArchive(bytes, kKey, w, h);
    eng::DecodedImage image;
    image.width = -7;
    const eng::ArchiveStatus decoded = eng::decodeArchive(bytes, kKey, image);
    // The header check is the same in both: only the payload can fail later.
    fuzz::require(peeked == eng::ArchiveStatus::Ok || decoded == peeked, "peek and decode disagree on the header");
    if (decoded != eng::ArchiveStatus::Ok) {
        fuzz::require(image.width == -7 && image.rgba.empty(), "a refused archive filled the image");
        fuzz::rejected(eng::archiveStatusText(decoded));
        return 0;
    }
    fuzz::require(image.width == w && image.height == h, "decode and peek give different sizes");
    fuzz::require(image.width > 0 && image.height > 0 && image.width <= eng::kArchiveMaxSide &&
                      image.height <= eng::kArchiveMaxSide,
                  "a decoded side outside 1..kArchiveMaxSide");
    fuzz::require(image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4,
                  "decoded pixels do not fill the image");
    // What the generator writes from these pixels reads back as them.
    if (image.rgba.size() <= (1u << 16)) {
        eng::DecodedImage again;
        fuzz::require(eng::decodeArchive(eng::encodeArchive(image, kKey), kKey, again) == eng::ArchiveStatus::Ok &&
                          again.rgba == image.rgba,
                      "a decoded image does not survive encode and decode");
    }
    fuzz::accepted();
    return 0;
}
