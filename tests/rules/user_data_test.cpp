// The player record in the key-value store: first launch, the 64-bit split,
// partial and damaged records, and the all-or-nothing save.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <string>

#include "app/globals.h"
#include "engine/log.h"
#include "engine/store.h"
#include "rules/user_data.h"
#include "support/game_fixture.h"

namespace {

class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        eng::clearRecordedLog();
        dir = makeTempDir("userdata");
        ASSERT_TRUE(store().open(dir));
        resetGame();
    }
    void TearDown() override {
        store().close();
        removeTree(dir);
        resetGame();
    }
    static eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }

    // Runs SQL on the store file through a second connection.
    void sql(const std::string& text) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store().path().c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err);
        const std::string message = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    bool logMentions(const std::string& word) const {
        for (const std::string& line : eng::recordedLog()) {
            if (line.find(word) != std::string::npos) return true;
        }
        return false;
    }

    std::string dir;
};

TEST_F(UserDataTest, FirstLaunchWritesTheNewRecord) {
    userdata.loadUserData();

    EXPECT_TRUE(store().getBool("entry"));
    struct Key {
        const char* key;
        int64_t value;
    };
    const Key ints[] = {{"Login_Day", -1}, {"Jackpot1", 0},   {"Jackpot2", 5088825}, {"Experience1", 0},
                        {"Experience2", 0}, {"SpinCounter", 0}, {"Coin1", 0},          {"Coin2", 2500000},
                        {"FreeGame", 0},    {"BonusGame", 0},   {"HightGame", 0},      {"LongPic", 0},
                        {"ChargeMoney", 0}};
    for (const Key& k : ints) EXPECT_EQ(store().getInt(k.key, 12345), k.value) << k.key;
    EXPECT_EQ(store().getString("UserName"), "Kanzashi");
    EXPECT_TRUE(store().getBool("SoundEnable"));

    EXPECT_EQ(userdata.coins, 2500000);
    EXPECT_EQ(userdata.jackpot, 5088825);
    EXPECT_EQ(userdata.login_day, -1);
    EXPECT_EQ(userdata.level, 0);
}

TEST_F(UserDataTest, SixtyFourBitAmountsSplitAndJoin) {
    struct Case {
        int64_t value, high, low;
    };
    const Case cases[] = {
        {12345678901, 12, 345678901},
        {999999999, 0, 999999999},
        {1000000000, 1, 0},
        {6500000000, 6, 500000000},
        {-1234567890, -1, -234567890},  // truncating division keeps the sign on both parts
    };
    for (const Case& c : cases) {
        resetGame();
        userdata.coins = c.value;
        userdata.jackpot = c.value;
        userdata.experience = c.value;
        userdata.saveUserData();
        EXPECT_EQ(store().getInt("Coin1"), c.high) << c.value;
        EXPECT_EQ(store().getInt("Coin2"), c.low) << c.value;
        EXPECT_EQ(store().getInt("Jackpot1"), c.high) << c.value;
        EXPECT_EQ(store().getInt("Experience2"), c.low) << c.value;

        resetGame();
        userdata.loadUserData();
        EXPECT_EQ(userdata.coins, c.value);
        EXPECT_EQ(userdata.jackpot, c.value);
        EXPECT_EQ(userdata.experience, c.value);
    }
}

TEST_F(UserDataTest, EveryFieldSurvivesASave) {
    userdata.login_day = 200;
    userdata.jackpot = 7777777;
    userdata.user_name = "Tama 'the cat'";
    userdata.experience = 280;
    userdata.spin_counter = 42;
    userdata.coins = 3;
    userdata.free_game_count = 4;
    userdata.bonus_game_count = 5;
    userdata.high_game_count = 6;
    userdata.long_pic_count = 7;
    userdata.charge_money = 8;
    userdata.sound_enable = false;
    userdata.saveUserData();

    resetGame();
    userdata.loadUserData();
    EXPECT_EQ(userdata.login_day, 200);
    EXPECT_EQ(userdata.jackpot, 7777777);
    EXPECT_EQ(userdata.user_name, "Tama 'the cat'");
    EXPECT_EQ(userdata.experience, 280);
    EXPECT_EQ(userdata.spin_counter, 42);
    EXPECT_EQ(userdata.coins, 3);
    EXPECT_EQ(userdata.free_game_count, 4);
    EXPECT_EQ(userdata.bonus_game_count, 5);
    EXPECT_EQ(userdata.high_game_count, 6);
    EXPECT_EQ(userdata.long_pic_count, 7);
    EXPECT_EQ(userdata.charge_money, 8);
    EXPECT_FALSE(userdata.sound_enable);
    EXPECT_EQ(userdata.level, 1);  // 280 is level 2
}

