// The message box over a running machine: the pause of everything below it,
// its buttons, its layout by type and the wrapping of its text.
#include <gtest/gtest.h>

#include <string>

#include "app/globals.h"
#include "app/slot.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/extra_nodes.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "machines/kanzashi_slot.h"
#include "scene/sprite_helpers.h"
#include "scene/back.h"
#include "support/game_fixture.h"
#include "ui/message_box.h"
#include "ui/ui_layer.h"

namespace {

class MessageBoxTest : public GameFixture {
protected:
    void openMachine1() {
        LaunchOptions o;
        o.setDate(2026, 12, 22);
        o.setSeed(5);
        launch(o);
        steps(99);
        session.tap(10, 10);
        ASSERT_TRUE(passLoginBonusToLobby());
        ASSERT_TRUE(openMachineFromLobby(1));
        uilayer.unlockSpinButton();
        uilayer.unlockBetButton();
        step();
    }
    // The box as the social offer shows it: on the master layer at z 100.
    MessageBoxSP* show(const std::string& message, int type) {
        auto box = MessageBoxSP::create(message, "", type);
        if (!box) return nullptr;
        return Slot::getSlotScene()->addChild(std::move(box), 100);
    }
};

eng::MenuItem* boxButton(const char* name) {
    eng::Node* menu = findChildPath(Slot::getSlotScene(), std::string(kMessageBoxName) + "/" + name);
    // The kind is checked before the cast, and a missing menu gives null, which the layout test
    // relies on to tell that a type has no "NO" button.
    return menu && menu->kind() == eng::NodeKind::Menu ? static_cast<eng::Menu*>(menu)->getItem() : nullptr;
}

std::string buttonText(const eng::MenuItem* item) {
    const eng::Node* label = item->getNormalImage()->getChildByName("id_button_text");
    return label ? static_cast<const eng::Label*>(label)->getString() : "<none>";
}

TEST_F(MessageBoxTest, PausesTheGameBelowUntilAnswerThenResumesWhereItStopped) {
    openMachine1();
    int answered = 0;
    MessageBoxSP* box = show("Post your big win?", 2);
    ASSERT_NE(box, nullptr);
    box->setCallback([&] { ++answered; });
    // Compared for exact equality later: one update of the loop during the pause would be enough
    // to change it.
    const float sway = back.sway_offset_x;  // the machine sways its background every frame
    const int bet = bet_coin_id;

    // Below the box nothing runs and nothing can be pressed, by touch or key.
    ASSERT_TRUE(session.press("id_ui_layer/id_bet_btn"));
    session.key(eng::Key::Space);
    session.key(eng::Key::Backspace);
    steps(120);
    EXPECT_EQ(back.sway_offset_x, sway) << "the master loop's update must not run";
    EXPECT_EQ(bet_coin_id, bet);
    // Backspace, pressed while the box was up, must not have started leaving the machine, nor, as
    // the next check shows, dismissed the box.
    EXPECT_FALSE(slot_close_flag);
    EXPECT_NE(Slot::getSlotScene()->getChildByName(kMessageBoxName), nullptr);

    // "YES" answers and closes; the game goes on from the frame it stopped at.
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_yes_btn"));
    step();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(Slot::getSlotScene()->getChildByName(kMessageBoxName), nullptr);
    EXPECT_NE(back.sway_offset_x, sway) << "the machine runs again";
    ASSERT_TRUE(session.press("id_ui_layer/id_bet_btn"));
    step();
    // Exactly one higher: had the press made under the box been held back and replayed on resume,
    // the bet would have moved by two.
    EXPECT_EQ(bet_coin_id, bet + 1);
}

TEST_F(MessageBoxTest, NoClosesWithoutTheCallbackAndYesWithoutOneOnlyCloses) {
    openMachine1();
    int answered = 0;
    MessageBoxSP* box = show("Really?", 1);
    ASSERT_NE(box, nullptr);
    box->setCallback([&] { ++answered; });
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_no_btn"));
    step();
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(Slot::getSlotScene()->getChildByName(kMessageBoxName), nullptr);

    // No callback is set on this second box, so "YES" has to cope with an empty one.
    ASSERT_NE(show("Nothing to call", 0), nullptr);
    ASSERT_TRUE(session.press(std::string(kMessageBoxName) + "/id_yes_btn"));
    step();
    EXPECT_EQ(Slot::getSlotScene()->getChildByName(kMessageBoxName), nullptr);
    // Sampled after the step that closed the box, so the difference one frame later comes from the
    // resumed loop alone.
    const float sway_after = back.sway_offset_x;
    step();
    EXPECT_NE(back.sway_offset_x, sway_after);
}

TEST_F(MessageBoxTest, ButtonsAndSeparatorsFollowTheType) {
    openMachine1();
    const eng::Size vis = eng::Director::instance().getVisibleSize();
    const float W = vis.width, H = vis.height, cx = W / 2;
    // Two buttons share the span of the single one. With W = 960, type 0 has one button 480 wide
    // at x 480; types 1 and 2 have centres at 600 and 360, which are 240 apart, exactly one button
    // width.
    const struct {
        int type;
        const char* positive;
        float positive_x;
        bool has_no;
        float width;
    } cases[] = {
        {0, "OK", cx, false, W / 2},
        {1, "OK", cx + W / 8, true, W / 4},
        {2, "YES", cx + W / 8, true, W / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        MessageBoxSP* box = show("Hello", c.type);
        ASSERT_NE(box, nullptr);
        eng::MenuItem* yes = boxButton("id_yes_btn");
        ASSERT_NE(yes, nullptr);
        EXPECT_EQ(buttonText(yes), c.positive);
        EXPECT_FLOAT_EQ(yes->getParent()->getPositionX(), c.positive_x);
        EXPECT_FLOAT_EQ(yes->getContentSize().width, c.width);
        // This height explains the H / 16 below: the menu lies half a button above the panel's
        // bottom at 0.3 H. With H = 640 that is 192 + 40 = 232.
        EXPECT_FLOAT_EQ(yes->getContentSize().height, H / 8);
        // The buttons sit on the panel's bottom edge.
        EXPECT_FLOAT_EQ(yes->getParent()->getPositionY(), H / 2 - 0.2f * H + H / 16);
        eng::MenuItem* no = boxButton("id_no_btn");
        EXPECT_EQ(no != nullptr, c.has_no);
        if (no) {
            EXPECT_EQ(buttonText(no), "NO");
            EXPECT_FLOAT_EQ(no->getParent()->getPositionX(), cx - W / 8);
        }
        // Segments are summed over the box's direct draw nodes, so it does not matter how many
        // nodes they are spread across.
        int segments = 0;
        for (const eng::Node* n : box->getChildren()) {
            if (n->kind() == eng::NodeKind::Draw) segments += static_cast<int>(static_cast<const eng::DrawNode*>(n)->getSegments().size());
        }
        EXPECT_EQ(segments, c.has_no ? 2 : 0);
        // The box must be gone before the next case, because buttons are found by the box's name
        // and an old one could be matched instead.
        box->close();
        step();
    }
}

TEST(MessageBoxText, WrapsAtTheWidthBreakingInsideLongWords) {
    // The width is inclusive: "two three" is exactly 9 and stays whole. At width 10, "post your"
    // is 9 and adding " big" would make 13, so the line breaks there. A 16-letter word at width 6
    // is cut into 6, 6 and 4, and a newline already in the text starts a fresh line.
    const struct {
        const char* text;
        size_t width;
        const char* wrapped;
    } cases[] = {
        {"short", 10, "short"},
        {"post your big win now", 10, "post your\nbig win\nnow"},
        {"abcdefghijklmnop", 6, "abcdef\nghijkl\nmnop"},
        {"one\ntwo three four", 9, "one\ntwo three\nfour"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageBoxSP::wrapText(c.text, c.width), c.wrapped) << c.text;
}

}  // namespace
