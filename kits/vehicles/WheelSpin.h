#pragma once
// Turns a wheel's object about its local X axis as a wheel of `radius` world
// units rolls at the speed of the ground vehicle it belongs to (the
// ArcadeVehicle on its object or above it): forward speed turns it forward,
// reverse backward. By game time, so it stands still while the clock is
// stopped. Without a vehicle above it nothing turns.
//
// Scene file (defaults shown): {"type": "WheelSpin", "radius": 0.45}
#include "engine/core/Component.h"

namespace ish {

class WheelSpin : public Component {
public:
    float radius = 0.45f;

    void update() override;
};

}  // namespace ish
