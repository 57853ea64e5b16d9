// The rules board over an open machine, through the headless game: its
// tree, the slide page by page both ways with the tabs at rest, and the
// board leaving with the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/touch.h"
#include "rules/desktop_settings.h"
#include "rules/game_tables.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "support/game_fixture.h"
#include "ui/how_to_play.h"

namespace {

eng::Node* board() { return findChildPath(Slot::getSlotScene(), "id_how_to_play"); }
eng::Node* part(const std::string& name) { return findChildPath(board(), name); }
bool shows(const std::string& name) {
    eng::Node* n = part(name);
    return n && n->isVisible();
}
float xOf(const std::string& name) {
    eng::Node* n = part(name);
    return n ? n->getPositionX() : -1e9f;
}

// Frames of a slide over one page: the smallest n with 1 + 2 + ... + n > W.
int slideFrames(float w) {
    int n = 0;
    for (float sum = 0.0f; sum <= w;) sum += static_cast<float>(++n);
    return n;
}

class RulesPages : public GameFixture {
protected:
    // Through the title and the day's roulette to machine m playing, every machine open.
    void openMachine(int m) {
        LaunchOptions o;
        o.setDate(2026, 3, 4);
        o.setSeed(7);
        launch(o);
        ASSERT_TRUE(reachLobbyWithEveryMachine());
        ASSERT_TRUE(openMachineFromLobby(m));
    }
    // Presses a tab and steps until the board is at rest again (the frames it
    // took), then one frame more, in which the tabs come back.
    int turn(const char* tab) {
        EXPECT_TRUE(session.press(std::string("id_how_to_play/") + tab)) << tab << " is not pressable";
        int frames = 0;
        do {
            step();
            ++frames;
        } while (howtoplay.slide_x != 0.0f && frames < 200);
        step();
        return frames;
    }
};

TEST_F(RulesPages, BoardIsBuiltOutOfViewOverTheMachine) {
    openMachine(2);
    eng::Node* root = board();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), Slot::getSlotScene());
    EXPECT_EQ(root->getLocalZOrder(), 5) << "above the HUD";
    EXPECT_FLOAT_EQ(root->getPositionX(), 0.5f * display_size_w);
    EXPECT_FLOAT_EQ(root->getPositionY(), center_pos_y + 8.0f);
    EXPECT_EQ(howtoplay.page_no, 0);
    EXPECT_TRUE(shows("id_next_btn"));
    EXPECT_FALSE(shows("id_back_btn"));
    EXPECT_FLOAT_EQ(part("id_back_btn")->getRotation(), 180.0f);
    EXPECT_FLOAT_EQ(xOf("id_next_btn"), center_pos_x - 8.0f);
    EXPECT_FLOAT_EQ(xOf("slide_board"), 0.0f);
    EXPECT_FLOAT_EQ(xOf("id_title"), display_size_w - 162.0f) << "the title waits beyond the right edge";
    auto* title = dynamic_cast<eng::Sprite*>(part("id_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPictureName(), "select_slot_nangoku.png");

    // Three pages side by side: features, the open machine's win table, the lines.
    const auto& pages = part("slide_board")->getChildren();
    ASSERT_EQ(pages.size(), 3u);
    const float W = display_size_w;
    const float page_x[] = {W + 53.0f, 2.0f * W + 53.0f, 3.0f * W + 53.0f};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(pages[k]->getName(), "id_title_panel");
        EXPECT_FLOAT_EQ(pages[k]->getPositionX(), page_x[k]) << "page " << k + 1;
    }
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(pages[1])->getPictureName(), "exp_wintable2.png");
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(pages[2])->getPictureName(), "exp_winlines.png");

    // The features page: four headings and the three texts a label a line,
    // each text's lines left-aligned one pitch apart; seven of the machine's symbols.
    std::vector<eng::Label*> labels;
    int symbols = 0;
    for (eng::Node* n : pages[0]->getChildren()) {
        if (auto* l = dynamic_cast<eng::Label*>(n)) {
            labels.push_back(l);
        } else if (auto* s = dynamic_cast<eng::Sprite*>(n)) {
            ++symbols;
            const std::string pic = s->getPictureName();
            EXPECT_TRUE(pic == "pic9_1_1.png" || pic == "pic10_1_1.png" || pic == "pic11_1_1.png") << pic;
        }
    }
    EXPECT_EQ(symbols, 7);
    ASSERT_EQ(labels.size(), 17u);
    EXPECT_EQ(labels[14]->getString(), "BONUS");
    EXPECT_EQ(labels[15]->getString(), "By aligning 3 or more        symbols, you get Bonus, where you");
    EXPECT_EQ(labels[16]->getString(), "can earn more coins.");
    EXPECT_FLOAT_EQ(labels[15]->getPositionX(), labels[16]->getPositionX());
    EXPECT_FLOAT_EQ(labels[15]->getPositionY() - labels[16]->getPositionY(), 13.0f);
    EXPECT_FLOAT_EQ(0.5f * (labels[15]->getPositionY() + labels[16]->getPositionY()), 14.0f);
    EXPECT_EQ(labels[7]->getString(), "HIGHT CHANCE ZONE");
    EXPECT_FLOAT_EQ(labels[7]->getPositionX(), 5.0f);
    EXPECT_FLOAT_EQ(labels[7]->getAnchorPoint().x, 0.0f);

    // At rest on page 1 the title stands clear of the page.
    const float title_right = -162.0f + 0.5f * title->getScale() * title->getContentSize().width;
    const float page_left = 53.0f - 0.5f * 324.7f;
    EXPECT_LE(title_right, page_left);
    EXPECT_LE(title->getScale(), 2.0f);
}

