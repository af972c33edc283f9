#pragma once
// The game's window and its OpenGL context (SDL2). OpenGL 3.3 core is asked
// for first, then OpenGL ES 3.0 (phones, some drivers), or the other way round
// with prefer_gles; the shaders are written for both. High-DPI aware: the drawable size in pixels may be larger
// than the window size in screen points, and everything drawn (3D, UI) and
// every pointer position uses drawable pixels.
//
// Under SDL_VIDEODRIVER=offscreen there is no display: the context is real
// (EGL on the software rasteriser), the window only exists in memory, and
// reading its pixels gives exactly what a display would show.
//
// Owns SDL's video subsystem while it lives; one window per process.
#include <glm/glm.hpp>

#include <memory>
#include <string>

struct SDL_Window;

namespace ish {

struct WindowOptions {
    int width = 1280;   // screen points; with fullscreen, ignored (the desktop's size)
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Ironshift";
    // Ask for OpenGL ES 3.0 first (what phones run), then OpenGL 3.3 core.
    bool prefer_gles = false;
};

class Window {
public:
    // Opens the window and its context. Throws std::runtime_error with SDL's
    // reason when neither context can be made.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size of the window in screen points and of its drawable area in pixels.
    [[nodiscard]] glm::ivec2 size() const;
    [[nodiscard]] glm::ivec2 drawable_size() const;
    // Drawable pixels per screen point (1 on most desktops, 2 on high-DPI).
    [[nodiscard]] glm::vec2 pixel_ratio() const;

    [[nodiscard]] bool fullscreen() const { return fullscreen_; }
    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!fullscreen_); }
    // Resizes the window (points); no effect while fullscreen.
    void resize(int width, int height);

    // Waits for the display's refresh on present (when the driver allows it).
    void set_vsync(bool on);
    [[nodiscard]] bool vsync() const { return vsync_; }
    // Shows the frame drawn.
    void present();

    // True while the window is minimised (the frame loop waits).
    [[nodiscard]] bool minimised() const;

    // "OpenGL 3.3 core" or "OpenGL ES 3.0", and the driver's own strings.
    [[nodiscard]] bool gles() const { return gles_; }
    [[nodiscard]] const std::string& gl_description() const { return description_; }
    // GL_RENDERER of the context: what draws the frames.
    [[nodiscard]] const std::string& gl_renderer() const { return renderer_; }
    [[nodiscard]] SDL_Window* handle() const { return window_; }
    [[nodiscard]] uint32_t id() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = true;
    bool gles_ = false;
    std::string description_;
    std::string renderer_;
};

}  // namespace ish
