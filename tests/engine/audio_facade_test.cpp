// The audio facade: what the game asked for is recorded in order, and what
// reaches the device is the resolved file, never a missing one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/backend.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// Every device call as one line of text.
class RecordingDevice : public eng::AudioDevice {
public:
    // Paths are written down exactly as received, so a test that compares these lines also checks
    // which file the facade resolved a name to.
    void preloadMusic(const std::string& p) override { calls.push_back("preloadMusic " + p); }
    void playMusic(const std::string& p, bool loop) override {
        calls.push_back("playMusic " + p + (loop ? " loop" : " once"));
    }
    void stopMusic(bool release) override { calls.push_back(release ? "stopMusic release" : "stopMusic keep"); }
    void setMusicVolume(float v) override { calls.push_back("musicVolume " + std::to_string(v)); }
    void preloadEffect(const std::string& p) override { calls.push_back("preloadEffect " + p); }
    unsigned playEffect(const std::string& p, bool loop, float pitch, float pan, float gain) override {
        // std::to_string prints six decimals, so a pitch of 0.5 is recorded as 0.500000. Tests
        // build their expected lines with the same function rather than typing the digits.
        calls.push_back("playEffect " + p + (loop ? " loop " : " once ") + std::to_string(pitch) + " " +
                        std::to_string(pan) + " " + std::to_string(gain));
        // Ids go 10, 20, 30, so an id handed out by the device cannot be mistaken for the facade's
        // own count, which gives 1 for the first effect after a reset.
        return next_id += 10;
    }
    void stopAllEffects() override { calls.push_back("stopAllEffects"); }
    void setEffectsVolume(float v) override { calls.push_back("effectsVolume " + std::to_string(v)); }

    std::vector<std::string> calls;
    unsigned next_id = 0;
};

// Only the audio device matters here.
class AudioOnlyBackend : public eng::Backend {
public:
    // Keeps only a reference, so the device has to outlive the backend.
    explicit AudioOnlyBackend(RecordingDevice& d) : device_(d) {}
    // Reports success but leaves the width and height arguments as the caller set them.
    bool openDisplay(const std::string&, int&, int&) override { return true; }
    void pollEvents(const std::function<void(const eng::PlatformEvent&)>&) override {}
    void draw(eng::Scene*) override {}
    void capture(eng::Scene*, int, int, std::vector<uint8_t>&) override {}
    void textureLoaded(eng::Texture&, eng::DecodedImage*) override {}
    void textureReleased(eng::Texture&) override {}
    bool needsPixels() const override { return false; }
    bool pacedLoading() const override { return false; }
    eng::AudioDevice& audio() override { return device_; }
    void waitForNextFrame() override {}
    void openWebPage(const std::string&) override {}
    void showAlert(const std::string&, const std::string&) override {}

private:
    RecordingDevice& device_;
};

// Counts matching lines, not matches: each comparison adds 0 or 1, so a line that holds the text
// twice still counts once.
int logCount(const std::string& part) {
    int n = 0;
    for (const std::string& line : eng::recordedLog()) n += line.find(part) != std::string::npos;
    return n;
}

// Audio, FileUtils, Director and the log record are shared by all tests in the process, so the
// fixture clears them going in and puts the file settings back going out.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::clearRecordedLog();
        audio.reset();
        root = makeTempDir("audio");
        // A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_FALSE(root.empty());
        // The content need not be real sound data, as the recording device never opens a file. The
        // name SE/se_02.ogg is found only through the folder alt, while the two sound/Android
        // names lie directly under the root.
        for (const char* f : {"sound/Android/BGM/menu.ogg", "sound/Android/SE/se_02.ogg", "alt/SE/se_02.ogg"}) {
            fs::create_directories(fs::path(root + "/" + f).parent_path());
            std::ofstream(root + "/" + f) << "ogg";
        }
        // Both settings are read before they are replaced below, because TearDown restores from
        // these copies.
        saved_root = files.getAssetRoot();
        saved_paths = files.getSearchPaths();
        files.setAssetRoot(root);
        files.setSearchPaths({});
        // Tests start without a backend; the ones that want a device call attachDevice themselves.
        eng::Director::instance().setBackend(nullptr);
    }
    void TearDown() override {
        // The backend goes first because it refers to the device member, which dies with the
        // fixture.
        eng::Director::instance().setBackend(nullptr);
        audio.reset();
        files.setAssetRoot(saved_root);
        files.setSearchPaths(saved_paths);
        removeTree(root);
    }
    // The backend is handed to the Director, but the device stays a member of the fixture, so
    // tests can read device.calls directly.
    void attachDevice() { eng::Director::instance().setBackend(std::make_unique<AudioOnlyBackend>(device)); }

    eng::Audio& audio = eng::Audio::instance();
    eng::FileUtils& files = eng::FileUtils::instance();
    RecordingDevice device;
    std::string root;
    std::string saved_root;
    std::vector<std::string> saved_paths;
};

