/*
 * Opens an SDL window with an OpenGL context and looks after both until destruction. The
 * constructor tries two kinds of context in the preferred order and throws with the collected
 * reasons if neither works. A constructed Window therefore has both handles, and the other methods
 * use them without checking. Sizes exist in window points and in drawable pixels, and pixel_ratio
 * links the two.
 */
#include "engine/render/Window.h"

#include "engine/log/Log.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <stdexcept>

namespace ish {
namespace {

struct ContextAttempt {
    int profile;
    int major;
    int minor;
    const char* name;
};

}  // namespace

Window::Window(const WindowOptions& options) : fullscreen_(options.fullscreen), vsync_(options.vsync) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    }
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // The input module emulates one touch with the mouse itself; SDL must not
    // make mouse events out of touches or touches out of the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The phone's back button arrives as a key (AC Back), mapped to Escape by the event pump.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

    const ContextAttempt core{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"};
    const ContextAttempt es{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"};
    const ContextAttempt attempts[] = {options.prefer_gles ? es : core, options.prefer_gles ? core : es};
    std::string failures;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Each side falls back on its own: 0 × 600 opens as 1280 × 600.
    const int width = options.width > 0 ? options.width : 1280;
    const int height = options.height > 0 ? options.height : 720;
    for (const ContextAttempt& a : attempts) {
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both. The reset clears what the previous attempt asked for.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   flags);
        if (window_ == nullptr) {
            failures += std::string(a.name) + ": " + SDL_GetError() + "; ";
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_ != nullptr) {
            gles_ = a.profile == SDL_GL_CONTEXT_PROFILE_ES;
            description_ = std::string(a.name);
            break;
        }
        // The error is read before the window is destroyed, since later SDL calls may replace it.
        // The next attempt needs a new window because the attributes apply at creation.
        failures += std::string(a.name) + ": " + SDL_GetError() + "; ";
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (context_ == nullptr) {
        // The destructor does not run when the constructor throws, so the video subsystem is
        // released here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open a window with an OpenGL context (" + failures + ")");
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Needs the current context set above. glGetString may return null, from which no std::string
    // can be built, hence the "?" below.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = renderer != nullptr ? renderer : "?";
    description_ += std::string(" (") + (version != nullptr ? version : "?") + ", " + renderer_ + ")";
    set_vsync(options.vsync);
}

Window::~Window() {
    // The context goes before the window it was created for.
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawable_size() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::vec2 Window::pixel_ratio() const {
    const glm::ivec2 points = size();
    const glm::ivec2 pixels = drawable_size();
    // Avoids a division by zero. Otherwise 2880 × 1800 pixels over 1440 × 900 points give a ratio
    // of 2 each way.
    if (points.x <= 0 || points.y <= 0) return {1.0f, 1.0f};
    return glm::vec2(pixels) / glm::vec2(points);
}

void Window::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logf("Window: cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
        return;
    }
    // Changed only after SDL succeeded, so a failed switch leaves the old state, which resize
    // relies on.
    fullscreen_ = on;
}

void Window::resize(int width, int height) {
    if (fullscreen_ || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
}

void Window::set_vsync(bool on) {
    // Keeps what was asked for, whether or not the driver accepts an interval.
    vsync_ = on;
    if (!on) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    // Adaptive first (late frames tear instead of waiting a whole refresh), then plain.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

// The context is double-buffered, so a frame's drawing goes to the back buffer and is shown by
// this swap.
void Window::present() { SDL_GL_SwapWindow(window_); }

bool Window::minimised() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

// SDL's window events carry this number, so an event can be matched to its window.
uint32_t Window::id() const { return SDL_GetWindowID(window_); }

}  // namespace ish
