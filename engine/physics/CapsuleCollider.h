#pragma once
// A capsule collider: a cylinder with half-sphere caps along one of the
// object's axes (`direction` 0 = x, 1 = y, 2 = z). `height` is the full length
// caps included; a height below 2 × radius gives a sphere.
#include "engine/physics/Collider.h"

namespace ish {

class CapsuleCollider : public Collider {
public:
    [[nodiscard]] float radius() const { return radius_; }
    void set_radius(float radius);
    [[nodiscard]] float height() const { return height_; }
    void set_height(float height);
    [[nodiscard]] int direction() const { return direction_; }
    void set_direction(int direction);

    [[nodiscard]] ShapePart shape_part() const override;

private:
    ISH_REGISTRATION_FRIEND(CapsuleCollider);
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace ish
