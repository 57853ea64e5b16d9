// An off-screen target that draws the running scene and saves it as a PNG.
// The game's screenshot for the social post uses it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"

namespace eng {

class RenderTarget : public Node {
public:
    // width x height pixels, RGBA 8888 with a 24/8 depth-stencil buffer.
    static std::unique_ptr<RenderTarget> create(int width, int height);

    // Draws the running scene into the target now.
    void captureRunningScene();
    // Writes the last capture to `file_name` in the writable folder; the
    // callback runs on the main thread in the next frame's input delivery with
    // the full path and whether the write worked.
    void saveToFile(const std::string& file_name, std::function<void(bool ok, const std::string& path)> done);

    int getPixelWidth() const { return width_; }
    int getPixelHeight() const { return height_; }
    // RGBA rows, bottom row first; empty before the first capture.
    const std::vector<uint8_t>& getPixels() const { return pixels_; }

protected:
    RenderTarget();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

// Writes RGBA pixels (top row first) as a PNG file; false when it cannot.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace eng
