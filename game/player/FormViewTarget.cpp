/*
 * Places its object above the current form and copies the form's heading, looking the controller
 * up on each call so that a change of form is picked up.
 */
#include "game/player/FormViewTarget.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/player/RoboTransformControler.h"

#include <cmath>

ISH_REGISTER_TYPE(FormViewTarget) { t.field("height", &FormViewTarget::height); }

void FormViewTarget::follow() {
    ish::SceneObject* controls = ish::Engine::current().find_with_tag("controls");
    const auto* controller = controls != nullptr ? controls->get_component<RoboTransformControler>() : nullptr;
    const ish::SceneObject* form = controller != nullptr ? controller->getcurrent_objplayer().get() : nullptr;
    if (form == nullptr) return;
    const ish::Transform& f = form->transform();
    transform().set_position(f.position() + glm::vec3(0.0f, height, 0.0f));
    const glm::vec3 ahead = f.forward();
    // A form facing straight up or down has no horizontal heading, so the last yaw is kept.
    if (std::abs(ahead.x) > 1e-6f || std::abs(ahead.z) > 1e-6f) {
        // Yaw is measured from +Z: ahead (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
        transform().set_euler_angles({0.0f, glm::degrees(std::atan2(ahead.x, ahead.z)), 0.0f});
    }
}
