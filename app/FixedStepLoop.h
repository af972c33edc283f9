#pragma once
// The fixed-step frame loop: every frame advances real time by the same
// `dt`, so a run with the same arguments, seed and script repeats exactly.
// It drives headless runs and every scripted run (in a window too: the
// renderer opens its window on the first frame). It ends by the rule of
// RunEnd.h; the script runner ends it too, by no longer calling step().
#include "app/RunEnd.h"

namespace ish {

class Engine;

class FixedStepLoop {
public:
    FixedStepLoop(Engine& engine, double dt, RunLimits limits);

    // Runs one frame of `dt` real seconds, unless the run has ended or a limit
    // is reached first. Returns false (and runs nothing) once the run has ended.
    bool step();
    // True once the run has ended, or a limit says it must end now.
    bool check() { return progress_.check(); }
    // Runs frames until the run ends.
    void run_to_end();
    // Ends the run for a reason of the caller's (script done, error, failure).
    void end(RunEnd reason) { progress_.end(reason); }

    [[nodiscard]] RunEnd end_reason() const { return progress_.end_reason(); }
    [[nodiscard]] bool ended() const { return progress_.ended(); }
    [[nodiscard]] double dt() const { return dt_; }
    // Frames this loop has run.
    [[nodiscard]] int64_t frames_run() const { return progress_.frames_run(); }

private:
    Engine& engine_;
    double dt_;
    RunProgress progress_;
};

}  // namespace ish
