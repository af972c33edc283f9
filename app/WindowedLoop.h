#pragma once
// The frame loop of a windowed run (ironshift without --headless): the game
// in a window, driven by real time.
//
// Each frame lasts as long as it really took (FramePacer.h): the present
// waits for the display's refresh (vsync), a frame-rate cap holds the loop
// back where vsync does not (an offscreen or remote display), and a stall
// arrives as one frame of at most 0.1 s. While the window is minimised the
// loop waits for events and runs no frame, so neither game time nor real
// frame time pass for the game; the game clock's time scale is left to the
// game. The window's own keys work throughout: F11 or Alt+Enter switch
// fullscreen, F12 saves a screenshot into <data folder>/screenshots
// (EventPump.h).
//
// The run ends at the first of: the window closed or the game quitting,
// --frames frames run, --seconds of real time, or an interrupt.
#include "app/HeadlessLoop.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ish {

class Engine;
struct AppOptions;

class WindowedLoop {
public:
    // Frames a second at most when vsync does not hold the loop back.
    static constexpr double kMaxFps = 120.0;
    // The longest frame the game is given, in real seconds.
    static constexpr double kMaxFrame = 0.1;

    // Uses the window options of `options` (--width, --height, --fullscreen)
    // and its limits (--frames, --seconds). `interrupt`, when given, is
    // polled before every frame.
    WindowedLoop(Engine& engine, const AppOptions& options, const std::atomic<bool>* interrupt = nullptr);

    // Opens the window and runs frames until the run ends; returns why. When
    // no window can be opened, returns RunEnd::BadStart with `message` set to
    // the reason and what to do instead.
    RunEnd run(std::string& message);

    // Writes the last frame drawn (of a windowed run, scripted or not) to
    // `file` as PNG. False, with the reason added to `message`, when there is
    // no window or the file cannot be written.
    static bool write_screenshot(Engine& engine, const std::filesystem::path& file, std::string& message);

    // Frames this loop has run.
    [[nodiscard]] int64_t frames_run() const { return frames_run_; }

private:
    [[nodiscard]] bool ended(RunEnd& why) const;

    Engine& engine_;
    const AppOptions& options_;
    const std::atomic<bool>* interrupt_;
    int64_t frames_run_ = 0;
    double seconds_run_ = 0.0;
};

}  // namespace ish
