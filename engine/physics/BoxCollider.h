#pragma once
// A box collider: `size` is its full extent along the object's axes, before
// the object's scale.
#include "engine/physics/Collider.h"

namespace ish {

class BoxCollider : public Collider {
public:
    [[nodiscard]] const glm::vec3& size() const { return size_; }
    void set_size(const glm::vec3& size);

    [[nodiscard]] ShapePart shape_part() const override;
    [[nodiscard]] bool part_is(const ShapePart& p) const override;

private:
    ISH_REGISTRATION_FRIEND(BoxCollider);
    glm::vec3 size_{1.0f};
};

}  // namespace ish
