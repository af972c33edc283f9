#pragma once
// Keeps a walking form standing on its feet. The joystick walks the robot by
// moving its transform, and its rigid body would otherwise tip over when it
// walks into a wall. Each physics step, while the player is not flying, this
// removes the body's spin about the horizontal axes and sets its pitch and
// roll back to 0, keeping its heading. In flight the flight tilt owns them.
#include "engine/core/Component.h"

class KeepUpright : public ish::Component {
public:
    void fixed_update() override;
};
