/*
 * Pairs a gun that tracks the engaged target with a body that tracks entry 0, and halts or resumes
 * the path through two latches that arm each other. The base class supplies the sighting, the
 * choice of target and the follower.
 */
#include "game/enemies/EnemyShoot3.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(EnemyShoot3) {
    t.base<EnemyShootBase>();
    t.field("OneTimeSetShoot", &EnemyShoot3::OneTimeSetShoot);
    t.field("OneTimeSetRun", &EnemyShoot3::OneTimeSetRun);
}

void EnemyShoot3::start() {
    OneTimeSetShoot = true;
    OneTimeSetRun = true;
}

void EnemyShoot3::update() {
    if (dead_) return;
    const Sight s = look();
    const int chosen = choose(s, kEngageDistance);
    if (chosen >= 0) {
        // The body first, so that turning it does not carry the gun off its aim.
        ish::SceneObject& gun = shoot.require("shoot");
        // Entry 0 can be absent while entry 1 or 2 is engaged; the body then keeps its heading.
        if (s.object[0] != nullptr) face(object(), *s.object[0]);
        face(gun, *s.object[static_cast<std::size_t>(chosen)]);
        if (OneTimeSetRun) {
            if (ish::Animator* a = anim.get()) a->set_enabled(false);
            ish::WaypointFollower& path = follower();
            path.ChangeSpeed(0.0f);
            path.Pause();
            OneTimeSetShoot = true;
            OneTimeSetRun = false;
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // If the only target moves from 35 to 45, the enemy halts at 35, which sets this latch,
        // and resumes once at 45, which clears it.
        if (OneTimeSetShoot && s.live_farther(i, kEngageDistance)) {
            if (ish::Animator* a = anim.get()) a->set_enabled(true);
            ish::WaypointFollower& path = follower();
            path.ChangeSpeed(kWalkSpeed);
            path.Resume();
            OneTimeSetShoot = false;
            OneTimeSetRun = true;
        }
    }
}
