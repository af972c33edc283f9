/*
 * Registers the ground vehicle's controller and picks its panel: a set `panel` wins, otherwise the
 * scene is searched on every call.
 */
#include "kits/vehicles/VehicleController.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace ish {

ISH_REGISTER_TYPE(VehicleController) {
    t.base<ArcadeVehicle>();
    t.field("panel", &VehicleController::panel);
}

const DrivePanel* VehicleController::current_panel() const {
    if (const VehiclePanel* p = panel.get()) return p;
    return Engine::current().find_object_of_type<VehiclePanel>();
}

}  // namespace ish
