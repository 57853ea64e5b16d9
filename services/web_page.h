// The lobby's more-games page. Its address is a build setting
// (build_settings::kMoreGamesUrl); the web view is given that address and no
// other. The desktop back end opens it in the system browser when the view
// loads it (the lobby's more-games press); headless records it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {
class WebView;
}

class WebPages {
public:
    virtual ~WebPages() = default;
    // The configured address; empty when the build has none.
    virtual std::string moreGamesAddress() const = 0;
    // Loads `url` into the view when it is the configured address; otherwise
    // logs the refusal, leaves the view empty and returns false.
    virtual bool load(eng::WebView& view, const std::string& url) = 0;
};

class LocalWebPages : public WebPages {
public:
    std::string moreGamesAddress() const override;
    bool load(eng::WebView& view, const std::string& url) override;
};

// For tests: another configured address, and every address asked for.
class FakeWebPages : public LocalWebPages {
public:
    explicit FakeWebPages(std::string address) : address_(std::move(address)) {}
    std::string moreGamesAddress() const override { return address_; }
    bool load(eng::WebView& view, const std::string& url) override {
        asked.push_back(url);
        return LocalWebPages::load(view, url);
    }
    std::vector<std::string> asked;

private:
    std::string address_;
};

// True for an http:// or https:// address without blanks or control bytes.
bool isWebAddress(const std::string& url);

WebPages& webPages();
void installWebPages(std::unique_ptr<WebPages> pages);  // null = the local one