TEST_F(UserDataTest, LevelFollowsLoadedExperience) {
    struct Case {
        int64_t experience;
        int row;
    };
    // Past the last row's maximum is the top level too.
    const Case cases[] = {{279, 0}, {280, 1}, {4113750385, 92}, {6500000000, 99}, {6795022938, 99}, {7000000000, 99}};
    for (const Case& c : cases) {
        store().setBool("entry", true);
        store().setInt("Experience1", c.experience / 1000000000);
        store().setInt("Experience2", c.experience % 1000000000);
        resetGame();
        userdata.loadUserData();
        EXPECT_EQ(userdata.level, c.row) << "experience " << c.experience;
    }
}

TEST_F(UserDataTest, PartialRecordReadsMissingKeysAsZero) {
    store().setBool("entry", true);
    store().setInt("Coin2", 5);
    store().setInt("SpinCounter", 9);

    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, 5);
    EXPECT_EQ(userdata.spin_counter, 9);
    EXPECT_EQ(userdata.jackpot, 0);
    EXPECT_EQ(userdata.login_day, 0);
    EXPECT_EQ(userdata.user_name, "");
    EXPECT_FALSE(userdata.sound_enable);
    // A record that exists is loaded, not replaced by a new one.
    EXPECT_EQ(store().getInt("Coin2"), 5);
    EXPECT_EQ(store().getInt("Jackpot2", -5), -5);
}

TEST_F(UserDataTest, NoEntryKeyStartsANewRecord) {
    // Keys without "entry" are leftovers: a new record replaces them.
    store().setInt("Coin2", 7);
    store().setBool("entry", false);
    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, 2500000);
    EXPECT_EQ(store().getInt("Coin2"), 2500000);
    EXPECT_TRUE(store().getBool("entry"));
}

TEST_F(UserDataTest, DamagedValuesAreClampedAndLogged) {
    store().setBool("entry", true);
    store().setInt("Coin1", INT64_MAX);
    store().setInt("Coin2", 1);
    store().setInt("Experience1", INT64_MIN);
    store().setInt("SpinCounter", int64_t{1} << 40);
    store().setInt("Login_Day", -(int64_t{1} << 40));

    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, INT64_MAX);
    EXPECT_EQ(userdata.experience, INT64_MIN);
    EXPECT_EQ(userdata.spin_counter, INT_MAX);
    EXPECT_EQ(userdata.login_day, INT_MIN);
    EXPECT_TRUE(logMentions("Coin1"));
    EXPECT_TRUE(logMentions("SpinCounter"));
    EXPECT_TRUE(logMentions("Login_Day"));
}

TEST_F(UserDataTest, UnreadableValuesAreLoggedAndReadAsZero) {
    sql("INSERT INTO kv VALUES('entry', 1), ('Coin1', 0), ('Coin2', 'abc'), ('SpinCounter', NULL),"
        "('SoundEnable', 'loud'), ('FreeGame', 3);");

    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, 0);
    EXPECT_EQ(userdata.spin_counter, 0);
    EXPECT_FALSE(userdata.sound_enable);
    EXPECT_EQ(userdata.free_game_count, 3);
    EXPECT_TRUE(logMentions("key Coin2 holds 'abc', not an integer; read as 0"));
    EXPECT_TRUE(logMentions("key SpinCounter holds NULL, not an integer; read as 0"));
    EXPECT_TRUE(logMentions("key SoundEnable holds 'loud', not a boolean; read as false"));
    // A missing key is a partial record, not damage.
    EXPECT_FALSE(logMentions("Jackpot1"));
    EXPECT_FALSE(logMentions("FreeGame"));
}

TEST_F(UserDataTest, FailedSaveLeavesThePreviousRecordWhole) {
    userdata.coins = 1000000001;  // Coin1 1, Coin2 1
    userdata.jackpot = 2000000002;
    userdata.spin_counter = 1;
    userdata.saveUserData();

    // Make the write of "Coin2" fail halfway through the next save: saved
    // key by key, the file would pair the new "Coin1" with the old "Coin2".
    sql("CREATE TRIGGER cut_save BEFORE UPDATE ON kv WHEN NEW.key = 'Coin2' "
        "BEGIN SELECT RAISE(ABORT, 'cut'); END;");
    userdata.coins = 3000000003;
    userdata.jackpot = 4000000004;
    userdata.spin_counter = 2;
    userdata.saveUserData();
    sql("DROP TRIGGER cut_save;");

    EXPECT_EQ(store().getInt("Coin1"), 1);
    EXPECT_EQ(store().getInt("Coin2"), 1);
    EXPECT_EQ(store().getInt("Jackpot1"), 2);
    EXPECT_EQ(store().getInt("Jackpot2"), 2);
    EXPECT_EQ(store().getInt("SpinCounter"), 1);
    EXPECT_TRUE(logMentions("save failed"));

    resetGame();
    userdata.loadUserData();
    EXPECT_EQ(userdata.coins, 1000000001);
}

}  // namespace
