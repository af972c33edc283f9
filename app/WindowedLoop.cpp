/*
 * Runs the engine on real time in a window, with progress_ holding why and when the run ends.
 * open() keeps the renderer only once its window is up, and step_frame() relies on that pointer,
 * so open() has to come first. The pacer's seconds go to both the engine step and the frame count,
 * which keeps the two in agreement.
 */
#include "app/WindowedLoop.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"

#include <fmt/format.h>

namespace ish {

WindowedLoop::WindowedLoop(Engine& engine, const WindowOptions& window, RunLimits limits)
    : engine_(engine), window_(window), interrupt_(limits.interrupt), progress_(engine, limits),
      pacer_(kMaxFps, kMaxFrame) {
    window_.vsync = true;
}

bool WindowedLoop::open(std::string& message) {
    Renderer* renderer = engine_.get<Renderer>();
    if (renderer == nullptr || !renderer->open_window(window_)) {
        message = fmt::format(
            "ironshift: cannot open a window: {}; run with --headless, or set SDL_VIDEODRIVER=offscreen to draw "
            "without a display",
            renderer != nullptr ? renderer->error() : "the renderer is missing from this build");
        progress_.end(RunEnd::BadStart);
        return false;
    }
    renderer_ = renderer;
    return true;
}

bool WindowedLoop::step_frame() {
    // Without a successful open() the run is ended first, so the check below returns before the
    // null renderer_ is used.
    if (renderer_ == nullptr) progress_.end(RunEnd::BadStart);
    if (progress_.check()) return false;
    if (renderer_->minimised()) {
        // Nobody sees the game: no frames, and the wait is not handed to the
        // game as frame time once the window is back.
        renderer_->wait_while_minimised([this] { return interrupt_ != nullptr && interrupt_->load(); });
        pacer_.reset();
        // No frame was run or counted in this pass; true asks the caller to come back, unless the
        // run ended during the wait.
        return !progress_.check();
    }
    const double seconds = pacer_.next_frame();
    engine_.step(seconds);
    progress_.count_frame(seconds);
    return true;
}

RunEnd WindowedLoop::run(std::string& message) {
    if (open(message)) {
        while (step_frame()) {
        }
    }
    return progress_.end_reason();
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
    // The caller may already have text in `message`, so the reason goes on a line of its own.
    if (!message.empty()) message += "\n";
    message += fmt::format("ironshift: --screenshot {}: {}", file.string(), why);
    return false;
}

}  // namespace ish
