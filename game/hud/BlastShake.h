#pragma once
// Shakes the camera when its object appears (an explosion's effect): by
// `strength` (0..1) when it goes off within `radius` / 4 of what the camera
// follows, less further away, not at all past `radius` world units
// (CameraShake.h).
//
// Scene file (defaults shown): {"type": "BlastShake", "strength": 0.6, "radius": 70}
#include "engine/core/Component.h"

class BlastShake : public ish::Component {
public:
    float strength = 0.6f;
    float radius = 70.0f;  // world units

    void start() override;
};