TEST_F(AudioTest, RecordsEveryRequestInOrderWithoutADevice) {
    using E = eng::Audio::Event;
    audio.preloadBackgroundMusic("sound/Android/BGM/menu.ogg");
    audio.playBackgroundMusic("sound/Android/BGM/menu.ogg", true);
    // The playing state follows the request itself, so it is true even though no device exists to
    // play anything.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "sound/Android/BGM/menu.ogg");
    audio.setBackgroundMusicVolume(0.25f);
    audio.preloadEffect("sound/Android/SE/se_02.ogg");
    const unsigned id1 = audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.5f, -0.5f, 0.75f);
    const unsigned id2 = audio.playEffect("sound/Android/SE/se_02.ogg", true, 1.0f, 0.0f, 1.0f);
    // Zero is the answer for an effect that could not be played, so even without a device a found
    // file must give a nonzero id, and a new one each time.
    EXPECT_NE(id1, 0u);
    EXPECT_NE(id2, 0u);
    EXPECT_NE(id1, id2);
    audio.stopAllEffects();
    audio.setEffectsVolume(0.5f);
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    struct Want {
        E::Kind kind;
        const char* path;
        bool loop;
        // What value holds depends on the kind: the new volume for the two volume events, the gain
        // for PlayEffect, and 0 for the rest.
        float value;
    };
    // The StopMusic row carries the path of the track that was on, although the call names none.
    // Its loop column stays false even though release was passed as true, so the record does not
    // show the release flag there.
    const Want want[] = {
        {E::PreloadMusic, "sound/Android/BGM/menu.ogg", false, 0.0f},
        {E::PlayMusic, "sound/Android/BGM/menu.ogg", true, 0.0f},
        {E::MusicVolume, "", false, 0.25f},
        {E::PreloadEffect, "sound/Android/SE/se_02.ogg", false, 0.0f},
        {E::PlayEffect, "sound/Android/SE/se_02.ogg", false, 0.75f},
        {E::PlayEffect, "sound/Android/SE/se_02.ogg", true, 1.0f},
        {E::StopEffects, "", false, 0.0f},
        {E::EffectsVolume, "", false, 0.5f},
        {E::StopMusic, "sound/Android/BGM/menu.ogg", false, 0.0f},
    };
    const auto& ev = audio.events();
    // Fatal on a mismatch, since the loop below indexes want by the size of ev.
    ASSERT_EQ(ev.size(), std::size(want));
    for (size_t i = 0; i < ev.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(ev[i].kind, want[i].kind);
        EXPECT_EQ(ev[i].path, want[i].path);
        EXPECT_EQ(ev[i].loop, want[i].loop);
        EXPECT_FLOAT_EQ(ev[i].value, want[i].value);
    }
    // Entry 4 is the first PlayEffect, after the music preload, the music start, the music volume
    // and the effect preload. Its gain of 0.75 was already compared as value.
    EXPECT_FLOAT_EQ(ev[4].pitch, 1.5f);
    EXPECT_FLOAT_EQ(ev[4].pan, -0.5f);
    // The streamed message is evaluated only when the check fails, so element 0 is never read from
    // an empty log.
    EXPECT_TRUE(eng::recordedLog().empty()) << eng::recordedLog()[0];
}

