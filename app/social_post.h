// The social post of a big win: the offer text and the box that asks. The
// spin cycles and the bonus games ask for the offer (screenshot_wanted a
// few frames before their win presentation ends, then post_offer_win), and
// the master loop answers with Slot::screenShot and offerFacebookPost; the
// box's YES runs Slot::facebookmessage, which posts through the
// social-share bridge and rewards the player with kFacebookReward coins.
#pragma once

#include <cstdint>
#include <string>

constexpr int64_t kFacebookReward = 50000;  // coins for accepting the offer
constexpr const char* kScreenshotFile = "screenshot.png";
constexpr int kFacebookOfferZ = 100;  // the offer box over everything

// The three lines of the offer for a win of `coin` (64-bit: a bonus prize
// can pass 2^32).
std::string createFacebooktext(int64_t coin);

// Shows the offer for `win` on the master layer: a YES/NO box whose YES
// posts and rewards. Nothing when the master layer is not running.
void offerFacebookPost(int64_t win);
