#include "kits/vehicles/BikeController.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_TYPE(BikeController) {
    t.field("panel", &BikeController::panel);
    t.base<ArcadeVehicle>();
    t.field("lean_model", &BikeController::lean_model);
    t.field("lean_angle", &BikeController::lean_angle);
}

const DrivePanel* BikeController::current_panel() const {
    if (const BikePanel* p = panel.get()) return p;
    return Engine::current().find_object_of_type<BikePanel>();
}

void BikeController::after_step(const DriveInput& in, float dt) {
    const float fast = std::clamp(std::abs(speed()) / std::max(top_speed, 0.01f), 0.0f, 1.0f);
    const float wanted = std::clamp(in.steer, -1.0f, 1.0f) * lean_angle * fast;
    // Eases into the lean over about a quarter of a second.
    lean_ += (wanted - lean_) * std::clamp(dt * 4.0f, 0.0f, 1.0f);
    if (SceneObject* model = lean_model.get()) {
        // A positive roll lifts the right side: banking right is a negative roll.
        const glm::vec3 e = model->transform().local_euler_angles();
        model->transform().set_local_euler_angles(glm::vec3(e.x, e.y, -lean_));
    }
}

}  // namespace ish
