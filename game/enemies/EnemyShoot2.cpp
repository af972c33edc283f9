/*
 * Stops to fight and walks on again, driven by what look() and choose() report each frame. Two
 * latches gate the changes: stopping clears OneTimeSetRun and sets OneTimeSetShoot, and walking
 * does the reverse, so each change arms the other.
 */
#include "game/enemies/EnemyShoot2.h"

#include "engine/core/Registry.h"
#include "engine/log/Log.h"

ISH_REGISTER_TYPE(EnemyShoot2) {
    t.base<EnemyShootBase>();
    t.field("OneTimeSetShoot", &EnemyShoot2::OneTimeSetShoot);
    t.field("OneTimeSetRun", &EnemyShoot2::OneTimeSetRun);
}

// Overwrites whatever the registered latch fields held, leaving both changes possible at first.
void EnemyShoot2::start() {
    OneTimeSetShoot = true;
    OneTimeSetRun = true;
}

void EnemyShoot2::update() {
    if (dead_) return;
    const Sight s = look();
    const int chosen = choose(s, kEngageDistance);
    if (chosen == 1) ish::log("looking2");
    if (chosen >= 0) {
        // Not null: look() marks an entry live only after its object resolved.
        const ish::SceneObject& target = *s.object[static_cast<std::size_t>(chosen)];
        // The body first: the gun is usually part of it, and turning the body
        // after the gun would carry the gun off its aim.
        ish::SceneObject& gun = shoot.require("shoot");
        face(object(), target);
        if (&gun != &object()) face(gun, target);
        if (OneTimeSetRun) {
            if (ish::Animator* a = anim.get()) {
                a->set_bool("Idle", true);
                a->set_bool("Run", false);
            }
            ish::WaypointFollower& path = follower();
            path.ChangeSpeed(0.0f);
            path.Pause();
            OneTimeSetShoot = true;
            OneTimeSetRun = false;
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // With entries 0 and 2 both at distance 60, entry 0 starts the walk and clears the latch,
        // so entry 2 changes nothing.
        if (OneTimeSetShoot && s.live_farther(i, kEngageDistance)) {
            if (ish::Animator* a = anim.get()) {
                a->set_bool("Idle", false);
                a->set_bool("Run", true);
            }
            ish::WaypointFollower& path = follower();
            path.ChangeSpeed(kWalkSpeed);
            path.Resume();
            OneTimeSetShoot = false;
            OneTimeSetRun = true;
        }
    }
}
