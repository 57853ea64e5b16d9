#include "engine/audio.h"

#include <map>
#include <set>
#include <unordered_map>
#include <vector>
#include <utility>

#include "engine/backend.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"

namespace eng {

namespace {

// Names already reported missing: the game replays the same effects every
// spin, one line each is enough.
std::set<std::string>& reportedMissing() {
    static std::set<std::string> names;
    return names;
}

AudioDevice* device() {
    Backend* backend = Director::instance().getBackend();
    return backend ? &backend->audio() : nullptr;
}

// Where each sound name was found (empty: nowhere), one table for each set
// of search paths the screens use, all dropped when another asset pack is
// opened. The game plays the same few dozen files all session; a file
// system look-up at every play would try each search folder first and
// fail there before the asset root.
struct PathTables {
    std::string root;
    std::map<std::vector<std::string>, std::unordered_map<std::string, std::string>> by_paths;
};

PathTables& pathTables() {
    static PathTables tables;
    return tables;
}

// Full path of `path`, or empty when the file is nowhere (logged once per
// name, with or without a device, so a wrong name shows in headless runs too).
const std::string& resolve(const std::string& path) {
    const FileUtils& files = FileUtils::instance();
    PathTables& tables = pathTables();
    if (tables.root != files.getAssetRoot()) {
        tables.by_paths.clear();
        tables.root = files.getAssetRoot();
    }
    auto& table = tables.by_paths[files.getSearchPaths()];
    auto it = table.find(path);
    if (it == table.end()) {
        it = table.emplace(path, files.fullPathForFilename(path)).first;
        if (it->second.empty() && reportedMissing().insert(path).second) {
            log("audio: missing sound file: %s", path.c_str());
        }
    }
    return it->second;
}

Audio::Event makeEvent(Audio::Event::Kind kind, const std::string& path = {}, bool loop = false) {
    Audio::Event e;
    e.kind = kind;
    e.path = path;
    e.loop = loop;
    return e;
}

float clampVolume(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // also NaN
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

void Audio::record(Event e) {
    if (!recording_) return;
    if (events_.size() >= kEventLimit) events_.erase(events_.begin(), events_.begin() + kEventLimit / 2);
    events_.push_back(std::move(e));
}

void Audio::preloadBackgroundMusic(const std::string& path) {
    record(makeEvent(Event::PreloadMusic, path));
    if (const std::string& full = resolve(path); !full.empty() && device()) device()->preloadMusic(full);
}

void Audio::playBackgroundMusic(const std::string& path, bool loop) {
    record(makeEvent(Event::PlayMusic, path, loop));
    // The game's view: this track is the one playing, even if the device
    // cannot sound it.
    music_ = path;
    if (const std::string& full = resolve(path); !full.empty() && device()) device()->playMusic(full, loop);
}

void Audio::stopBackgroundMusic(bool release_data) {
    record(makeEvent(Event::StopMusic, music_));
    music_.clear();
    if (AudioDevice* d = device()) d->stopMusic(release_data);
}

void Audio::setBackgroundMusicVolume(float v) {
    music_volume_ = clampVolume(v);
    Event e = makeEvent(Event::MusicVolume);
    e.value = music_volume_;
    record(std::move(e));
    if (AudioDevice* d = device()) d->setMusicVolume(music_volume_);
}

void Audio::preloadEffect(const std::string& path) {
    record(makeEvent(Event::PreloadEffect, path));
    if (const std::string& full = resolve(path); !full.empty() && device()) device()->preloadEffect(full);
}

unsigned Audio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    Event e = makeEvent(Event::PlayEffect, path, loop);
    e.value = gain;
    e.pitch = pitch;
    e.pan = pan;
    record(std::move(e));
    const std::string& full = resolve(path);
    if (full.empty()) return 0;
    if (AudioDevice* d = device()) return d->playEffect(full, loop, pitch, pan, gain);
    return next_effect_id_++;  // nothing to sound it on: recorded only
}

void Audio::stopAllEffects() {
    record(makeEvent(Event::StopEffects));
    if (AudioDevice* d = device()) d->stopAllEffects();
}

void Audio::setEffectsVolume(float v) {
    effects_volume_ = clampVolume(v);
    Event e = makeEvent(Event::EffectsVolume);
    e.value = effects_volume_;
    record(std::move(e));
    if (AudioDevice* d = device()) d->setEffectsVolume(effects_volume_);
}

void Audio::reset() {
    music_.clear();
    music_volume_ = 1.0f;
    effects_volume_ = 1.0f;
    next_effect_id_ = 1;
    recording_ = true;
    events_.clear();
    reportedMissing().clear();
    pathTables() = PathTables();
}

}  // namespace eng
