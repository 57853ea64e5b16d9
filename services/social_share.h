// The social-share bridge: whether a social network's app is usable, and a
// post of a message with a picture. Called by the master layer's social post
// (on the "YES" of the offer). The result callback runs on the main thread in
// step 1 of a later frame, never inside postMessage. The caption is the
// offer's text, which the posted message leaves out: a bridge that keeps the
// picture keeps its caption beside it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr int kSocialFacebook = 1;  // the only service the game posts to

// Result codes handed to the post's callback.
constexpr int kShareDone = 0;
constexpr int kShareFailed = 1;
constexpr int kShareCanceled = 2;

class SocialShare {
public:
    virtual ~SocialShare() = default;
    virtual bool isAvailable(int service) const = 0;
    virtual void postMessage(int service, const std::string& message, const std::string& image_path,
                             const std::string& caption, std::function<void(int result)> done) = 0;
};

// The desktop bridge: a post is the picture saved into the user's pictures
// folder (below) with a text file of the same name holding the caption (and
// the message, when there is one), then reported done.
class LocalSocialShare : public SocialShare {
public:
    bool isAvailable(int service) const override;
    void postMessage(int service, const std::string& message, const std::string& image_path,
                     const std::string& caption, std::function<void(int result)> done) override;
    const std::string& lastSavedPicture() const { return last_saved_; }

private:
    std::string last_saved_;
    unsigned saved_count_ = 0;
};

// The user's pictures folder by the XDG rules: $XDG_PICTURES_DIR, else its
// line in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else
// ~/Pictures. Empty when there is no home folder.
std::string userPicturesDir();

// For tests: says available or not, records every post, answers `result`
// in the next frame.
class FakeSocialShare : public SocialShare {
public:
    struct Post {
        int service = 0;
        std::string message;
        std::string image_path;
        std::string caption;
    };
    bool isAvailable(int service) const override { return available && service == kSocialFacebook; }
    void postMessage(int service, const std::string& message, const std::string& image_path,
                     const std::string& caption, std::function<void(int result)> done) override;

    bool available = true;
    int result = kShareDone;
    std::vector<Post> posts;
};

SocialShare& socialShare();
void installSocialShare(std::unique_ptr<SocialShare> bridge);  // null = a fresh local one
