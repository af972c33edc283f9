#pragma once
// Turns the scene's sky slowly about the vertical axis. The angle is set, not
// added: it is always game time × speed, so it follows the game clock exactly
// and holds still while the clock is stopped. Writes the float property
// "_Rotation" (degrees) of the sky material of the scene's RenderSettings.
#include "engine/core/Component.h"

class skyboxrotation : public ish::Component {
public:
    float speed = 0.0f;  // degrees per second of game time

    void update() override;
};
