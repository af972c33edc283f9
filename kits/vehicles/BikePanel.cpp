#include "kits/vehicles/BikePanel.h"

namespace ish {

ISH_REGISTER_TYPE(BikePanel) { t.base<DrivePanel>(); }

}  // namespace ish
