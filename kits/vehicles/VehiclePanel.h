#pragma once
// the ground vehicle form's control panel (see DrivePanel.h for its inputs).
//
// Scene file:
//   {"type": "VehiclePanel", "ThrottleButton": "ThrottleButton", "BrakeButton": "BrakeButton",
//    "LeftButton": "LeftButton", "RightButton": "RightButton", "joystick": null, "keyboard": true}
#include "kits/vehicles/DrivePanel.h"

namespace ish {

class VehiclePanel : public DrivePanel {};

}  // namespace ish
