/*
 * Keeps the volumes, quick spin and window placement in memory and moves them to and from the
 * key-value store. load clamps what it reads and decides whether this run may save at all; after
 * that the volume and quick spin changes save at once, while window changes only mark themselves
 * pending until update has counted enough still frames or flush is called. Every save writes the
 * whole set, not just the changed value.
 */
#include "rules/desktop_settings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/log.h"
#include "engine/store.h"
#include "rules/sound.h"
#include "rules/user_data.h"

namespace {

// Store keys (README "Where the save lives").
constexpr const char* kKeyMusicVolume = "MusicVolume";
constexpr const char* kKeyEffectVolume = "EffectVolume";
constexpr const char* kKeyWindowX = "WindowX";
constexpr const char* kKeyWindowY = "WindowY";
constexpr const char* kKeyWindowWidth = "WindowWidth";
constexpr const char* kKeyWindowHeight = "WindowHeight";
constexpr const char* kKeyFullScreen = "FullScreen";
constexpr const char* kKeyQuickSpin = "QuickSpin";

// No desktop is this large; a larger number is a damaged or hand-edited value.
constexpr int64_t kMaxScreenCoordinate = 1000000;

// An out-of-range value goes to the nearest bound, not to the fallback: a stored volume of 250
// becomes 100. The bounds must fit an int, because the result is narrowed to one.
int readRange(eng::KeyValueStore& store, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
    const int64_t v = store.getInt(key, fallback);
    if (v < lo || v > hi) {
        const int64_t clamped = std::clamp(v, lo, hi);
        eng::log("settings: key \"%s\" holds %lld, outside %lld..%lld; %lld used", key, static_cast<long long>(v),
                 static_cast<long long>(lo), static_cast<long long>(hi), static_cast<long long>(clamped));
        return static_cast<int>(clamped);
    }
    return static_cast<int>(v);
}

}  // namespace

// Integer division drops to the grid before the step is added: 35 / 10 is 3, and (3 + 1) * 10
// gives 40. A negative value restarts at 0.
int nextVolumeStep(int percent) {
    if (percent >= 100) return 0;
    if (percent < 0) return 0;
    return std::min(100, (percent / kVolumeStep + 1) * kVolumeStep);
}

void DesktopSettings::load() {
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    // The store's failure count is compared before and after the reads, so a single failed read
    // among them is noticed.
    const uint64_t failures_before = store.readFailures();
    music_volume = readRange(store, kKeyMusicVolume, kDefaultMusicVolume, 0, 100);
    effect_volume = readRange(store, kKeyEffectVolume, kDefaultEffectVolume, 0, 100);
    window = eng::WindowPlacement{};
    const int width = readRange(store, kKeyWindowWidth, 0, 0, kMaxScreenCoordinate);
    const int height = readRange(store, kKeyWindowHeight, 0, 0, kMaxScreenCoordinate);
    // A size of 0 either way means no saved window: the default placement stays and the position
    // keys are not read.
    if (width > 0 && height > 0) {
        window.rect = {readRange(store, kKeyWindowX, 0, -kMaxScreenCoordinate, kMaxScreenCoordinate),
                       readRange(store, kKeyWindowY, 0, -kMaxScreenCoordinate, kMaxScreenCoordinate), width, height};
        window.has_position = true;
    }
    window.fullscreen = store.getBool(kKeyFullScreen);
    quick_spin = readRange(store, kKeyQuickSpin, 0, 0, 1) != 0;
    // A change still waiting from before the load is dropped, so it cannot write over what was
    // just read.
    window_pending = false;
    window_still_frames = 0;
    save_blocked = store.readFailures() != failures_before;
    if (save_blocked) {
        eng::log("settings: the settings in %s could not be read; this run uses the defaults and does not save over them",
                 store.path().c_str());
        // Values that did read well are replaced too, so the run does not mix stored and default
        // settings. quick_for_run is left as it is.
        const DesktopSettings defaults;
        music_volume = defaults.music_volume;
        effect_volume = defaults.effect_volume;
        quick_spin = defaults.quick_spin;
        window = defaults.window;
    }
    applyVolumes(false);
}

void DesktopSettings::save() {
    if (save_blocked) return;  // logged at load
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    // Its own batch: whatever happens to it, the player's record is not part of it.
    store.beginBatch();
    store.setInt(kKeyMusicVolume, music_volume);
    store.setInt(kKeyEffectVolume, effect_volume);
    // Without a real size the stored place and size are left alone, but full screen is still
    // written.
    if (window.rect.width > 0 && window.rect.height > 0) {
        store.setInt(kKeyWindowX, window.rect.x);
        store.setInt(kKeyWindowY, window.rect.y);
        store.setInt(kKeyWindowWidth, window.rect.width);
        store.setInt(kKeyWindowHeight, window.rect.height);
    }
    store.setBool(kKeyFullScreen, window.fullscreen);
    store.setBool(kKeyQuickSpin, quick_spin);
    // A read-only store refuses the batch as expected, so that case is not logged as a failure.
    if (!store.commitBatch() && !store.readOnly()) {
        eng::log("settings: save failed; the store keeps the previous settings");
    }
}

void DesktopSettings::applyVolumes(bool now) const {
    sound.music_volume = static_cast<float>(music_volume) / 100.0f;
    sound.effect_volume = static_cast<float>(effect_volume) / 100.0f;
    // Setting the switch to its present value passes the new volumes on without turning muted
    // sound on.
    if (now) sound.setSoundEnable(userdata.sound_enable);
}

void DesktopSettings::stepMusicVolume() {
    music_volume = nextVolumeStep(music_volume);
    eng::log("settings: music volume %d %%", music_volume);
    applyVolumes(true);
    save();
}

void DesktopSettings::stepEffectVolume() {
    effect_volume = nextVolumeStep(effect_volume);
    eng::log("settings: effect volume %d %%", effect_volume);
    applyVolumes(true);
    // The player hears the new level at once.
    sound.onSE(1, false);
    save();
}

void DesktopSettings::toggleQuickSpin() {
    // Flips what plays now, not the stored choice: with quick_for_run on and quick_spin off, the
    // key turns quick spin off. quick_for_run has to be cleared as well, or quickSpin() would stay
    // true.
    const bool on = !quickSpin();
    quick_spin = on;
    quick_for_run = false;
    eng::log("settings: quick spin %s", on ? "on" : "off");
    save();
}

bool quickSpinOn() { return desktop_settings.quickSpin(); }

void DesktopSettings::windowChanged(const eng::WindowPlacement& placement) {
    window = placement;
    window_pending = true;
    // Each change restarts the count, so a long drag ends in one save rather than one per move.
    window_still_frames = 0;
}

void DesktopSettings::update() {
    if (!window_pending) return;
    if (++window_still_frames < kWindowSaveFrames) return;
    // Cleared before saving, so a failed save is not tried again on every following frame.
    window_pending = false;
    save();
}

void DesktopSettings::flush() {
    if (!window_pending) return;
    window_pending = false;
    save();
}
