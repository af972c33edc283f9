#include "app/RunEnd.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"

namespace ish {
namespace {
// Real time is a sum of many frame lengths; a limit counts as reached when
// the sum is within this of it, so "--seconds 1 --dt 0.1" runs exactly 10 frames.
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

bool RunProgress::check() {
    if (ended()) return true;
    const Renderer* renderer = engine_.get<Renderer>();
    if (limits_.interrupt != nullptr && limits_.interrupt->load()) {
        end_ = RunEnd::Interrupted;
    } else if (engine_.platform().quit_requested || (renderer != nullptr && renderer->quit_requested())) {
        end_ = RunEnd::Quit;
    } else if (limits_.frames && frames_run_ >= *limits_.frames) {
        end_ = RunEnd::FrameLimit;
    } else if (limits_.seconds && seconds_run_ >= *limits_.seconds - kTimeSlack) {
        end_ = RunEnd::TimeLimit;
    }
    return ended();
}

}  // namespace ish
