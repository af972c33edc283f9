#pragma once
// Fly mover of the robot form. While flight mode has set this class's flags,
// every frame it moves its own object 0.001 world units along its own forward
// axis (cruise flag) and 0.2 along its own up axis (climb flag). The flags
// are shared by every instance of the class; starting a mover clears them.
// The robot's flags are its own, although they carry the ground vehicle's names.
#include "engine/core/Component.h"

class Roboflycontroler : public ish::Component {
public:
    static bool car_trans_check;     // cruise
    static bool car_trans_up_check;  // climb

    static constexpr float kCruiseStep = 0.001f;  // world units per frame
    static constexpr float kClimbStep = 0.2f;   // world units per frame

    void start() override;
    void update() override;
};
