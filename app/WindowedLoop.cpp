#include "app/WindowedLoop.h"

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/FramePacer.h"
#include "engine/render/Renderer.h"

#include <fmt/format.h>

namespace ish {

WindowedLoop::WindowedLoop(Engine& engine, const AppOptions& options, const std::atomic<bool>* interrupt)
    : engine_(engine), options_(options), interrupt_(interrupt) {}

bool WindowedLoop::ended(RunEnd& why) const {
    const Renderer* renderer = engine_.get<Renderer>();
    if (interrupt_ != nullptr && interrupt_->load()) {
        why = RunEnd::Interrupted;
    } else if (engine_.platform().quit_requested || (renderer != nullptr && renderer->quit_requested())) {
        why = RunEnd::Quit;
    } else if (options_.frames && frames_run_ >= *options_.frames) {
        why = RunEnd::FrameLimit;
    } else if (options_.seconds && seconds_run_ >= *options_.seconds) {
        why = RunEnd::TimeLimit;
    } else {
        return false;
    }
    return true;
}

RunEnd WindowedLoop::run(std::string& message) {
    Renderer* renderer = engine_.get<Renderer>();
    WindowOptions window;
    window.width = options_.width;
    window.height = options_.height;
    window.fullscreen = options_.fullscreen;
    window.vsync = true;
    if (renderer == nullptr || !renderer->open_window(window)) {
        message = fmt::format(
            "ironshift: cannot open a window: {}; run with --headless, or set SDL_VIDEODRIVER=offscreen to draw "
            "without a display",
            renderer != nullptr ? renderer->error() : "the renderer is missing from this build");
        return RunEnd::BadStart;
    }

    FramePacer pacer(kMaxFps, kMaxFrame);
    RunEnd why = RunEnd::Running;
    while (!ended(why)) {
        if (renderer->minimised()) {
            // Nobody sees the game: no frames, and the wait is not handed to
            // the game as frame time once the window is back.
            renderer->wait_while_minimised([this] { return interrupt_ != nullptr && interrupt_->load(); });
            pacer.reset();
            continue;
        }
        const double seconds = pacer.next_frame();
        engine_.step(seconds);
        seconds_run_ += seconds;
        ++frames_run_;
    }
    return why;
}

bool WindowedLoop::write_screenshot(Engine& engine, const std::filesystem::path& file, std::string& message) {
    Renderer* renderer = engine.get<Renderer>();
    if (renderer != nullptr && renderer->has_window() && renderer->screenshot(file)) {
        logf("screenshot written to {}", file.string());
        return true;
    }
    const std::string why = renderer == nullptr ? std::string("the renderer is missing from this build")
                            : renderer->has_window() ? renderer->error()
                                                     : std::string("no window was open");
    if (!message.empty()) message += "\n";
    message += fmt::format("ironshift: --screenshot {}: {}", file.string(), why);
    return false;
}

}  // namespace ish
