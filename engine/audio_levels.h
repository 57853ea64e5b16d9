// Volumes and mute for the sound devices that play for real. The game sets
// the music and effects levels (0..1); mute silences both and keeps them, so
// unmuting brings back what was set. A device turns the levels into its own
// gains in applyVolumes, called whenever one of them changes.
#pragma once

#include <algorithm>

#include "engine/backend.h"

namespace eng {

class LeveledAudioDevice : public AudioDevice {
public:
    void setMusicVolume(float v) final {
        music_volume_ = std::clamp(v, 0.0f, 1.0f);
        applyVolumes();
    }
    void setEffectsVolume(float v) final {
        effects_volume_ = std::clamp(v, 0.0f, 1.0f);
        applyVolumes();
    }
    void setMuted(bool m) {
        muted_ = m;
        applyVolumes();
    }
    bool isMuted() const { return muted_; }

protected:
    // What the music plays at now.
    float musicGain() const { return muted_ ? 0.0f : music_volume_; }
    // What an effect started with `gain` plays at now.
    float effectGain(float gain) const { return muted_ ? 0.0f : effects_volume_ * gain; }
    virtual void applyVolumes() = 0;

private:
    float music_volume_ = 1.0f;
    float effects_volume_ = 1.0f;
    bool muted_ = false;
};

}  // namespace eng
