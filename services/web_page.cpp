/*
 * Gives a web view the configured address and refuses any other, reading it through the virtual
 * moreGamesAddress() so that a subclass can set another and keep the check.
 */
#include "services/web_page.h"

#include "build_settings.h"

#include "engine/extra_nodes.h"
#include "engine/log.h"

namespace {
std::unique_ptr<WebPages>& slot() {
    static std::unique_ptr<WebPages> s;
    return s;
}
}  // namespace

bool isWebAddress(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme) return false;
    // Unsigned, so bytes above 0x7f do not turn negative and get refused as control bytes.
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7f) return false;
    }
    return url.size() > 8;
}

std::string LocalWebPages::moreGamesAddress() const { return build_settings::kMoreGamesUrl; }

bool LocalWebPages::load(eng::WebView& view, const std::string& url) {
    const std::string configured = moreGamesAddress();
    if (url != configured || !isWebAddress(configured)) {
        eng::log("web view: refused address \"%s\" (only the configured more-games page \"%s\" is shown)",
                 url.c_str(), configured.c_str());
        return false;
    }
    view.loadURL(url);
    return true;
}

WebPages& webPages() {
    if (!slot()) slot() = std::make_unique<LocalWebPages>();
    return *slot();
}

void installWebPages(std::unique_ptr<WebPages> pages) { slot() = std::move(pages); }
