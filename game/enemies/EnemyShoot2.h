#pragma once
// Enemy shooter that stops to fight (engage distance 50).
//
// Every frame: the engaged target is the first of entries 0, 1, 2 that is
// live and closer than 50 ("looking2" is logged whenever it is entry 1). With
// one, the gun (`shoot`) and then the whole body turn to face it, and, if the
// enemy was moving or undecided (`OneTimeSetRun`), it stops once: "Idle" on,
// "Run" off, path speed 0, path paused. Then, for each entry in order that is
// live and farther than 50, if the enemy was holding or undecided
// (`OneTimeSetShoot`), it walks again once: "Idle" off, "Run" on, path speed 5,
// path resumed. Exactly at 50 it neither stops nor walks on.
//
// States (OneTimeSetShoot, OneTimeSetRun): undecided (true, true) from
// creation, holding (true, false), moving (false, true).
#include "game/enemies/EnemyShootBase.h"

class EnemyShoot2 : public EnemyShootBase {
public:
    static constexpr float kEngageDistance = 50.0f;
    static constexpr float kWalkSpeed = 5.0f;

    void start() override;
    void update() override;
};
