/*
 * Corrects the transform first and then the body's spin, and works on an object without a rigid
 * body too.
 */
#include "game/player/KeepUpright.h"

#include "engine/core/Registry.h"
#include "engine/physics/RigidBody.h"
#include "game/player/RoboTransformControler.h"

ISH_REGISTER_TYPE(KeepUpright) {}

void KeepUpright::fixed_update() {
    if (RoboTransformControler::flymode) return;
    ish::Transform& t = transform();
    const glm::vec3 e = t.euler_angles();
    // Writes only when the form is off level; a yaw of 90 stays 90.
    if (e.x != 0.0f || e.z != 0.0f) t.set_euler_angles(glm::vec3(0.0f, e.y, 0.0f));
    if (auto* body = get_component<ish::RigidBody>()) {
        const glm::vec3 w = body->angular_velocity();
        if (w.x != 0.0f || w.z != 0.0f) body->set_angular_velocity(glm::vec3(0.0f, w.y, 0.0f));
    }
}
