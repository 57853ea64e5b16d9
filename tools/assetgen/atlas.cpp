// One atlas job: pack the frames, paint each placeholder, write the texture
// (plain PNG or keyed archive) and its frame list.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

// Turns one atlas description into two files, a texture and a text list saying where each frame
// lies in it. Frame sizes are packed first, then each frame is painted and copied to its place,
// and the pixels are encoded and written before the list. Frames, sizes and placements are matched
// by index, so their order must stay the same throughout. Failures return false with the reason in
// the error string.
constexpr int kPadding = 2;  // keeps filtering from bleeding between neighbours
constexpr int kMaxSide = 4096;

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The temporary file is made in the destination's own folder, so the rename stays on one file
// system and replaces the old file in one go.
bool writeFile(const Output& out, const std::string& rel, const std::vector<uint8_t>& bytes, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dest = out.root / rel;
    std::error_code ec;
    fs::create_directories(dest.parent_path(), ec);
    if (ec) {
        error = "cannot create folder " + dest.parent_path().string() + ": " + ec.message();
        return false;
    }
    {
        // The inner scope closes the old file before it is replaced.
        std::ifstream old(dest, std::ios::binary);
        if (old) {
            std::vector<uint8_t> have((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            if (have == bytes) return true;
        }
    }
    // Process id plus an atomic counter keeps temporary names distinct between threads and between
    // processes.
    static std::atomic<unsigned> counter{0};
    fs::path tmp = dest;
    tmp += ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out buffered write errors, and a stream that failed to open is caught
        // here too.
        if (!f.flush()) {
            error = "cannot write " + tmp.string();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, dest, ec);
    if (ec) {
        // The message is built before the cleanup, which overwrites ec.
        error = "cannot rename " + tmp.string() + " to " + dest.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// A single 100 x 50 frame costs 10000; padding and unused texture area are not counted.
double atlasCost(const AtlasSpec& atlas) {
    double px = 0;
    for (const FrameSpec& f : atlas.frames) px += static_cast<double>(f.width) * f.height;
    return px * 2.0;  // painting plus compressing
}

bool buildAtlas(const Output& out, const AtlasSpec& atlas, std::string& error) {
    std::vector<std::pair<int, int>> sizes;
    for (const FrameSpec& f : atlas.frames) sizes.emplace_back(f.width, f.height);
    int tw = 0, th = 0;
    std::vector<Placement> at;
    if (!shelfPack(sizes, kPadding, kMaxSide, tw, th, at)) {
        error = "frames of atlas '" + atlas.id + "' do not fit in " + std::to_string(kMaxSide) + " x " +
                std::to_string(kMaxSide);
        return false;
    }
    Image tex(tw, th);
    for (size_t i = 0; i < atlas.frames.size(); ++i) blit(tex, paintFrame(atlas.frames[i]), at[i].x, at[i].y);

    std::vector<uint8_t> bytes;
    if (atlas.isArchive()) {
        // The pixels are moved out of tex here, so the list below takes its size from tw and th.
        eng::DecodedImage img{tex.width, tex.height, std::move(tex.rgba)};
        bytes = eng::encodeArchive(img, out.key);
    } else {
        bytes = encodePng(tex);
    }
    // An empty result is how a failed encoding shows itself.
    if (bytes.empty()) {
        error = "cannot encode " + atlas.texture;
        return false;
    }
    if (!writeFile(out, atlas.texture, bytes, error)) return false;

    std::ostringstream list;
    // The texture is listed by file name alone, without its folder.
    list << "texture " << baseName(atlas.texture) << ' ' << tw << ' ' << th << '\n';
    for (size_t i = 0; i < atlas.frames.size(); ++i) {
        const FrameSpec& f = atlas.frames[i];
        list << "frame " << f.name << ' ' << at[i].x << ' ' << at[i].y << ' ' << f.width << ' ' << f.height << '\n';
    }
    std::string s = list.str();
    return writeFile(out, atlas.frame_list, std::vector<uint8_t>(s.begin(), s.end()), error);
}

}  // namespace assetgen
