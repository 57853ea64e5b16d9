/*
 * Checks that parseInputScript turns lines of a frame number, an event word and its arguments into
 * ScriptEvent records, and that it refuses malformed text with a message naming the line. Accepted
 * events come back sorted by frame, whatever order the text has them in. Key events keep their
 * argument as text, so the last test hands that text to eng::parseKeyChord to get the key and its
 * modifier bits.
 */
#include <gtest/gtest.h>

#include "app/input_script.h"
#include "engine/keys.h"

TEST(InputScript, ReadsEveryEventKindSortedByFrame) {
    std::vector<ScriptEvent> ev;
    std::string error;
    // The frame 5 line stands after the frame 20 line to show the sorting. The comments, the blank
    // line and the CRLF ending must neither add an event nor end up in the text of one.
    ASSERT_TRUE(parseInputScript("# start\n20 press id_ui_layer/id_spin_btn\n\n5 tap 12.5 40 # corner\n"
                                 "30 background\n31 foreground\n31 dump out.json\r\n",
                                 ev, error))
        << error;
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].kind, ScriptEvent::Tap);
    EXPECT_EQ(ev[0].frame, 5);
    EXPECT_FLOAT_EQ(ev[0].x, 12.5f);
    EXPECT_FLOAT_EQ(ev[0].y, 40.0f);
    // Comment and blank lines count too: the tap is on the fourth line, and keeps that number
    // after sorting moves it to the front.
    EXPECT_EQ(ev[0].line, 4);
    EXPECT_EQ(ev[1].kind, ScriptEvent::Press);
    EXPECT_EQ(ev[1].text, "id_ui_layer/id_spin_btn");
    EXPECT_EQ(ev[2].kind, ScriptEvent::Background);
    EXPECT_EQ(ev[3].kind, ScriptEvent::Foreground);
    EXPECT_EQ(ev[4].kind, ScriptEvent::Dump);
    EXPECT_EQ(ev[4].text, "out.json");
}

TEST(InputScript, MalformedLinesAreNamed) {
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"x tap 1 2\n", "line 1"},         {"0 tap 1 2\n", "line 1"},     {"5 tap 1\n", "line 1"},
        {"5 tap 1 y\n", "line 1"},         {"\n\n7 fly\n", "line 3"},     {"5 press\n", "line 1"},
        {"5 background now\n", "line 1"},  {"5\n", "line 1"},             {"1 tap 1 2\n2 dump\n", "line 2"},
        {"5 tap nan 2\n", "line 1"},      {"5 key\n", "line 1"},        {"5 key f13\n", "line 1"},
        {"5 key space a\n", "line 1"},    {"5 wheel\n", "line 1"},       {"5 wheel 0\n", "line 1"},
        {"5 wheel 1.5\n", "line 1"},      {"5 wheel 1001\n", "line 1"},  {"5 wheel -2 3\n", "line 1"},
        {"5 key shift+\n", "line 1"},     {"5 key ctrl+a\n", "line 1"},
        {"5 key shift+shift+a\n", "line 1"}, {"5 key A\n", "line 1"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptEvent> ev;
        std::string error;
        EXPECT_FALSE(parseInputScript(c.text, ev, error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
    }
}

// Found by fuzzing: an unknown event word of thousands of characters was
// quoted whole in the message, though the line itself is quoted cut short.
TEST(InputScript, AnOverlongUnknownEventIsQuotedCutShort) {
    const std::string line = "2 backg" + std::string(3000, '}') + "\n";
    std::vector<ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(parseInputScript(line, ev, error));
    // The start of the word must survive the cut, so that the reader can still find it in the
    // script.
    EXPECT_NE(error.find("line 1: unknown event \"backg}}}"), std::string::npos) << error;
    EXPECT_LT(error.size(), 200u) << error;
}

TEST(InputScript, KeyLinesNameTheDesktopKeys) {
    std::vector<ScriptEvent> ev;
    std::string error;
    ASSERT_TRUE(parseInputScript("3 key space\n4 key a\n5 key b\n6 key backspace\n7 key 9\n8 key 0\n"
                                 "9 key h\n10 key escape\n11 key up\n12 key down\n",
                                 ev, error))
        << error;
    ASSERT_EQ(ev.size(), 10u);
    const char* names[] = {"space", "a", "b", "backspace", "9", "0", "h", "escape", "up", "down"};
    // The script's frames run from 3 to 12 without a gap, so the frame is the index plus 3: "7 key
    // 9" is entry 4.
    for (size_t i = 0; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].kind, ScriptEvent::Key);
        EXPECT_EQ(ev[i].text, names[i]);
        EXPECT_EQ(ev[i].frame, static_cast<long>(i + 3));
    }
}

TEST(InputScript, WheelLinesCountNotchesEitherWay) {
    std::vector<ScriptEvent> ev;
    std::string error;
    ASSERT_TRUE(parseInputScript("4 wheel -3\n2 wheel 1\n", ev, error)) << error;
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, ScriptEvent::Wheel);
    EXPECT_EQ(ev[0].frame, 2);
    // The signed notch count travels in x. Frame 2 sorts before frame 4, so the 1 comes first and
    // the -3 second.
    EXPECT_EQ(ev[0].x, 1.0f);
    EXPECT_EQ(ev[1].x, -3.0f);
}

TEST(InputScript, ShiftedKeysKeepTheirChordForTheRunner) {
    std::vector<ScriptEvent> ev;
    std::string error;
    ASSERT_TRUE(parseInputScript("3 key shift+a\n4 key q\n5 key enter\n6 key shift+up\n", ev, error)) << error;
    ASSERT_EQ(ev.size(), 4u);
    const struct {
        eng::Key key;
        uint8_t mods;
    } want[] = {{eng::Key::A, eng::kModShift}, {eng::Key::Q, 0}, {eng::Key::Enter, 0}, {eng::Key::Up, eng::kModShift}};
    for (size_t i = 0; i < ev.size(); ++i) {
        // Both start values differ from every wanted result, so a parse that leaves an output
        // untouched fails. Zero would not do for mods, since plain q and enter expect 0.
        eng::Key k = eng::Key::None;
        uint8_t mods = 0xFF;
        ASSERT_TRUE(eng::parseKeyChord(ev[i].text.c_str(), k, mods)) << ev[i].text;
        EXPECT_EQ(k, want[i].key) << ev[i].text;
        EXPECT_EQ(mods, want[i].mods) << ev[i].text;
    }
}
