#pragma once
// The frame loop of a headless run: every frame advances real time by a
// fixed `dt`, so a run with the same arguments, seed and script repeats
// exactly. The run ends at the first of: the frame limit (--frames), the
// real-time limit (--seconds), the game asking to quit, or an interrupt
// (Ctrl-C, a termination request); the script runner ends it too, by
// stopping to call step().
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ish {

class Engine;

enum class RunEnd {
    Running,      // not ended yet
    ScriptDone,   // the script's last command ran
    FrameLimit,   // --frames reached
    TimeLimit,    // --seconds of real time reached
    Quit,         // the game asked to quit
    Interrupted,  // a signal asked the program to stop
    ScriptError,  // a script command could not run (exit code 2)
    Failed,       // an expectation failed (exit code 3)
    BadStart,     // the first scene could not be found or loaded (exit code 2)
    Error,        // the run itself broke (exit code 1)
};

// How a run's end is written in the report ("frames", "script error", ...).
[[nodiscard]] std::string_view run_end_name(RunEnd end);

class HeadlessLoop {
public:
    // `interrupt`, when given, is polled before every frame.
    HeadlessLoop(Engine& engine, double dt, std::optional<int64_t> frame_limit, std::optional<double> seconds_limit,
                 const std::atomic<bool>* interrupt = nullptr);

    // Runs one frame of `dt` real seconds, unless the run has ended or a limit
    // is reached first. Returns false (and runs nothing) once the run has ended.
    bool step();
    // True once the run has ended, or a limit says it must end now.
    bool check();
    // Runs frames until the run ends.
    void run_to_end();
    // Ends the run for a reason of the caller's (script done, error, failure).
    void end(RunEnd reason);

    [[nodiscard]] RunEnd end_reason() const { return end_; }
    [[nodiscard]] bool ended() const { return end_ != RunEnd::Running; }
    [[nodiscard]] double dt() const { return dt_; }
    // Frames this loop has run.
    [[nodiscard]] int64_t frames_run() const { return frames_run_; }

private:
    [[nodiscard]] bool limit_reached();

    Engine& engine_;
    double dt_;
    std::optional<int64_t> frame_limit_;
    std::optional<double> seconds_limit_;
    const std::atomic<bool>* interrupt_;
    int64_t frames_run_ = 0;
    RunEnd end_ = RunEnd::Running;
};

}  // namespace ish
