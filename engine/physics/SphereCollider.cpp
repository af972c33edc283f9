/*
 * Describes a sphere to the physics module by its centre and absolute radius, so a negative radius
 * acts as its positive twin; a changed radius reports an edit.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Registry.h"

#include <cmath>

namespace ish {

ShapePart SphereCollider::shape_part() const {
    ShapePart p;
    p.kind = ShapeKind::Sphere;
    p.center = center();
    p.radius = std::abs(radius_);
    return p;
}

void SphereCollider::set_radius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shape_edited();
}

ISH_REGISTER_TYPE(SphereCollider) {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius_);
}

}  // namespace ish
