#pragma once
// The local position, rotation and scale of every transform an animator
// drives, indexed like the controller's bindings. Poses are what clips are
// sampled into and what blend trees, cross-fades and layers mix.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace ish {

struct TransformPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

using AnimationPose = std::vector<TransformPose>;

}  // namespace ish
