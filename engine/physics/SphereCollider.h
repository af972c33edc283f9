#pragma once
// A sphere collider of `radius`; a scaled object scales it by its largest
// scale axis (a sphere stays a sphere).
#include "engine/physics/Collider.h"

namespace ish {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    [[nodiscard]] ShapePart shape_part() const override;
};

}  // namespace ish
