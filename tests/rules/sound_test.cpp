// The sound player's rules, read from what eng::Audio was asked to do.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "app/globals.h"
#include "engine/log.h"
#include "rules/sound.h"
#include "rules/user_data.h"

namespace {

using Ev = eng::Audio::Event;

// Checks the sound player by the events and volumes that eng::Audio records, so nothing has to be
// heard. The audio engine, the sound player and the user data are shared by the whole process,
// which is why both SetUp and TearDown reset them. Each test calls the player, picks out one kind
// of event with events(), and compares paths, counts and volumes.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::Audio::instance().reset();
        resetGame();
    }
    void TearDown() override {
        eng::Audio::instance().reset();
        resetGame();
    }
    static eng::Audio& audio() { return eng::Audio::instance(); }
    // Returns copies in the order they were recorded, so a list already taken does not change with
    // later calls.
    static std::vector<Ev> events(Ev::Kind kind) {
        std::vector<Ev> out;
        for (const Ev& e : audio().events()) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }
};

TEST_F(SoundTest, PreloadsTheListedFiles) {
    sound.loadSE();
    sound.loadBGM();
    // A set, because the order in which effects load does not matter. Entries 2 to 9 and those
    // past 42 are not expected, while the music list is compared whole and in order.
    std::set<std::string> effects;
    for (const Ev& e : events(Ev::PreloadEffect)) effects.insert(e.path);
    std::set<std::string> expected{se_name_list[0], se_name_list[1]};
    for (int i = 10; i <= 42; ++i) expected.insert(se_name_list[i]);
    EXPECT_EQ(effects, expected);

    std::vector<std::string> music;
    for (const Ev& e : events(Ev::PreloadMusic)) music.push_back(e.path);
    EXPECT_EQ(music, std::vector<std::string>(std::begin(bgm_name_list), std::end(bgm_name_list)));

    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.1f);
}

TEST_F(SoundTest, SameTrackIsNotRestarted) {
    sound.onBGM(0, true);
    // The track is already the current one, so this call must not add a second play event.
    sound.onBGM(0, true);
    ASSERT_EQ(events(Ev::PlayMusic).size(), 1u);
    EXPECT_EQ(events(Ev::PlayMusic)[0].path, "sound/Android/BGM/menu_bgm1.ogg");
    EXPECT_TRUE(events(Ev::PlayMusic)[0].loop);

    sound.stopBGM();
    // -1 means no track is current. If stopBGM left the 0 there, the next onBGM(0) would be taken
    // for a repeat and stay silent.
    EXPECT_EQ(sound.current_music, -1);
    sound.onBGM(0, true);
    EXPECT_EQ(events(Ev::PlayMusic).size(), 2u);  // starts again from the beginning
    sound.onBGM(3, false);
    EXPECT_EQ(audio().currentMusic(), "sound/Android/BGM/slot2_bgm1.ogg");
    EXPECT_EQ(sound.current_music, 3);
}

TEST_F(SoundTest, EffectPlaysAtTheEffectVolume) {
    sound.onSE(2, false);
    const std::vector<Ev> played = events(Ev::PlayEffect);
    ASSERT_EQ(played.size(), 1u);
    // The index is a place in the list and not the number in the file name: entry 2 is se5.
    EXPECT_EQ(played[0].path, "sound/Android/SE/se5.ogg");
    EXPECT_FALSE(played[0].loop);
    EXPECT_FLOAT_EQ(played[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(played[0].pan, 0.0f);
    EXPECT_FLOAT_EQ(played[0].value, 1.0f);
}

TEST_F(SoundTest, SoundOffSilencesEffectsAndStartsMusicMuted) {
    userdata.sound_enable = false;
    sound.onSE(1, false);
    EXPECT_TRUE(events(Ev::PlayEffect).empty());
    // With the sound off, a request for an effect stops the running effects instead of being
    // merely ignored.
    EXPECT_EQ(events(Ev::StopEffects).size(), 1u);

    // The track is started at volume 0 and not skipped, so there is something to make audible when
    // the switch goes on.
    sound.onBGM(3, true);
    EXPECT_EQ(audio().currentMusic(), bgm_name_list[3]);
    EXPECT_EQ(sound.current_music, 3);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);

    // Switching on makes the running track audible at once.
    userdata.sound_enable = true;
    sound.setSoundEnable(true);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.1f);
    // Still one play event: switching on raises the volume and does not restart the track.
    EXPECT_EQ(events(Ev::PlayMusic).size(), 1u);
}

TEST_F(SoundTest, SwitchRestoresTheMemberVolumes) {
    sound.setSoundEnable(false);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.0f);
    sound.setSoundEnable(true);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.1f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 1.0f);

    // The volume given here is also the one the switch must return to. Switching off sets only the
    // engine to 0, so 0.5 and 0.25 survive the off and on below.
    sound.loadBGM(2, 0.5f);
    sound.loadSE(40, 0.25f);
    sound.setSoundEnable(false);
    sound.setSoundEnable(true);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.25f);
}

TEST_F(SoundTest, IndexOutsideTheListsDoesNothing) {
    sound.onSE(45, false);
    sound.onSE(-1, false);
    sound.onBGM(9, true);
    // The volume that comes with a bad index must be dropped too, which the unchanged
    // effect_volume at the end shows.
    sound.loadSE(99, 0.5f);
    EXPECT_TRUE(events(Ev::PlayEffect).empty());
    EXPECT_TRUE(events(Ev::PlayMusic).empty());
    EXPECT_EQ(sound.current_music, -1);
    EXPECT_FLOAT_EQ(sound.effect_volume, 1.0f);
}

}  // namespace
