// Mean real time of one desktop frame of the title screen: the whole tick
// (input, actions, the game's update, drawing and present) and the drawing
// alone, over 600 frames after a warm-up, with the 60 Hz pacing switched off.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/game_session.h"
#include "engine/backends/sdl/sdl_backend.h"
#include "engine/director.h"

// Exits with 1 when the session does not start or its back end is not the SDL one, and with 0 once
// the figures are printed.
int main() {
    constexpr int kWarmUp = 120;
    constexpr int kMeasured = 600;
    const std::string save = (std::filesystem::temp_directory_path() / "slot-frame-time").string();
    LaunchOptions opt;
    opt.save_dir = save;
    opt.asset_dir = SLOT_TEST_ASSET_DIR;
    opt.quiet = true;
    GameSession session;
    std::string error;
    if (!session.start(opt, error)) {
        std::fprintf(stderr, "sdl_frame_time: %s\n", error.c_str());
        return 1;
    }
    auto* sdl = dynamic_cast<eng::SdlBackend*>(eng::Director::instance().getBackend());
    if (!sdl) {
        std::fprintf(stderr, "sdl_frame_time: no display (run under xvfb-run)\n");
        return 1;
    }
    // Turned off before the warm-up, so that no wait for the next 60 Hz slot is counted as work.
    sdl->setPacing(false);
    for (int i = 0; i < kWarmUp; ++i) session.step();

    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Read after the warm-up: the difference between two readings covers the measured frames
    // alone.
    const double draw_before = sdl->drawSeconds();
    double total = 0, worst = 0;
    for (int i = 0; i < kMeasured; ++i) {
        const uint64_t t0 = SDL_GetPerformanceCounter();
        session.step();
        // Ticks over ticks per second give seconds: 2,000,000 ticks at 1,000,000,000 a second are
        // 0.002 s, shown below as 2.000 ms.
        const double s = static_cast<double>(SDL_GetPerformanceCounter() - t0) / freq;
        total += s;
        worst = std::max(worst, s);
    }
    const double draw = sdl->drawSeconds() - draw_before;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl->renderer(), &w, &h);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl->renderer(), &info);
    std::printf("title screen, %dx%d window, %s renderer, %d frames\n", w, h, info.name, kMeasured);
    std::printf("  frame: mean %.3f ms, worst %.3f ms\n", total / kMeasured * 1e3, worst * 1e3);
    std::printf("  draw + present: mean %.3f ms\n", draw / kMeasured * 1e3);
    session.finish();
    // The session is finished before its save folder goes. With an error code a failed removal
    // does not throw, so the result stays 0.
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
    return 0;
}
