/*
 * Two input paths feed one stick: pointer callbacks record the holding finger and its axes, while
 * keys and controller are polled. update prefers the finger, then moves the knob, raises moved and
 * drives the controlled object, in that order. held_ carries the hold across frames, so end_hold
 * raises released once, either when both inputs go quiet or when the joystick is disabled.
 */
#include "kits/touch/VirtualJoystick.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/NamedEnum.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace ish {

// The names scene files write for the enumerations of this file.
inline constexpr std::array<NamedValue<JoystickVerticalMode>, 2> kJoystickVerticalModeNames{{
    {"forward", JoystickVerticalMode::Forward},
    {"world_vertical", JoystickVerticalMode::WorldVertical},
}};
// The header only declares this specialization; it has to be complete before the registration
// below uses it for vertical_mode.
template <>
struct FieldTraits<JoystickVerticalMode> : NamedEnumTraits<JoystickVerticalMode, kJoystickVerticalModeNames> {};

ISH_REGISTER_TYPE(VirtualJoystick) {
    t.field("joystick_name", &VirtualJoystick::joystick_name);
    t.field("controlled", &VirtualJoystick::controlled);
    t.field("controlled_source", &VirtualJoystick::controlled_source);
    t.field("horizontal_speed", &VirtualJoystick::horizontal_speed);
    t.field("vertical_speed", &VirtualJoystick::vertical_speed);
    t.field("vertical_mode", &VirtualJoystick::vertical_mode);
    t.field("turn_with_horizontal", &VirtualJoystick::turn_with_horizontal);
    t.field("dead_zone", &VirtualJoystick::dead_zone);
    t.field("keyboard", &VirtualJoystick::keyboard);
    t.field("knob", &VirtualJoystick::knob);
}

namespace {
// The controller's stick rests a little off centre on most pads.
constexpr float kControllerDeadZone = 0.2f;

// Runs every listener on its own: one that fails (a missing scene reference)
// writes its log line and the others still hear the event.
void raise(Signal<const JoystickEvent&>& signal, const JoystickEvent& event) {
    Engine& engine = Engine::current();
    signal.for_each([&](const Component* owner, const std::function<void(const JoystickEvent&)>& fn) {
        engine.safe_call(owner, "joystick event", [&] { fn(event); });
    });
}
}  // namespace

// Built on the first call and shared by all joysticks, so a listener can subscribe before any
// joystick exists.
Signal<const JoystickEvent&>& VirtualJoystick::moved() {
    static Signal<const JoystickEvent&> signal;
    return signal;
}

Signal<const JoystickEvent&>& VirtualJoystick::released() {
    static Signal<const JoystickEvent&> signal;
    return signal;
}

// If several joysticks share a name, the first one the engine lists is returned.
VirtualJoystick* VirtualJoystick::find(std::string_view name) {
    Engine* engine = Engine::current_or_null();
    if (engine == nullptr) return nullptr;
    for (VirtualJoystick* j : engine->find_objects_of_type<VirtualJoystick>()) {
        if (j->name() == name) return j;
    }
    return nullptr;
}

const std::string& VirtualJoystick::name() const { return joystick_name.empty() ? object().name : joystick_name; }

SceneObject* VirtualJoystick::controlled_object() const {
    if (Component* source = controlled_source.get()) {
        // A source of the right kind decides alone: if it names no object, the result is nullptr,
        // with no fall back to controlled. A source of another kind is passed over.
        if (const auto* s = dynamic_cast<const JoystickTargetSource*>(source)) return s->joystick_target().get();
    }
    return controlled.get();
}

// The dead zone works on each axis separately and does not rescale the rest: at 0.05, 0.04 reads 0
// while 0.06 stays 0.06. Clamping is per axis too, so a corner gives (1, 1).
glm::vec2 VirtualJoystick::shaped(glm::vec2 raw) const {
    glm::vec2 a = glm::clamp(raw, glm::vec2(-1.0f), glm::vec2(1.0f));
    if (std::abs(a.x) < dead_zone) a.x = 0.0f;
    if (std::abs(a.y) < dead_zone) a.y = 0.0f;
    return a;
}

glm::vec2 VirtualJoystick::axes_at(glm::vec2 point, const ScreenRect& rect) const {
    const glm::vec2 half = rect.size() * 0.5f;
    // An empty rectangle reads as centred, which avoids dividing by zero. On a 200 by 200 one, a
    // point 50 right of and 25 above the centre gives (0.5, 0.25).
    if (half.x <= 0.0f || half.y <= 0.0f) return glm::vec2(0.0f);
    const glm::vec2 d = point - rect.centre();
    // Window y grows downward; the stick's y is positive upward.
    return shaped(glm::vec2(d.x / half.x, -d.y / half.y));
}

