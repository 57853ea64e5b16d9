// SDL2_mixer sound device.
#include "engine/backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log.h"

namespace eng {
namespace {

constexpr int kChannels = 32;  // effects that may sound at once
constexpr int kChunkBytes = 1024;

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64. The clamp matters because SDL2_mixer takes a
// negative volume as a query and changes nothing.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

bool exists(const std::string& path) {
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing.
    return std::filesystem::exists(path, ec);
}

// Whether anything could take our sound, found without asking the sound
// libraries (which print pages of their own errors when there is nothing):
// an audio driver chosen by the user, a sound server's socket, or a sound
// card's playback device.
bool soundOutputPresent() {
    // A non-empty setting is taken at its word; whether the driver works shows only when open
    // starts it.
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver) return true;
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::string dir = run;
        if (exists(dir + "/pulse/native") || exists(dir + "/pipewire-0")) return true;
    }
    std::error_code ec;
    // With an error code, a missing /dev/snd yields an empty loop rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        const std::string name = entry.path().filename().string();
        // ALSA names end in p for playback and c for capture: pcmC0D0p counts, pcmC0D0c does not.
        if (name.rfind("pcmC", 0) == 0 && !name.empty() && name.back() == 'p') return true;
    }
    return false;
}

}  // namespace

// Goes from the cheap check to the real opening; a step that fails shuts down the audio subsystem
// if it was started, so null leaves it closed and the caller has nothing to undo.
std::unique_ptr<MixerAudioDevice> MixerAudioDevice::open() {
    if (!soundOutputPresent()) {
        log("sdl: no sound device (no sound card, no sound server); playing silently");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("sdl: no sound output (%s); playing silently", SDL_GetError());
        return nullptr;
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        log("sdl: the mixer cannot decode OGG (%s); playing silently", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // CD rate first, half of it when the output refuses.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0 &&
        Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
        log("sdl: cannot open the sound output (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Built only once the output is open, because the destructor closes it. The constructor is
    // private, which rules out make_unique.
    std::unique_ptr<MixerAudioDevice> d(new MixerAudioDevice());
    const int got = Mix_AllocateChannels(kChannels);
    d->channel_gain_.assign(static_cast<size_t>(std::max(got, 0)), 1.0f);
    return d;
}

// Playback stops before the sounds are freed, since the mixer reads from them while they play, and
// they are freed before the mixer closes.
MixerAudioDevice::~MixerAudioDevice() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, c] : chunks_) {
        if (c) Mix_FreeChunk(c);
    }
    for (auto& [path, m] : musics_) {
        if (m) Mix_FreeMusic(m);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioDevice::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) log("sdl: cannot load the sound %s (%s)", path.c_str(), Mix_GetError());
    // A failed load is stored as null too, so a missing file is tried and logged once.
    chunks_.emplace(path, c);
    return c;
}

// Cached like chunk, except that stopMusic can drop an entry, after which the next request loads
// the file again.
Mix_Music* MixerAudioDevice::music(const std::string& path) {
    auto it = musics_.find(path);
    if (it != musics_.end()) return it->second;
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) log("sdl: cannot load the music %s (%s)", path.c_str(), Mix_GetError());
    musics_.emplace(path, m);
    return m;
}

void MixerAudioDevice::preloadMusic(const std::string& full_path) { music(full_path); }

void MixerAudioDevice::playMusic(const std::string& full_path, bool loop) {
    Mix_Music* m = music(full_path);
    // A track that fails to load leaves the current one playing and still on record for stopMusic.
    if (!m) return;
    current_music_ = full_path;
    // For music 1 means play once, while Mix_PlayChannel counts extra repeats, so there 0 means
    // once.
    Mix_PlayMusic(m, loop ? -1 : 1);
    applyVolumes();
}

void MixerAudioDevice::stopMusic(bool release) {
    Mix_HaltMusic();
    // Frees only the track last started; others that were preloaded stay cached. The entry must go
    // with it, or music would return a freed pointer.
    if (release && !current_music_.empty()) {
        auto it = musics_.find(current_music_);
        if (it != musics_.end()) {
            if (it->second) Mix_FreeMusic(it->second);
            musics_.erase(it);
        }
    }
    current_music_.clear();
}

void MixerAudioDevice::preloadEffect(const std::string& full_path) { chunk(full_path); }

// Returns a running number starting at 1, not the channel; 0 means nothing was started.
unsigned MixerAudioDevice::playEffect(const std::string& full_path, bool loop, float pitch, float pan, float gain) {
    Mix_Chunk* c = chunk(full_path);
    if (!c) return 0;
    if (pitch != 1.0f && !warned_pitch_) {
        warned_pitch_ = true;
        log("sdl: effect pitch is not supported; effects play at their own pitch");
    }
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) return 0;  // every channel busy
    if (static_cast<size_t>(ch) >= channel_gain_.size()) channel_gain_.resize(static_cast<size_t>(ch) + 1, 1.0f);
    // Keeps the effect's own gain, without the effects level, so applyVolumes can recompute it:
    // gain 0.5 at level 0.5 plays at 32 of 128, and at 64 once the level is 1.
    channel_gain_[static_cast<size_t>(ch)] = std::clamp(gain, 0.0f, 1.0f);
    Mix_Volume(ch, mixVolume(effectGain(channel_gain_[static_cast<size_t>(ch)])));
    // -1 is all left, 1 all right; the centre keeps both sides at full.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Only the side turned away from is lowered: pan 0.5 gives left 128 and right 255.
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(ch, left, right);
    return next_id_++;
}

void MixerAudioDevice::stopAllEffects() { Mix_HaltChannel(-1); }

// Runs on each level or mute change and when music starts. Muting sets volumes to 0 without
// halting anything, so sounds keep their place; idle channels are set as well.
void MixerAudioDevice::applyVolumes() {
    Mix_VolumeMusic(mixVolume(musicGain()));
    for (size_t ch = 0; ch < channel_gain_.size(); ++ch) {
        Mix_Volume(static_cast<int>(ch), mixVolume(effectGain(channel_gain_[ch])));
    }
}

}  // namespace eng
