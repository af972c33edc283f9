#pragma once
// A capsule collider: a cylinder with half-sphere caps along one of the
// object's axes (`direction` 0 = x, 1 = y, 2 = z). `height` is the full length
// caps included; a height below 2 × radius gives a sphere.
#include "engine/physics/Collider.h"

namespace ish {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    [[nodiscard]] ShapePart shape_part() const override;
};

}  // namespace ish
