#pragma once
// Distance tests that give exactly what comparing the straight-line distance
// (a square root) would give, but take the square root only for distances
// within a hair of the limit. The enemies run them for every target every
// frame.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>

#include <cmath>

namespace enemies {

// The object a handle names, or nullptr, through a table the caller fetched
// once for all of its handles (the same as Ref::get()).
[[nodiscard]] inline ish::SceneObject* resolve(const ish::ObjectTable& table, const ish::Ref<ish::SceneObject>& ref) {
    return static_cast<ish::SceneObject*>(table.resolve(ref.index(), ref.generation()));
}
[[nodiscard]] inline ish::SceneObject* resolve(const ish::ObjectTable::View& table, const ish::Ref<ish::SceneObject>& ref) {
    return static_cast<ish::SceneObject*>(table.resolve(ref.index(), ref.generation()));
}

// A root object's world position is its local one, read without a call.
[[nodiscard]] inline glm::vec3 world_position(const ish::Transform& t) {
    return t.parent() == nullptr ? t.local_position() : t.position();
}

// The squared straight-line distance between a and b.
[[nodiscard]] inline float distance_squared(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// The squared distance between two objects' world positions. Roots (most
// moving things) are read straight from their local values, component by
// component, with no copies through the stack.
[[nodiscard]] inline float distance_squared(const ish::Transform& a, const ish::Transform& b) {
    if (a.parent() == nullptr && b.parent() == nullptr) {
        const glm::vec3& p = a.local_position();
        const glm::vec3& q = b.local_position();
        const float dx = p.x - q.x;
        const float dy = p.y - q.y;
        const float dz = p.z - q.z;
        return dx * dx + dy * dy + dz * dz;
    }
    return distance_squared(a.position(), b.position());
}

// closer_than and farther_than for one limit, with the squared bounds
// worked out once (a loop over targets tests them all against one limit).
struct Reach {
    // sqrt(d2) is surely below `limit` for d2 under `low`, surely above it
    // over `high`; in between the root decides.
    float limit, low, high;
    explicit Reach(float l) : limit(l), low(0.0f), high(0.0f) {
        const float l2 = l * l;
        const float margin = l2 * 1e-5f;
        low = l2 - margin;
        high = l2 + margin;
    }
    [[nodiscard]] bool closer(float d2) const {
        if (d2 < low) return true;
        if (d2 > high) return false;
        return std::sqrt(d2) < limit;
    }
    [[nodiscard]] bool farther(float d2) const {
        if (d2 > high) return true;
        if (d2 < low) return false;
        return std::sqrt(d2) > limit;
    }
};

// sqrt(d2) < limit, for d2 a squared distance and limit >= 0.
[[nodiscard]] inline bool closer_than(float d2, float limit) { return Reach(limit).closer(d2); }

// sqrt(d2) > limit, for d2 a squared distance and limit >= 0.
[[nodiscard]] inline bool farther_than(float d2, float limit) { return Reach(limit).farther(d2); }

}  // namespace enemies
