/*
 * Turns effect and music indexes into file names for the shared audio engine and keeps the volumes
 * to use. onSE and onBGM read userdata.sound_enable at each call, while setSoundEnable only
 * changes the engine's volumes, so the caller has to update the record as well. onBGM and stopBGM
 * keep current_music in step with the engine, which is how a repeated request for the same track
 * is recognised.
 */
#include "rules/sound.h"

#include "engine/audio.h"
#include "engine/log.h"
#include "rules/user_data.h"


namespace {

// Effects preloaded at start: the button and stop sounds and the block used
// by the scripts; the rest load on first play.
constexpr int kPreloadSe[] = {0,  1,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                              25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
// Two single effects plus the 33 from 10 to 42. Only the count is checked; loadSE uses the values
// as indexes without a range test.
static_assert(sizeof(kPreloadSe) / sizeof(kPreloadSe[0]) == 35, "0, 1 and 10..42");

// Callers return on false before they touch the name list: with 9 tracks, index 9 is logged and
// refused.
bool validBgm(int index) {
    if (index >= 0 && index < kBgmCount) return true;
    eng::log("sound: no music track %d (0..%d)", index, kBgmCount - 1);
    return false;
}

bool validSe(int index) {
    if (index >= 0 && index < kSeCount) return true;
    eng::log("sound: no sound effect %d (0..%d)", index, kSeCount - 1);
    return false;
}

}  // namespace

void Sound::loadSE() {
    eng::Audio& audio = eng::Audio::instance();
    for (int index : kPreloadSe) audio.preloadEffect(se_name_list[index]);
    audio.setEffectsVolume(effect_volume);
}

void Sound::loadSE(int index, float volume) {
    if (!validSe(index)) return;
    // Set after the index check, so a bad index changes nothing. The volume is shared: later plays
    // of other effects use it too.
    effect_volume = volume;
    eng::Audio& audio = eng::Audio::instance();
    audio.preloadEffect(se_name_list[index]);
    audio.setEffectsVolume(effect_volume);
}

void Sound::loadBGM() {
    eng::Audio& audio = eng::Audio::instance();
    for (const char* name : bgm_name_list) audio.preloadBackgroundMusic(name);
    audio.setBackgroundMusicVolume(music_volume);
}

void Sound::loadBGM(int index, float volume) {
    if (!validBgm(index)) return;
    music_volume = volume;
    eng::Audio& audio = eng::Audio::instance();
    audio.preloadBackgroundMusic(bgm_name_list[index]);
    audio.setBackgroundMusicVolume(music_volume);
}

void Sound::onSE(int index, bool loop) {
    eng::Audio& audio = eng::Audio::instance();
    if (!userdata.sound_enable) {
        // Sound off: nothing starts, and whatever still plays is cut.
        audio.stopAllEffects();
        return;
    }
    if (!validSe(index)) return;
    audio.playEffect(se_name_list[index], loop, 1.0f, 0.0f, effect_volume);
}

void Sound::stopSE() { eng::Audio::instance().stopAllEffects(); }

void Sound::onBGM(int index, bool loop) {
    // With no music current, index -1 also returns here, without a log line.
    if (index == current_music) return;  // already playing: not restarted
    if (!validBgm(index)) return;
    eng::Audio& audio = eng::Audio::instance();
    audio.playBackgroundMusic(bgm_name_list[index], loop);
    // Silent but running when sound is off, so switching on is heard at once.
    audio.setBackgroundMusicVolume(userdata.sound_enable ? music_volume : 0.0f);
    current_music = index;
}

void Sound::stopBGM() {
    eng::Audio::instance().stopBackgroundMusic(true);
    // Without this reset, onBGM would take the stopped track as still playing and refuse to start
    // it again.
    current_music = -1;
}

void Sound::setSoundEnable(bool enable) {
    eng::Audio& audio = eng::Audio::instance();
    // Only the volume drops to 0; the track runs on and current_music stays valid, so switching
    // back needs no restart.
    audio.setBackgroundMusicVolume(enable ? music_volume : 0.0f);
    audio.setEffectsVolume(enable ? effect_volume : 0.0f);
}

