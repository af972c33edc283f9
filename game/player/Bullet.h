#pragma once
// A simple self-moving projectile: for 2 seconds of real time after it
// starts it moves along its own forward axis by 0.8 × the frame's game-time
// duration (0.8 units per second; nothing while the game clock is stopped),
// then it removes itself, also while the clock is stopped.
#include "engine/core/Component.h"

class Bullet : public ish::Component {
public:
    float startTime = 0.0f;  // real time, in seconds since the start, at which it started

    void start() override;
    void update() override;

private:
    double started_ = 0.0;  // startTime at full precision
};
