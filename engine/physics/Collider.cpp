#include "engine/physics/Collider.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/WorldState.h"

namespace ish {

ISH_REGISTER_BASE(Collider) {
    t.field("is_trigger", &Collider::is_trigger);
    t.field("center", &Collider::center);
}

RigidBody* Collider::attached_rigidbody() const {
    // A collider placed since the last sync may have a new body already.
    if (queued_) {
        if (auto* w = physics_detail::current_state()) w->sync();
    }
    return body_ != nullptr ? body_->rigid : nullptr;
}

bool Collider::part_is(const ShapePart& p) const {
    const ShapePart q = shape_part();
    return q.kind == p.kind && q.center == p.center && q.rotation == p.rotation && q.half_extents == p.half_extents &&
           q.radius == p.radius && q.height == p.height && q.axis == p.axis;
}

glm::vec3 Collider::world_center() const { return transform().transform_point(center); }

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
