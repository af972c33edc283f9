#pragma once
// Flies its object along its own forward axis at `Speed` world units per
// second of game time and removes it `Lifetime` seconds after it was spawned.
// With a `Target` (set by a homing launcher) it turns toward the target (the
// centre of its collider, when it has one) by at most `TurnSpeed` degrees per
// second before each step; a target that is gone
// or inactive is dropped and the projectile flies straight on.
//
// Scene file (defaults shown):
//   {"type": "ProjectileMover", "Speed": 40, "Lifetime": 5, "Target": null, "TurnSpeed": 120}
// A Lifetime of 0 or less keeps the projectile until something else removes it.
// A projectile with a dynamic rigid body (usually without gravity) flies by
// its body's velocity, set along its heading when it is spawned and every
// frame, so that the physics stops it where it hits; without one (or with a
// kinematic one) it is moved along directly. A Speed of 0 or less leaves the
// motion to whoever launched it (the mover then only steers and times out).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace ish {

class RigidBody;

class ProjectileMover : public Component {
public:
    float Speed = 40.0f;      // world units per second
    float Lifetime = 5.0f;    // seconds of game time
    Ref<SceneObject> Target;  // homing target, or none
    float TurnSpeed = 120.0f; // degrees per second

    // Game time at which the projectile was spawned.
    [[nodiscard]] double born() const { return born_; }

    void awake() override;
    void update() override;

private:
    void steer(double dt);
    double born_ = 0.0;
    Ref<RigidBody> body_;
    bool has_body_ = false;  // spawned with a body (most rounds of a headless arena have none)
    // The heading last read from the object's rotation, and the object's
    // change count (Transform::change_count) after that frame's own move:
    // while the count is the same nothing has turned the object, and the
    // heading is not worked out again.
    uint64_t heading_at_ = ~uint64_t{0};
    glm::vec3 heading_{0.0f, 0.0f, 1.0f};
};

}  // namespace ish
