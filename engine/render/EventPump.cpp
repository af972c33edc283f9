/*
 * Drains SDL's queue once a frame and turns what it finds into calls on the input system, the
 * renderer and the platform. begin_frame calls poll, which looks up both systems afresh, starts
 * controller support when a window exists, and passes each event to handle. handle also works when
 * called directly, since it fills in missing pointers itself. Mouse positions go through to_pixels
 * and touches are scaled by the drawable size, so both arrive in the same unit. At most one
 * controller is open, and its instance id decides which controller events count.
 */
#include "engine/render/EventPump.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace ish {

ISH_REGISTER_SYSTEM(EventPump);

namespace {

// SDL's key name as the input system spells keys; "" for keys SDL cannot name.
std::string key_name(const SDL_Keysym& key) {
    // Tested before SDL's own name is read, so the back key gets the same spelling as the Esc key,
    // whose SDL name "Escape" lower-cases to "escape".
    if (key.sym == SDLK_AC_BACK) return "escape";
    const char* name = SDL_GetKeyName(key.sym);
    if (name == nullptr || *name == '\0') {
        // A key with no name in the current layout is named after its physical position instead.
        // If that is empty too, handle pushes nothing for it.
        name = SDL_GetScancodeName(key.scancode);
        if (name == nullptr || *name == '\0') return {};
    }
    std::string out(name);
    // SDL's names are UTF-8, so bytes may exceed 127; taking them as unsigned char keeps tolower
    // defined. "Left Shift" becomes "left shift".
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A raw value runs from -32768 to 32767. Dividing by 32767 puts -32768 just below -1, which the
// clamp corrects; a trigger at 16384 gives about 0.5.
float axis_value(SDL_GameControllerAxis axis, int16_t raw) {
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        return std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
    }
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

EventPump::~EventPump() { close_controller(); }

void EventPump::begin_frame(Engine&) { poll(); }

// SDL reports the mouse in window units, which differ from pixels on high-DPI screens: with a
// ratio of 2, (100, 50) becomes (200, 100). Without a window the position passes unchanged.
glm::vec2 EventPump::to_pixels(int x, int y) const {
    const glm::vec2 ratio = renderer_ != nullptr && renderer_->window() != nullptr ? renderer_->window()->pixel_ratio()
                                                                                    : glm::vec2(1.0f);
    return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * ratio;
}

void EventPump::open_controllers() {
    if (!controllers_started_) {
        // Set before the attempt, so a failed start is logged once and not repeated by poll on
        // every frame.
        controllers_started_ = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            logf("Input: game controllers unavailable: {}", SDL_GetError());
            return;
        }
    }
    // The controller already open is kept; one plugged in later is left alone until the first goes
    // away.
    if (controller_ != nullptr) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        controller_ = SDL_GameControllerOpen(i);
        if (controller_ == nullptr) continue;
        // The index i is only a position in the current device list and can shift. Button, axis
        // and removal events carry the instance id, so that is what is kept.
        controller_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
        logf("Input: game controller \"{}\" connected", SDL_GameControllerName(controller_) != nullptr
                                                              ? SDL_GameControllerName(controller_)
                                                              : "unnamed");
        if (input_ != nullptr) input_->set_controller_connected(true);
        return;
    }
}

void EventPump::close_controller() {
    if (controller_ != nullptr) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    // SDL numbers instances from 0, so -1 matches no device.
    controller_id_ = -1;
}

void EventPump::poll() {
    renderer_ = engine_.get<Renderer>();
    input_ = engine_.get<Input>();
    // Leaves the queue untouched when there is no window.
    if (renderer_ == nullptr || !renderer_->has_window()) return;
    if (!controllers_started_) open_controllers();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
}

