#pragma once
// One primitive of a collider, in the collider's object space before scale.
// Colliders describe themselves as parts; the physics world turns the parts
// into its own shapes, applying the object's world scale. Nothing outside the
// physics module needs this.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ish {

enum class ShapeKind { Box, Sphere, Capsule };

struct ShapePart {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.0f};                   // offset from the object's origin
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // relative to the object
    glm::vec3 half_extents{0.5f};             // Box
    float radius = 0.5f;                      // Sphere, Capsule
    float height = 2.0f;                      // Capsule: end to end, caps included
    int axis = 1;                             // Capsule: 0 x, 1 y, 2 z
};

}  // namespace ish
