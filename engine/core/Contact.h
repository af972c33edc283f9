#pragma once
// What contact and trigger notifications carry. The physics module fills these
// in; the core only passes them to components.
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace ish {

class Component;
class SceneObject;

struct Collision {
    Ref<Component> collider;       // the other object's collider
    Ref<SceneObject> other;        // the other object
    glm::vec3 point{0.0f};         // a world-space contact point
    glm::vec3 normal{0.0f};        // pointing from the other object toward this one
    glm::vec3 relative_velocity{0.0f};
};

}  // namespace ish
