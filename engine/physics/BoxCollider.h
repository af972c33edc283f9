#pragma once
// A box collider: `size` is its full extent along the object's axes, before
// the object's scale.
#include "engine/physics/Collider.h"

namespace ish {

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};

    [[nodiscard]] ShapePart shape_part() const override;
    [[nodiscard]] bool part_is(const ShapePart& p) const override;
};

}  // namespace ish
