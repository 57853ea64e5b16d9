// The rules board of every machine screen: a tab at the right edge slides
// the board in page by page (features, the machine's win table, the win
// lines), a tab at the left edge slides it back; page 0 is the board out of
// view. One instance, the global `howtoplay`.
//
// Driven by the machine frame: initHowToPlay when a machine opens,
// updateHowToPlay every frame while it is open, closeHowToPlay when it
// closes. The tab presses (engine, between frames) only choose the page;
// the next update moves the board.
#pragma once

#include <cstdint>

class HowToPlay {
public:
    int32_t page_no = 0;       // current page 0..3; 0 = board out of view
    float page_x = 0.0f;       // resting x of the board for page_no: -W x page_no
    float slide_x = 0.0f;      // offset of the board from its resting x; 0 at rest
    float slide_speed = 0.0f;  // current slide speed, points per frame

    // Zeroes the fields and builds "id_how_to_play" under the master layer.
    void initHowToPlay();
    // One frame: the slide, the tabs at rest, board and title placement.
    void updateHowToPlay();
    // Removes "id_how_to_play" when it is there.
    void closeHowToPlay();

    // True while any part of the board is in view: at a page or sliding.
    bool onScreen() const { return page_no != 0 || slide_x != 0.0f; }

    void pushNextBtn();  // right tab: next page
    void pushBackBtn();  // left tab: previous page

private:
    void turnToPage(int32_t page);
};

constexpr int32_t kHowToPlayLastPage = 3;

extern HowToPlay& howtoplay;
