#pragma once
// A pressable button. A press that goes down on it and is released over it
// clicks it, when it is interactable and active: first the scene file's
// bindings in `on_click`, in order, each through Engine::call; then the
// listeners code added, in the order added. Each binding and listener runs on
// its own inside Engine::safe_call, so one whose target has gone writes one
// log line and the rest still run. A button plays no sound itself.
//
// Scene file (defaults shown):
//   {"type": "Button", "interactable": true,
//    "on_click": [{"target": "Main Camera", "call": "GameDialogs.Dia_Paused", "arg": true}],
//    "normal_colour": [1, 1, 1, 1], "pressed_colour": [0.78, 0.78, 0.78, 1],
//    "disabled_colour": [0.78, 0.78, 0.78, 0.5]}
// (the binding form is in ClickBinding.h).
//
// Look: the button tints the Image on its own object: the renderer multiplies
// that image's colour by tint(), which follows state(). A button that is not
// interactable still takes presses (nothing below it receives them) but
// never clicks; that is how locked buttons and covers behave.
#include "engine/core/Component.h"
#include "engine/ui/ClickBinding.h"
#include "engine/ui/Connection.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/Signal.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace ish {

enum class ButtonState { Normal, Pressed, Disabled };

class Button : public Component, public PointerTarget {
public:
    bool interactable = true;
    std::vector<ClickBinding> on_click;
    glm::vec4 normal_colour{1.0f};
    glm::vec4 pressed_colour{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabled_colour{0.78f, 0.78f, 0.78f, 0.5f};

    // Adds a listener run on every click after the bindings. The listener
    // stays while the returned connection lives (release() keeps it for the
    // button's life). With an owner, it is also dropped once the owner is gone.
    [[nodiscard]] Connection add_listener(std::function<void()> fn);
    [[nodiscard]] Connection add_listener(Component& owner, std::function<void()> fn);
    [[nodiscard]] std::size_t listener_count() const { return listeners_.size(); }

    // Clicks the button now, as a press and release over it would: nothing
    // happens unless it is interactable and active. Returns whether it clicked.
    bool click();

    // Normal, Pressed while a press that began on it is down over it, or
    // Disabled when not interactable.
    [[nodiscard]] ButtonState state() const;
    [[nodiscard]] glm::vec4 tint() const;
    // A press that began on the button is still down (over it or not): what
    // hold-to-act buttons (throttle, brake) read.
    [[nodiscard]] bool held() const { return !presses_.empty(); }

    void on_pointer_down(const PointerEvent& e) override;
    void on_pointer_drag(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;
    void on_disable() override;

private:
    struct Press {
        int touch_id;
        bool over;
    };
    Signal<> listeners_;
    std::vector<Press> presses_;  // presses that began on the button and are still down
};

}  // namespace ish
