#pragma once
// How a run of the program ends, and the one rule every frame loop ends on
// (FixedStepLoop.h, WindowedLoop.h).
//
// A loop keeps a RunProgress: it counts each frame it runs, asks check()
// before the next one, and stops once check() is true. The run ends at the
// first of: an interrupt (Ctrl-C, a termination request), the game asking to
// quit (or its window closed), --frames frames run, --seconds of real time
// run; or when the loop's owner ends it for a reason of its own (the script
// done, a failure, an error).
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ish {

class Engine;

// Real time is a sum of many frame lengths; a time limit counts as reached
// when the sum is within this of it, so "--seconds 1 --dt 0.1" runs exactly
// 10 frames (and a script's "wait 1" at --dt 0.1, 10 frames).
inline constexpr double kTimeSlack = 1e-9;

enum class RunEnd {
    Running,      // not ended yet
    ScriptDone,   // the script's last command ran
    FrameLimit,   // --frames reached
    TimeLimit,    // --seconds of real time reached
    Quit,         // the game asked to quit, or its window was closed
    Interrupted,  // a signal asked the program to stop
    ScriptError,  // a script command could not run (exit code 2)
    Failed,       // an expectation failed (exit code 3)
    BadStart,     // the first scene could not be found or loaded, or no window opened (exit code 2)
    Error,        // the run itself broke (exit code 1)
};

// How a run's end is written in the report ("frames", "script error", ...).
[[nodiscard]] std::string_view run_end_name(RunEnd end);

// The limits of a run, from --frames and --seconds, and the interrupt flag
// (polled before every frame; may be null).
struct RunLimits {
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    const std::atomic<bool>* interrupt = nullptr;
};

// A run's frames and real seconds so far, and why it ended.
class RunProgress {
public:
    RunProgress(Engine& engine, RunLimits limits) : engine_(engine), limits_(limits) {}

    // Counts a frame the loop has run, of `seconds` real seconds.
    void count_frame(double seconds) {
        ++frames_run_;
        seconds_run_ += seconds;
    }
    // True once the run has ended, or when the end rule says it ends now
    // (end_reason() then says why).
    bool check();
    // Ends the run for a reason of the caller's; an end already reached stands.
    void end(RunEnd reason) {
        if (!ended()) end_ = reason;
    }

    [[nodiscard]] RunEnd end_reason() const { return end_; }
    [[nodiscard]] bool ended() const { return end_ != RunEnd::Running; }
    [[nodiscard]] int64_t frames_run() const { return frames_run_; }
    // Real seconds of the frames run (the sum of what each frame was given).
    [[nodiscard]] double seconds_run() const { return seconds_run_; }

private:
    Engine& engine_;
    RunLimits limits_;
    int64_t frames_run_ = 0;
    double seconds_run_ = 0.0;
    RunEnd end_ = RunEnd::Running;
};

}  // namespace ish
