#include "kits/vehicles/VehiclePanel.h"

namespace ish {

ISH_REGISTER_TYPE(VehiclePanel) { t.base<DrivePanel>(); }

}  // namespace ish
