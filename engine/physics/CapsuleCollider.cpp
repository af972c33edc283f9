/*
 * Describes a capsule as a ShapePart with non-negative radius and height; each setter reports an
 * edit only when its value really changes.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Registry.h"

#include <cmath>

namespace ish {

ShapePart CapsuleCollider::shape_part() const {
    ShapePart p;
    p.kind = ShapeKind::Capsule;
    p.center = center();
    p.radius = std::abs(radius_);
    p.height = std::abs(height_);
    // Only 0, 1 and 2 name an axis. Another value, such as 5, is kept in direction_ but the part
    // uses 1.
    p.axis = direction_ >= 0 && direction_ <= 2 ? direction_ : 1;
    return p;
}

void CapsuleCollider::set_radius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shape_edited();
}

void CapsuleCollider::set_height(float height) {
    if (height == height_) return;
    height_ = height;
    shape_edited();
}

void CapsuleCollider::set_direction(int direction) {
    if (direction == direction_) return;
    direction_ = direction;
    shape_edited();
}

ISH_REGISTER_TYPE(CapsuleCollider) {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius_);
    t.field("height", &CapsuleCollider::height_);
    t.field("direction", &CapsuleCollider::direction_);
}

}  // namespace ish
