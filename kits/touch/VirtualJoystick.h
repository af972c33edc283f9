#pragma once
// An on-screen virtual joystick: a round base (the element's own Image) with
// a knob (a child Image) that follows the finger. It reads touches and mouse
// drags through the UI, and, while it is shown, the W/A/S/D and arrow keys
// and a game controller's left stick.
//
// Axes: x (right positive) and y (up positive), each in -1..1: the finger's
// offset from the element's centre divided by half the element's width and
// height, clamped; values inside `dead_zone` read as 0. A press anywhere on
// the element starts a hold; the stick springs back to (0, 0) when it ends.
//
// Events. Every joystick raises two process-wide events that any component
// may listen to (the listeners filter by name):
//   moved()     once per frame while the stick is held (by a finger or by
//               keys), with the joystick's name and its axes;
//   released()  once when the hold ends, with the name and the axes the stick
//               rests at, (0, 0). A hold that ends because the joystick is
//               hidden is released too.
// Events are raised in the joystick's frame hook (phase 5).
//
// Moving an object. While the axes are not (0, 0) the joystick moves its
// controlled object every frame by game time (nothing moves while the game
// clock is stopped):
//   x  turns it about the world vertical axis, horizontal_speed degrees a
//      second at full deflection (right turns right);
//   y  moves it along its own forward axis (vertical_mode "forward") or up
//      and down along the world vertical axis ("world_vertical"),
//      vertical_speed world units a second at full deflection.
// The controlled object is `controlled`, unless `controlled_source` names a
// component that implements JoystickTargetSource: then it is whatever that
// component names at that moment (a controller's current form).
//
// Scene file (defaults shown):
//   {"type": "VirtualJoystick", "joystick_name": "", "controlled": null,
//    "controlled_source": null, "horizontal_speed": 90, "vertical_speed": 10,
//    "vertical_mode": "forward", "turn_with_horizontal": true, "dead_zone": 0.05,
//    "keyboard": true, "knob": null}
// joystick_name "" takes the object's name.
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/Signal.h"

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <string_view>

namespace ish {

enum class JoystickVerticalMode {
    Forward,        // along the controlled object's own forward axis
    WorldVertical,  // up and down along the world's vertical axis
};

// Scene files write vertical modes by name (the names are listed in VirtualJoystick.cpp).
template <>
struct FieldTraits<JoystickVerticalMode>;

// What a joystick event carries.
struct JoystickEvent {
    std::string name;  // the joystick's name
    glm::vec2 axes{0.0f};
};

// A component that tells a joystick which object to move (read every frame).
class JoystickTargetSource {
public:
    virtual ~JoystickTargetSource() = default;
    [[nodiscard]] virtual Ref<SceneObject> joystick_target() const = 0;
};

class VirtualJoystick : public Component, public PointerTarget {
public:
    // ---- Editor fields ----------------------------------------------------------
    std::string joystick_name;       // "" = the object's name
    Ref<SceneObject> controlled;     // the object the stick moves (may be empty)
    Ref<Component> controlled_source;  // a JoystickTargetSource; wins over `controlled`
    float horizontal_speed = 90.0f;  // degrees a second at full deflection
    float vertical_speed = 10.0f;    // world units a second at full deflection
    JoystickVerticalMode vertical_mode = JoystickVerticalMode::Forward;
    bool turn_with_horizontal = true;  // false: the x axis moves nothing
    float dead_zone = 0.05f;         // axis values below this read as 0
    bool keyboard = true;            // keys and the controller's left stick drive it
    Ref<SceneObject> knob;           // the knob image, moved with the stick

    // ---- State --------------------------------------------------------------------
    [[nodiscard]] const std::string& name() const;
    // The stick as it stands now: the finger's axes while one holds it, else
    // those of the keys and the controller; (0, 0) while the joystick is
    // hidden. Read live, so every reader in a frame sees the same stick
    // whether it runs before or after the joystick's own frame hook.
    [[nodiscard]] glm::vec2 axes() const;
    // Held by a finger or by keys (as of the joystick's last frame hook).
    [[nodiscard]] bool held() const { return held_; }
    // The object the stick moves now (see above), or nullptr.
    [[nodiscard]] SceneObject* controlled_object() const;

    void set_vertical_speed(float speed) { vertical_speed = speed; }
    void set_vertical_mode(JoystickVerticalMode mode) { vertical_mode = mode; }

    // ---- Process-wide events --------------------------------------------------------
    static Signal<const JoystickEvent&>& moved();
    static Signal<const JoystickEvent&>& released();

    // The active, enabled joystick called `name`, or nullptr.
    [[nodiscard]] static VirtualJoystick* find(std::string_view name);

    // ---- Engine and UI hooks ---------------------------------------------------------
    void update() override;
    void on_disable() override;
    void on_pointer_down(const PointerEvent& e) override;
    void on_pointer_drag(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;

private:
    // Axes of a point (window pixels) on a target rectangle.
    [[nodiscard]] glm::vec2 axes_at(glm::vec2 point, const ScreenRect& rect) const;
    // Axes from the keys and the controller's left stick; (0, 0) when none is used.
    [[nodiscard]] glm::vec2 key_axes(bool& any) const;
    [[nodiscard]] glm::vec2 shaped(glm::vec2 raw) const;
    void place_knob();
    void end_hold();

    int touch_id_ = -1;           // the finger holding it, -1 when none
    glm::vec2 touch_axes_{0.0f};  // axes of that finger
    glm::vec2 axes_{0.0f};        // as of the last frame hook (the knob and the events)
    bool held_ = false;
};

}  // namespace ish
