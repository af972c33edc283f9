/*
 * Merges buttons, joystick, keyboard and controller into one DriveInput, computed afresh on each
 * call with nothing kept between calls. Each source can only raise a value the earlier ones left,
 * and left and right are gathered apart until the end, where they become one steer value.
 */
#include "kits/vehicles/DrivePanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_BASE(DrivePanel) {
    t.field("ThrottleButton", &DrivePanel::ThrottleButton);
    t.field("BrakeButton", &DrivePanel::BrakeButton);
    t.field("LeftButton", &DrivePanel::LeftButton);
    t.field("RightButton", &DrivePanel::RightButton);
    t.field("joystick", &DrivePanel::joystick);
    t.field("keyboard", &DrivePanel::keyboard);
}

namespace {
// An unset, hidden or disabled button counts as not held.
bool held(const Ref<Button>& b) {
    const Button* button = b.get();
    return button != nullptr && button->is_active_and_enabled() && button->held();
}
}  // namespace

DriveInput DrivePanel::input() const {
    DriveInput in;
    if (!is_active_and_enabled()) return in;
    float left = held(LeftButton) ? 1.0f : 0.0f;
    float right = held(RightButton) ? 1.0f : 0.0f;
    in.throttle = held(ThrottleButton) ? 1.0f : 0.0f;
    in.brake = held(BrakeButton) ? 1.0f : 0.0f;

    if (const VirtualJoystick* stick = joystick.get(); stick != nullptr && stick->is_active_and_enabled()) {
        const glm::vec2 a = stick->axes();
        // Each half of an axis feeds its own input: a stick at y = -0.5 gives brake 0.5 and adds
        // no throttle.
        in.throttle = std::max(in.throttle, std::max(a.y, 0.0f));
        in.brake = std::max(in.brake, std::max(-a.y, 0.0f));
        right = std::max(right, std::max(a.x, 0.0f));
        left = std::max(left, std::max(-a.x, 0.0f));
    }

    const Input* keys = Engine::current().get<Input>();
    if (keyboard && keys != nullptr) {
        auto key = [&](std::string_view a, std::string_view b, std::string_view c = {}) {
            return keys->key(a) || keys->key(b) || (!c.empty() && keys->key(c));
        };
        if (key("w", "up")) in.throttle = 1.0f;
        if (key("s", "down", "space")) in.brake = 1.0f;
        if (key("a", "left")) left = 1.0f;
        if (key("d", "right")) right = 1.0f;
        // The controller is read only while `keyboard` is on.
        if (keys->controller_connected()) {
            in.throttle = std::max({in.throttle, keys->axis("righttrigger"), keys->button("a") ? 1.0f : 0.0f});
            in.brake = std::max({in.brake, keys->axis("lefttrigger"), keys->button("b") ? 1.0f : 0.0f});
            const float x = keys->axis("leftx");
            // Deflections under 0.2 are ignored, so a stick resting slightly off centre doesn't
            // steer; larger ones pass unscaled.
            if (x >= 0.2f) right = std::max(right, x);
            if (x <= -0.2f) left = std::max(left, -x);
        }
    }
    // Opposite inputs cancel: left 1 with right 0.4 steers -0.6.
    in.steer = std::clamp(right - left, -1.0f, 1.0f);
    return in;
}

}  // namespace ish
