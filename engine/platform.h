// The launcher's door to the platform: which back end runs the game, the
// picture of the screen, and the engine's one reset. The game's launch code
// calls these; nothing else of the game sees a back end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class DisplayKind {
    Window,            // the desktop window (SDL)
    Headless,          // asked for: no window, no sound device
    HeadlessFallback,  // a window was asked for but no display could be had
    Failed,            // no display at all (logged)
};

// Called once by the launcher before the scene runs: sets the back end
// (the desktop one unless `headless`, falling back to headless when no
// display opens) and opens the display under `title`, at the placement given
// to setWindowPlacement (engine/window.h) if any. `paced` = false lets a
// desktop window run its frames as fast as it can draw them (scripted
// captures); headless never waits.
DisplayKind openPlatformDisplay(bool headless, const std::string& title, bool paced = true);

// A launch that cannot go on says why on the desktop too, in a message box
// the player closes (nothing when `headless`). Called by the launcher before
// it gives up, beside the line on standard error.
void showLaunchFailure(bool headless, const std::string& message, const std::string& title);

// The running scene as the display shows it, RGBA top row first, at the
// display's pixel size. False when there is no scene or display. Called by
// the launcher for --screenshot at exit.
bool captureDisplay(std::vector<uint8_t>& rgba, int& width, int& height);

// Runs the frame loop: `frame` runs one frame and says whether to go on.
// The desktop and headless loop here until it says no; the browser runs it
// once per animation frame and this call does not come back.
void runMainLoop(const std::function<bool()>& frame);

// The launcher's state report (as --state-json), for a platform that asks
// for it while the game runs (the browser page); "{}" before one is set.
void setStateReporter(std::function<std::string()> report);
std::string reportState();

// Puts the engine back to program start (tests, benchmarks): the scene,
// actions, touch, pending loads, the texture, frame and font caches, the
// store, audio, search paths, load pacing and the window placement and
// listener (engine/window.h). The back end stays.
void resetEngine();

}  // namespace eng
