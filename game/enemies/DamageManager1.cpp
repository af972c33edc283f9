/*
 * Death here is disarm, report to the kill counter, then hide, with activation undoing the disarm
 * by refilling HP.
 */
#include "game/enemies/DamageManager1.h"

#include "engine/core/Registry.h"
#include "game/mission/SceneAccess.h"
#include "game/player/RocketColisionChecker.h"

ISH_REGISTER_TYPE(DamageManager1) {
    t.base<HitPoints>();
}

void DamageManager1::on_enable() {
    HP = 100;
    checkonetime = true;
}

void DamageManager1::Dead() {
    checkonetime = false;
    ish::SceneObject& self = object();
    mission::on_tagged<RocketColisionChecker>("controls")
        .show_damgaecar(ish::Ref<ish::SceneObject>(&self));
    // Comes last, so the object is still active while show_damgaecar runs.
    self.set_active(false);
}
