#pragma once
// The per-frame step every fly mover makes: a fixed distance along its
// object's own forward axis while cruising and along its own up axis while
// climbing. The distances are world units per frame, deliberately not scaled
// by the frame's duration (the flight was tuned that way).
#include "engine/core/Transform.h"

namespace player {

inline void fly_step(ish::Transform& t, bool cruise, float cruise_step, bool climb, float climb_step) {
    if (cruise) t.translate(glm::vec3(0.0f, 0.0f, cruise_step), ish::Space::Self);
    if (climb) t.translate(glm::vec3(0.0f, climb_step, 0.0f), ish::Space::Self);
}

}  // namespace player
