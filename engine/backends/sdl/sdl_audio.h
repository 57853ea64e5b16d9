// Sound on SDL2_mixer: one music track (Mix_Music) and effects (Mix_Chunk,
// loaded once per file and kept). Made by the SDL back end; Audio
// (engine/audio.h) is its only caller, on the main thread.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio_levels.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

class MixerAudioDevice : public LeveledAudioDevice {
public:
    // Opens the mixer; null (logged once) when there is no usable sound
    // output, and the back end then plays nothing.
    static std::unique_ptr<MixerAudioDevice> open();
    ~MixerAudioDevice() override;

    void preloadMusic(const std::string& full_path) override;
    void playMusic(const std::string& full_path, bool loop) override;
    void stopMusic(bool release) override;
    void preloadEffect(const std::string& full_path) override;
    unsigned playEffect(const std::string& full_path, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;

private:
    MixerAudioDevice() = default;
    Mix_Chunk* chunk(const std::string& path);
    _Mix_Music* music(const std::string& path);
    void applyVolumes() override;

    std::unordered_map<std::string, Mix_Chunk*> chunks_;      // null: failed once, not retried
    std::unordered_map<std::string, _Mix_Music*> musics_;
    std::string current_music_;
    std::vector<float> channel_gain_;  // gain of the effect last started on each channel
    bool warned_pitch_ = false;
    unsigned next_id_ = 1;
};

}  // namespace eng
