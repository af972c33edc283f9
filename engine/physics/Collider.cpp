/*
 * Passes a collider's edits, enabling, disabling and destruction on to the current physics world
 * state, which keeps the bodies. A setter stores its value before it reports the edit, and an
 * equal value is not reported at all. In the other direction, the attached rigid body is read from
 * the body the world has assigned to the collider.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/WorldState.h"

namespace ish {

ISH_REGISTER_BASE(Collider) {
    t.field("is_trigger", &Collider::is_trigger_);
    t.field("center", &Collider::center_);
}

void Collider::set_trigger(bool trigger) {
    if (trigger == is_trigger_) return;
    is_trigger_ = trigger;
    shape_edited();
}

void Collider::set_center(const glm::vec3& center) {
    if (center == center_) return;
    center_ = center;
    shape_edited();
}

void Collider::shape_edited() {
    if (registry_index_ < 0) return;  // the world reads it afresh when it is placed
    if (auto* w = physics_detail::current_state()) w->collider_edited(*this);
}

RigidBody* Collider::attached_rigidbody() const {
    // A collider placed since the last sync may have a new body already.
    if (queued_) {
        // This has to run before body_ is read below, because a queued collider may still hold an
        // earlier assignment or none.
        if (auto* w = physics_detail::current_state()) w->sync();
    }
    return body_ != nullptr ? body_->rigid : nullptr;
}

bool Collider::part_is(const ShapePart& p) const {
    const ShapePart q = shape_part();
    // The floats are compared exactly, so even a tiny difference counts as a changed part.
    return q.kind == p.kind && q.center == p.center && q.rotation == p.rotation && q.half_extents == p.half_extents &&
           q.radius == p.radius && q.height == p.height && q.axis == p.axis;
}

glm::vec3 Collider::world_center() const { return transform().transform_point(center_); }

void Collider::on_enable() {
    if (auto* w = physics_detail::current_state()) w->collider_enabled(*this);
}

void Collider::on_disable() {
    if (auto* w = physics_detail::current_state()) w->collider_disabled(*this);
}

void Collider::on_destroy() {
    if (auto* w = physics_detail::current_state()) w->collider_destroyed(*this);
}

}  // namespace ish
