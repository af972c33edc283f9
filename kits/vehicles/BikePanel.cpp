#include "kits/vehicles/BikePanel.h"

namespace ish {

ISH_REGISTER_TYPE(BikePanel) { DrivePanel::describe(t); }

}  // namespace ish
