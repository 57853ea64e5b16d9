// Render target capture and a small PNG writer (zlib for the image data).
#include "engine/render_target.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/backend.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"

namespace eng {
namespace {

// Most significant byte first, as PNG stores its numbers: 258 (0x00000102) becomes 00 00 01 02.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Appends one PNG chunk: length, type, data, CRC. The data may be null when len is 0, as for IEND.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t len) {
    put32(out, static_cast<uint32_t>(len));
    // An offset rather than a pointer, because the inserts below may move the vector's storage.
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    if (len) out.insert(out.end(), data, data + len);
    // The CRC covers the type and the data, not the length.
    const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(len + 4));
    put32(out, static_cast<uint32_t>(crc));
}

// Rows flipped between top-first and bottom-first order.
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> out(rgba.size());
    // With height 3, output row 0 comes from input row 2. The input must hold width * height * 4
    // bytes, since nothing here checks it. Flipping twice restores the order, so capturing and
    // saving share this function.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(out.data() + static_cast<size_t>(y) * row,
                    rgba.data() + static_cast<size_t>(height - 1 - y) * row, row);
    }
    return out;
}

}  // namespace

// Builds the whole file in memory and opens the path last, so a bad size or failed compression
// leaves an existing file untouched.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        log("cannot write %s: no picture (%dx%d)", path.c_str(), width, height);
        return false;
    }
    // For a 2x3 picture a row is 8 bytes, and raw holds (8 + 1) * 3 = 27 with the filter bytes.
    const size_t row = static_cast<size_t>(width) * 4;
    // Filter byte 0 (none) in front of every row.
    std::vector<uint8_t> raw((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = raw.data() + static_cast<size_t>(y) * (row + 1);
        dst[0] = 0;
        std::memcpy(dst + 1, rgba + static_cast<size_t>(y) * row, row);
    }
    // The worst-case size, used as the buffer's capacity. compress2 replaces packed_len with the
    // bytes really written, which is why IDAT takes packed_len and not packed.size().
    uLongf packed_len = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_len);
    if (compress2(packed.data(), &packed_len, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        log("cannot write %s: compression failed", path.c_str());
        return false;
    }

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    putChunk(png, "IHDR", ihdr.data(), ihdr.size());
    putChunk(png, "IDAT", packed.data(), packed_len);
    putChunk(png, "IEND", nullptr, 0);

    // The deleter closes the file on the early returns below.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) {
        log("cannot write %s: cannot open the file", path.c_str());
        return false;
    }
    if (std::fwrite(png.data(), 1, png.size(), f.get()) != png.size()) {
        log("cannot write %s: write failed", path.c_str());
        return false;
    }
    // Buffered bytes may reach the disk only at the close, so its result decides success too.
    // release() keeps the deleter from closing the file a second time.
    if (std::fclose(f.release()) != 0) {
        log("cannot write %s: write failed", path.c_str());
        return false;
    }
    return true;
}

RenderTarget::RenderTarget() : Node(NodeKind::RenderTarget) {}

// A negative size is stored as 0, which captureRunningScene later refuses with a log line.
std::unique_ptr<RenderTarget> RenderTarget::create(int width, int height) {
    std::unique_ptr<RenderTarget> t(new RenderTarget());
    t->width_ = width > 0 ? width : 0;
    t->height_ = height > 0 ? height : 0;
    t->setContentSize(Size{static_cast<float>(t->width_), static_cast<float>(t->height_)});
    return t;
}

void RenderTarget::captureRunningScene() {
    Director& d = Director::instance();
    Backend* b = d.getBackend();
    // Returning here leaves any earlier capture in pixels_ as it was.
    if (!b || width_ <= 0 || height_ <= 0) {
        log("render target: nothing to capture with (%dx%d)", width_, height_);
        return;
    }
    std::vector<uint8_t> top_first;
    b->capture(d.getRunningScene(), width_, height_, top_first);
    const size_t want = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    // flipRows reads exactly want bytes, so a capture of another size is replaced by an all-zero,
    // fully transparent picture of the right size.
    if (top_first.size() != want) {
        log("render target: capture gave %zu bytes, expected %zu", top_first.size(), want);
        top_first.assign(want, 0);
    }
    pixels_ = flipRows(top_first, width_, height_);
}

void RenderTarget::saveToFile(const std::string& file_name,
                              std::function<void(bool ok, const std::string& path)> done) {
    // An earlier capture is saved as it stands, even if the scene has changed since; call
    // captureRunningScene first for a fresh one.
    if (pixels_.empty()) captureRunningScene();
    const std::string& dir = FileUtils::instance().getWritablePath();
    bool ok = false;
    std::string path;
    if (dir.empty()) {
        log("cannot save %s: no writable folder set", file_name.c_str());
    } else {
        std::error_code ec;
        // The error code is not checked here: if the folder is still missing, opening the file in
        // writePng fails and ok stays false.
        std::filesystem::create_directories(dir, ec);
        path = (std::filesystem::path(dir) / file_name).string();
        if (!pixels_.empty()) {
            // pixels_ is kept bottom row first, while writePng wants the top row first.
            const std::vector<uint8_t> top_first = flipRows(pixels_, width_, height_);
            ok = writePng(path, width_, height_, top_first.data());
        } else {
            log("cannot save %s: nothing captured", path.c_str());
        }
    }
    // Failures are reported through the callback too: path is empty when no writable folder is
    // set, and otherwise names the intended file with ok false. Both are captured by value because
    // the locals are gone when the callback runs.
    if (done) Director::instance().post([done = std::move(done), ok, path]() { done(ok, path); });
}

}  // namespace eng
