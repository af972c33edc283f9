/*
 * Registers the bike's panel type with the fields shared through DrivePanel.
 */
#include "kits/vehicles/BikePanel.h"

#include "engine/core/Registry.h"

namespace ish {

ISH_REGISTER_TYPE(BikePanel) { t.base<DrivePanel>(); }

}  // namespace ish
