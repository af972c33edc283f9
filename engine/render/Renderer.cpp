/*
 * Owns the window, the asset libraries and the two drawing passes, and turns the engine's state
 * into a picture once per frame. end_frame opens a default window if none exists, calls
 * draw_frame, writes queued screenshots and then presents. draw_frame settles the shadow mode,
 * collects the world, and draws it and then the UI over it. It needs an open window, which its
 * callers check first. Headless engines never get one, so their frames end without drawing.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/UiPass.h"
#include "engine/render/WorldPass.h"
#include "engine/ui/UI.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace ish {

ISH_REGISTER_SYSTEM(Renderer);

Renderer::Renderer(Engine& engine) : engine_(engine), headless_(engine.config().headless) {}

Renderer::~Renderer() {
    // GPU objects go while their context still exists.
    ui_pass_.reset();
    // The passes were made from the libraries, so they go before them, and the window goes last.
    world_pass_.reset();
    textures_.reset();
    fonts_.reset();
    window_.reset();
}

bool Renderer::open_window(const WindowOptions& options) {
    if (headless_) {
        error_ = "the engine runs headless: no window";
        return false;
    }
    // An open window is adjusted in place, keeping its textures and passes. The size is applied
    // only when windowed.
    if (window_) {
        window_->set_fullscreen(options.fullscreen);
        if (!options.fullscreen) window_->resize(options.width, options.height);
        window_->set_vsync(options.vsync);
        drawable_changed();
        return true;
    }
    try {
        // Everything is built in locals and moved to the members only once all of it has
        // succeeded, so a throw leaves no half-open renderer. The window comes first because the
        // GPU objects need its context, and as the first local it is also destroyed last. The font
        // library is the exception: it is stored at once and reused by a later attempt.
        auto window = std::make_unique<Window>(options);
        auto textures = std::make_unique<TextureLibrary>(engine_.config().asset_dir);
        auto world = std::make_unique<WorldPass>(*textures, window->gles());
        if (!fonts_) fonts_ = std::make_unique<FontLibrary>(engine_.config().asset_dir);
        auto ui = std::make_unique<UiPass>(*textures, *fonts_, window->gles());
        window_ = std::move(window);
        textures_ = std::move(textures);
        world_pass_ = std::move(world);
        ui_pass_ = std::move(ui);
    } catch (const std::exception& e) {
        ui_pass_.reset();
        world_pass_.reset();
        textures_.reset();
        window_.reset();
        error_ = e.what();
        logf("Renderer: {}", error_);
        return false;
    }
    logf("Renderer: {} window {}x{} ({}x{} pixels), {}", options.fullscreen ? "fullscreen" : "a",
         window_->size().x, window_->size().y, window_->drawable_size().x, window_->drawable_size().y,
         window_->gl_description());
    drawable_changed();
    return true;
}

glm::ivec2 Renderer::drawable_size() const {
    if (!window_) {
        // Without a window the size the UI lays out for stands in, or 1280x720 when there is no
        // Input system.
        const Input* input = engine_.get<Input>();
        return input != nullptr ? glm::ivec2(glm::round(input->screen_size())) : glm::ivec2(1280, 720);
    }
    // Each side is at least 1, so a drawable of 0x720 is reported as 1x720.
    return glm::max(window_->drawable_size(), glm::ivec2(1));
}

void Renderer::drawable_changed() {
    // The input state's screen size is the one every camera and the UI lay out for.
    if (Input* input = engine_.get<Input>()) input->set_screen_size(glm::vec2(drawable_size()));
}

bool Renderer::minimised() const { return window_ != nullptr && window_->minimised(); }

void Renderer::present() {
    if (window_) window_->present();
}

void Renderer::draw_frame() {
    const glm::ivec2 size = drawable_size();
    // Catches size changes that did not come through open_window, such as the user dragging an
    // edge, before the world is collected for the new size.
    if (size != Camera::screen_size()) drawable_changed();
    // This renderer's override goes over the run-wide one for the collection
    // (the casters and blobs collected depend on the mode).
    const std::optional<ShadowMode> run_wide = RenderSettings::shadow_override();
    bool measuring = false;
    if (!shadow_override.empty()) {
        // An unknown name gives nullopt, which lifts even the run-wide override for this
        // collection and leaves the scene's own mode in force.
        RenderSettings::override_shadows(RenderSettings::shadow_mode_named(shadow_override));
    } else if (auto_shadows && !run_wide && RenderSettings::current().shadow_mode_value() == ShadowMode::Map) {
        // Reached only when nothing overrides the mode and the scene asks for "map". The choice is
        // created once and kept; it may be decided from the GL renderer's name at once, or stay
        // open until enough frames are timed.
        if (!shadow_choice_) {
            shadow_choice_.emplace(window_->gl_renderer());
            if (shadow_choice_->decided()) logf("Renderer: shadows: {}", shadow_choice_->reason());
        }
        measuring = !shadow_choice_->decided();
        const ShadowMode mode = shadow_choice_->for_map_scene();
        if (mode != ShadowMode::Map) RenderSettings::override_shadows(mode);
    }
    const auto start = std::chrono::steady_clock::now();
    // A sample is the time from one frame's start to the next, so it counts only if the previous
    // frame was measured too. Three measured frames in a row give two samples, and the first one
    // after a break gives none, which keeps the break itself out of the timing.
    if (measuring && measured_last_frame_) {
        shadow_choice_->add_frame(std::chrono::duration<double, std::milli>(start - last_frame_start_).count());
        if (shadow_choice_->decided()) logf("Renderer: shadows: {}", shadow_choice_->reason());
    }
    measured_last_frame_ = measuring;
    last_frame_start_ = start;
    collector_.collect(world_, size);
    // Puts back the earlier value, including "no override", so that this renderer's choice lasts
    // only for the collection.
    RenderSettings::override_shadows(run_wide);
    stats_.world = world_.stats;
    stats_.world_draw_calls = world_pass_->draw(world_);
    stats_.shadow_map_draws = world_pass_->shadow_map_draws();
    stats_.ui_draw_calls = 0;
    if (const UI* ui = engine_.get<UI>()) stats_.ui_draw_calls = ui_pass_->draw(ui->draw_list(), size);
    stats_.draw_calls = stats_.world_draw_calls + stats_.ui_draw_calls;
    ++stats_.frames_drawn;
}

std::optional<ShadowMode> Renderer::shadow_choice() const {
    // Gives nullopt both before a choice exists and while it is still being measured.
    return shadow_choice_ ? shadow_choice_->decided() : std::nullopt;
}

void Renderer::end_frame(Engine&) {
    if (headless_) return;
    // The flag is set before the attempt, so a failed open is not tried and logged again every
    // frame.
    if (!window_ && !tried_default_window_) {
        // Nobody opened one: a window of the size the UI lays out for.
        tried_default_window_ = true;
        WindowOptions options;
        options.width = drawable_size().x;
        options.height = drawable_size().y;
        open_window(options);
    }
    // Screenshots stay queued through this return and are written after the next frame that is
    // drawn.
    if (!window_ || window_->minimised()) return;
    draw_frame();
    // The pixels are read before presenting, because the back buffer's contents are undefined
    // after a swap. A failed write is logged and dropped, not retried.
    for (const std::filesystem::path& file : pending_screenshots_) {
        std::string why;
        if (Screenshot::write_png(grab(), file, &why)) {
            logf("Renderer: screenshot written to {}", file.string());
        } else {
            logf("Renderer: screenshot {} failed: {}", file.string(), why);
        }
    }
    pending_screenshots_.clear();
    if (auto_present) window_->present();
}

Bitmap Renderer::grab() const {
    Bitmap out;
    if (!window_) return out;
    const glm::ivec2 size = drawable_size();
    out.width = size.x;
    out.height = size.y;
    out.pixels.resize(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
    // Rows are packed without padding, which the row arithmetic below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // GL's rows run bottom to top.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 trade places, then 1 and 3,
    // and row 2 stays.
    for (int y = 0; y < size.y / 2; ++y) {
        uint8_t* a = out.pixels.data() + static_cast<std::size_t>(y) * row;
        uint8_t* b = out.pixels.data() + static_cast<std::size_t>(size.y - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The window's own alpha is meaningless; a screenshot is opaque.
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return out;
}

Bitmap Renderer::read_pixels() {
    if (!window_) return {};
    // Draws anew so that the pixels show the current state. The frame is not presented, but it
    // counts in the statistics.
    draw_frame();
    return grab();
}

bool Renderer::screenshot(const std::filesystem::path& file) {
    if (!window_) {
        error_ = headless_ ? "the engine runs headless: nothing is drawn" : "no window is open";
        return false;
    }
    std::string why;
    if (!Screenshot::write_png(read_pixels(), file, &why)) {
        error_ = why;
        logf("Renderer: screenshot {} failed: {}", file.string(), why);
        return false;
    }
    return true;
}

double Renderer::wait_while_minimised(const std::function<bool()>& stop) {
    if (!window_) return 0.0;
    const auto start = std::chrono::steady_clock::now();
    while (window_->minimised() && !quit_requested_ && !engine_.platform().quit_requested && !(stop && stop())) {
        // Passing null leaves the event in the queue for the filters below. The 100 ms limit lets
        // the loop test `stop` and the quit flags again even when no event arrives.
        SDL_WaitEventTimeout(nullptr, 100);
        SDL_PumpEvents();
        // Only window and quit events are taken here; input waits in the
        // queue for the next frame's pump.
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) quit_requested_ = true;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_requested_ = true;
        }
    }
    // The quit event has been taken off the queue, so the platform's own pump won't see it and the
    // request is handed on here.
    if (quit_requested_) engine_.platform().quit();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace ish
