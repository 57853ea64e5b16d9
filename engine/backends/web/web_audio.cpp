// OpenAL sound device for the browser.
#include "engine/backends/web/web_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "stb/stb_vorbis.h"

#include "engine/log.h"

namespace eng {
namespace {

// Decodes whole OGG files into OpenAL buffers kept by path, and plays them through one music
// source or a ring of effect sources. open() must set up the context and sources first. Preload
// and play calls all go through buffer(), which decodes on first use and returns the kept buffer
// after that. Loudness is a gain on each source, worked out from the inherited levels and, for
// effects, the slot's own gain.
constexpr size_t kEffectSources = 24;  // effects that may sound at once

}  // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::open() {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        log("web: no sound output (OpenAL has no device); playing silently");
        return nullptr;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        log("web: no sound output (no OpenAL context); playing silently");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. The object exists only once both
    // handles are good, which is why the failures above release them by hand.
    std::unique_ptr<OpenAlAudioDevice> d(new OpenAlAudioDevice());
    d->device_ = dev;
    d->context_ = ctx;
    alGenSources(1, &d->music_source_);
    d->effect_sources_.resize(kEffectSources);
    alGenSources(static_cast<ALsizei>(kEffectSources), d->effect_sources_.data());
    d->effect_gain_.assign(kEffectSources, 1.0f);
    return d;
}

// Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a source.
// The context is made non-current before it is destroyed, and the device closes last.
OpenAlAudioDevice::~OpenAlAudioDevice() {
    if (music_source_) alDeleteSources(1, &music_source_);
    if (!effect_sources_.empty()) alDeleteSources(static_cast<ALsizei>(effect_sources_.size()), effect_sources_.data());
    for (auto& [path, b] : buffers_) {
        if (b) alDeleteBuffers(1, &b);
    }
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlAudioDevice::buffer(const std::string& path) {
    auto it = buffers_.find(path);
    if (it != buffers_.end()) return it->second;
    unsigned b = 0;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    // A missing or empty file gives -1 and so takes the same silent path as a failed decode.
    const int frames = bytes.empty() ? -1
                                     : stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                                &channels, &rate, &pcm);
    if (frames > 0 && (channels == 1 || channels == 2) && rate > 0) {
        alGenBuffers(1, &b);
        // The size is in bytes and a frame holds one sample per channel: 1000 stereo frames are
        // 1000 * 2 * 2 = 4000 bytes.
        alBufferData(b, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm,
                     frames * channels * static_cast<int>(sizeof(short)), rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            b = 0;
        }
    }
    // OpenAL has copied the samples by now; after a failed decode pcm is still null, which free
    // ignores.
    std::free(pcm);
    if (!b) log("web: cannot decode the sound %s; it stays silent", path.c_str());
    // A failure is kept as 0 too, so the file is not read or logged again while the entry stays.
    buffers_[path] = b;
    return b;
}

void OpenAlAudioDevice::preloadMusic(const std::string& full_path) { buffer(full_path); }

void OpenAlAudioDevice::playMusic(const std::string& full_path, bool loop) {
    const unsigned b = buffer(full_path);
    alSourceStop(music_source_);
    alSourcei(music_source_, AL_BUFFER, 0);
    // Set even when decoding failed, so stopMusic(true) can drop the 0 entry and a later play
    // tries the file again.
    current_music_ = full_path;
    if (!b) return;
    alSourcei(music_source_, AL_BUFFER, static_cast<ALint>(b));
    alSourcei(music_source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    applyVolumes();
    alSourcePlay(music_source_);
}

void OpenAlAudioDevice::stopMusic(bool release) {
    alSourceStop(music_source_);
    // Detached first, because an attached buffer cannot be deleted.
    alSourcei(music_source_, AL_BUFFER, 0);
    if (release && !current_music_.empty()) {
        auto it = buffers_.find(current_music_);
        if (it != buffers_.end()) {
            if (it->second) alDeleteBuffers(1, &it->second);
            buffers_.erase(it);
        }
    }
    current_music_.clear();
}

void OpenAlAudioDevice::preloadEffect(const std::string& full_path) { buffer(full_path); }

unsigned OpenAlAudioDevice::playEffect(const std::string& full_path, bool loop, float pitch, float pan, float gain) {
    // Each call uses up an id, even one that plays nothing. Ids are a plain count, not slot
    // numbers.
    const unsigned id = next_id_++;
    const unsigned b = buffer(full_path);
    if (!b || effect_sources_.empty()) return id;
    // The oldest source is taken over when all sound.
    const size_t slot = next_effect_;
    // The ring moves on only for playable sounds: with 24 slots, 23 is followed by 0.
    next_effect_ = (next_effect_ + 1) % effect_sources_.size();
    const unsigned src = effect_sources_[slot];
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(b));
    alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(src, AL_PITCH, pitch > 0 ? pitch : 1.0f);
    // Pan is the x position, -1 left to 1 right. OpenAL positions mono buffers only, so stereo
    // files ignore it.
    alSource3f(src, AL_POSITION, std::clamp(pan, -1.0f, 1.0f), 0.0f, 0.0f);
    // Kept apart from the overall level so applyVolumes can recompute the source's gain later.
    effect_gain_[slot] = std::clamp(gain, 0.0f, 1.0f);
    alSourcef(src, AL_GAIN, effectGain(effect_gain_[slot]));
    alSourcePlay(src);
    return id;
}

void OpenAlAudioDevice::stopAllEffects() {
    for (unsigned s : effect_sources_) alSourceStop(s);
}

void OpenAlAudioDevice::applyVolumes() {
    alSourcef(music_source_, AL_GAIN, musicGain());
    for (size_t i = 0; i < effect_sources_.size(); ++i) {
        alSourcef(effect_sources_[i], AL_GAIN, effectGain(effect_gain_[i]));
    }
}

}  // namespace eng
