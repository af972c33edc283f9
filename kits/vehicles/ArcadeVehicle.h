#pragma once
// Arcade handling on a rigid body: the base of the ground vehicle and the
// motorbike controllers. Each physics step, while the controller is enabled
// and may drive (`can_control`), it sets the body's velocity in the ground
// plane from the driver's input and turns the body about the world vertical
// axis; the vertical velocity is left to gravity and contacts, and the body
// is kept upright (no pitch or roll). Not driving, it leaves the body to
// physics. A kinematic body and one flying with its gravity switched off are
// not driven either; an object without a rigid body is not driven (one log
// line).
//
// Units: world units, seconds, degrees. Fields (defaults shown):
//   "can_control", "top_speed": 28, "reverse_speed": 8, "acceleration": 14,
//   "brake_deceleration": 30, "rolling_drag": 4, "steer_speed": 80,
//   "full_steer_speed": 6, "grip": 8
#include "engine/core/Component.h"
#include "kits/vehicles/DrivePanel.h"

namespace ish {

class ArcadeVehicle : public Component {
public:
    bool can_control = true;
    float top_speed = 28.0f;           // units a second, forward
    float reverse_speed = 8.0f;        // units a second, backward
    float acceleration = 14.0f;        // units a second², full throttle
    float brake_deceleration = 30.0f;  // units a second², full brake
    float rolling_drag = 4.0f;         // units a second² with no pedal
    float steer_speed = 80.0f;         // degrees a second at full lock, once moving
    float full_steer_speed = 6.0f;     // units a second from which steering has full effect
    float grip = 8.0f;                 // per second: how fast sideways sliding dies out

    void set_can_control(bool on) { can_control = on; }
    // Forward speed, units a second (negative backward), as of the last physics step.
    [[nodiscard]] float speed() const { return speed_; }
    // The input it drives by this step (zero when it may not drive).
    [[nodiscard]] DriveInput drive_input() const;
    // The panel it listens to now, or nullptr.
    [[nodiscard]] virtual const DrivePanel* current_panel() const = 0;

    void fixed_update() override;

protected:
    // Called after each driven step with the input used (the bike leans).
    virtual void after_step(const DriveInput&, float /*dt*/) {}

private:
    float speed_ = 0.0f;
    bool warned_ = false;
};

}  // namespace ish
