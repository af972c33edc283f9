#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Registry.h"

#include <cmath>

namespace ish {

ShapePart CapsuleCollider::shape_part() const {
    ShapePart p;
    p.kind = ShapeKind::Capsule;
    p.center = center;
    p.radius = std::abs(radius);
    p.height = std::abs(height);
    p.axis = direction >= 0 && direction <= 2 ? direction : 1;
    return p;
}

ISH_REGISTER_TYPE(CapsuleCollider) {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

}  // namespace ish
