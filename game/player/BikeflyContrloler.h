#pragma once
// Fly mover of the bike form. While flight mode has set this class's flags,
// every frame it moves its own object 0.7 world units along its own forward
// axis (cruise flag) and 0.3 along its own up axis (climb flag). The flags
// are shared by every instance of the class; starting a mover clears them.
#include "engine/core/Component.h"

class BikeflyContrloler : public ish::Component {
public:
    static bool bike_trans_check;     // cruise
    static bool bike_trans_up_check;  // climb

    static constexpr float kCruiseStep = 0.7f;  // world units per frame
    static constexpr float kClimbStep = 0.3f;   // world units per frame

    void start() override;
    void update() override;
};
