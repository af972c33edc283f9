#pragma once
// The input state of the current frame: keys, the primary pointer, touches
// and one game controller.
//
// Devices do not write the state directly. A device backend (the window's
// event pump) or the headless script runner pushes events at any time; the
// events pushed since the last frame are applied, in the order pushed, in
// phase 2 of the next frame (begin_frame, order 0, before the UI). So "went
// down this frame" holds for exactly one frame, whatever the frame rate:
//   - key_down / key_up are true in the one frame whose events contain the
//     change; key() is the held state at the end of those events. A tap
//     pushed whole before one frame shows key_down and key_up both true and
//     key() false in that frame.
//   - touches keep their order of events: a finger that goes down and up
//     before one frame shows Began in that frame and Ended in the next, so a
//     press and its release are never seen in the same frame.
//
// Coordinates are window pixels, origin at the top left, y down; the window
// size is screen_size() (1280×720 until a window or a test sets another).
//
// The primary pointer is what "the pointer" means to the game: the mouse's
// left button, or on a touch screen the first finger that goes down while
// nothing else is down (it stays primary until it lifts). The mouse also
// emulates one touch (mouse_emulates_touch), so code and UI that read
// touches work with a mouse; a device backend must therefore not synthesise
// mouse events from touches or touches from the mouse itself.
//
// Escape is the device's back key: a backend maps the phone's back button to
// "escape" (the names "back" and "ac back" are aliases of it).
#include "engine/core/Engine.h"
#include "engine/input/KeyNames.h"
#include "engine/input/Touch.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ish {

class Input final : public EngineSystem {
public:
    static constexpr int kMaxTouches = 10;
    // The device finger id the mouse's emulated touch goes by in push_touch.
    static constexpr int64_t kMouseFinger = -1;

    explicit Input(Engine& engine);

    // The input state of the running engine.
    [[nodiscard]] static Input& current();

    [[nodiscard]] int order() const override { return 0; }
    void begin_frame(Engine& engine) override;

    // ---- Keys (names: see KeyNames.h; case-insensitive) --------------------
    [[nodiscard]] bool key_down(std::string_view name) const;  // went down this frame
    [[nodiscard]] bool key_up(std::string_view name) const;    // went up this frame
    [[nodiscard]] bool key(std::string_view name) const;       // held now
    [[nodiscard]] bool any_key_down() const { return !down_this_frame_.empty(); }
    // The device's back key (Escape) went down / up this frame.
    [[nodiscard]] bool back_down() const { return key_down("escape"); }
    [[nodiscard]] bool back_up() const { return key_up("escape"); }

    // ---- Primary pointer ----------------------------------------------------
    [[nodiscard]] glm::vec2 pointer_position() const { return pointer_.position; }
    [[nodiscard]] glm::vec2 pointer_delta() const { return pointer_.delta; }  // pixels moved this frame
    [[nodiscard]] bool pointer_down() const { return pointer_.down; }         // pressed this frame
    [[nodiscard]] bool pointer_up() const { return pointer_.up; }             // released this frame
    [[nodiscard]] bool pointer_held() const { return pointer_.held; }
    // The id of the touch that follows the primary pointer's current (or just
    // ended) press — the mouse's emulated touch or the driving finger — or -1.
    [[nodiscard]] int pointer_touch_id() const { return touch(pointer_touch_) != nullptr ? pointer_touch_ : -1; }
    // Mouse wheel notches this frame; positive scrolls up (away from the user).
    [[nodiscard]] float scroll_delta() const { return scroll_; }

    // ---- Touches --------------------------------------------------------------
    // The fingers of this frame (at most kMaxTouches), in id order.
    [[nodiscard]] std::span<const Touch> touches() const { return touches_; }
    [[nodiscard]] int touch_count() const { return static_cast<int>(touches_.size()); }
    // The touch with this id in this frame, or nullptr.
    [[nodiscard]] const Touch* touch(int id) const;
    bool mouse_emulates_touch = true;

