/*
 * Aims the gun at the target picked by choose() and resumes the path follower for far targets,
 * keeping no state between frames beyond the base class's.
 */
#include "game/enemies/EnemyShoot1.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(EnemyShoot1) {
    t.base<EnemyShootBase>();
}

void EnemyShoot1::update() {
    if (dead_) return;
    const Sight s = look();
    const int chosen = choose(s, kEngageDistance);
    if (chosen >= 0) face(shoot.require("shoot"), *s.object[static_cast<std::size_t>(chosen)]);
    for (std::size_t i = 0; i < 3; ++i) {
        if (s.live_farther(i, kEngageDistance)) follower().Resume();
    }
}
