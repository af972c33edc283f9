/*
 * Eases the camera each late frame toward a spot behind and above the bike, aims it a little above
 * the bike's position, then rolls it by a share of the lean read from the bike's BikeController.
 * Without a bike, or with the clock stopped, the camera stays put.
 */
#include "kits/vehicles/BikeCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "kits/vehicles/BikeController.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_TYPE(BikeCamera) {
    t.field("bike", &BikeCamera::bike);
    t.field("distance", &BikeCamera::distance);
    t.field("height", &BikeCamera::height);
    t.field("damping", &BikeCamera::damping);
    t.field("roll_share", &BikeCamera::roll_share);
}

void BikeCamera::late_update() {
    SceneObject* b = bike.get();
    if (b == nullptr) return;
    const float dt = static_cast<float>(Engine::current().clock.delta);
    if (dt <= 0.0f) return;
    const Transform& target = b->transform();
    const float yaw = glm::radians(target.euler_angles().y);
    // Yaw alone sets the direction, so the bike's pitch or roll can't swing the camera.
    const glm::vec3 behind(std::sin(yaw), 0.0f, std::cos(yaw));
    const glm::vec3 wanted = target.position() - behind * distance + glm::vec3(0.0f, height, 0.0f);
    // With damping 5 and a 0.02 s frame, a tenth of the gap closes; the clamp prevents overshoot
    // on long frames.
    const float blend = std::clamp(damping * dt, 0.0f, 1.0f);
    Transform& self = transform();
    self.set_position(self.position() + (wanted - self.position()) * blend);
    self.look_at(target.position() + glm::vec3(0.0f, height * 0.4f, 0.0f));
    float lean = 0.0f;
    if (const auto* controller = b->get_component<BikeController>()) lean = controller->lean();
    // Must follow look_at, which sets the rotation afresh.
    self.rotate(glm::vec3(0.0f, 0.0f, -lean * roll_share), Space::Self);
}

}  // namespace ish
