// The desktop settings record: the volume keys, what survives a restart,
// damaged values, a refused save and the window's delayed save. Headless:
// the window itself is the SDL suite's (tests/sdl).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/window.h"
#include "rules/desktop_settings.h"
#include "rules/sound.h"
#include "rules/user_data.h"
#include "support/game_fixture.h"

namespace {

// Checks that each desktop setting agrees in the places it lives: the integers in store.db, the
// desktop_settings object and the volumes the audio engine reports. Some tests start the whole
// program with a key script, the others drive a session inside the test through launch, press and
// relaunch. Values planted with writeStoreInt go in after session.finish() and before relaunch(),
// so the next launch is what reads them. The small helpers read the store, run SQL on it and
// search the recorded log.
class DesktopSettingsTest : public GameFixture {
protected:
    std::string db() const { return save_dir + "/store.db"; }
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. With a
    // missing key the test therefore goes on, and the message names the key.
    long long stored(const char* key) {
        bool found = false;
        const long long v = readStoreInt(db(), key, found);
        EXPECT_TRUE(found) << key << " not in the store";
        return v;
    }
    // The same read as stored(), but a missing key is an answer here and not a failure.
    bool inStore(const char* key) {
        bool found = false;
        readStoreInt(db(), key, found);
        return found;
    }
    void sql(const std::string& text) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err);
        // The text is copied before sqlite3_free releases it, so that it can still be printed
        // below.
        const std::string message = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(h);
        // Checked last because a failed ASSERT returns at once and would leave the connection
        // open.
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
    // The key is handed over before the step, so a test can check its effect on the next line.
    void press(eng::Key k) {
        session.key(k);
        step();
    }
    static bool logMentions(const std::string& word) {
        for (const std::string& line : eng::recordedLog()) {
            if (line.find(word) != std::string::npos) return true;
        }
        return false;
    }
    static float musicNow() { return eng::Audio::instance().getBackgroundMusicVolume(); }
    static float effectsNow() { return eng::Audio::instance().getEffectsVolume(); }
};

TEST(VolumeStep, StepsUpAndFromFullBackToSilent) {
    // Off the grid of tens a value goes up to the next ten: 35 gives 40 and 95 gives 100. At 100
    // and above it wraps to 0, and a negative value also lands on 0.
    const struct {
        int from, to;
    } cases[] = {{0, 10}, {10, 20}, {90, 100}, {100, 0}, {35, 40}, {95, 100}, {-5, 0}, {250, 0}};
    for (const auto& c : cases) EXPECT_EQ(nextVolumeStep(c.from), c.to) << "from " << c.from;
}

// Two runs of the program with scripted keys: the second steps on from what
// the first saved.
TEST_F(DesktopSettingsTest, ScriptedVolumeKeysSurviveARestart) {
    const std::string script = save_dir + "/keys.txt";
    auto run = [&](const char* lines) {
        // The temporary stream is destroyed at the end of this statement, so the script is flushed
        // and closed before the program reads it.
        std::ofstream(script) << lines;
        std::string out, err;
        ASSERT_EQ(runGameProgram({"--headless", "--quiet", "--frames", "20", "--save-dir", save_dir, "--script", script},
                                 out, err),
                  0)
            << err;
    };
    run("5 key 9\n6 key 9\n7 key 0\n");  // music 10 -> 30, effects 100 -> 0
    EXPECT_EQ(stored("MusicVolume"), 30);
    EXPECT_EQ(stored("EffectVolume"), 0);
    // Starting from the saved 30 and 0 this gives 40 and 10. A run that began at the defaults of
    // 10 and 100 would store 20 and 0 instead.
    run("5 key 9\n6 key 0\n");
    EXPECT_EQ(stored("MusicVolume"), 40);
    EXPECT_EQ(stored("EffectVolume"), 10);
    EXPECT_EQ(stored("Coin2"), kNewCoins) << "the record is not touched by the settings";
}

