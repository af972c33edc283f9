#pragma once
// A wheel of the bike form: spins about its own X axis with the bike's
// speed. Each frame it turns by (physics step length × 10 × the bike
// controller's current speed) degrees; the fixed physics step, not the
// frame time, is what the turn is scaled by.
#include "engine/core/Component.h"
#include "kits/vehicles/BikeController.h"

class Transformback_Tire : public ish::Component {
public:
    ish::Ref<ish::BikeController> bikeScript;

    void update() override;
};
