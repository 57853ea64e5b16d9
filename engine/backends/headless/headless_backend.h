// The headless back end: no window, no sound device, nothing drawn. It is the
// back end of tests, scripted runs and CI. It records what it was asked to do
// so tests can look (downcast Director::getBackend() to HeadlessBackend).
#pragma once

#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/node.h"

namespace eng {

class HeadlessAudioDevice : public AudioDevice {
public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic(bool) override {}
    void setMusicVolume(float) override {}
    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string&, bool, float, float, float) override { return next_id_++; }
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}

private:
    unsigned next_id_ = 1;
};

// One thing that would be drawn, in drawing order.
struct DrawRecord {
    NodeKind kind;          // sprite, label, color layer
    const Node* node;       // valid only until the node is destroyed
    std::string name;       // node name
    std::string content;    // sprite: frame or file name (empty for rectangles); label: its text
    Vec2 world;             // position of the node's anchor in scene space, design points
    Size size;              // content size, design points (unscaled)
    uint8_t opacity;        // the node's own opacity
    Color3B color;
    BlendFunc blend;        // sprites only; normal for the rest
};

class HeadlessBackend : public Backend {
public:
    bool openDisplay(const std::string& title, int& width_px, int& height_px) override;
    void pollEvents(const std::function<void(const PlatformEvent&)>& sink) override;
    void draw(Scene* scene) override;
    void capture(Scene* scene, int width, int height, std::vector<uint8_t>& rgba) override;
    void textureLoaded(Texture& texture, DecodedImage* image) override;
    void textureReleased(Texture& texture) override;
    bool needsPixels() const override { return false; }
    bool pacedLoading() const override { return true; }
    AudioDevice& audio() override { return audio_; }
    void waitForNextFrame() override {}
    void openWebPage(const std::string& url) override { web_pages_.push_back(url); }
    void showAlert(const std::string& message, const std::string& title) override;

    // --- set-up for tests ------------------------------------------------------
    // Display size openDisplay reports (default 480 x 320 px).
    void setDisplaySize(int width_px, int height_px) {
        width_px_ = width_px;
        height_px_ = height_px;
    }
    // Events handed over by the next pollEvents (as if the platform sent them).
    void queuePlatformEvent(const PlatformEvent& e) { platform_events_.push_back(e); }
    // Off by default so an idle frame does no work.
    void setRecordDraws(bool on) {
        record_draws_ = on;
        if (!on) draws_.clear();
    }

    // --- what happened -----------------------------------------------------------
    uint64_t framesDrawn() const { return frames_drawn_; }
    const std::vector<DrawRecord>& draws() const { return draws_; }  // of the last frame
    const std::vector<std::string>& webPages() const { return web_pages_; }
    struct Alert {
        std::string message;
        std::string title;
    };
    const std::vector<Alert>& alerts() const { return alerts_; }
    int captures() const { return captures_; }
    int texturesLoaded() const { return textures_loaded_; }
    int texturesReleased() const { return textures_released_; }
    const std::string& title() const { return title_; }

private:
    void visit(const Node* n);

    HeadlessAudioDevice audio_;
    int width_px_ = 480;
    int height_px_ = 320;
    std::string title_;
    std::vector<PlatformEvent> platform_events_;
    bool record_draws_ = false;
    uint64_t frames_drawn_ = 0;
    std::vector<DrawRecord> draws_;
    std::vector<std::string> web_pages_;
    std::vector<Alert> alerts_;
    int captures_ = 0;
    int textures_loaded_ = 0;
    int textures_released_ = 0;
};

}  // namespace eng
