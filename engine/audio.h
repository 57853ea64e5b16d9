// The simple audio facility: one background-music track and any number of
// sound effects. The game's sound player (rules/sound) is its only caller.
// Paths are relative names resolved through the search paths. The back end
// decodes and plays (desktop) or records every call (headless).
#pragma once

#include <string>
#include <vector>

namespace eng {

class Audio {
public:
    static Audio& instance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop);  // from the start
    void stopBackgroundMusic(bool release_data);
    void setBackgroundMusicVolume(float v);  // 0..1
    float getBackgroundMusicVolume() const { return music_volume_; }
    bool isBackgroundMusicPlaying() const { return !music_.empty(); }
    const std::string& currentMusic() const { return music_; }

    void preloadEffect(const std::string& path);
    // Returns an id for the playing effect (0 when it could not play).
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain);
    void stopAllEffects();
    void setEffectsVolume(float v);  // 0..1
    float getEffectsVolume() const { return effects_volume_; }

    // What the game asked for, in order (headless tests read it): at most the
    // latest kEventLimit calls, a long run drops the older half when it fills.
    static constexpr size_t kEventLimit = 4096;
    struct Event {
        enum Kind { PreloadMusic, PlayMusic, StopMusic, MusicVolume, PreloadEffect, PlayEffect, StopEffects, EffectsVolume } kind;
        std::string path;
        bool loop = false;
        float value = 0.0f;  // volume or gain
        float pitch = 1.0f;
        float pan = 0.0f;
    };
    const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    void setRecording(bool on) { recording_ = on; }

    void reset();  // back to program start (tests)

private:
    void record(Event e);

    std::string music_;
    float music_volume_ = 1.0f;
    float effects_volume_ = 1.0f;
    unsigned next_effect_id_ = 1;
    bool recording_ = true;
    std::vector<Event> events_;
};

}  // namespace eng
