#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace ish {

Bounds Bounds::transformed(const glm::mat4& m) const {
    if (empty()) return {};
    // Centre and extent through the absolute matrix: the exact box around
    // the eight transformed corners, without transforming each one.
    const glm::vec3 c = glm::vec3(m * glm::vec4(centre(), 1.0f));
    const glm::vec3 e = extent();
    glm::vec3 r{0.0f};
    for (int i = 0; i < 3; ++i) {
        r[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
    }
    Bounds out;
    out.min = c - r;
    out.max = c + r;
    return out;
}

void Mesh::recompute_bounds() {
    bounds = {};
    for (const MeshVertex& v : vertices) bounds.add(v.position);
}

uint32_t pack_rgba8(const glm::vec4& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

}  // namespace ish