TEST_F(AudioTest, VolumesAreClampedToZeroOne) {
    // NaN has its own case because every ordered comparison with it is false, so a clamp may let
    // it through depending on how it is written. Here it has to come out as 0.
    const struct {
        float in;
        float out;
    } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.4f, 0.4f}, {1.0f, 1.0f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    attachDevice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        audio.setBackgroundMusicVolume(c.in);
        // The effects volume is set second, so the last event and the last device call below both
        // belong to it. The music volume is checked through its getter alone.
        audio.setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), c.out);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), c.out);
        EXPECT_FLOAT_EQ(audio.events().back().value, c.out);
        EXPECT_EQ(device.calls.back(), "effectsVolume " + std::to_string(c.out));
    }
}

TEST_F(AudioTest, DeviceGetsResolvedPathsThroughTheSearchPaths) {
    attachDevice();
    // The search folder is given relative to the asset root. The music file does not exist under
    // alt, so its lookup has to fall back to the root, while SE/se_02.ogg is found only in alt.
    files.setSearchPaths({"alt"});
    audio.preloadBackgroundMusic("sound/Android/BGM/menu.ogg");
    audio.playBackgroundMusic("sound/Android/BGM/menu.ogg", false);
    const unsigned id = audio.playEffect("SE/se_02.ogg", true, 0.5f, 1.0f, 0.25f);
    audio.stopAllEffects();
    audio.stopBackgroundMusic(false);

    const std::vector<std::string> want = {
        "preloadMusic " + root + "/sound/Android/BGM/menu.ogg",
        "playMusic " + root + "/sound/Android/BGM/menu.ogg once",
        "playEffect " + root + "/alt/SE/se_02.ogg loop " + std::to_string(0.5f) + " " + std::to_string(1.0f) + " " +
            std::to_string(0.25f),
        "stopAllEffects",
        "stopMusic keep",
    };
    EXPECT_EQ(device.calls, want);
    // The first effect raises next_id from 0 to 10.
    EXPECT_EQ(id, 10u) << "the device's id is handed back";
    // The record keeps the name the game used.
    EXPECT_EQ(audio.events()[2].path, "SE/se_02.ogg");
}

TEST_F(AudioTest, MissingFileIsRecordedLoggedOnceAndNotPlayed) {
    // With a device attached, an empty call list shows that the facade held the requests back, not
    // that there was nowhere to send them.
    attachDevice();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio.playEffect("sound/Android/SE/nope.ogg", false, 1.0f, 0.0f, 1.0f), 0u);
    }
    audio.preloadEffect("sound/Android/SE/nope.ogg");
    audio.playBackgroundMusic("sound/Android/BGM/nope.ogg", true);

    EXPECT_TRUE(device.calls.empty()) << device.calls[0];
    // Three effect plays, one effect preload and one music start: a missing file is still recorded
    // each time.
    EXPECT_EQ(audio.events().size(), 5u);
    // Playing and preloading share one note per name, so four requests for this file leave a
    // single log line.
    EXPECT_EQ(logCount("sound/Android/SE/nope.ogg"), 1);
    EXPECT_EQ(logCount("sound/Android/BGM/nope.ogg"), 1);
    // The game still believes its track is on; the next real one replaces it.
    EXPECT_EQ(audio.currentMusic(), "sound/Android/BGM/nope.ogg");
    audio.playBackgroundMusic("sound/Android/BGM/menu.ogg", true);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0], "playMusic " + root + "/sound/Android/BGM/menu.ogg loop");

    // A reset starts the once-per-name count over.
    audio.reset();
    // The log is emptied as well, so the one line counted below can come only from the play after
    // the reset.
    eng::clearRecordedLog();
    audio.playEffect("sound/Android/SE/nope.ogg", false, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(logCount("sound/Android/SE/nope.ogg"), 1);
}