// Q's choice is kept for the next launch; --quick plays quick for its run
// and leaves the stored choice alone (a key press changes both).
TEST_F(DesktopSettingsTest, QuickSpinFromQSurvivesARestartAndQuickOptionIsNotSaved) {
    const std::string script = save_dir + "/keys.txt";
    auto run = [&](const char* lines, std::vector<std::string> extra = {}) {
        std::ofstream(script) << lines;
        std::vector<std::string> args{"--headless", "--quiet", "--frames", "20", "--save-dir", save_dir, "--script",
                                      script, "--state-json"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string out, err;
        EXPECT_EQ(runGameProgram(args, out, err), 0) << err;
    };
    run("5 key q\n");
    EXPECT_EQ(stored("QuickSpin"), 1);
    run("5 key 9\n");
    EXPECT_EQ(stored("QuickSpin"), 1) << "another setting's save keeps it";
    run("5 key q\n");
    EXPECT_EQ(stored("QuickSpin"), 0);
    // The 9 key forces a save while quick spin is running, so the save has to write the stored
    // choice and not the state in use.
    run("5 key 9\n", {"--quick"});
    EXPECT_EQ(stored("QuickSpin"), 0) << "--quick is for its run only";
    // Q flips the state in use, which is on here, so both end at off. Flipping the stored 0 would
    // have saved 1.
    run("5 key q\n", {"--quick"});
    EXPECT_EQ(stored("QuickSpin"), 0) << "Q during a --quick run switches quick spin off";

    relaunch();
    EXPECT_FALSE(desktop_settings.quickSpin());
    session.finish();
    writeStoreInt(db(), "QuickSpin", 1);
    relaunch();
    EXPECT_TRUE(desktop_settings.quickSpin());
    EXPECT_TRUE(quickSpinOn());
}

TEST_F(DesktopSettingsTest, SavedVolumesReachTheEngineAndTheSwitchStillRules) {
    launch();
    steps(5);
    EXPECT_FLOAT_EQ(musicNow(), 0.1f) << "the phone design's music volume without saved settings";
    EXPECT_FLOAT_EQ(effectsNow(), 1.0f);
    session.finish();
    // The store holds percentages and the engine takes 0 to 1, so 50 must arrive as 0.5 and 70 as
    // 0.7.
    writeStoreInt(db(), "MusicVolume", 50);
    writeStoreInt(db(), "EffectVolume", 70);
    relaunch();
    steps(5);
    EXPECT_FLOAT_EQ(musicNow(), 0.5f);
    EXPECT_FLOAT_EQ(effectsNow(), 0.7f);

    press(eng::Key::Nine);
    EXPECT_FLOAT_EQ(musicNow(), 0.6f);
    press(eng::Key::Zero);
    EXPECT_FLOAT_EQ(effectsNow(), 0.8f);
    // The last audio event has to carry the new level, so the volume must change before the effect
    // is played. In the other order it would still carry 0.7.
    EXPECT_FLOAT_EQ(eng::Audio::instance().events().back().value, 0.8f) << "the effect heard at the new level";

    // Sound off (the HUD's switch): a step is kept but stays silent until switched on.
    userdata.sound_enable = false;
    sound.setSoundEnable(false);
    // The setting steps from 60 to 70 while the engine stays at 0. Switching the sound on then
    // applies the 70 that was kept.
    press(eng::Key::Nine);
    EXPECT_FLOAT_EQ(musicNow(), 0.0f);
    EXPECT_EQ(desktop_settings.music_volume, 70);
    userdata.sound_enable = true;
    sound.setSoundEnable(true);
    EXPECT_FLOAT_EQ(musicNow(), 0.7f);
    EXPECT_EQ(stored("MusicVolume"), 70);
}

TEST_F(DesktopSettingsTest, DamagedValuesAreClampedAndLogged) {
    launch();
    session.finish();
    // Planted after finish(), because a session may still save settings at exit and would write
    // over them.
    writeStoreInt(db(), "MusicVolume", 250);
    writeStoreInt(db(), "EffectVolume", -7);
    writeStoreInt(db(), "WindowWidth", -5);
    writeStoreInt(db(), "WindowHeight", 600);
    writeStoreInt(db(), "QuickSpin", 7);
    relaunch();
    // Any damaged value still needs a usable reading: 7 counts as on, 250 comes down to 100 and -7
    // comes up to 0, each with a line in the log.
    EXPECT_TRUE(desktop_settings.quick_spin);
    EXPECT_TRUE(logMentions("\"QuickSpin\" holds 7"));
    EXPECT_EQ(desktop_settings.music_volume, 100);
    EXPECT_EQ(desktop_settings.effect_volume, 0);
    EXPECT_FALSE(desktop_settings.window.has_position);
    EXPECT_TRUE(logMentions("\"MusicVolume\" holds 250"));
    EXPECT_TRUE(logMentions("\"EffectVolume\" holds -7"));
}

// A settings save the store refuses halfway is undone whole, leaves the
// settings in memory, and the next record save goes through.
TEST_F(DesktopSettingsTest, ARefusedSaveKeepsTheRecordAndTheSettingsInMemory) {
    launch();
    steps(3);
    // The trigger below fires on updates only, so this first save has to put the rows in the
    // store.
    press(eng::Key::Nine);
    ASSERT_EQ(stored("MusicVolume"), 20);
    // In SQLite, RAISE(ABORT) undoes only the statement that failed and leaves the transaction
    // open. Taking back the rows written earlier in the batch is up to the store's own rollback.
    sql("CREATE TRIGGER cut_save BEFORE UPDATE ON kv WHEN NEW.key = 'EffectVolume' "
        "BEGIN SELECT RAISE(ABORT, 'cut'); END;");
    press(eng::Key::Nine);
    EXPECT_EQ(desktop_settings.music_volume, 30);
    EXPECT_FLOAT_EQ(musicNow(), 0.3f);
    EXPECT_EQ(stored("MusicVolume"), 20) << "the batch is undone whole";
    EXPECT_TRUE(logMentions("settings: save failed"));
    sql("DROP TRIGGER cut_save;");

    userdata.coins = 1234;
    // A batch left open by the refused save would show up here.
    userdata.saveUserData();
    EXPECT_EQ(stored("Coin2"), 1234);
}

TEST_F(DesktopSettingsTest, AWindowChangeIsSavedOnceStillAndAtExit) {
    launch();
    steps(2);
    EXPECT_FALSE(inStore("WindowX"));
    desktop_settings.windowChanged({{40, 60, 800, 500}, true, false});
    // One frame short of the delay nothing may be written; the single step after it completes the
    // count.
    steps(kWindowSaveFrames - 1);
    EXPECT_FALSE(inStore("WindowX")) << "not while it may still be dragged";
    step();
    EXPECT_EQ(stored("WindowX"), 40);
    EXPECT_EQ(stored("WindowY"), 60);
    EXPECT_EQ(stored("WindowWidth"), 800);
    EXPECT_EQ(stored("WindowHeight"), 500);
    EXPECT_EQ(stored("FullScreen"), 0);

    // Only one step follows this change, so the write is left to finish().
    desktop_settings.windowChanged({{40, 60, 800, 500}, true, true});
    step();
    session.finish();
    EXPECT_EQ(stored("FullScreen"), 1) << "the last change is saved at exit";

    // Headless opens no window: the saved one is read and kept as it was.
    relaunch();
    eng::WindowPlacement now;
    EXPECT_FALSE(eng::getWindowPlacement(now));
    EXPECT_EQ(desktop_settings.window.rect.x, 40);
    EXPECT_TRUE(desktop_settings.window.fullscreen);
    // A volume key saves the window values along with the volumes. With no window open, the values
    // read at launch must be written back unchanged.
    press(eng::Key::Zero);
    EXPECT_EQ(stored("WindowWidth"), 800);
    EXPECT_EQ(stored("FullScreen"), 1);
}

}  // namespace
