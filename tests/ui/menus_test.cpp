// Scenario tests of the menu screens, through the headless game: the lobby's
// locks, the bet panel, the login roulette and the coin shop with purchase
// events from the scriptable fake service.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/backends/headless/headless_backend.h"
#include "engine/director.h"
#include "engine/extra_nodes.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "rules/game_clock.h"
#include "rules/game_tables.h"
#include "rules/number_text.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "services/fake_purchase.h"
#include "services/local_purchase.h"
#include "services/web_page.h"
#include "support/game_fixture.h"
#include "ui/charge_menu.h"
#include "ui/menu_button.h"
#include "ui/login_bonus.h"
#include "ui/message_box.h"
#include "ui/slot_select.h"
#include "ui/ui_layer.h"

namespace {

// Walks the headless game into a menu screen and checks the node tree, the game's globals and the
// saved store file. Menus marks the day's bonus as had so that launches go straight to the lobby,
// while the roulette tests launch by themselves to keep it. Shop puts in a fake purchase service,
// which has to be installed after each reset of the world and before the launch. Tests of lasting
// effects finish the session and launch again on the same save folder.
constexpr int kYear = 2026, kMonth = 6, kDay = 15;

// The day matches the one launchToLobby writes into the record, which is what makes the game take
// the bonus as already had.
LaunchOptions onTheDay(uint32_t seed = 5) {
    LaunchOptions o;
    o.setDate(kYear, kMonth, kDay);
    o.setSeed(seed);
    return o;
}

std::string storePath(const std::string& dir) { return dir + "/store.db"; }

// The balance is stored as two numbers, billions in Coin1 and the rest in Coin2: 4 and 294967301
// make 4294967301. It gives -1 when either is missing, so an absent record does not pass for an
// empty purse.
long long storeCoins(const std::string& dir) {
    bool f1 = false, f2 = false;
    const long long high = readStoreInt(storePath(dir), "Coin1", f1);
    const long long low = readStoreInt(storePath(dir), "Coin2", f2);
    return f1 && f2 ? high * 1000000000LL + low : -1;
}

// Runs SQL on a store file through a connection of its own (the game keeps its own open).
void runSql(const std::string& db_path, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err);
    // SQLite allocates the message, and it stays null on success. It is copied before being freed
    // so that the assertion can still print it.
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    // Checked last because a failing ASSERT returns at once, which would skip the free and the
    // close above.
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Finds a piece of a line anywhere in the recorded log. Lines from earlier steps count too, so
// clear the log first when the message could already be there.
bool logHas(const std::string& text) {
    for (const std::string& line : eng::recordedLog()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

class Menus : public GameFixture {
protected:
    // Launches with today's bonus already had, at level row `row`, and runs
    // to the lobby.
    void launchToLobby(int row = 0, LaunchOptions opt = onTheDay()) {
        launch(opt);
        // Written after the launch, which has loaded the record, and before the tap that leaves
        // the title. With today's date in place the game skips the roulette.
        userdata.login_day = dayOfYear(kYear, kMonth, kDay);
        userdata.login_year = kYear;
        // The level is set through experience: the lowest experience of the row is stored and
        // updateExpToLevel works the level out from it, so the two agree.
        userdata.experience = getLevelExp1(row);
        userdata.updateExpToLevel();
        steps(5);
        session.tap(10, 10);
        ASSERT_TRUE(stepUntilMode(kModeLobby, 400));
        steps(2);
    }
    eng::Node* lobby(const std::string& path) { return findChildPath(Slot::getSelectLayer(), path); }
};

// --- lobby ------------------------------------------------------------------------------------
// The build's asset pack with a data folder of its own, to edit: every other
// entry is a link to the pack.
class OwnDataPack {
public:
    // Copies the data folder and links the rest, so edits stay in the temporary folder and the
    // build's pack, which other tests share, is not touched.
    OwnDataPack() : dir_(makeTempDir("own_data_pack")) {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& e : fs::directory_iterator(SLOT_TEST_ASSET_DIR)) {
            const fs::path to = fs::path(dir_) / e.path().filename();
            if (e.path().filename() == "data") fs::copy(e.path(), to, fs::copy_options::recursive);
            else fs::create_symlink(e.path(), to);
        }
    }
    ~OwnDataPack() { removeTree(dir_); }
    const std::string& dir() const { return dir_; }
    // Machine 1's five-of-a-kind pay of symbol 1, per coin of line bet.
    void setKanzashiFiveOfSymbol1(long long coin) {
        const std::string file = dir_ + "/data/kanzashi/payout_1.xml";
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        size_t at = 0;
        // Each find starts behind the tag found before, and the 6 is the length of "<coin>". After
        // five rounds at stands on the first digit of the fifth amount, and the text up to the
        // closing tag is replaced.
        for (int i = 0; i < 5; ++i) at = text.find("<coin>", at) + 6;  // the first symbol's fifth count
        const size_t end = text.find("</coin>", at);
        text.replace(at, end - at, std::to_string(coin));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when the game next reads it.
        std::ofstream(file, std::ios::trunc) << text;
    }

private:
    std::string dir_;
};

// A pay table whose largest spin total does not fit the pay total (30,000,000
// coins for five of symbol 1 pass 2^31 even at machine 1's lowest bet, 100
// coins a line) cannot be played: the lobby keeps the machine shut and says
// so, and a table that turns so between the lobby and the machine sends the
// machine back before any spin. Nothing is charged either way.
TEST_F(Menus, AMachineWhosePayTableOverflowsDoesNotOpen) {
    OwnDataPack pack;
    pack.setKanzashiFiveOfSymbol1(30000000);
    LaunchOptions o = onTheDay();
    o.asset_dir = pack.dir();
    launchToLobby(0, o);
    const int64_t coins = userdata.coins;
    const int spins = userdata.spin_counter;
    // Cleared right before the press so that the count of refusals below covers this one attempt.
    eng::clearRecordedLog();
    ASSERT_TRUE(chooseMachine(1, 0));
    steps(2);
    eng::Node* box = Slot::getSlotScene()->getChildByName(kMessageBoxName);
    ASSERT_NE(box, nullptr) << "the player is told";
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_bet_scene"), nullptr) << "no bet panel";
    // Counts lines that hold both the file name and the reason. Exactly one is expected, so a
    // check that reported twice for a single press would fail too.
    int refusals = 0;
    for (const std::string& line : eng::recordedLog()) {
        refusals += line.find("data/kanzashi/payout_1.xml: largest spin total") != std::string::npos &&
                    line.find("does not fit") != std::string::npos;
    }
    EXPECT_EQ(refusals, 1);
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_yes_btn"));
    // Time for a delayed opening to show itself. The mode at the end could hide a short visit to
    // the machine, hence the sawMode check as well.
    steps(200);
    EXPECT_EQ(mode(), kModeLobby);
    EXPECT_FALSE(sawMode(kModeMachine1Init));

    // Good data at the press, the overflow by the time the machine opens.
    pack.setKanzashiFiveOfSymbol1(10);
    ASSERT_TRUE(chooseMachine(1, 0));
    ASSERT_NE(Slot::getSlotScene()->getChildByName("id_bet_scene"), nullptr) << "good data: the bet panel opens";
    // The panel is open, so the check at the press has passed with good data. Changing the file
    // now leaves just the machine's own opening to find the overflow.
    pack.setKanzashiFiveOfSymbol1(30000000);
    // The mode is still the lobby here, so waiting for the lobby alone would succeed at once.
    // Seeing the machine's init mode first makes the next wait mean a real return.
    ASSERT_TRUE(stepUntil([&] { return sawMode(kModeMachine1Init); }, 400));
    ASSERT_TRUE(stepUntilMode(kModeLobby, 400)) << "the machine goes back without playing";
    EXPECT_EQ(userdata.coins, coins);
    EXPECT_EQ(userdata.spin_counter, spins);
}


// One level row and what the lobby should show for it. Rows count from 0 while the player sees row
// + 1, so row 8 reads "9 / 10" and row 9 opens machine 2.
struct LockCase {
    int row;            // stored level row
    bool nangoku_open;  // machine 2 is a button
    bool sengoku_open;
    const char* nangoku_text;  // progress text while locked
    const char* sengoku_text;
};

class LobbyLocks : public Menus, public ::testing::WithParamInterface<LockCase> {};

// Counts the lit star picture by its exact name, while stars() accepts the whole family by prefix.
// Together they give lit out of total.
int litStars(eng::Node* machine) {
    int lit = 0;
    for (eng::Node* c : machine->getChildren()) {
        if (auto* s = dynamic_cast<eng::Sprite*>(c)) lit += s->getPictureName() == "level_star1_1.png" ? 1 : 0;
    }
    return lit;
}
int stars(eng::Node* machine) {
    int n = 0;
    for (eng::Node* c : machine->getChildren()) {
        // rfind with position 0 can match just at the start, so this is a test for the prefix.
        if (auto* s = dynamic_cast<eng::Sprite*>(c)) n += s->getPictureName().rfind("level_star1_", 0) == 0 ? 1 : 0;
    }
    return n;
}
// Takes the first label among the direct children, which on a locked card is the progress text,
// and gives an empty string when there is none.
std::string progressText(eng::Node* machine) {
    for (eng::Node* c : machine->getChildren()) {
        if (auto* l = dynamic_cast<eng::Label*>(c)) return l->getString();
    }
    return "";
}

TEST_P(LobbyLocks, MachinesOpenAtShownLevels10And20) {
    const LockCase& c = GetParam();
    launchToLobby(c.row);
    const struct {
        const char* name;
        bool open;
        const char* text;
        // The number of stars on a locked card, equal to the shown level that opens the machine.
        int goal;
    } machines[] = {{"id_spin_btn2", c.nangoku_open, c.nangoku_text, 10}, {"id_spin_btn3", c.sengoku_open, c.sengoku_text, 20}};
    for (const auto& m : machines) {
        eng::Node* node = lobby(m.name);
        ASSERT_NE(node, nullptr) << m.name;
        if (m.open) {
            EXPECT_EQ(node->kind(), eng::NodeKind::Menu) << m.name << " at row " << c.row;
            // An open card's lower panel names its theme in two lines.
            for (const char* line : {"id_theme_line1", "id_theme_line2"}) {
                auto* l = dynamic_cast<eng::Label*>(findChildPath(node, line));
                // The theme lines may hang on the card itself or one level down, inside the menu's
                // single item, so both places are tried before the label counts as missing.
                if (!l && node->getChildrenCount() == 1) l = dynamic_cast<eng::Label*>(findChildPath(node->getChildren()[0], line));
                ASSERT_NE(l, nullptr) << m.name << " has no " << line;
                EXPECT_FALSE(l->getString().empty()) << m.name << " " << line;
                EXPECT_TRUE(l->isVisibleInTree()) << m.name << " " << line;
            }
            continue;
        }
        // A locked card keeps that space for its stars.
        EXPECT_EQ(findChildPath(node, "id_theme_line1"), nullptr) << m.name << " at row " << c.row;
        ASSERT_EQ(node->kind(), eng::NodeKind::Sprite) << m.name << " at row " << c.row << " should be locked";
        EXPECT_EQ(node->getColor().r, 128);
        EXPECT_EQ(progressText(node), m.text);
        EXPECT_EQ(stars(node), m.goal);
        // At row 8 both locked cards have 9 lit stars, one of 10 and the other of 20.
        EXPECT_EQ(litStars(node), c.row + 1) << "lit stars = the shown level";
    }
    // A press on a locked machine does nothing; an open one opens the panel.
    session.tap(0.8f * display_size_w, 0.5f * display_size_h);
    steps(2);
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_bet_scene") != nullptr, c.sengoku_open);
    EXPECT_EQ(slot_type_id, c.sengoku_open ? 3 : 0);
}

// The rows stand on both sides of each threshold: 8 and 9 around shown level 10, 18 and 19 around
// shown level 20.
INSTANTIATE_TEST_SUITE_P(Rows, LobbyLocks,
                         ::testing::Values(LockCase{8, false, false, "9 / 10", "9 / 20"},
                                           LockCase{9, true, false, "", "10 / 20"},
                                           LockCase{18, true, false, "", "19 / 20"},
                                           LockCase{19, true, true, "", ""}),
                         [](const auto& info) { return "Row" + std::to_string(info.param.row); });

TEST_F(Menus, MoreGamesTogglesTheConfiguredPage) {
    launchToLobby();
    auto& backend = static_cast<eng::HeadlessBackend&>(*eng::Director::instance().getBackend());
    // Taken before the press so that the test asks for exactly one more page, whatever was opened
    // earlier.
    const size_t opened = backend.webPages().size();
    slotselect.pushMoreBtn();
    auto* view = dynamic_cast<eng::WebView*>(lobby("id_web_view"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getURL(), webPages().moreGamesAddress());
    ASSERT_EQ(backend.webPages().size(), opened + 1);
    EXPECT_EQ(backend.webPages().back(), webPages().moreGamesAddress());
    // The view takes the taps that would reach the machines below.
    session.tap(0.2f * display_size_w, 0.5f * display_size_h);
    steps(2);
    EXPECT_EQ(slotselect.select_status, kSelectWaiting);
    slotselect.pushMoreBtn();
    steps(1);
    EXPECT_EQ(lobby("id_web_view"), nullptr);
    EXPECT_FALSE(slotselect.web_flag);
}

TEST_F(Menus, WebViewRefusesAnyOtherAddress) {
    launchToLobby();
    for (const std::string& configured : {std::string("file:///etc/passwd"), std::string("")}) {
        // Replaces the page service with one that is configured to a refused address. The button
        // then still creates its view, but the view stays without a URL.
        installWebPages(std::make_unique<FakeWebPages>(configured));
        eng::clearRecordedLog();
        slotselect.pushMoreBtn();
        auto* view = dynamic_cast<eng::WebView*>(lobby("id_web_view"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getURL(), "") << "loaded \"" << configured << "\"";
        EXPECT_TRUE(logHas("web view: refused address")) << configured;
        // The button is a toggle, so this press closes the view and lets the next round create a
        // new one.
        slotselect.pushMoreBtn();
    }
    LocalWebPages local;
    auto view = eng::WebView::create();
    // The local service refuses an address that is not its own even when asked directly, and
    // leaves the view untouched.
    EXPECT_FALSE(local.load(*view, "https://elsewhere.example/"));
    EXPECT_EQ(view->getURL(), "");
}

// --- bet panel ----------------------------------------------------------------------------------

TEST_F(Menus, BetPanelChoiceReachesTheMachine) {
    const struct {
        int machine;
        int bet;
        const char* amount;  // the chosen row's spin cost
    } cases[] = {{1, 0, "$ 5,000"}, {2, 2, "$ 40,000"}, {3, 4, "$ 320,000"}};
    // Row 19 is the lowest that opens all three machines.
    launchToLobby(19);
    for (const auto& c : cases) {
        session.tap((c.machine == 1 ? 0.2f : c.machine == 2 ? 0.5f : 0.8f) * display_size_w, 0.5f * display_size_h);
        steps(2);
        eng::Node* panel = Slot::getSlotScene()->getChildByName("id_bet_scene");
        ASSERT_NE(panel, nullptr);
        bool shown = false;
        for (eng::Node* n : panel->getChildren()) {
            if (auto* l = dynamic_cast<eng::Label*>(n)) shown = shown || l->getString() == c.amount;
        }
        EXPECT_TRUE(shown) << c.amount << " on the panel of machine " << c.machine;
        // Rows are 44 points apart, and bet 0 lies 1.5 rows above the middle, less 5 points. The
        // offsets from the centre are +61 for bet 0, -27 for bet 2 and -115 for bet 4.
        session.tap(center_pos_x + 60.0f, center_pos_y - (static_cast<float>(c.bet) - 1.5f) * 44.0f - 5.0f);
        const int play = kMachineModeTbl[c.machine].play;
        ASSERT_TRUE(stepUntilMode(play, 600)) << "machine " << c.machine;
        EXPECT_EQ(bet_coin_id, c.bet);
        // The panel's rate has to match the table for the same machine and bet, so the choice is
        // checked in the panel as well as in bet_coin_id.
        EXPECT_EQ(slotselect.betselect.bet_rate, getBetRate(c.machine, c.bet));
        EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_bet_scene"), nullptr) << "closed with the lobby";
        ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
        ASSERT_TRUE(stepUntilMode(kModeLobby, 200));
        steps(2);
    }
}

TEST_F(Menus, BetPanelDismissedOutsideThePlateOnly) {
    launchToLobby();
    // A value other than the default, so that a dismissal that reset or changed the bet would be
    // noticed.
    bet_coin_id = 2;
    session.tap(0.2f * display_size_w, 0.5f * display_size_h);
    steps(2);
    ASSERT_NE(Slot::getSlotScene()->getChildByName("id_bet_scene"), nullptr);
    session.tap(center_pos_x - 100.0f, center_pos_y + 40.0f);  // on the plate, beside the rows
    steps(2);
    EXPECT_NE(Slot::getSlotScene()->getChildByName("id_bet_scene"), nullptr) << "a tap on the plate does nothing";
    session.tap(4, 4);
    steps(2);
    EXPECT_EQ(Slot::getSlotScene()->getChildByName("id_bet_scene"), nullptr);
    EXPECT_EQ(bet_coin_id, 2);
    EXPECT_FALSE(slotselect.close_flag);
    // A fresh panel after the next press.
    session.tap(0.2f * display_size_w, 0.5f * display_size_h);
    steps(2);
    EXPECT_NE(Slot::getSlotScene()->getChildByName("id_bet_scene"), nullptr);
    EXPECT_FALSE(slotselect.betselect.select_flag);
}

// --- login roulette --------------------------------------------------------------------------------

TEST(LoginPrize, ThreeFacesGiveTheirRow) {
    // Position does not matter, just which faces are equal: {3, 5, 3} pays the pair of threes,
    // 45000, and {4, 1, 1} the pair of ones, 75000. Three different faces pay the lowest prize,
    // 25000, and three equal ones pay by their face.
    const struct {
        int r[3];
        uint32_t prize;
    } cases[] = {{{3, 5, 3}, 45000},  {{2, 2, 2}, 250000}, {{1, 4, 6}, 25000}, {{6, 1, 6}, 30000},
                 {{1, 1, 1}, 500000}, {{5, 5, 4}, 35000},  {{4, 1, 1}, 75000}, {{6, 6, 6}, 100000}};
    for (const auto& c : cases) {
        EXPECT_EQ(loginPrizeFor(c.r), c.prize) << c.r[0] << c.r[1] << c.r[2];
    }
}

TEST_F(Menus, LoginRouletteCreditsAndSavesItsPrizeWhenDrawn) {
    launch(onTheDay(11));
    const int64_t before = userdata.coins;
    steps(5);
    session.tap(10, 10);
    ASSERT_TRUE(stepUntilMode(kModeLogin, 400));
    steps(3);
    EXPECT_EQ(userdata.login_day, kNewLoginDay) << "the new day waits for the draw";
    session.tap(center_pos_x, center_pos_y);
    // Stops at the first spinning state. The prize must already be in the purse and in the store
    // file here, so that ending the game during the animation neither loses it nor allows a second
    // draw.
    ASSERT_TRUE(stepUntil([] { return loginbonus.bonus_status == kLoginSpin1; }, 10));
    // Drawn, credited and saved with the day before any ring has moved.
    EXPECT_EQ(loginbonus.bonus_coin, loginPrizeFor(loginbonus.roulette_result));
    EXPECT_EQ(userdata.coins, before + loginbonus.bonus_coin);
    EXPECT_EQ(storeCoins(save_dir), before + loginbonus.bonus_coin);
    bool found = false;
    EXPECT_EQ(readStoreInt(storePath(save_dir), "Login_Day", found), dayOfYear(kYear, kMonth, kDay));
    EXPECT_EQ(readStoreInt(storePath(save_dir), "Login_Year", found), kYear);

    ASSERT_TRUE(stepUntil([] { return loginbonus.bonus_status == kLoginResult; }, 400));
    eng::Node* root = Slot::getLoginBonusLayer();
    for (int r = 0; r < kLoginRings; ++r) {
        const std::string ring = "id_roulette" + std::to_string(r + 1);
        // Six faces share the circle, 60 degrees each, and face 1 rests at 0. Face 4, for example,
        // rests at (4 - 1) * 60 = 180.
        EXPECT_EQ(root->getChildByName(ring)->getRotation(), (loginbonus.roulette_result[r] - 1) * 60.0f) << ring;
    }
    const int glow = loginbonus.glow_object_no;
    ASSERT_GE(glow, 0);
    EXPECT_EQ(obj[glow].script_no, 28u);
    // Taps at the end credit nothing more; the glow ends while its node is there.
    for (int i = 0; i < 3; ++i) {
        session.tap(center_pos_x, center_pos_y);
        step();
        // After the first tap the layer still exists, and the glow must have ended or be ending by
        // then. Its node goes with the layer, so a later end would leave the script without it.
        if (i == 0) {
            EXPECT_TRUE(loginbonus.getCloseFlag());
            EXPECT_TRUE(!obj[glow].active_flag || obj[glow].step_no == kObjectStepEnd);
            EXPECT_NE(Slot::getLoginBonusLayer(), nullptr);
        }
    }
    const uint32_t prize = loginbonus.bonus_coin;
    EXPECT_EQ(userdata.coins, before + prize);
    ASSERT_TRUE(stepUntilMode(kModeLobby, 200));

    // The same day again: straight to the lobby, and the prize stayed.
    relaunch(onTheDay(11));
    EXPECT_EQ(userdata.coins, before + prize);
    steps(5);
    session.tap(10, 10);
    ASSERT_TRUE(stepUntilMode(kModeLobby, 400));
    EXPECT_FALSE(sawMode(kModeLoginStart));
}

// Entries last used at quick pace (four script steps a frame) are free
// again; the screens' own scripts started in them run one step a frame.
void leaveQuickPaceInFreeEntries() {
    for (Effect& e : effect) {
        // Entries in use are left alone, because changing their pace would disturb scripts that
        // are already running.
        if (!e.active_flag) e.steps = 4;
    }
    for (ObjectItem& o : obj) {
        if (!o.active_flag) o.steps = 4;
    }
}

TEST_F(Menus, LoginScriptsAndTheMeterRunAtNormalPaceInEntriesLastUsedQuick) {
    launch(onTheDay(11));
    steps(5);
    // Done just before the screen appears, so the scripts it starts take over entries with the old
    // pace in them. A start that failed to set the pace would run four steps a frame.
    leaveQuickPaceInFreeEntries();
    session.tap(10, 10);
    ASSERT_TRUE(stepUntilMode(kModeLogin, 400));
    steps(2);
    // The prompt swings 2 degrees a frame.
    const Effect& prompt = effect[loginbonus.start_effect_no];
    ASSERT_TRUE(prompt.active_flag);
    ASSERT_EQ(prompt.script_no, 64u);
    eng::Node* home = Slot::getLoginBonusLayer()->getChildByName(prompt.sprite_name);
    ASSERT_NE(home, nullptr);
    const float before = home->getChildByName("text")->getRotation();
    step();
    // The absolute difference is used because the prompt swings both ways. At the leftover pace it
    // would turn farther than 2 degrees in a frame.
    EXPECT_FLOAT_EQ(std::fabs(home->getChildByName("text")->getRotation() - before), 2.0f) << "degrees a frame";

    // The glow brightens 30 a frame from the frame after the tap's.
    leaveQuickPaceInFreeEntries();
    session.tap(center_pos_x, center_pos_y);
    eng::Node* login = Slot::getLoginBonusLayer();
    // The first step handles the tap and shows the glow at 0, and each later one adds 30. With
    // four script steps a frame it would gain 120 at a time.
    for (int opacity : {0, 30, 60, 90}) {
        step();
        eng::Node* glow = login->getChildByName("id_roulette_eff1");
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(static_cast<int>(glow->getOpacity()), opacity) << "glow opacity";
    }
    ASSERT_TRUE(stepUntil([] { return loginbonus.bonus_status == kLoginResult; }, 400));
    session.tap(center_pos_x, center_pos_y);
    ASSERT_TRUE(stepUntilMode(kModeLobby, 200));

    // The HUD's meter fills over its 60 frames.
    leaveQuickPaceInFreeEntries();
    ASSERT_TRUE(openMachineFromLobby(1));
    ASSERT_GE(uilayer.exp_object_no, 0);
    // A reference into the pool, so step_no below is the live value after each frame. The meter
    // rests in step 1 and fills in step 2.
    const ObjectItem& meter = obj[uilayer.exp_object_no];
    ASSERT_EQ(meter.script_no, static_cast<unsigned>(kObjExperienceMeter));
    ASSERT_TRUE(stepUntil([&] { return meter.step_no == 1; }, 200)) << "the meter never rests";
    userdata.experience += 3;
    uilayer.updateGameLevel();
    int fill = 0;
    // This step takes the meter from rest into its fill. Without it the loop would still see step
    // 1 and end with a count of 0. The limit of 200 ends a fill that never stops.
    step();
    while (meter.step_no == 2 && fill < 200) {
        ++fill;
        step();
    }
    EXPECT_EQ(fill, 61) << "frames in the meter's fill: its 60, then the one that rests it";
}

// The comparisons are strict, so boxes that merely touch do not overlap: one that ends at x = 10
// and one that starts at x = 10 are apart.
bool overlaps(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Once the prize shows the screen says a tap collects it, and the result
// dice land beside the prize table, never on it.
TEST_F(Menus, LoginResultSaysTapToCollectWithItsPrizeAndKeepsItsDiceOffTheTable) {
    launch(onTheDay(11));
    steps(5);
    session.tap(10, 10);
    ASSERT_TRUE(stepUntilMode(kModeLogin, 400));
    steps(3);
    session.tap(center_pos_x, center_pos_y);
    ASSERT_TRUE(stepUntil([] { return loginbonus.bonus_status == kLoginResult; }, 400));
    eng::Node* root = Slot::getLoginBonusLayer();
    int frames = 0;
    // Steps a frame at a time and checks in each one that the prompt has not come before the
    // prize. When the loop ends the prize has just appeared, and the prompt must be there in the
    // same frame.
    while (!root->getChildByName("id_bonus_coin")) {
        ASSERT_EQ(root->getChildByName("id_tap_collect"), nullptr) << "asks for the tap before the prize shows";
        ASSERT_LT(++frames, 200) << "the prize never shows";
        step();
    }
    const auto* collect = dynamic_cast<const eng::Label*>(root->getChildByName("id_tap_collect"));
    ASSERT_NE(collect, nullptr) << "the prize shows without saying what to do";
    EXPECT_EQ(collect->getString(), "TAP TO COLLECT");
    steps(40);  // the dice have grown to their size
    const eng::Node* table = root->getChildByName("id_prize_table");
    ASSERT_NE(table, nullptr);
    for (int d = 0; d < kLoginRings; ++d) {
        // The screen keeps the dice as numbers into the effect pool. The entry names its sprite,
        // and the sprite is then looked up on the login layer.
        const Effect& die = effect[loginbonus.dice_effect_no[d]];
        ASSERT_EQ(die.script_no, 65u);
        const eng::Node* sprite = root->getChildByName(die.sprite_name);
        ASSERT_NE(sprite, nullptr) << "die " << d;
        EXPECT_FALSE(overlaps(sprite->getBoundingBox(), table->getBoundingBox()))
            << "die " << d << " at x " << sprite->getPositionX() << " lies on the prize table";
    }
    session.tap(center_pos_x, center_pos_y);
    ASSERT_TRUE(stepUntilMode(kModeLobby, 200));
}

TEST_F(Menus, LoginRouletteDrawIsTheSeedsAndRingsStopInOrder) {
    int results[2][3] = {};
    for (int run = 0; run < 2; ++run) {
        relaunch(onTheDay(21));
        steps(5);
        session.tap(10, 10);
        ASSERT_TRUE(stepUntilMode(kModeLogin, 400));
        session.tap(center_pos_x, center_pos_y);
        step();
        // Frames from the tap until each ring's highlight shows.
        int frame = 0, stop[3] = {};
        // Listed in the order in which the rings stop, which runs against the numbers in the
        // names: id_stop_eff3 lights first.
        const char* names[3] = {"id_stop_eff3", "id_stop_eff2", "id_stop_eff1"};
        while (loginbonus.bonus_status != kLoginResult && frame < 500) {
            step();
            ++frame;
            for (int r = 0; r < 3; ++r) {
                eng::Node* n = Slot::getLoginBonusLayer()->getChildByName(names[r]);
                // Keeps just the first frame in which a highlight shows, with 0 meaning not yet
                // seen. Later frames must not overwrite it, since a highlight may stay visible.
                if (!stop[r] && n->isVisible()) stop[r] = frame;
            }
        }
        EXPECT_EQ(stop[1] - stop[0], 41) << "ring 2 stops 41 frames after ring 1";
        EXPECT_EQ(stop[2] - stop[1], 92) << "ring 3 92 frames after ring 2";
        for (int r = 0; r < 3; ++r) results[run][r] = loginbonus.roulette_result[r];
        // The draw was saved with its day, so a second run on the same folder would skip the
        // roulette. A fresh folder gives both runs the same start.
        removeTree(save_dir);
        save_dir = makeTempDir("save");
    }
    for (int r = 0; r < 3; ++r) EXPECT_EQ(results[0][r], results[1][r]) << "the same seed draws the same faces";
}

// --- coin shop -------------------------------------------------------------------------------------

class Shop : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        SetUpService();
    }
    // After every reset of the world, which puts the local store back.
    void SetUpService() {
        // Ownership goes to the installed service and the fixture keeps a plain pointer to it.
        // That pointer is good until the service is replaced, so SetUpService must run again after
        // each reset.
        auto fake = std::make_unique<FakePurchaseService>();
        service = fake.get();
        installPurchaseService(std::move(fake));
    }
    // Lobby, machine 1, then the shop from the HUD (sale: a spin short of coins).
    void openShop(bool sale) {
        launchToLobby();
        ASSERT_TRUE(openMachineFromLobby(1));
        if (sale) {
            // Sets the flag that a spin short of coins would set, and the game then opens the shop
            // in sale mode by itself within a few frames.
            coin_charge_flag = true;
        } else {
            ASSERT_TRUE(session.press("id_ui_layer/id_coin_btn"));
        }
        ASSERT_TRUE(stepUntilMode(kModeShop, 5));
    }
    long frameNow() const { return session.frame(); }
    // The game is closed and launched again, and the store hands it what it
    // still holds unfinished.
    void relaunchWithUnfinished(const std::vector<PurchaseProduct>& due) {
        // The order matters. The session ends first so that its closing save is written, then the
        // world is reset, and the new fake goes in before the launch so that the game registers
        // with it. The redelivery is set two frames ahead and the four steps run past it.
        session.finish();
        resetWorld();
        modes.clear();
        SetUpService();
        service->unfinished = due;
        launch(onTheDay());
        service->redeliverUnfinishedAt(frameNow() + 2);
        steps(4);
    }
    // The HUD's "+N" of a purchase; empty when none shows.
    static std::string addedCoinsShown() {
        // An added-coins label that is hidden or fully faded counts as not shown, so the tests see
        // the end of the show even if the node is still there.
        const auto* label =
            dynamic_cast<const eng::Label*>(findChildPath(Slot::getSlotScene(), "id_ui_layer/id_shop_added"));
        return label && label->isVisible() && label->getOpacity() > 0 ? label->getString() : "";
    }
    FakePurchaseService* service = nullptr;
};

TEST_F(Shop, RegistersAsTheServicesListenerAtStart) {
    launch(onTheDay());
    // The game must hand its charge menu to the service at launch and not when the shop first
    // opens, since a purchase can arrive before that.
    EXPECT_EQ(service->listener(), &chargemenu);
    EXPECT_TRUE(service->debug);
    EXPECT_EQ(service->init_count, 1);
}

TEST_F(Shop, OpensFromTheHudOrInSaleModeWithTheirProductNames) {
    for (bool sale : {false, true}) {
        session.finish();
        resetWorld();
        SetUpService();
        openShop(sale);
        eng::Node* shop = Slot::getCoinChargeLayer();
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getChildByName("id_sale_text") != nullptr, sale);
        EXPECT_EQ(shop->getChildByName("id_50per") != nullptr, sale);
        // Presses each pack once from the top, at offsets +61, +17, -27, -71 and -115 from the
        // centre. The recorded requests therefore come in the order of the lists below.
        for (int i = 0; i < kChargePacks; ++i) {
            session.tap(center_pos_x + 60.0f, center_pos_y - (static_cast<float>(i) - 1.5f) * 44.0f - 5.0f);
            step();
        }
        const std::vector<std::string> normal = {"150,000Coins", "562,500Coins", "1,500,000Coins", "4,687,500Coins",
                                                 "11,250,000Coins"};
        // Each sale name holds one and a half times the normal amount: 150,000 becomes 225,000 and
        // 11,250,000 becomes 16,875,000.
        const std::vector<std::string> sold = {"225,000Coins", "843,750Coins", "2,250,000Coins", "7,031,250Coins",
                                               "16,875,000Coins"};
        EXPECT_EQ(service->requests, sale ? sold : normal);
        // Packs count from 1, and the last one pressed stays selected.
        EXPECT_EQ(chargemenu.buy_index, 5);
        EXPECT_EQ(mode(), kModeShop) << "a press alone changes nothing";
        session.tap(4, 4);
        step();
        EXPECT_EQ(mode(), kModeMachine1);
        EXPECT_FALSE(chargemenu.sale_flag);
        EXPECT_FALSE(coin_charge_flag);
    }
}

// A product name with the coins it credits and the dollars it adds to charge_money. A sale name
// adds as many dollars as the normal pack of its size.
struct PackCase {
    const char* name;
    int64_t coins;
    int dollars;
};

class ShopSuccess : public Shop, public ::testing::WithParamInterface<PackCase> {};

TEST_P(ShopSuccess, CreditsTheNamedPackOnceAndSavesAtOnce) {
    const PackCase& c = GetParam();
    openShop(/*sale=*/false);
    const int64_t coins = userdata.coins;
    const int money = userdata.charge_money;
    session.tap(center_pos_x + 60.0f, center_pos_y + 61.0f);  // pack 1 pressed; the event names its own
    step();
    // Leaves a few frames before the event, so the balance can be checked unchanged on the frame
    // before and credited on the frame itself. The repeat carries the same transaction id and
    // comes one frame later.
    const long at = frameNow() + 3;
    service->successAt(at, c.name, "t-1");
    service->successAt(at + 1, c.name, "t-1");  // the store repeats itself
    while (frameNow() < at - 1) step();
    EXPECT_EQ(userdata.coins, coins);
    step();  // frame `at`: delivered before the update
    EXPECT_EQ(userdata.coins, coins + c.coins);
    EXPECT_EQ(userdata.charge_money, money + c.dollars);
    EXPECT_EQ(storeCoins(save_dir), coins + c.coins) << "saved with the credit";
    EXPECT_TRUE(chargemenu.close_flag || mode() != kModeShop);
    steps(3);
    EXPECT_EQ(mode(), kModeMachine1) << "the shop closes after a success";
    EXPECT_EQ(userdata.coins, coins + c.coins) << "the repeated event credited again";
    EXPECT_TRUE(logHas("credited already"));
    // The repeat is not credited but is finished all the same, because a store goes on delivering
    // what has not been finished.
    EXPECT_EQ(service->finished, (std::vector<std::string>{"t-1", "t-1"})) << "saved, then finished, both times";
    EXPECT_EQ(addedCoinsShown(), "+" + convertNumber(static_cast<uint32_t>(c.coins)))
        << "the coins the purchase added, over the machine";
}

INSTANTIATE_TEST_SUITE_P(TenNames, ShopSuccess,
                         ::testing::Values(PackCase{"150,000Coins", 150000, 1}, PackCase{"562,500Coins", 562500, 5},
                                           PackCase{"1,500,000Coins", 1500000, 10},
                                           PackCase{"4,687,500Coins", 4687500, 25},
                                           PackCase{"11,250,000Coins", 11250000, 50},
                                           PackCase{"225,000Coins", 225000, 1}, PackCase{"843,750Coins", 843750, 5},
                                           PackCase{"2,250,000Coins", 2250000, 10},
                                           PackCase{"7,031,250Coins", 7031250, 25},
                                           PackCase{"16,875,000Coins", 16875000, 50}),
                         [](const auto& info) {
                             // Test names may not contain commas, so just letters and digits are
                             // kept: "150,000Coins" becomes "150000Coins".
                             std::string n;
                             for (char ch : std::string(info.param.name)) {
                                 if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
                             }
                             return n;
                         });

// Every row's coins, price and BUY button sit side by side with a clear gap
// (the lettering's outline reaches past its advance): no price runs under
// the button and no pack's coins into its price.
TEST_F(Shop, RowsKeepCoinsPriceAndButtonApart) {
    constexpr float kGap = 2.0f;  // points
    for (bool sale : {false, true}) {
        session.finish();
        resetWorld();
        SetUpService();
        openShop(sale);
        eng::Node* shop = Slot::getCoinChargeLayer();
        ASSERT_NE(shop, nullptr);
        // The button is centred 60 points right of the middle, so half its picture's width to the
        // left gives the edge that the price must stay clear of.
        const float button_left = center_pos_x + 60.0f - frameSize("buy_btn_off.png").width / 2.0f;
        std::vector<eng::Rect> prices, coins;
        for (eng::Node* n : shop->getChildren()) {
            const auto* label = dynamic_cast<const eng::Label*>(n);
            if (!label) continue;
            const std::string& text = label->getString();
            if (text.rfind("$ ", 0) == 0) prices.push_back(label->getBoundingBox());
            // The last six characters are compared with " Coins", and the length check keeps the
            // subtraction from wrapping on shorter texts.
            if (text.size() > 6 && text.compare(text.size() - 6, 6, " Coins") == 0) coins.push_back(label->getBoundingBox());
        }
        ASSERT_EQ(prices.size(), static_cast<size_t>(kChargePacks));
        ASSERT_EQ(coins.size(), static_cast<size_t>(kChargePacks));
        // Prices and coins are matched by index, which relies on the shop adding its rows in the
        // same order for both.
        for (int i = 0; i < kChargePacks; ++i) {
            EXPECT_GT(prices[i].width, 0.0f) << "price " << i << " has no width";
            EXPECT_LE(prices[i].x + prices[i].width + kGap, button_left)
                << "price of pack " << i + 1 << " ends at " << prices[i].x + prices[i].width
                << ", its button starts at " << button_left << (sale ? " (sale)" : "");
            EXPECT_LE(coins[i].x + coins[i].width + kGap, prices[i].x)
                << "coins of pack " << i + 1 << " end at " << coins[i].x + coins[i].width << ", the price starts at "
                << prices[i].x << (sale ? " (sale)" : "");
        }
    }
}

TEST_F(Shop, OtherEventsLeaveTheShopOpenAndCreditNothing) {
    openShop(/*sale=*/true);
    const int64_t coins = userdata.coins;
    // The five events fall on five frames in a row, from 2 to 6 frames ahead, so the ten steps
    // below run past the last one. An unknown product counts as not sold here, even in a success
    // event.
    const long at = frameNow() + 2;
    service->cancelAt(at, "225,000Coins");
    service->failureAt(at + 1, "225,000Coins", "card declined");
    service->successAt(at + 2, "999Coins", "t-9");
    service->successAt(at + 3, "", "t-10");
    service->deliverAt(at + 4, [](PurchaseListener& l) { l.onProductRequestFailure("offline"); });
    steps(10);
    EXPECT_EQ(mode(), kModeShop);
    EXPECT_NE(Slot::getCoinChargeLayer(), nullptr);
    EXPECT_EQ(userdata.coins, coins);
    EXPECT_TRUE(logHas("purchase of \"225,000Coins\" failed: card declined"));
    EXPECT_TRUE(logHas("unknown product \"999Coins\""));
    EXPECT_TRUE(logHas("unknown product \"\""));
}

TEST_F(Shop, SuccessAfterTheShopClosedIsStillCreditedByItsName) {
    openShop(/*sale=*/true);
    session.tap(center_pos_x + 60.0f, center_pos_y + 61.0f);  // pack 1 at the sale price
    step();
    session.tap(4, 4);
    step();
    ASSERT_EQ(mode(), kModeMachine1);
    // With the sale flag gone, the name in the event is all that tells 225,000 coins from the
    // 150,000 of the normal pack.
    ASSERT_FALSE(chargemenu.sale_flag);
    const int64_t coins = userdata.coins;
    service->successAt(frameNow() + 5, "225,000Coins", "late-1");
    steps(6);
    EXPECT_EQ(userdata.coins, coins + 225000) << "the sale price paid gives sale coins";
    EXPECT_EQ(storeCoins(save_dir), coins + 225000);
    EXPECT_EQ(mode(), kModeMachine1);
    const auto* shown = dynamic_cast<const eng::Label*>(
        findChildPath(Slot::getSlotScene(), "id_ui_layer/id_display_win/id_display_coin"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getString(), convertNumber(coins + 225000)) << "the HUD shows the credit";
    EXPECT_EQ(addedCoinsShown(), "+225,000") << "and what it added";
    // Long enough for the sign to run out. The first check allows for a faded label, and the
    // second wants the node itself gone.
    steps(160);
    EXPECT_EQ(addedCoinsShown(), "") << "the sign of the purchase goes after its show";
    EXPECT_EQ(findChildPath(Slot::getSlotScene(), "id_ui_layer/id_shop_added"), nullptr) << "and takes its node";
}

// The store delivers a purchase again until the game finishes it: after a
// kill between the save of its credit and the finish, it comes at the next
// launch, and is finished then without a second credit.
TEST_F(Shop, APurchaseDeliveredAgainAfterARelaunchIsCreditedOnce) {
    // The first round loses the finish, as if the game had been killed before it. The second
    // finishes properly. Both get the same delivery after the relaunch and must end with the same
    // balance.
    for (bool finish_lost : {true, false}) {
        SCOPED_TRACE(finish_lost ? "killed before the finish" : "finished");
        session.finish();
        resetWorld();
        removeTree(save_dir);
        save_dir = makeTempDir("save");
        SetUpService();
        openShop(/*sale=*/false);
        const int64_t coins = userdata.coins, shop_coins = userdata.shop_coins;
        service->lose_finishes = finish_lost;
        long long stored_at_finish = -1;
        // Reads the store file at the moment of the finish, which proves the order of save and
        // finish. The lambda refers to a variable of this round, and the relaunch below replaces
        // the service that holds it.
        service->on_finish = [&](const PurchaseProduct&) { stored_at_finish = storeCoins(save_dir); };
        service->successAt(frameNow() + 2, "562,500Coins", "t-again");
        steps(4);
        ASSERT_EQ(userdata.coins, coins + 562500);
        EXPECT_EQ(stored_at_finish, coins + 562500) << "the credit is saved before the store hears the finish";
        EXPECT_EQ(service->unfinished.size(), finish_lost ? 1u : 0u);
        steps(160);  // the "+N" of the purchase has come and gone
        if (finish_lost) {
            ASSERT_EQ(service->unfinished.size(), 1u);
            EXPECT_EQ(service->unfinished[0].transaction_id, "t-again");
        }
        // The store outlives the game; delivered again even when finished,
        // as a store may.
        relaunchWithUnfinished({{"562,500Coins", "t-again", ""}});
        EXPECT_EQ(userdata.coins, coins + 562500) << "credited once";
        // shop_coins must also grow just once, so a repeat that was kept out of the purse but
        // still counted as bought would be caught.
        EXPECT_EQ(userdata.shop_coins, shop_coins + 562500);
        EXPECT_EQ(storeCoins(save_dir), coins + 562500);
        EXPECT_EQ(chargemenu.added_coins, 0) << "no second \"+N\"";
        EXPECT_TRUE(service->unfinished.empty()) << "finished at last";
        EXPECT_EQ(service->finished.back(), "t-again");
        EXPECT_TRUE(logHas("t-again of \"562,500Coins\" was credited already"));
    }
}

// A credit whose save fails is not finished: the store delivers it again,
// and it is paid then, once.
TEST_F(Shop, APurchaseWhoseSaveFailedStaysUnfinishedAndIsPaidOnceLater) {
    openShop(/*sale=*/false);
    const int64_t coins = userdata.coins;
    // The trigger makes the insert of the purchase row fail, and with it the save. Creating the
    // table here works because this store has not recorded a purchase yet.
    runSql(storePath(save_dir),
           "CREATE TABLE purchases(id INTEGER PRIMARY KEY, body TEXT);"
           "CREATE TRIGGER no_rows BEFORE INSERT ON purchases BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
    service->successAt(frameNow() + 2, "150,000Coins", "t-unsaved");
    service->successAt(frameNow() + 3, "150,000Coins", "t-unsaved");
    steps(5);
    EXPECT_EQ(userdata.coins, coins + 150000) << "credited in play, once";
    // The coins and the transaction id have to be saved together or not at all. Coins without the
    // id would be paid again at the next delivery, and an id without the coins would lose them.
    EXPECT_EQ(storeCoins(save_dir), coins) << "neither the coins nor the id went in";
    EXPECT_TRUE(service->finished.empty()) << "an unsaved credit is not finished";
    EXPECT_EQ(service->unfinished.size(), 1u);
    EXPECT_TRUE(logHas("t-unsaved is credited but not saved"));
    // With the trigger gone the save at the end of the session can succeed, so the relaunch finds
    // the purchase on record and just has to finish it.
    runSql(storePath(save_dir), "DROP TRIGGER no_rows");
    // The closing save gets the coins and the id in together.
    relaunchWithUnfinished(std::vector<PurchaseProduct>(service->unfinished));
    EXPECT_EQ(userdata.coins, coins + 150000) << "not paid a second time";
    EXPECT_EQ(storeCoins(save_dir), coins + 150000);
    EXPECT_EQ(service->finished, std::vector<std::string>{"t-unsaved"});
}

// --- the local sandbox store, through the game ------------------------------------------------------

TEST_F(Menus, SandboxStoreAnswersAsConfigured) {
    const struct {
        const char* answer;
        int64_t credited;
        bool closes;
    } cases[] = {{"approve", 150000, true}, {"decline", 0, false}, {"fail", 0, false}};
    for (const auto& c : cases) {
        LaunchOptions o = onTheDay();
        o.purchase = c.answer;
        // Each answer gets a launch of its own, because the purchase option is given to the game
        // at its start.
        session.finish();
        resetWorld();
        modes.clear();
        launchToLobby(0, o);
        ASSERT_TRUE(openMachineFromLobby(1));
        ASSERT_TRUE(session.press("id_ui_layer/id_coin_btn"));
        steps(2);
        // Read in each round, since the approved purchase of the first one stays in the save
        // folder that the rounds share.
        const int64_t coins = userdata.coins;
        session.tap(center_pos_x + 60.0f, center_pos_y + 61.0f);
        steps(4);
        EXPECT_EQ(userdata.coins, coins + c.credited) << c.answer;
        EXPECT_EQ(mode() != kModeShop, c.closes) << c.answer;
    }
}

// What a killed run left unfinished in the sandbox store is paid at the next
// launch, once, and the store forgets it then.
TEST_F(Menus, SandboxStorePaysAnUnfinishedPurchaseAtTheNextLaunchOnce) {
    // This launch is there to create the save and learn the balance that the next ones start from.
    launch(onTheDay());
    steps(3);
    const int64_t coins = userdata.coins;
    session.finish();
    resetWorld();
    const std::string kept = save_dir + "/sandbox_store.txt";
    // Writes the store's own file as an interrupted run leaves it: a line with the next number,
    // then one with the transaction id and the product, both split by tabs.
    std::ofstream(kept) << "next\t9\nsandbox-1-8\t562,500Coins\n";
    // Both launches expect the same total. The first pays the 562,500 coins and clears the entry,
    // and the second must add nothing.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first launch" : "second launch");
        launch(onTheDay());
        steps(5);
        EXPECT_EQ(userdata.coins, coins + 562500);
        EXPECT_EQ(storeCoins(save_dir), coins + 562500);
        std::ifstream in(kept);
        // The extra parentheses around the first iterator keep this line from being read as a
        // function declaration.
        const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(left.find("sandbox-1-8"), std::string::npos) << "finished once paid: " << left;
        session.finish();
        resetWorld();
    }
}

TEST_F(Menus, SandboxStoreAsksInItsConfirmPanel) {
    LaunchOptions o = onTheDay();
    o.purchase = "ask";
    launchToLobby(0, o);
    ASSERT_TRUE(openMachineFromLobby(1));
    ASSERT_TRUE(session.press("id_ui_layer/id_coin_btn"));
    steps(2);
    const int64_t coins = userdata.coins;
    // Cancel comes first and buy second on the same pack. The balance is checked before each
    // answer, so a cancel that paid out would be caught in the second round.
    for (const char* button : {"id_confirm_cancel", "id_confirm_buy"}) {
        session.tap(center_pos_x + 60.0f, center_pos_y + 17.0f);  // pack 2
        steps(2);
        // The panel belongs to the running scene and not to the shop's layer, so it is looked up
        // there and must have gone after either answer.
        eng::Node* panel = eng::Director::instance().getRunningScene()->getChildByName("id_purchase_confirm");
        ASSERT_NE(panel, nullptr) << "the sandbox store asks first";
        EXPECT_EQ(userdata.coins, coins);
        const eng::Vec2 at = nodeCentreOnScreen(panel->getChildByName(button));
        session.tap(at.x, at.y);
        steps(3);
        EXPECT_EQ(eng::Director::instance().getRunningScene()->getChildByName("id_purchase_confirm"), nullptr);
    }
    EXPECT_EQ(userdata.coins, coins + 562500) << "cancel gave nothing, buy gave pack 2";
    EXPECT_EQ(mode(), kModeMachine1);
}

}  // namespace
