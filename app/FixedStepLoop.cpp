#include "app/FixedStepLoop.h"

#include "engine/core/Engine.h"

namespace ish {

FixedStepLoop::FixedStepLoop(Engine& engine, double dt, RunLimits limits)
    : engine_(engine), dt_(dt), progress_(engine, limits) {}

bool FixedStepLoop::step() {
    if (progress_.check()) return false;
    engine_.step(dt_);
    progress_.count_frame(dt_);
    // A limit reached (or a quit asked for) by this frame ends the run at its
    // end, before a script looks at anything else.
    static_cast<void>(progress_.check());
    return true;
}

void FixedStepLoop::run_to_end() {
    while (step()) {
    }
}

}  // namespace ish
