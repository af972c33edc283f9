#include "kits/vehicles/VehiclePanel.h"

namespace ish {

ISH_REGISTER_TYPE(VehiclePanel) { DrivePanel::describe(t); }

}  // namespace ish