    // ---- Game controller (names: see KeyNames.h) ---------------------------
    [[nodiscard]] bool controller_connected() const { return controller_connected_; }
    // Sticks -1..1 (x right, y down as SDL reports), triggers 0..1; 0 when absent.
    [[nodiscard]] float axis(std::string_view name) const;
    [[nodiscard]] bool button(std::string_view name) const;       // held now
    [[nodiscard]] bool button_down(std::string_view name) const;  // went down this frame
    [[nodiscard]] bool button_up(std::string_view name) const;    // went up this frame

    // ---- Window -------------------------------------------------------------
    [[nodiscard]] glm::vec2 screen_size() const { return screen_size_; }
    // Takes effect at once (layout queries use it). Sizes below 1 pixel are refused.
    void set_screen_size(glm::vec2 pixels);

    // ---- Push API (device backends, the script runner, tests) ---------------
    // Applied at the next begin_frame, in the order pushed.
    void push_key(std::string_view name, bool down);
    // The mouse's left button pressed or released at `position`.
    void push_pointer(glm::vec2 position, bool down);
    // The mouse moved to `position` (button state unchanged).
    void push_pointer_move(glm::vec2 position);
    // Mouse wheel notches (positive: up).
    void push_scroll(float notches);
    // A finger event from the device; `finger` is the device's id for the
    // finger (any value but kMouseFinger). Began for a finger already down
    // and Moved/Ended for an unknown finger are ignored; an eleventh finger is
    // ignored until one lifts.
    void push_touch(int64_t finger, glm::vec2 position, TouchPhase phase);
    void set_controller_connected(bool connected);
    void set_axis(std::string_view name, float value);
    void push_button(std::string_view name, bool down);
    // Everything held goes up (window focus lost): keys and buttons get their
    // up events, touches are canceled, the pointer is released.
    void release_all();

private:
    struct KeyEvent {
        std::string name;
        bool down;
    };
    struct MouseButtonEvent {
        glm::vec2 position;
        bool down;
    };
    struct MouseMoveEvent {
        glm::vec2 position;
    };
    struct ScrollEvent {
        float notches;
    };
    struct TouchEvent {
        int64_t finger;
        glm::vec2 position;
        TouchPhase phase;
    };
    struct ButtonEvent {
        std::string name;
        bool down;
    };
    struct AxisEvent {
        std::string name;
        float value;
    };
    struct ConnectEvent {
        bool connected;
    };
    struct ReleaseAllEvent {};
    using Event = std::variant<KeyEvent, MouseButtonEvent, MouseMoveEvent, ScrollEvent, TouchEvent, ButtonEvent,
                               AxisEvent, ConnectEvent, ReleaseAllEvent>;

    struct Flags {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct Pointer {
        glm::vec2 position{0.0f};
        glm::vec2 delta{0.0f};
        bool held = false;
        bool down = false;
        bool up = false;
        bool mouse_held = false;        // the mouse's left button
        int64_t finger = 0;             // the finger driving it, when touch_driven
        bool touch_driven = false;
    };
    struct Finger {
        int64_t device = 0;
        int slot = 0;
    };

    void apply(const KeyEvent& e);
    void apply(const MouseButtonEvent& e);
    void apply(const MouseMoveEvent& e);
    void apply(const ScrollEvent& e);
    // False when the event must wait for the next frame (a finger's end in
    // the frame it began).
    bool apply(const TouchEvent& e);
    void apply(const ButtonEvent& e);
    void apply(const AxisEvent& e);
    void apply(const ConnectEvent& e);
    void apply(const ReleaseAllEvent& e);
    void press(std::unordered_map<std::string, Flags>& table, std::vector<std::string>& changed,
               const std::string& name, bool down);
    Touch* find_touch(int64_t device);
    void move_pointer(glm::vec2 position);

    std::vector<Event> queue_;
    std::unordered_map<std::string, Flags> keys_;
    std::vector<std::string> down_this_frame_;
    std::vector<std::string> changed_keys_;
    std::unordered_map<std::string, Flags> buttons_;
    std::vector<std::string> changed_buttons_;
    std::unordered_map<std::string, float> axes_;
    bool controller_connected_ = false;
    Pointer pointer_;
    float scroll_ = 0.0f;
    std::vector<Touch> touches_;
    std::vector<Finger> fingers_;  // device id of each live touch, by slot
    int pointer_touch_ = -1;
    glm::vec2 screen_size_{1280.0f, 720.0f};
};

}  // namespace ish
