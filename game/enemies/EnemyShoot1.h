#pragma once
// Enemy shooter that aims while walking: every frame its gun (`shoot`) turns
// to the first live target entry closer than 40 units; its body never turns
// and it never stops on its path. For each live entry farther than 40 it
// resumes its path follower (speed unchanged), every frame. It declares an
// animation controller and never uses it.
#include "game/enemies/EnemyShootBase.h"

class EnemyShoot1 : public EnemyShootBase {
public:
    static constexpr float kEngageDistance = 40.0f;

    void update() override;
};
