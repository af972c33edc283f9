/*
 * Turns touches into clicks and a tint, and exposes the button's fields to scene files. Pointer
 * events keep one entry per touch in presses_, which state() reads to pick the look. A release
 * over the button goes through click(), the same path code uses to click it directly.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/ui/ClickBindingField.h"

#include <string>

namespace ish {

ISH_REGISTER_TYPE(Button) {
    t.field("interactable", &Button::interactable);
    t.field("on_click", &Button::on_click);
    t.field("normal_colour", &Button::normal_colour);
    t.field("pressed_colour", &Button::pressed_colour);
    t.field("disabled_colour", &Button::disabled_colour);
}

Connection Button::add_listener(std::function<void()> fn) { return listeners_.connect(std::move(fn)); }

Connection Button::add_listener(Component& owner, std::function<void()> fn) {
    return listeners_.connect(owner, std::move(fn));
}

bool Button::click() {
    // Checked once per click: a binding that clears interactable does not stop the later bindings
    // or the listeners.
    if (!interactable || !is_active_and_enabled()) return false;
    Engine& engine = Engine::current();
    // Bindings may destroy this button, so self is tested before members are used again.
    const Ref<Component> self(this);
    // Copied: a binding may change the list (or destroy this button).
    std::vector<ClickBinding> bindings = on_click;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        ClickBinding& b = bindings[i];
        engine.safe_call(this, "on_click", [&] {
            SceneObject* target = b.target.get();
            if (target == nullptr) throw MissingReference("on_click[" + std::to_string(i) + "].target");
            if (b.receiver_type == nullptr) b.resolve(*target);
            Component* receiver = b.receiver(*target);
            if (receiver == nullptr) {
                logf("Button \"{}\": click binding {} \"{}\": object \"{}\" has no component with that operation",
                     self.get() != nullptr ? object().path() : std::string("?"), i, b.call, target->name);
                // Leaves only this binding's lambda; the loop goes on to the next one.
                return;
            }
            engine.call(*receiver, receiver->type().ops[static_cast<std::size_t>(b.op)], b.arg);
        });
    }
    // The bindings already ran, so this still counts as a click, but listeners_ went with the
    // button.
    if (self.get() == nullptr) return true;
    listeners_.for_each([&](const Component* owner, const std::function<void()>& fn) {
        engine.safe_call(owner != nullptr ? owner : this, "on_click listener", fn);
    });
    return true;
}

ButtonState Button::state() const {
    // Tested before the presses, so a button disabled while held shows Disabled, though held()
    // stays true.
    if (!interactable) return ButtonState::Disabled;
    // One touch over the button is enough: with two down and one dragged off, it stays Pressed.
    for (const Press& p : presses_) {
        if (p.over) return ButtonState::Pressed;
    }
    return ButtonState::Normal;
}

glm::vec4 Button::tint() const {
    switch (state()) {
        case ButtonState::Pressed: return pressed_colour;
        case ButtonState::Disabled: return disabled_colour;
        default: return normal_colour;
    }
}

void Button::on_pointer_down(const PointerEvent& e) {
    // Drops any entry left with this id, so a repeated down for touch 3 still leaves one entry.
    std::erase_if(presses_, [&](const Press& p) { return p.touch_id == e.touch_id; });
    presses_.push_back(Press{e.touch_id, true});
}

void Button::on_pointer_drag(const PointerEvent& e) {
    // The pressed look shows only while the finger is over the button; the
    // press itself stays until it lifts.
    for (Press& p : presses_) {
        if (p.touch_id == e.touch_id) p.over = e.over_target;
    }
}

void Button::on_pointer_up(const PointerEvent& e) {
    // Removed before click(), so callbacks see this press as ended, and nothing here touches the
    // button after they run.
    std::erase_if(presses_, [&](const Press& p) { return p.touch_id == e.touch_id; });
    if (!e.canceled && e.over_target) click();
}

void Button::on_disable() { presses_.clear(); }

}  // namespace ish