TEST_F(RulesPages, TabsTurnThePagesBothWaysAndTheBoardSlidesToEachPage) {
    openMachine(1);
    const float W = display_size_w;
    struct Turn {
        const char* tab;
        int page;
        bool next_shows, back_shows;
    };
    const Turn turns[] = {
        {"id_next_btn", 1, true, true},  {"id_next_btn", 2, true, true}, {"id_next_btn", 3, false, true},
        {"id_back_btn", 2, true, true},  {"id_back_btn", 1, true, true}, {"id_back_btn", 0, true, false},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(std::string(t.tab) + " to page " + std::to_string(t.page));
        const int frames = turn(t.tab);
        EXPECT_EQ(howtoplay.page_no, t.page);
        EXPECT_EQ(frames, slideFrames(W)) << "one page's slide";
        EXPECT_FLOAT_EQ(xOf("slide_board"), -W * static_cast<float>(t.page));
        EXPECT_EQ(shows("id_next_btn"), t.next_shows);
        EXPECT_EQ(shows("id_back_btn"), t.back_shows);
        // The title comes in with page 1 and stays while pages 2 and 3 pass.
        EXPECT_FLOAT_EQ(xOf("id_title"), t.page == 0 ? W - 162.0f : -162.0f);
    }
}

TEST_F(RulesPages, BoardStaysWhereItWasOnScreenAndTabsHideDuringTheSlide) {
    openMachine(1);
    const float W = display_size_w;
    ASSERT_TRUE(session.press("id_how_to_play/id_next_btn"));
    step();
    EXPECT_FALSE(shows("id_next_btn"));
    EXPECT_FALSE(shows("id_back_btn"));
    // The first frame moves it by one point from where it was.
    EXPECT_FLOAT_EQ(xOf("slide_board"), -1.0f);
    EXPECT_FLOAT_EQ(xOf("id_title"), W - 163.0f);
    float last = xOf("slide_board");
    while (howtoplay.slide_x != 0.0f) {
        step();
        EXPECT_LT(xOf("slide_board"), last) << "slides one way only";
        EXPECT_FALSE(shows("id_next_btn"));
        last = xOf("slide_board");
    }
    EXPECT_FLOAT_EQ(last, -W);
    // A press on the right tab of the last page changes nothing.
    howtoplay.page_no = 3;
    howtoplay.page_x = -3.0f * W;
    howtoplay.pushNextBtn();
    EXPECT_EQ(howtoplay.page_no, 3);
    EXPECT_EQ(howtoplay.slide_x, 0.0f);
}

