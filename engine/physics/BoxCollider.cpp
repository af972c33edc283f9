#include "engine/physics/BoxCollider.h"

#include "engine/core/Registry.h"

namespace ish {

ShapePart BoxCollider::shape_part() const {
    ShapePart p;
    p.kind = ShapeKind::Box;
    p.center = center;
    p.half_extents = glm::abs(size) * 0.5f;
    return p;
}

ISH_REGISTER_TYPE(BoxCollider) {
    t.base<Collider>();
    t.field("size", &BoxCollider::size);
}

}  // namespace ish
