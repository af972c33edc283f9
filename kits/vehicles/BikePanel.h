#pragma once
// the motorbike's control panel (see DrivePanel.h for its inputs).
//
// Scene file:
//   {"type": "BikePanel", "ThrottleButton": "ThrottleButton", "BrakeButton": "BrakeButton",
//    "LeftButton": "LeftButton", "RightButton": "RightButton", "joystick": null, "keyboard": true}
#include "kits/vehicles/DrivePanel.h"

namespace ish {

class BikePanel : public DrivePanel {};

}  // namespace ish
