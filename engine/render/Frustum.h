#pragma once
// The six planes of a camera's view volume, for skipping what cannot be seen.
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <array>

namespace ish {

class Frustum {
public:
    Frustum() = default;
    // From a world → clip matrix (GL clip space).
    explicit Frustum(const glm::mat4& view_projection);

    // False only when the box lies wholly outside one plane (conservative:
    // a box near a corner may pass although unseen).
    [[nodiscard]] bool intersects(const Bounds& box) const;
    [[nodiscard]] bool contains(const glm::vec3& point) const;

private:
    std::array<glm::vec4, 6> planes_{};  // xyz inward normal, w offset
};

}  // namespace ish
