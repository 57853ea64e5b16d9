// Writes small texture archives with the build's key into a folder: seeds
// for fuzz_archive. The shipped archives are megabytes of pixels each, far
// too slow to mutate; these have the same layout at a few hundred bytes.
#include <cstdio>
#include <fstream>
#include <string>

#include "build_settings.h"
#include "engine/archive.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_archive_seeds DIR\n");
        return 2;
    }
    const eng::ArchiveKey key{{build_settings::kArchiveKey[0], build_settings::kArchiveKey[1],
                               build_settings::kArchiveKey[2], build_settings::kArchiveKey[3]}};
    const int sides[][2] = {{1, 1}, {4, 4}, {16, 8}, {3, 17}, {32, 32}};
    int n = 0;
    for (const auto& s : sides) {
        for (int level : {0, 6, 9}) {
            eng::DecodedImage image;
            image.width = s[0];
            image.height = s[1];
            image.rgba.resize(static_cast<size_t>(s[0]) * s[1] * 4);
            for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<uint8_t>((i * 37 + i / 4) & 0xff);
            const std::vector<uint8_t> bytes = eng::encodeArchive(image, key, level);
            const std::string path = std::string(argv[1]) + "/small_" + std::to_string(n++) + ".pvr.ccz";
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
        }
    }
    return 0;
}
