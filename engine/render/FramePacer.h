#pragma once
// Measures the real duration of each frame of a windowed loop and holds the
// loop to a frame-rate cap (on top of vsync, or instead of it when the
// driver ignores vsync). The durations it returns are what Engine::step
// takes: real seconds, bounded so that a stall (a debugger, a slow disk)
// arrives as one long frame of at most `max_frame` instead of a burst.
#include <chrono>

namespace ish {

class FramePacer {
public:
    // `max_fps` 0 leaves the rate to vsync alone.
    explicit FramePacer(double max_fps = 120.0, double max_frame = 0.1) : max_fps_(max_fps), max_frame_(max_frame) {}

    // Waits until the cap allows the next frame, then returns the seconds
    // since the previous call (the first call returns 1/60).
    double next_frame();
    // Forgets the time that passed since the last frame (after a wait while
    // minimised): the next frame is a normal one.
    void reset() { started_ = false; }

    void set_max_fps(double fps) { max_fps_ = fps; }
    [[nodiscard]] double max_fps() const { return max_fps_; }

private:
    using Clock = std::chrono::steady_clock;
    double max_fps_;
    double max_frame_;
    bool started_ = false;
    Clock::time_point last_{};
};

}  // namespace ish
