#pragma once
// Fly mover of the plane form. While flight mode has set this class's flags,
// every frame it moves its own object 1.0 world units along its own forward
// axis (cruise flag) and 0.2 along its own up axis (climb flag). The flags
// are shared by every instance of the class; starting a mover clears them.
#include "engine/core/Component.h"

class PlaneControler : public ish::Component {
public:
    static bool plane_trans_check;     // cruise
    static bool plane_trans_up_check;  // climb

    static constexpr float kCruiseStep = 1.0f;  // world units per frame
    static constexpr float kClimbStep = 0.2f;   // world units per frame

    void start() override;
    void update() override;
};
