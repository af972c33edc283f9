#pragma once
// The rendering system (order 100: phase 10 of the frame, after everything
// else has run). Headless engines (EngineConfig::headless) get a renderer
// that opens no window, makes no GL context and draws nothing; every call
// below is then a harmless no-op that reports failure where it returns one.
//
// A windowed run:
//   Renderer& r = *engine.get<Renderer>();
//   if (!r.open_window({.width = 1280, .height = 720, .fullscreen = false})) { ...r.error()... }
//   FramePacer pacer;
//   while (!r.quit_requested() && !engine.platform().quit_requested) {
//       if (r.minimised()) { r.wait_while_minimised(); pacer.reset(); continue; }
//       engine.step(pacer.next_frame());   // events are pumped in the frame's input phase
//   }
//   r.screenshot("last.png");              // the last frame, as a PNG
// Without open_window the first frame opens a window of the input state's
// screen size (1280 × 720 unless the program set another).
// Under SDL_VIDEODRIVER=offscreen the same code draws into an invisible
// window whose pixels read_pixels() and screenshot() return.
//
// Each frame draws the 3D world from the main camera (Camera.h), then the UI
// of every canvas on top, then presents (waiting for vsync when it is on).
// F12 writes a screenshot to <data folder>/screenshots; F11 and Alt+Enter
// switch fullscreen (EventPump.h).
#include "engine/core/Engine.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ShadowChoice.h"
#include "engine/render/Window.h"
#include "engine/render/WorldCollector.h"
#include "engine/render/WorldFrame.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ish {

class FontLibrary;
class TextureLibrary;
class WorldPass;
class UiPass;

struct FrameStats {
    int draw_calls = 0;        // GL draw calls of the last frame drawn (3D and UI)
    int world_draw_calls = 0;
    int ui_draw_calls = 0;
    WorldStats world;          // culling and batching figures
    uint64_t frames_drawn = 0;
    int shadow_map_draws = 0;  // times the sun's shadow map was drawn so far
};

class Renderer final : public EngineSystem {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    [[nodiscard]] int order() const override { return 100; }
    void end_frame(Engine& engine) override;

    // ---- Window ------------------------------------------------------------
    // Opens the window (once; later calls only resize and switch fullscreen).
    // False, with error() telling why, when headless or when no window or
    // GL context can be made.
    bool open_window(const WindowOptions& options = {});
    [[nodiscard]] bool has_window() const { return window_ != nullptr; }
    [[nodiscard]] Window* window() const { return window_.get(); }
    [[nodiscard]] const std::string& error() const { return error_; }
    // The drawable area in pixels (without a window: the input screen size).
    [[nodiscard]] glm::ivec2 drawable_size() const;
    [[nodiscard]] bool headless() const { return headless_; }

    // ---- The windowed loop -------------------------------------------------
    // The window was closed (or the system asked to quit).
    [[nodiscard]] bool quit_requested() const { return quit_requested_; }
    void request_quit() { quit_requested_ = true; }
    [[nodiscard]] bool minimised() const;
    // Blocks while the window is minimised (events keep being handled) and
    // returns the seconds waited, so the loop can leave them out of the next
    // frame: the game clock does not run while nobody sees the game. Also
    // returns once `stop` (looked at about ten times a second) says so.
    double wait_while_minimised(const std::function<bool()>& stop = {});
    // Presents at the end of every frame drawn (default). A caller that turns
    // it off presents itself with present().
    bool auto_present = true;
    void present();

    // ---- Pixels ------------------------------------------------------------
    // Draws the current state of the scene again (nothing advances) and
    // returns its pixels; empty without a window.
    [[nodiscard]] Bitmap read_pixels();
    // The same, written to `file` as PNG. False (with error()) on failure.
    bool screenshot(const std::filesystem::path& file);
    // Writes a screenshot of the next frame drawn (F12 does this with a
    // numbered name in <data folder>/screenshots).
    void request_screenshot(std::filesystem::path file) { pending_screenshots_.push_back(std::move(file)); }

    // ---- Figures -----------------------------------------------------------
    [[nodiscard]] const FrameStats& stats() const { return stats_; }
    [[nodiscard]] int draw_calls() const { return stats_.draw_calls; }
    // The 3D frame last collected (culling figures, groups).
    [[nodiscard]] const WorldFrame& last_world() const { return world_; }

    // Shadow mode override for benchmarks and settings menus (empty: the
    // scene's RenderSettings decides).
    std::string shadow_override;
    // With no override in force, scenes that ask for the shadow map get it
    // only where it keeps the frame rate (ShadowChoice: at once on a GPU;
    // on a software rasteriser after timing the first frames from one to the
    // next, drawn with blob shadows meanwhile). The choice is logged once.
    // Off: every scene gets the shadows it asks for.
    bool auto_shadows = false;
    // The choice made for scenes that ask for the map; nullopt until made.
    [[nodiscard]] std::optional<ShadowMode> shadow_choice() const;

    // The drawable size changed (window resized, fullscreen switched): tells
    // the cameras and the input system.
    void drawable_changed();

private:
    void draw_frame();
    [[nodiscard]] Bitmap grab() const;

    Engine& engine_;
    bool headless_ = true;
    std::unique_ptr<Window> window_;
    std::unique_ptr<TextureLibrary> textures_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<WorldPass> world_pass_;
    std::unique_ptr<UiPass> ui_pass_;
    std::optional<ShadowChoice> shadow_choice_;
    // When the last frame drawn began, and whether it was measured for the choice.
    std::chrono::steady_clock::time_point last_frame_start_;
    bool measured_last_frame_ = false;
    WorldCollector collector_;
    WorldFrame world_;
    FrameStats stats_;
    std::string error_;
    bool quit_requested_ = false;
    bool tried_default_window_ = false;
    std::vector<std::filesystem::path> pending_screenshots_;
};

}  // namespace ish
