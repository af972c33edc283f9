/*
 * Derives six view planes from a world-to-clip matrix and tests boxes and points against them.
 */
#include "engine/render/Frustum.h"

namespace ish {

Frustum::Frustum(const glm::mat4& m) {
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Each pair comes from one clip rule: -w <= x gives r3 + r0, x <= w gives r3 - r0.
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& p : planes_) {
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
}

bool Frustum::intersects(const Bounds& box) const {
    if (box.empty()) return false;
    for (const glm::vec4& p : planes_) {
        // The corner furthest along the inward normal; if it lies outside, so does the whole box.
        const glm::vec3 far_corner(p.x >= 0.0f ? box.max.x : box.min.x, p.y >= 0.0f ? box.max.y : box.min.y,
                                   p.z >= 0.0f ? box.max.z : box.min.z);
        if (glm::dot(glm::vec3(p), far_corner) + p.w < 0.0f) return false;
    }
    return true;
}

bool Frustum::contains(const glm::vec3& point) const {
    for (const glm::vec4& p : planes_) {
        if (glm::dot(glm::vec3(p), point) + p.w < 0.0f) return false;
    }
    return true;
}

}  // namespace ish
