// The sound player: one music channel and any number of effects, named by
// index into the two fixed file lists below. Wraps eng::Audio::instance() and
// follows userdata.sound_enable (the HUD's sound switch).
//
// The master layer's init calls loadSE(), loadBGM() and onBGM(0, true) after
// the player record is loaded; every screen then plays by index.
#pragma once

constexpr int kBgmCount = 9;
constexpr int kSeCount = 45;

// Music: 0 menu, 1/2 machine 1, 3/4 machine 2, 5/6 machine 3 (normal /
// feature play), 7 bonus, 8 win jingle.
inline constexpr const char* bgm_name_list[kBgmCount] = {
    "sound/Android/BGM/menu_bgm1.ogg",   // 0
    "sound/Android/BGM/slot1_bgm1.ogg",  // 1
    "sound/Android/BGM/slot1_bgm2.ogg",  // 2
    "sound/Android/BGM/slot2_bgm1.ogg",  // 3
    "sound/Android/BGM/slot2_bgm2.ogg",  // 4
    "sound/Android/BGM/slot3_bgm1.ogg",  // 5
    "sound/Android/BGM/slot3_bgm2.ogg",  // 6
    "sound/Android/BGM/bonus_bgm1.ogg",  // 7
    "sound/Android/BGM/win_jingle1.ogg", // 8
};

inline constexpr const char* se_name_list[kSeCount] = {
    "sound/Android/SE/se1.ogg",              // 0 reel stop, login bonus
    "sound/Android/SE/se2.ogg",              // 1 button press
    "sound/Android/SE/se5.ogg",              // 2 spin button
    "sound/Android/SE/reel_stop_jp1_1.ogg",  // 3
    "sound/Android/SE/reel_stop_jp1_2.ogg",  // 4
    "sound/Android/SE/reel_stop_jp1_3.ogg",  // 5
    "sound/Android/SE/reel_stop_jp2_3.ogg",  // 6 bonus-symbol reel stops 6..8
    "sound/Android/SE/reel_stop_jp2_2.ogg",  // 7
    "sound/Android/SE/reel_stop_jp2_1.ogg",  // 8
    "sound/Android/SE/reel_stop_fg1_1.ogg",  // 9
    "sound/Android/SE/reel_stop_fg1_2.ogg",  // 10
    "sound/Android/SE/reel_stop_fg1_3.ogg",  // 11
    "sound/Android/SE/reel_stop_fg2_1.ogg",  // 12 free-game / high-chance stops 12..16
    "sound/Android/SE/reel_stop_fg2_2.ogg",  // 13
    "sound/Android/SE/reel_stop_fg2_3.ogg",  // 14
    "sound/Android/SE/reel_stop_fg2_4.ogg",  // 15
    "sound/Android/SE/reel_stop_fg2_5.ogg",  // 16
    "sound/Android/SE/reel_aori_jp1_1.ogg",  // 17 reach announcement
    "sound/Android/SE/reel_aori_jp2_1.ogg",  // 18
    "sound/Android/SE/reel_aori_fg1_1.ogg",  // 19
    "sound/Android/SE/bonus_se1.ogg",        // 20
    "sound/Android/SE/bonus_se2.ogg",        // 21
    "sound/Android/SE/bonus_se3.ogg",        // 22
    "sound/Android/SE/gate_open1.ogg",       // 23 gate closing
    "sound/Android/SE/gate_open2.ogg",       // 24 gate opening
    "sound/Android/SE/effect_se1.ogg",       // 25
    "sound/Android/SE/effect_se2.ogg",       // 26
    "sound/Android/SE/effect_se3.ogg",       // 27
    "sound/Android/SE/effect_se4.ogg",       // 28
    "sound/Android/SE/effect_se5.ogg",       // 29
    "sound/Android/SE/effect_se6.ogg",       // 30
    "sound/Android/SE/effect_se7.ogg",       // 31
    "sound/Android/SE/effect_se8.ogg",       // 32
    "sound/Android/SE/effect_se9.ogg",       // 33
    "sound/Android/SE/effect_se10.ogg",      // 34
    "sound/Android/SE/effect_se11.ogg",      // 35 jackpot flow
    "sound/Android/SE/effect_se12.ogg",      // 36
    "sound/Android/SE/effect_se13.ogg",      // 37
    "sound/Android/SE/effect_se14.ogg",      // 38
    "sound/Android/SE/effect_se15.ogg",      // 39
    "sound/Android/SE/effect_se16.ogg",      // 40 bonus-game buttons
    "sound/Android/SE/effect_se17.ogg",      // 41
    "sound/Android/SE/effect_se18.ogg",      // 42
    "sound/Android/SE/effect_se19.ogg",      // 43
    "sound/Android/SE/effect_se20.ogg",      // 44
};

class Sound {
public:
    float music_volume = 0.1f;  // volume of the background music, 0..1
    float effect_volume = 1.0f; // volume (and gain) of the sound effects, 0..1
    int current_music = -1;     // index last started with onBGM; -1 = none

    // Preloads effects 0, 1 and 10..42; the rest load on first play.
    void loadSE();
    void loadSE(int index, float volume);
    // Preloads all music tracks.
    void loadBGM();
    void loadBGM(int index, float volume);

    // Plays effect index when sound is on; with sound off stops every effect.
    void onSE(int index, bool loop);
    void stopSE();
    // Starts track index unless it is already the current one. With sound off
    // the track still starts, silently, so switching sound on is heard at once.
    void onBGM(int index, bool loop);
    void stopBGM();
    // Applies the switch to the two volumes; the caller toggles the record.
    void setSoundEnable(bool enable);
};

extern Sound& sound;
