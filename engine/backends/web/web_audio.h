// Sound in the browser: OpenAL (Emscripten's, which plays through Web Audio),
// with every OGG file decoded once by stb_vorbis into a buffer. One music
// source and a ring of effect sources. Made by the browser back end; Audio
// (engine/audio.h) is its only caller.
//
// Browsers start sound only after the player's first gesture; the page
// resumes the audio context on the first tap or key.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio_levels.h"

namespace eng {

class OpenAlAudioDevice : public LeveledAudioDevice {
public:
    // Null (logged) when no OpenAL context can be made; the game then plays silently.
    static std::unique_ptr<OpenAlAudioDevice> open();
    ~OpenAlAudioDevice() override;

    void preloadMusic(const std::string& full_path) override;
    void playMusic(const std::string& full_path, bool loop) override;
    void stopMusic(bool release) override;
    void preloadEffect(const std::string& full_path) override;
    unsigned playEffect(const std::string& full_path, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;

private:
    OpenAlAudioDevice() = default;
    // The buffer of a decoded file; 0 when it cannot be decoded (logged once).
    unsigned buffer(const std::string& path);
    void applyVolumes() override;

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::unordered_map<std::string, unsigned> buffers_;
    unsigned music_source_ = 0;
    std::string current_music_;
    std::vector<unsigned> effect_sources_;
    std::vector<float> effect_gain_;
    size_t next_effect_ = 0;
    unsigned next_id_ = 1;
};

}  // namespace eng
