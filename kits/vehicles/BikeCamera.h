#pragma once
// The motorbike kit's own chase camera, on the main camera: low behind the
// bike, rolling a little with its lean. The game's follow camera frames the
// bike itself; this one is for scenes that want the kit's view, and the
// game switches it off whenever it hands the camera back to the follow
// camera. While enabled it places the camera after the follow camera has
// (late frame, later on the object), so it wins.
//
// Scene file (defaults shown):
//   {"type": "BikeCamera", "bike": null, "distance": 6, "height": 2.2, "damping": 5, "roll_share": 0.3}
#include "engine/core/Component.h"

namespace ish {

class BikeCamera : public Component {
public:
    Ref<SceneObject> bike;     // the bike followed (its BikeController gives the lean)
    float distance = 6.0f;     // world units behind
    float height = 2.2f;       // world units above
    float damping = 5.0f;      // per second: how tightly it follows
    float roll_share = 0.3f;   // part of the bike's lean the camera rolls with

    void late_update() override;
};

}  // namespace ish