glm::vec2 VirtualJoystick::key_axes(bool& any) const {
    any = false;
    Input* input = Engine::current().get<Input>();
    if (input == nullptr || !keyboard) return glm::vec2(0.0f);
    glm::vec2 a(0.0f);
    auto key = [&](std::string_view k1, std::string_view k2) { return input->key(k1) || input->key(k2); };
    if (key("d", "right")) a.x += 1.0f;
    if (key("a", "left")) a.x -= 1.0f;
    if (key("w", "up")) a.y += 1.0f;
    if (key("s", "down")) a.y -= 1.0f;
    // Opposite keys cancel out, so holding only left and right together does not count as a hold.
    any = a != glm::vec2(0.0f);
    if (input->controller_connected()) {
        // The controller reports y downward.
        const glm::vec2 pad(input->axis("leftx"), -input->axis("lefty"));
        // Either axis passing the threshold lets both through. Keys and pad add up, and shaped
        // clamps the sum: 1 from a key plus 0.5 from the pad reads 1.
        if (std::abs(pad.x) >= kControllerDeadZone || std::abs(pad.y) >= kControllerDeadZone) {
            a += pad;
            any = true;
        }
    }
    return shaped(a);
}

glm::vec2 VirtualJoystick::axes() const {
    if (!is_active_and_enabled()) return glm::vec2(0.0f);
    // A finger wins over the keys.
    if (touch_id_ >= 0) return touch_axes_;
    bool keys = false;
    return key_axes(keys);
}

void VirtualJoystick::update() {
    bool keys = false;
    const glm::vec2 from_keys = key_axes(keys);
    const bool touching = touch_id_ >= 0;
    if (!touching && !keys) {
        // held_ is still true only on the first quiet frame, so released is raised once per hold.
        if (held_) end_hold();
        return;
    }
    held_ = true;
    // A finger resting at the centre still counts as a hold, so moved goes out with (0, 0).
    axes_ = touching ? touch_axes_ : from_keys;
    place_knob();
    raise(moved(), JoystickEvent{name(), axes_});

    // The events' listeners may have hidden the joystick or the object.
    if (!is_active_and_enabled() || axes_ == glm::vec2(0.0f)) return;
    // Looked up after the event, so a listener that switches the controlled object takes effect in
    // this same frame.
    SceneObject* target = controlled_object();
    if (target == nullptr) return;
    const float dt = static_cast<float>(Engine::current().clock.delta);
    // A stopped clock halts only the movement; the knob and the event have already been handled.
    if (dt <= 0.0f) return;
    Transform& t = target->transform();
    // Turning comes first, so a Forward step follows the new heading. At 90 degrees a second, x at
    // 0.5 and a 0.02 second frame turn it 0.9 degrees.
    if (turn_with_horizontal && axes_.x != 0.0f) {
        t.rotate(glm::vec3(0.0f, axes_.x * horizontal_speed * dt, 0.0f), Space::World);
    }
    if (axes_.y != 0.0f) {
        const float step = axes_.y * vertical_speed * dt;
        if (vertical_mode == JoystickVerticalMode::Forward) {
            t.translate(glm::vec3(0.0f, 0.0f, step), Space::Self);
        } else {
            t.translate(glm::vec3(0.0f, step, 0.0f), Space::World);
        }
    }
}

// All state is cleared before the event goes out, so a listener that disables the joystick finds
// held_ false and causes no second release.
void VirtualJoystick::end_hold() {
    held_ = false;
    touch_id_ = -1;
    touch_axes_ = glm::vec2(0.0f);
    axes_ = glm::vec2(0.0f);
    place_knob();
    raise(released(), JoystickEvent{name(), axes_});
}

void VirtualJoystick::on_disable() {
    // A stick hidden while held lets go: listeners stop what the hold started.
    if (held_) end_hold();
    // A finger may have gone down with no update since; held_ is then false and end_hold is
    // skipped, yet the finger must be forgotten.
    touch_id_ = -1;
}

void VirtualJoystick::on_pointer_down(const PointerEvent& e) {
    if (touch_id_ >= 0) return;  // one finger at a time
    touch_id_ = e.touch_id;
    touch_axes_ = axes_at(e.position, e.target_rect);
}

void VirtualJoystick::on_pointer_drag(const PointerEvent& e) {
    if (e.touch_id != touch_id_) return;
    touch_axes_ = axes_at(e.position, e.target_rect);
}

// Leaves held_ for update to settle: if keys are down the hold passes to them without a release. A
// press and lift between two updates raises no event unless a hold was already on.
void VirtualJoystick::on_pointer_up(const PointerEvent& e) {
    if (e.touch_id != touch_id_) return;
    touch_id_ = -1;
    touch_axes_ = glm::vec2(0.0f);
}

void VirtualJoystick::place_knob() {
    SceneObject* k = knob.get();
    if (k == nullptr) return;
    auto* rect = k->get_component<RectTransform>();
    const auto* own = get_component<RectTransform>();
    if (rect == nullptr || own == nullptr) return;
    // The knob's centre rides on the stick's offset, in canvas units.
    const glm::vec2 half = own->size * 0.5f;
    // For a base 160 units wide, x at 0.5 puts the knob 40 units right of the centre.
    rect->position = glm::vec2(axes_.x * half.x, -axes_.y * half.y);
}

}  // namespace ish