void EventPump::handle(const SDL_Event& e) {
    // For callers that skip poll. Pointers found here stay in use until the next poll replaces
    // them.
    if (renderer_ == nullptr) renderer_ = engine_.get<Renderer>();
    if (input_ == nullptr) input_ = engine_.get<Input>();
    Window* window = renderer_ != nullptr ? renderer_->window() : nullptr;
    switch (e.type) {
        case SDL_QUIT:
            if (renderer_ != nullptr) renderer_->request_quit();
            engine_.platform().quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                // SDL follows the closing of the last window with SDL_QUIT, so one click can run
                // these two calls twice.
                case SDL_WINDOWEVENT_CLOSE:
                    if (renderer_ != nullptr) renderer_->request_quit();
                    engine_.platform().quit();
                    break;
                // SDL can send both events for one resize, so drawable_changed may run twice in a
                // row.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    if (renderer_ != nullptr) renderer_->drawable_changed();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // A release that happens while another window has the focus may not be
                    // reported here, which would leave the input stuck down.
                    if (input_ != nullptr) input_->release_all();
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Dropping repeats this early also keeps a held F11 from flipping the window back and
            // forth and a held F12 from writing a series of files.
            if (down && e.key.repeat != 0) break;
            const std::string name = key_name(e.key.keysym);
            if (down && window != nullptr) {
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                // The shortcut does not consume the key: Alt+Enter still reaches the input system
                // below as "return".
                if (e.key.keysym.sym == SDLK_F11 || (alt && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))) {
                    window->toggle_fullscreen();
                    if (renderer_ != nullptr) renderer_->drawable_changed();
                }
                if (e.key.keysym.sym == SDLK_F12 && renderer_ != nullptr) {
                    // The data folder's own screenshots folder is made here; a
                    // file asked for elsewhere needs its folder to exist.
                    const std::filesystem::path folder = engine_.platform().data_dir / "screenshots";
                    std::error_code ec;
                    // The error-code overload does not throw for a file system error, and an
                    // existing folder is no error. Only the last level is created, so data_dir
                    // itself must exist.
                    std::filesystem::create_directory(folder, ec);
                    renderer_->request_screenshot(Screenshot::next_file_name(folder));
                }
            }
            if (!name.empty() && input_ != nullptr) input_->push_key(name, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report a touch as a mouse event under this id. The finger cases below
            // handle touches, so letting it through would count them twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (input_ != nullptr) input_->push_pointer(to_pixels(e.button.x, e.button.y), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (input_ != nullptr) input_->push_pointer_move(to_pixels(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float notches = static_cast<float>(e.wheel.y);
            // A flipped wheel (natural scrolling) reports the opposite sign, so y = -1 becomes 1
            // notch. Purely horizontal scrolling has y = 0 and is dropped.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0.0f && input_ != nullptr) input_->push_scroll(notches);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (input_ == nullptr || renderer_ == nullptr) break;
            const glm::vec2 size(renderer_->drawable_size());
            // SDL gives finger positions as fractions of the window: (0.5, 0.25) on a 1920 by 1080
            // drawable is (960, 270). The clamp holds stray values at the edge.
            const glm::vec2 p(std::clamp(e.tfinger.x, 0.0f, 1.0f) * size.x, std::clamp(e.tfinger.y, 0.0f, 1.0f) * size.y);
            const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP   ? TouchPhase::Ended
                                                                : TouchPhase::Moved;
            int64_t finger = static_cast<int64_t>(e.tfinger.fingerId);
            if (finger == Input::kMouseFinger) finger = INT64_MIN;  // keep clear of the mouse's own id
            input_->push_touch(finger, p, phase);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index, not an instance id. It is not needed,
            // because open_controllers scans the whole list.
            open_controllers();
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which == controller_id_) {
                logf("Input: game controller disconnected");
                close_controller();
                // The loss must be reported before the search for a replacement: open_controllers
                // reports true if it finds one, and the other order would overwrite that with
                // false.
                if (input_ != nullptr) input_->set_controller_connected(false);
                open_controllers();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (e.cbutton.which != controller_id_ || input_ == nullptr) break;
            // SDL's mapping names, such as "a" or "leftshoulder"; null for a button it does not
            // know.
            const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (name != nullptr) input_->push_button(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.which != controller_id_ || input_ == nullptr) break;
            const auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
            const char* name = SDL_GameControllerGetStringForAxis(axis);
            if (name != nullptr) input_->set_axis(name, axis_value(axis, e.caxis.value));
            break;
        }
        default: break;
    }
}

}  // namespace ish
