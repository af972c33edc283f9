#pragma once
// What a UI component implements to receive presses (buttons, sliders,
// scroll panels, the virtual joysticks of the kits). A component derives
// from Component and PointerTarget.
//
// The UI system finds, for each new press (a touch's Began, the mouse's
// emulated touch included), the top-most raycast-target element under it,
// then the nearest enabled PointerTarget on that element or one of its
// parents whose accepts_press() is true. That target receives the press:
// on_pointer_down once, on_pointer_drag in each later frame in which the
// finger moved, and on_pointer_up once when it lifts (or is canceled, or the
// target's object stops being active). A target whose wants_drag() is true
// takes over a press that a target below it (a button) received, once the
// finger has moved more than the drag threshold: the first target then gets
// on_pointer_up with `canceled` set. The callbacks run in phase 2 of the
// frame (the UI's begin_frame), each inside Engine::safe_call.
#include "engine/ui/ScreenRect.h"

#include <glm/glm.hpp>

namespace ish {

class SceneObject;

struct PointerEvent {
    int touch_id = 0;                // Input touch id
    glm::vec2 position{0.0f};        // window pixels now
    glm::vec2 press_position{0.0f};  // where the press began
    glm::vec2 delta{0.0f};           // pixels moved since the last callback
    float canvas_scale = 1.0f;       // window pixels per canvas unit of the target's canvas
    ScreenRect target_rect;          // the target's rectangle, window pixels
    // In on_pointer_up: the release happened over the target (the top-most
    // receiver at the release point is this target's object).
    bool over_target = false;
    // In on_pointer_up: the press was canceled (device, deactivation, or a
    // parent that took the drag over); never counts as a click.
    bool canceled = false;
};

class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual void on_pointer_down(const PointerEvent&) {}
    virtual void on_pointer_drag(const PointerEvent&) {}
    virtual void on_pointer_up(const PointerEvent&) {}
    // False lets the press pass to a PointerTarget further up the tree (the
    // element still blocks the 3D world below it).
    [[nodiscard]] virtual bool accepts_press() const { return true; }
    // True for targets that take over drags started on a child (scroll panels).
    [[nodiscard]] virtual bool wants_drag() const { return false; }
};

}  // namespace ish
