/*
 * Chooses a back end, hands it to the Director singleton and opens the display through it. Capture
 * and the main loop keep no pointer of their own: they ask the director each time, so the display
 * has to be opened before a capture can succeed. The state reporter is the one piece of state held
 * here, and the engine reset reaches the other singletons one by one.
 */
#include "engine/platform.h"

#include "engine/audio.h"
#include "engine/backend.h"
#include "engine/director.h"
#include "engine/engine_internal.h"
#include "engine/files.h"
#include "engine/fonts.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/store.h"
#include "engine/textures.h"

namespace eng {

DisplayKind openPlatformDisplay(bool headless, const std::string& title, bool paced) {
    Director& director = Director::instance();
    DisplayKind kind = headless ? DisplayKind::Headless : DisplayKind::Window;
    std::unique_ptr<Backend> backend;
    if (!headless) {
        backend = createWebBackend();
        // The browser back end is tried first and SDL only when that yields null, so the order
        // decides which one wins.
        if (!backend) backend = createSdlBackend();
        if (!backend) {
            log("no desktop display available; running headless");
            kind = DisplayKind::HeadlessFallback;
        }
    }
    if (backend) backend->setPacing(paced);
    if (!backend) backend = createHeadlessBackend();
    // Placement needs the back end while this function still owns it; the next line moves it into
    // the director.
    detail::applyPendingWindowPlacement(*backend);
    director.setBackend(std::move(backend));
    return director.openDisplay(title) ? kind : DisplayKind::Failed;
}

void showLaunchFailure(bool headless, const std::string& message, const std::string& title) {
    if (!headless) showDesktopMessage(message, title);
}

bool captureDisplay(std::vector<uint8_t>& rgba, int& width, int& height) {
    Director& director = Director::instance();
    if (!director.getBackend() || !director.getRunningScene()) return false;
    const Size px = director.getDisplayPixels();
    width = static_cast<int>(px.width);
    height = static_cast<int>(px.height);
    rgba.clear();
    director.getBackend()->capture(director.getRunningScene(), width, height, rgba);
    // The size check turns a capture that delivered too few or too many bytes into false; width
    // and height are already overwritten by then.
    return rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

void runMainLoop(const std::function<bool()>& frame) {
    Director& director = Director::instance();
    if (Backend* b = director.getBackend()) {
        b->runLoop(frame);
        return;
    }
    while (frame()) {
    }
}

namespace {
std::function<std::string()>& stateReporter() {
    // Created on first use and never deleted, so it can be called during static initialisation and
    // still exists at exit.
    static auto* f = new std::function<std::string()>;
    return *f;
}
}  // namespace

void setStateReporter(std::function<std::string()> report) { stateReporter() = std::move(report); }

std::string reportState() { return stateReporter() ? stateReporter()() : std::string("{}"); }

void resetEngine() {
    Director::instance().reset();
    SpriteFrameCache::instance().removeAll();
    TextureCache::instance().removeAll();
    FontCache::instance().removeAll();
    KeyValueStore::instance().close();
    Audio::instance().reset();
    FileUtils::instance().setSearchPaths({});
    setLoadFramesPerArchive(1);
    detail::resetWindow();
}

}  // namespace eng
