#pragma once
// A sphere collider of `radius`; a scaled object scales it by its largest
// scale axis (a sphere stays a sphere).
#include "engine/physics/Collider.h"

namespace ish {

class SphereCollider : public Collider {
public:
    [[nodiscard]] float radius() const { return radius_; }
    void set_radius(float radius);

    [[nodiscard]] ShapePart shape_part() const override;

private:
    ISH_REGISTRATION_FRIEND(SphereCollider);
    float radius_ = 0.5f;
};

}  // namespace ish
