#pragma once
// The ground vehicle controller (ArcadeVehicle.h) of a form, driven from a
// VehiclePanel: its `panel`, else the first shown VehiclePanel of the scene.
// Switching the component off (flight) leaves the body to physics.
//
// Scene file: {"type": "VehicleController", "panel": null, "can_control": true, ...tuning}
#include "kits/vehicles/ArcadeVehicle.h"
#include "kits/vehicles/VehiclePanel.h"

namespace ish {

class VehicleController : public ArcadeVehicle {
public:
    Ref<VehiclePanel> panel;

    [[nodiscard]] const DrivePanel* current_panel() const override;
};

}  // namespace ish
