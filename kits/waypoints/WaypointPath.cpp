#include "kits/waypoints/WaypointPath.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_TYPE(WaypointPath) {}

std::vector<glm::vec3> WaypointPath::points() const {
    std::vector<glm::vec3> out;
    const auto& children = transform().children();
    out.reserve(children.size());
    for (const Transform* c : children) out.push_back(c->position());
    return out;
}

int WaypointPath::count() const { return transform().child_count(); }

namespace {

// One point of the centripetal Catmull-Rom segment p1 → p2 at t in 0..1.
glm::vec3 catmull_rom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t) {
    auto knot = [](float ti, const glm::vec3& a, const glm::vec3& b) {
        // sqrt of the distance: the centripetal form, which never loops or
        // overshoots between close waypoints. A floor keeps repeated points apart.
        return ti + std::max(std::sqrt(glm::length(b - a)), 1e-4f);
    };
    const float t0 = 0.0f;
    const float t1 = knot(t0, p0, p1);
    const float t2 = knot(t1, p1, p2);
    const float t3 = knot(t2, p2, p3);
    const float u = t1 + (t2 - t1) * t;
    const glm::vec3 a1 = (t1 - u) / (t1 - t0) * p0 + (u - t0) / (t1 - t0) * p1;
    const glm::vec3 a2 = (t2 - u) / (t2 - t1) * p1 + (u - t1) / (t2 - t1) * p2;
    const glm::vec3 a3 = (t3 - u) / (t3 - t2) * p2 + (u - t2) / (t3 - t2) * p3;
    const glm::vec3 b1 = (t2 - u) / (t2 - t0) * a1 + (u - t0) / (t2 - t0) * a2;
    const glm::vec3 b2 = (t3 - u) / (t3 - t1) * a2 + (u - t1) / (t3 - t1) * a3;
    return (t2 - u) / (t2 - t1) * b1 + (u - t1) / (t2 - t1) * b2;
}

}  // namespace

std::vector<glm::vec3> WaypointPath::curve_points(bool closed, int steps) const {
    std::vector<glm::vec3> w = points();
    const int n = static_cast<int>(w.size());
    if (n < 3) {
        if (closed && n == 2) w.push_back(w.front());
        return w;
    }
    steps = std::max(steps, 1);
    auto at = [&](int i) -> const glm::vec3& {
        if (closed) return w[static_cast<std::size_t>(((i % n) + n) % n)];
        return w[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
    };
    // An open path's end spans reflect the end points outward so the curve
    // leaves the first and reaches the last waypoint along the path.
    auto ghost = [&](int i) -> glm::vec3 {
        if (closed) return at(i);
        if (i < 0) return 2.0f * w[0] - w[1];
        if (i >= n) return 2.0f * w[static_cast<std::size_t>(n - 1)] - w[static_cast<std::size_t>(n - 2)];
        return w[static_cast<std::size_t>(i)];
    };
    const int spans = closed ? n : n - 1;
    std::vector<glm::vec3> out;
    out.reserve(static_cast<std::size_t>(spans * steps + 1));
    for (int s = 0; s < spans; ++s) {
        const glm::vec3 p0 = ghost(s - 1), p1 = at(s), p2 = at(s + 1), p3 = ghost(s + 2);
        for (int k = 0; k < steps; ++k) out.push_back(catmull_rom(p0, p1, p2, p3, static_cast<float>(k) / steps));
    }
    out.push_back(closed ? w.front() : w.back());
    return out;
}

}  // namespace ish
