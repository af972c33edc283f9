#pragma once
// The motorbike controller (ArcadeVehicle.h): driven from a BikePanel (its
// `panel`, else the first shown BikePanel of the scene) once it is allowed
// to (`can_control`, off until the game hands the bike over). Its body
// model (`lean_model`, a child) leans into turns.
//
// Scene file (defaults shown):
//   {"type": "BikeController", "panel": null, "can_control": false, "lean_model": null,
//    "lean_angle": 25, ...tuning}
#include "kits/vehicles/ArcadeVehicle.h"
#include "kits/vehicles/BikePanel.h"

namespace ish {

class BikeController : public ArcadeVehicle {
public:
    BikeController() { can_control = false; }

    Ref<BikePanel> panel;
    Ref<SceneObject> lean_model;  // leans into turns
    float lean_angle = 25.0f;     // degrees at full lock and speed

    // The speed the wheels show: forward speed in units a second.
    [[nodiscard]] float current_speed() const { return speed(); }
    [[nodiscard]] float lean() const { return lean_; }
    [[nodiscard]] const DrivePanel* current_panel() const override;

protected:
    void after_step(const DriveInput& in, float dt) override;

private:
    float lean_ = 0.0f;  // degrees, positive banks right
};

}  // namespace ish
