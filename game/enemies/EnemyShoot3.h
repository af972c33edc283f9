#pragma once
// Enemy shooter that stops to fight (engage distance 40) and keeps its body
// turned toward target entry 0.
//
// As EnemyShoot2, with these differences: the gun (`shoot`) faces the engaged
// target but the body always faces entry 0, whichever entry was engaged (and
// even while entry 0 is inactive); stopping switches the animation controller
// off instead of setting bools, walking again switches it back on; no log line.
#include "game/enemies/EnemyShootBase.h"

class EnemyShoot3 : public EnemyShootBase {
public:
    static constexpr float kEngageDistance = 40.0f;
    static constexpr float kWalkSpeed = 5.0f;

    void start() override;
    void update() override;
};
