#pragma once
// A rigid body: puts its object under the physics world's control.
//
// Dynamic (the default): gravity, forces and contacts move it, and the world
// writes its position and rotation back to the object's transform after every
// physics step. Moving the object by code teleports the body there (its
// velocity is kept).
// Kinematic (`is_kinematic`): only code moves it, through the transform; it
// pushes dynamic bodies out of its way and is never pushed itself.
//
// The body's shape is made of the colliders on its object and on the
// descendants that have no rigid body of their own; a body without colliders
// still falls and takes forces, and touches nothing. Its centre of mass is the
// volume-weighted centre of those colliders (the object's origin without any).
//
// Fields may be written directly; the world applies them at its next step.
// Everything here works from the moment the component is added, also at run
// time: a velocity or an impulse given before the first step is kept for it.
// Units: world units, seconds, kilograms; angles in radians.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace ish {

namespace physics_detail {
struct Body;
struct WorldState;
}  // namespace physics_detail

// How add_force and add_torque apply their amount.
enum class ForceMode {
    Force,           // mass × distance / s²: applied over the next physics step
    Acceleration,    // distance / s²: over the next step, whatever the mass
    Impulse,         // mass × distance / s: a change of momentum, at once
    VelocityChange,  // distance / s: a change of velocity, at once, whatever the mass
};

class RigidBody : public Component {
public:
    float mass = 1.0f;           // kilograms; values below 0.0001 count as 0.0001
    float drag = 0.0f;           // per second: velocity falls by e^(-drag × t) with nothing else acting
    float angular_drag = 0.05f;  // the same for spin
    bool use_gravity = true;
    bool is_kinematic = false;
    // Locks spin about world axes (an upright walker or vehicle locks x and z).
    bool freeze_rotation_x = false;
    bool freeze_rotation_y = false;
    bool freeze_rotation_z = false;

    // Velocity of the centre of mass, world units per second: zero while asleep;
    // for a kinematic body, the speed code moved it at in the last step.
    // Setting it, like forces, does nothing to a kinematic body.
    [[nodiscard]] glm::vec3 velocity() const;
    void set_velocity(const glm::vec3& v);
    // Spin, radians per second about world axes.
    [[nodiscard]] glm::vec3 angular_velocity() const;
    void set_angular_velocity(const glm::vec3& w);

    // At the centre of mass. Forces of a kinematic body are dropped.
    void add_force(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void add_torque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `centre`, falling off linearly to nothing at `radius`
    // (a radius of 0 pushes with the full force at any distance). A body whose
    // centre of mass lies beyond the radius is not touched. With an
    // `upwards_modifier` the push is aimed as if the centre lay that many
    // units lower, so bodies beside the blast are thrown up as well as away.
    void add_explosion_force(float force, const glm::vec3& centre, float radius, float upwards_modifier = 0.0f,
                             ForceMode mode = ForceMode::Force);

    // The centre of mass in world space.
    [[nodiscard]] glm::vec3 world_center_of_mass() const;

    // Sleeping bodies cost nothing until something wakes them (a contact, a
    // force, a velocity, being moved by code).
    [[nodiscard]] bool is_sleeping() const;
    void sleep();
    void wake_up();

    void set_kinematic(bool on) { is_kinematic = on; }
    void set_use_gravity(bool on) { use_gravity = on; }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    friend struct physics_detail::WorldState;
    physics_detail::Body* body_ = nullptr;  // while enabled in an active object
    // Held until the body is built (a body added this frame is built at the
    // next step or query).
    glm::vec3 pending_velocity_{0.0f};
    glm::vec3 pending_angular_{0.0f};
    glm::vec3 pending_force_{0.0f};   // newtons, for the next step
    glm::vec3 pending_torque_{0.0f};
};

}  // namespace ish
