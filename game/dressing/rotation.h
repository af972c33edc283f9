#pragma once
// Spins its object about its own x axis at a steady rate: menu props, fans,
// radar dishes. Follows the scaled frame time, so it stands still while the
// game clock is stopped.
#include "engine/core/Component.h"

class rotation : public ish::Component {
public:
    int speed = 50;  // degrees per second of game time

    void update() override;
};
