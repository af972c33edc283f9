/*
 * Registers the ground vehicle's panel type with the fields shared through DrivePanel.
 */
#include "kits/vehicles/VehiclePanel.h"

#include "engine/core/Registry.h"

namespace ish {

ISH_REGISTER_TYPE(VehiclePanel) { t.base<DrivePanel>(); }

}  // namespace ish