// The board slides over the left half of the QUICK switch on SPIN: the
// switch steps aside for as long as any of the board shows, in either
// state, and comes back whole and pressable when the board has gone.
TEST_F(RulesPages, QuickSwitchStepsAsideWhileTheBoardShows) {
    openMachine(1);
    auto quickShown = [] {
        for (const char* name : {"id_quick_btn", "id_quick_btn_on"}) {
            eng::Node* n = findChildPath(Slot::getUILayer(), name);
            if (n && n->isVisibleInTree()) return true;
        }
        return false;
    };
    auto reachable = [] {
        eng::Node* menu = findChildPath(Slot::getUILayer(), "id_quick_btn");
        if (!menu || menu->getChildrenCount() != 1) return false;
        eng::Node* n = menu->getChildren()[0];
        return n->kind() == eng::NodeKind::MenuItem && eng::touchReaches(static_cast<eng::MenuItem*>(n));
    };
    steps(2);
    ASSERT_TRUE(quickShown()) << "the switch shows over SPIN before the board comes";
    EXPECT_TRUE(reachable()) << "and a touch at its centre presses it";
    for (bool quick : {false, true}) {
        if (quick) session.key(eng::Key::Q);
        ASSERT_TRUE(session.press("id_how_to_play/id_next_btn"));
        step();
        EXPECT_FALSE(quickShown()) << "hidden from the first frame of the slide (quick " << quick << ")";
        while (howtoplay.slide_x != 0.0f) {
            step();
            EXPECT_FALSE(quickShown()) << "hidden while the board slides in";
        }
        step();
        EXPECT_FALSE(quickShown()) << "hidden while page 1 shows";
        turn("id_back_btn");
        EXPECT_EQ(howtoplay.page_no, 0);
        EXPECT_TRUE(quickShown()) << "back once the board has gone (quick " << quick << ")";
    }
    EXPECT_TRUE(desktop_settings.quickSpin()) << "Q still reached the setting behind the board";
}

TEST_F(RulesPages, BoardLeavesWithTheMachineAndComesBackAtPageZero) {
    openMachine(3);
    turn("id_next_btn");
    turn("id_next_btn");
    ASSERT_EQ(howtoplay.page_no, 2);
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(part("slide_board")->getChildren()[1])->getPictureName(),
              "exp_wintable3.png");
    ASSERT_TRUE(session.press("id_ui_layer/id_lobby_btn"));
    ASSERT_TRUE(stepUntilMode(kModeLobby, 200));
    EXPECT_EQ(board(), nullptr) << "the board goes with its machine";
    howtoplay.closeHowToPlay();  // nothing left to close
    howtoplay.updateHowToPlay();
    EXPECT_EQ(board(), nullptr);

    ASSERT_TRUE(openMachineFromLobby(1));
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(howtoplay.page_no, 0);
    EXPECT_FLOAT_EQ(xOf("slide_board"), 0.0f);
    EXPECT_TRUE(shows("id_next_btn"));
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(part("id_title"))->getPictureName(), "select_slot_kanzashi.png");
}

TEST(RulesSlide, ArrivingExactlyAtRestStopsTheSpeed) {
    // 1 + 2 = 3: the slide lands on 0 exactly; the next slide must start from still.
    HowToPlay h;
    h.slide_x = 3.0f;
    h.updateHowToPlay();
    h.updateHowToPlay();
    EXPECT_EQ(h.slide_x, 0.0f);
    EXPECT_EQ(h.slide_speed, 0.0f);
    // A slide back that overshoots stops at rest too.
    h.slide_x = -4.0f;
    for (int f = 0; f < 3; ++f) h.updateHowToPlay();
    EXPECT_EQ(h.slide_x, 0.0f);
    EXPECT_EQ(h.slide_speed, 0.0f);
}

}  // namespace
