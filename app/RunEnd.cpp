/*
 * Decides between frames whether a run is over, by holding the totals from count_frame() against
 * the run's limits, and names the reason; the first reason stored stays.
 */
#include "app/RunEnd.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"

namespace ish {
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

bool RunProgress::check() {
    if (ended()) return true;
    const Renderer* renderer = engine_.get<Renderer>();
    // The order settles ties: an interrupt beats a quit, and a quit beats both limits.
    if (limits_.interrupt != nullptr && limits_.interrupt->load()) {
        end_ = RunEnd::Interrupted;
    } else if (engine_.platform().quit_requested || (renderer != nullptr && renderer->quit_requested())) {
        end_ = RunEnd::Quit;
    } else if (limits_.frames && frames_run_ >= *limits_.frames) {
        end_ = RunEnd::FrameLimit;
    } else if (limits_.seconds && seconds_run_ >= *limits_.seconds - kTimeSlack) {
        // Ten frames of 0.1 add up to 0.9999999999999999, so without the slack a 1 second limit
        // would run an eleventh frame.
        end_ = RunEnd::TimeLimit;
    }
    return ended();
}

}  // namespace ish
