// The desktop settings: the music and effect volumes (keys 9 and 0), quick
// spin (key Q) and the window's place, size and full screen (F11), kept
// between launches in the store beside the player record, under keys of
// their own.
//
// Loaded by the launcher right after the store opens, before the window and
// the sound player start; changed by the master layer's volume keys and by the
// launcher's window listener; saved, in a batch of their own, when they
// change. None of it touches the player record or what a spin pays. Headless
// runs load and keep the window keys but never apply or change them.
#pragma once

#include "engine/window.h"

// Volumes are whole percents of full; the phone design's 10 % music and full
// effects are the defaults.
constexpr int kDefaultMusicVolume = 10;
constexpr int kDefaultEffectVolume = 100;
constexpr int kVolumeStep = 10;
// A dragged window is saved once it has been still this long (frames).
constexpr int kWindowSaveFrames = 30;

class DesktopSettings {
public:
    int music_volume = kDefaultMusicVolume;    // percent of full, 0..100
    int effect_volume = kDefaultEffectVolume;  // percent of full, 0..100
    bool quick_spin = false;                   // quick spin chosen with Q (kept in the store)
    bool quick_for_run = false;                // --quick: on for this run, never saved
    eng::WindowPlacement window;               // rect.width 0: no window saved yet
    bool save_blocked = false;                 // the stored settings could not be read: not saved over
    bool window_pending = false;               // the window changed and is not saved yet
    int window_still_frames = 0;               // frames since its last change

    // Reads the settings (missing keys: the defaults) and gives the volumes
    // to the sound player.
    void load();
    // Writes every settings key in one batch; a refused or failed batch
    // leaves the store as it was and the settings in memory.
    void save();

    // Key 9 / key 0: one step up, and from full back to silent (never from
    // silent to a sudden full). Applied at once (through the HUD's sound
    // switch) and saved.
    void stepMusicVolume();
    void stepEffectVolume();
    // Key Q: quick spin on or off, saved at once. Off also ends --quick's run-long quick spin.
    void toggleQuickSpin();
    // Quick spin plays now (Q's choice or --quick).
    bool quickSpin() const { return quick_spin || quick_for_run; }

    // The volumes into the sound player (rules/sound.h); with `now` also into
    // the playing engine audio, respecting the sound switch.
    void applyVolumes(bool now) const;

    // The launcher's window listener: remembers the placement; saved once
    // it stays still (update) or at exit (flush).
    void windowChanged(const eng::WindowPlacement& placement);
    // Once a frame, from the master layer's update.
    void update();
    // Saves a window change not saved yet (the master layer's destruction).
    void flush();
};

extern DesktopSettings& desktop_settings;

// One volume step: +kVolumeStep, and past 100 back to 0. A value off the
// grid (a hand-edited 35) goes to the next step above it.
int nextVolumeStep(int percent);

// Whether quick spin plays: the spin cycles, the reels' stop schedule and the
// effect pools ask this (desktop_settings.quickSpin()).
bool quickSpinOn();
