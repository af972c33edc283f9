#pragma once
// The frame loop of a windowed run (ironshift without --headless or
// --script): the game in a window, driven by real time.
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
// The loop is a state and a step: open() once, then step_frame() once per
// frame of the platform's own clock until it returns false; run() does both
// for a desktop program. The run ends by the rule of RunEnd.h.
#include "app/RunEnd.h"

#include "engine/render/FramePacer.h"
#include "engine/render/Window.h"

#include <filesystem>
#include <string>

namespace ish {

class Engine;
class Renderer;

class WindowedLoop {
public:
    // Frames a second at most when vsync does not hold the loop back.
    static constexpr double kMaxFps = 120.0;
    // The longest frame the game is given, in real seconds.
    static constexpr double kMaxFrame = 0.1;

    // A loop for a window of `window`'s size and mode (vsync is always on),
    // ending by `limits`.
    WindowedLoop(Engine& engine, const WindowOptions& window, RunLimits limits);

    // Opens the window. False, with `message` set to the reason and what to
    // do instead, when no window can be opened; the run has then ended
    // (RunEnd::BadStart).
    bool open(std::string& message);
    // Runs one frame of the real time since the last one; while the window is
    // minimised, waits until it is back (or the run ends) instead. Returns
    // false, and runs nothing, once the run has ended.
    bool step_frame();
    // open(), then step_frame() until the run ends; returns why.
    RunEnd run(std::string& message);

    // Writes the last frame drawn (of a windowed run, scripted or not) to
    // `file` as PNG. False, with the reason added to `message`, when there is
    // no window or the file cannot be written.
    static bool write_screenshot(Engine& engine, const std::filesystem::path& file, std::string& message);

    [[nodiscard]] RunEnd end_reason() const { return progress_.end_reason(); }
    // Frames this loop has run.
    [[nodiscard]] int64_t frames_run() const { return progress_.frames_run(); }

private:
    Engine& engine_;
    WindowOptions window_;
    const std::atomic<bool>* interrupt_;
    RunProgress progress_;
    FramePacer pacer_;
    Renderer* renderer_ = nullptr;  // set by open()
};

}  // namespace ish