// A name is looked up on disk once for each set of search paths: removing the
// file afterwards changes nothing until another asset pack is opened.
TEST_F(AudioTest, SoundPathsAreResolvedOncePerSearchPathsAndPack) {
    attachDevice();
    const std::string at_root = root + "/sound/Android/SE/se_02.ogg";
    const std::string in_alt = root + "/alt/SE/se_02.ogg";
    // A second copy under alt gives the same requested name two different answers, depending on
    // the search paths.
    fs::create_directories(root + "/alt/sound/Android/SE");
    const std::string alt_copy = root + "/alt/sound/Android/SE/se_02.ogg";
    std::ofstream(alt_copy) << "ogg";

    files.setSearchPaths({});
    audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f);
    files.setSearchPaths({"alt"});
    audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f);
    // Both copies are gone before the third and fourth plays, so the paths those two send can come
    // only from the lookups remembered by the first and second.
    fs::remove(at_root);
    fs::remove(alt_copy);
    files.setSearchPaths({});
    audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f);
    files.setSearchPaths({"alt"});
    audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f);
    ASSERT_EQ(device.calls.size(), 4u);
    // All plays in this test use the same settings, so the expected lines differ only in the path.
    const std::string tail = " once " + std::to_string(1.0f) + " " + std::to_string(0.0f) + " " + std::to_string(1.0f);
    EXPECT_EQ(device.calls[0], "playEffect " + at_root + tail);
    EXPECT_EQ(device.calls[1], "playEffect " + alt_copy + tail) << "the search folder comes before the root";
    EXPECT_EQ(device.calls[2], "playEffect " + at_root + tail) << "the table, not the disk";
    EXPECT_EQ(device.calls[3], "playEffect " + alt_copy + tail);

    // Another pack: looked up again, and the removed files are missing now.
    files.setAssetRoot(root + "/alt");
    files.setSearchPaths({});
    // The root is now the alt folder, where this name would lead to the removed alt_copy, so the
    // play gives 0. SE/se_02.ogg now lies directly under the root and is found without a search
    // folder.
    EXPECT_EQ(audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_NE(audio.playEffect("SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f), 0u);
    // Five calls after six plays: the missing file never reached the device.
    ASSERT_EQ(device.calls.size(), 5u);
    EXPECT_EQ(device.calls[4], "playEffect " + in_alt + tail);
}

// A long run plays millions of sounds: the record keeps the latest ones only.
TEST_F(AudioTest, RecordKeepsTheLatestRequestsWithinItsLimit) {
    // With the effect below this makes 3 * limit + 8 requests, so more than twice the limit has to
    // be dropped by the end.
    const size_t played = 3 * eng::Audio::kEventLimit + 7;
    // The values run from 0.00 to 0.99 and start again, so neighbouring entries differ and a
    // swapped or skipped one shows.
    for (size_t i = 0; i < played; ++i) audio.setEffectsVolume(static_cast<float>(i % 100) / 100.0f);
    audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f);
    ASSERT_LE(audio.events().size(), eng::Audio::kEventLimit);
    // The lower bound of half the limit leaves the record free to drop old entries in blocks
    // instead of one at a time.
    ASSERT_GE(audio.events().size(), eng::Audio::kEventLimit / 2);
    EXPECT_EQ(audio.events().back().kind, eng::Audio::Event::PlayEffect) << "the newest is kept";
    // The ones before it are the latest volume calls, in order.
    const auto& ev = audio.events();
    const size_t n = ev.size();
    // Walks backwards from the entry before the effect: back = 1 is ev[n - 2], set with i = played
    // - 1, and each further step is one volume call earlier.
    for (size_t back = 1; back < n; ++back) {
        ASSERT_EQ(ev[n - 1 - back].kind, eng::Audio::Event::EffectsVolume);
        ASSERT_FLOAT_EQ(ev[n - 1 - back].value, static_cast<float>((played - back) % 100) / 100.0f) << back;
    }
}

TEST_F(AudioTest, RecordingCanBePausedAndResetRestoresStart) {
    audio.setRecording(false);
    audio.playBackgroundMusic("sound/Android/BGM/menu.ogg", true);
    audio.setEffectsVolume(0.2f);
    EXPECT_TRUE(audio.events().empty());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "state follows requests even when not recording";
    audio.setRecording(true);
    audio.stopAllEffects();
    // Requests made during the pause are not added afterwards; the first entry is the one made
    // after recording went on again.
    ASSERT_EQ(audio.events().size(), 1u);
    EXPECT_EQ(audio.events()[0].kind, eng::Audio::Event::StopEffects);

    audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f);
    // The second effect brings the count past 1, so getting 1 again after the reset shows that the
    // numbering really started over.
    const unsigned before = audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f);
    audio.reset();
    EXPECT_TRUE(audio.events().empty());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio.playEffect("sound/Android/SE/se_02.ogg", false, 1.0f, 0.0f, 1.0f), 1u);
    EXPECT_GT(before, 1u);
}

}  // namespace
