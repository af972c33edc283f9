#include "kits/vehicles/ArcadeVehicle.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_BASE(ArcadeVehicle) {
    t.field("can_control", &ArcadeVehicle::can_control);
    t.field("top_speed", &ArcadeVehicle::top_speed);
    t.field("reverse_speed", &ArcadeVehicle::reverse_speed);
    t.field("acceleration", &ArcadeVehicle::acceleration);
    t.field("brake_deceleration", &ArcadeVehicle::brake_deceleration);
    t.field("rolling_drag", &ArcadeVehicle::rolling_drag);
    t.field("steer_speed", &ArcadeVehicle::steer_speed);
    t.field("full_steer_speed", &ArcadeVehicle::full_steer_speed);
    t.field("grip", &ArcadeVehicle::grip);
}

namespace {
// Moves `v` toward `target` by at most `step`.
float approach(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}

// Speed (units a second) one physics step of ground friction can take away;
// a larger change is a collision.
constexpr float kScrubAllowance = 1.0f;

glm::vec3 heading(float yaw_degrees) {
    const float r = glm::radians(yaw_degrees);
    return {std::sin(r), 0.0f, std::cos(r)};
}
}  // namespace

DriveInput ArcadeVehicle::drive_input() const {
    if (!can_control) return {};
    const DrivePanel* panel = current_panel();
    return panel != nullptr ? panel->input() : DriveInput{};
}

void ArcadeVehicle::fixed_update() {
    if (!can_control) return;
    auto* body = get_component<RigidBody>();
    if (body == nullptr || body->is_kinematic || !body->use_gravity) {
        if (body == nullptr && !warned_) log(object().name + ": a vehicle controller needs a RigidBody to drive");
        warned_ = body == nullptr;
        return;
    }
    const float dt = static_cast<float>(Engine::current().clock.fixed_step);
    const DriveInput in = drive_input();
    Transform& t = transform();

    float yaw = t.euler_angles().y;
    const glm::vec3 velocity = body->velocity();
    glm::vec3 forward = heading(yaw);

    // Rolling wheels do not scrub: the ground's friction on the body is not
    // what slows a vehicle, its pedals and drag are. So a step starts from the
    // speed it set last time, unless contacts changed it by more than friction
    // could (a hit, a wall): then from what the body really does.
    const float measured = glm::dot(velocity, forward);
    float v = std::abs(measured - speed_) < kScrubAllowance ? speed_ : measured;
    const float throttle = std::clamp(in.throttle, 0.0f, 1.0f);
    const float brake = std::clamp(in.brake, 0.0f, 1.0f);
    if (throttle > 0.0f && v < -0.5f) {
        v = approach(v, 0.0f, brake_deceleration * throttle * dt);  // out of reverse
    } else if (throttle > 0.0f) {
        v = approach(v, top_speed, acceleration * throttle * dt);
    } else if (brake > 0.0f && v > 0.5f) {
        v = approach(v, 0.0f, brake_deceleration * brake * dt);
    } else if (brake > 0.0f) {
        v = approach(v, -reverse_speed, acceleration * brake * dt);
    } else {
        v = approach(v, 0.0f, rolling_drag * dt);
    }

    // Steering bites with speed and turns the other way when backing up.
    const float bite = std::clamp(std::abs(v) / std::max(full_steer_speed, 0.01f), 0.0f, 1.0f);
    yaw += std::clamp(in.steer, -1.0f, 1.0f) * steer_speed * bite * (v < 0.0f ? -1.0f : 1.0f) * dt;
    t.set_rotation(quat_from_euler(glm::vec3(0.0f, yaw, 0.0f)));
    forward = heading(yaw);

    glm::vec3 flat(velocity.x, 0.0f, velocity.z);
    glm::vec3 side = flat - forward * glm::dot(flat, forward);
    side *= std::max(0.0f, 1.0f - grip * dt);
    body->set_velocity(forward * v + side + glm::vec3(0.0f, velocity.y, 0.0f));
    body->set_angular_velocity(glm::vec3(0.0f));
    speed_ = v;
    after_step(in, dt);
}

}  // namespace ish
