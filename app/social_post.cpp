/*
 * Turns a win into an offer box and, on YES, into a post and a reward. offerFacebookPost leaves
 * the offer's text on the running Slot; the box's answer returns through the static
 * facebookmessage to postFacebook, which reads that text back as the caption. The picture is
 * whatever screenShot last captured, so the capture has to come before the YES.
 */
#include "app/social_post.h"

#include "app/slot.h"
#include "engine/log.h"
#include "fx/object_item.h"
#include "rules/amounts.h"
#include "rules/number_text.h"
#include "rules/user_data.h"
#include "services/social_share.h"
#include "ui/message_box.h"

namespace {

constexpr int kRewardCountFrames = 60;   // the count-up's length
constexpr int kRewardCountTime = 40;     // its time_frames

}  // namespace

std::string createFacebooktext(int64_t coin) {
    return "Let's be proud of your score to everyone on Facebook!\n"
           "WIN COINS:" +
           convertNumber(coin) +
           "\n"
           "(Earn an additional 50,000 coins by posting)";
}

void offerFacebookPost(int64_t win) {
    eng::Node* master = Slot::getSlotScene();
    if (!master) return;
    const std::string text = createFacebooktext(win);
    std::unique_ptr<MessageBoxSP> box = MessageBoxSP::create(text, "", 2);
    if (!box) return;
    // Stored because the YES arrives in a later frame, when `text` no longer exists.
    if (Slot* slot = Slot::instance()) slot->post_text = text;
    box->setCallback(&Slot::facebookmessage);
    master->addChild(std::move(box), kFacebookOfferZ);
}

void Slot::screenShot() {
    if (screenshot_target_) screenshot_target_->captureRunningScene();
}

void Slot::facebookmessage() {
    if (Slot* slot = Slot::instance()) slot->postFacebook();
}

void Slot::postFacebook() {
    SocialShare& bridge = socialShare();
    if (bridge.isAvailable(kSocialFacebook)) {
        if (screenshot_target_) {
            // The caption is captured by value, so a later offer that overwrites post_text cannot
            // change a post still being saved.
            screenshot_target_->saveToFile(kScreenshotFile, [caption = post_text](bool ok, const std::string& path) {
                if (!ok) return;  // the engine has logged why
                socialShare().postMessage(kSocialFacebook, "", path, caption, [](int result) {
                    if (result == kShareDone) eng::log("Done");
                    if (result == kShareCanceled) eng::log("Canceled");
                });
            });
        }
    } else {
        eng::messageBox("Facebook was not found.", "");
    }
    // The reward does not wait for the post: it is the acceptance's.
    ObjectItem& o = startObject(kObjCoinCountUp, Slot::getSlotLayer() ? Slot::getSlotLayer() : this);
    o.param_no = 0;
    o.time_frames = kRewardCountTime;
    o.value = static_cast<int>(kFacebookReward);
    // Must be read before addTo below: with 1,200 coins, param_a gets 1200, the balance without
    // the reward.
    o.param_a = static_cast<float>(userdata.coins);
    o.param_b = 0.0f;
    o.param_c = 0.0f;
    o.param_d = static_cast<float>(kRewardCountFrames);
    // The coins are booked and saved here, in the frame of the YES, without waiting for the
    // count-up object.
    addTo(userdata.coins, kFacebookReward);
    addTo(userdata.social_coins, kFacebookReward);
    userdata.saveUserData();
}
