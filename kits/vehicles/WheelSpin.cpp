/*
 * Rolls a wheel each frame by the distance its vehicle covers at its current speed.
 */
#include "kits/vehicles/WheelSpin.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "kits/vehicles/ArcadeVehicle.h"

#include <glm/gtc/constants.hpp>

namespace ish {

ISH_REGISTER_TYPE(WheelSpin) { t.field("radius", &WheelSpin::radius); }

void WheelSpin::update() {
    const auto* vehicle = object().get_component_in_parent<ArcadeVehicle>();
    if (vehicle == nullptr || !(radius > 0.0f)) return;
    const float dt = static_cast<float>(Engine::current().clock.delta);
    if (dt <= 0.0f) return;
    // Distance over radius is an angle in radians: 9 units a second, radius 0.45 and 0.02 s give
    // 0.4, about 23 degrees.
    const float degrees = glm::degrees(vehicle->speed() / radius * dt);
    transform().rotate(glm::vec3(degrees, 0.0f, 0.0f), Space::Self);
}

}  // namespace ish
