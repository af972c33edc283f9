/*
 * Gives code a handle on a Bullet rigid body through its component. The getters go through
 * built(), which may create the body on the spot, and fall back to zero, false or the object's own
 * position when there is none. Setters, forces and sleep changes go through movable() and silently
 * do nothing when it returns nullptr. Their effect goes straight to the Bullet body, not to the
 * public fields. The enable and disable hooks hand the component to the current world state, if
 * there is one.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/detail/WorldState.h"

namespace ish {

using physics_detail::to_bt;
using physics_detail::to_glm;

ISH_REGISTER_TYPE(RigidBody) {
    t.field("mass", &RigidBody::mass);
    t.field("drag", &RigidBody::drag);
    t.field("angular_drag", &RigidBody::angular_drag);
    t.field("use_gravity", &RigidBody::use_gravity);
    t.field("is_kinematic", &RigidBody::is_kinematic);
    t.field("freeze_rotation_x", &RigidBody::freeze_rotation_x);
    t.field("freeze_rotation_y", &RigidBody::freeze_rotation_y);
    t.field("freeze_rotation_z", &RigidBody::freeze_rotation_z);
}

namespace {

// The Bullet body of `rb`, built now if it was added since the last sync;
// nullptr while the component is off (or its object inactive).
btRigidBody* built(RigidBody& rb, physics_detail::Body* body) {
    if (body == nullptr) return nullptr;
    return body->world->built(rb);
}

// Dynamic and simulated: the only kind forces and velocities act on.
btRigidBody* movable(RigidBody& rb, physics_detail::Body* body) {
    btRigidBody* bt = built(rb, body);
    // Both kinematic tests are needed: `is_kinematic` can be written at any moment, while Bullet's
    // own flag follows only when the world applies the fields, so for a while the two may
    // disagree.
    if (bt == nullptr || rb.is_kinematic || bt->isStaticOrKinematicObject()) return nullptr;
    return bt;
}

// Spin with the frozen axes taken out.
btVector3 unfrozen(const RigidBody& rb, const btVector3& w) {
    // With x and z frozen, a spin of (1, 2, 3) becomes (0, 2, 0).
    return {rb.freeze_rotation_x ? 0.0f : w.x(), rb.freeze_rotation_y ? 0.0f : w.y(), rb.freeze_rotation_z ? 0.0f : w.z()};
}

}  // namespace

glm::vec3 RigidBody::velocity() const {
    // The const is cast away because even a read may have to build the body first.
    auto& self = const_cast<RigidBody&>(*this);
    btRigidBody* bt = built(self, body_);
    return bt != nullptr ? to_glm(bt->getLinearVelocity()) : glm::vec3(0.0f);
}

void RigidBody::set_velocity(const glm::vec3& v) {
    if (btRigidBody* bt = movable(*this, body_)) {
        bt->setLinearVelocity(to_bt(v));
        // Bullet does not move a sleeping body, so without the forced activation the new velocity
        // would have no effect until something else woke it.
        bt->activate(true);
    }
}

glm::vec3 RigidBody::angular_velocity() const {
    auto& self = const_cast<RigidBody&>(*this);
    btRigidBody* bt = built(self, body_);
    return bt != nullptr ? to_glm(bt->getAngularVelocity()) : glm::vec3(0.0f);
}

void RigidBody::set_angular_velocity(const glm::vec3& w) {
    if (btRigidBody* bt = movable(*this, body_)) {
        bt->setAngularVelocity(unfrozen(*this, to_bt(w)));
        bt->activate(true);
    }
}

void RigidBody::add_force(const glm::vec3& force, ForceMode mode) {
    btRigidBody* bt = movable(*this, body_);
    if (bt == nullptr) return;
    const btVector3 f = to_bt(force);
    switch (mode) {
        case ForceMode::Force: bt->applyCentralForce(f); break;
        // applyCentralForce expects a force, so the acceleration is multiplied by the mass,
        // written as a division by the inverse mass: 3 on a 2 kg body (inverse 0.5) gives a force
        // of 6. movable() has already ruled out static bodies, whose inverse mass is 0.
        case ForceMode::Acceleration: bt->applyCentralForce(f / bt->getInvMass()); break;
        case ForceMode::Impulse: bt->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: bt->setLinearVelocity(bt->getLinearVelocity() + f); break;
    }
    bt->activate(true);
}

void RigidBody::add_torque(const glm::vec3& torque, ForceMode mode) {
    btRigidBody* bt = movable(*this, body_);
    if (bt == nullptr) return;
    const btVector3 t = to_bt(torque);
    // The acceleration modes scale by the body's inertia about each world axis.
    auto inertia_times = [&](const btVector3& a) {
        const btMatrix3x3& inv = bt->getInvInertiaTensorWorld();
        const btScalar det = inv.determinant();
        return det > SIMD_EPSILON ? inv.inverse() * a : btVector3(0, 0, 0);
    };
    switch (mode) {
        case ForceMode::Force: bt->applyTorque(t); break;
        case ForceMode::Acceleration: bt->applyTorque(inertia_times(t)); break;
        case ForceMode::Impulse: bt->applyTorqueImpulse(t); break;
        // The frozen axes are cleared from the sum, not just from the added spin, so any spin
        // already present about them goes too.
        case ForceMode::VelocityChange: bt->setAngularVelocity(unfrozen(*this, bt->getAngularVelocity() + t)); break;
    }
    bt->activate(true);
}

void RigidBody::add_explosion_force(float force, const glm::vec3& centre, float radius, float upwards_modifier,
                                    ForceMode mode) {
    if (movable(*this, body_) == nullptr) return;
    const glm::vec3 com = world_center_of_mass();
    const float distance = glm::length(com - centre);
    if (radius > 0.0f && distance > radius) return;
    // The return above keeps this from going negative. With force 100, radius 10 and distance 4
    // the falloff is 0.6 and the push 60.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Only the aim uses the lowered centre; the falloff is measured from the real one.
    glm::vec3 dir = com - (centre - glm::vec3(0.0f, upwards_modifier, 0.0f));
    const float len = glm::length(dir);
    // A body right at the aiming point has no direction to normalise, so it is pushed straight up.
    dir = len > 1e-6f ? dir / len : glm::vec3(0.0f, 1.0f, 0.0f);
    add_force(dir * (force * falloff), mode);
}

glm::vec3 RigidBody::world_center_of_mass() const {
    auto& self = const_cast<RigidBody&>(*this);
    // Bullet keeps a body's origin at its centre of mass, so no offset is needed here.
    if (btRigidBody* bt = built(self, body_)) return to_glm(bt->getWorldTransform().getOrigin());
    return transform().position();
}

bool RigidBody::is_sleeping() const {
    auto& self = const_cast<RigidBody&>(*this);
    btRigidBody* bt = built(self, body_);
    return bt != nullptr && bt->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
    if (btRigidBody* bt = movable(*this, body_)) {
        // The speeds are cleared first so that a later wake-up does not resume the old motion.
        bt->setLinearVelocity(btVector3(0, 0, 0));
        bt->setAngularVelocity(btVector3(0, 0, 0));
        bt->setActivationState(ISLAND_SLEEPING);
    }
}

void RigidBody::wake_up() {
    if (btRigidBody* bt = movable(*this, body_)) bt->activate(true);
}

void RigidBody::on_enable() {
    if (auto* w = physics_detail::current_state()) w->rigid_enabled(*this);
}

void RigidBody::on_disable() {
    if (auto* w = physics_detail::current_state()) w->rigid_disabled(*this);
}

void RigidBody::on_destroy() {
    if (body_ == nullptr) return;
    if (auto* w = physics_detail::current_state()) w->rigid_disabled(*this);
}

}  // namespace ish
