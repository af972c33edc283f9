/*
 * Describes a box as a ShapePart and tests whether a given part still matches it; shape_part() and
 * part_is() must derive the same values, so change them together.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Registry.h"

namespace ish {

ShapePart BoxCollider::shape_part() const {
    ShapePart p;
    p.kind = ShapeKind::Box;
    p.center = center();
    // Half extents cannot be negative: size (2, -4, 1) gives (1, 2, 0.5).
    p.half_extents = glm::abs(size_) * 0.5f;
    return p;
}

bool BoxCollider::part_is(const ShapePart& p) const {
    // The rest of a box's part is always the default.
    const ShapePart defaults;
    return p.kind == ShapeKind::Box && p.center == center() && p.half_extents == glm::abs(size_) * 0.5f &&
           p.rotation == defaults.rotation && p.radius == defaults.radius && p.height == defaults.height &&
           p.axis == defaults.axis;
}

void BoxCollider::set_size(const glm::vec3& size) {
    if (size == size_) return;
    size_ = size;
    shape_edited();
}

ISH_REGISTER_TYPE(BoxCollider) {
    t.base<Collider>();
    t.field("size", &BoxCollider::size_);
}

}  // namespace ish
