#include "app/HeadlessLoop.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

namespace ish {
namespace {
// Real time is a sum of many dt steps; a limit counts as reached when the
// sum is within this of it, so "--seconds 1 --dt 0.1" runs exactly 10 frames.
constexpr double kTimeSlack = 1e-9;
}  // namespace

std::string_view run_end_name(RunEnd end) {
    switch (end) {
        case RunEnd::Running: return "running";
        case RunEnd::ScriptDone: return "script done";
        case RunEnd::FrameLimit: return "frames";
        case RunEnd::TimeLimit: return "seconds";
        case RunEnd::Quit: return "quit";
        case RunEnd::Interrupted: return "interrupted";
        case RunEnd::ScriptError: return "script error";
        case RunEnd::Failed: return "expectation failed";
        case RunEnd::BadStart: return "start failed";
        case RunEnd::Error: return "error";
    }
    return "running";
}

HeadlessLoop::HeadlessLoop(Engine& engine, double dt, std::optional<int64_t> frame_limit,
                           std::optional<double> seconds_limit, const std::atomic<bool>* interrupt)
    : engine_(engine), dt_(dt), frame_limit_(frame_limit), seconds_limit_(seconds_limit), interrupt_(interrupt) {}

bool HeadlessLoop::limit_reached() {
    if (interrupt_ != nullptr && interrupt_->load()) {
        end_ = RunEnd::Interrupted;
    } else if (engine_.platform().quit_requested) {
        end_ = RunEnd::Quit;
    } else if (frame_limit_ && frames_run_ >= *frame_limit_) {
        end_ = RunEnd::FrameLimit;
    } else if (seconds_limit_ && engine_.clock.real_time >= *seconds_limit_ - kTimeSlack) {
        end_ = RunEnd::TimeLimit;
    }
    return ended();
}

bool HeadlessLoop::check() { return ended() || limit_reached(); }

bool HeadlessLoop::step() {
    if (check()) return false;
    engine_.step(dt_);
    ++frames_run_;
    // A limit reached (or a quit asked for) by this frame ends the run at its
    // end, before a script looks at anything else.
    static_cast<void>(limit_reached());
    return true;
}

void HeadlessLoop::run_to_end() {
    while (step()) {
    }
}

void HeadlessLoop::end(RunEnd reason) {
    if (!ended()) end_ = reason;
}

}  // namespace ish
