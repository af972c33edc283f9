/*
 * Splits firing into two halves joined by the scheduler: update() tests distances and queues, and
 * the queued Weapon operation later fires through LaunchWeapon(). Nothing about the target travels
 * with the call, so the weapon is looked up from CurrentWeapon when the call runs, not when it was
 * queued.
 */
#include "game/enemies/WeaponController1.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"
#include "game/enemies/Distance.h"
#include "kits/weapons/WeaponLauncher.h"

#include <glm/glm.hpp>

ISH_REGISTER_TYPE(WeaponController1) {
    t.field("WeaponLists", &WeaponController1::WeaponLists);
    t.field("CurrentWeapon", &WeaponController1::CurrentWeapon);
    t.field("target", &WeaponController1::target);
    t.field("Range", &WeaponController1::Range);
    t.op("Weapon", &WeaponController1::Weapon);
    // The cast selects one of the two overloads; the bare name would be ambiguous.
    t.op("LaunchWeapon", static_cast<void (WeaponController1::*)()>(&WeaponController1::LaunchWeapon));
    t.op("LaunchWeapon(int)", static_cast<void (WeaponController1::*)(int)>(&WeaponController1::LaunchWeapon));
}

void WeaponController1::update() {
    const ish::Transform& self = object().transform();
    const enemies::Reach reach(static_cast<float>(Range));
    const std::size_t n = target.size() < 3 ? target.size() : 3;
    const ish::ObjectTable::View table = ish::ObjectTable::instance().view();
    const ish::Ref<ish::SceneObject>* entries = target.data();
    for (std::size_t i = 0; i < n; ++i) {
        const ish::SceneObject* o = enemies::resolve(table, entries[i]);
        if (o == nullptr || !o->active_in_hierarchy()) continue;
        if (!reach.closer(enemies::distance_squared(self, o->transform()))) continue;
        if (i == 2) ish::log("shoooot");
        // Queued per entry, so two targets in range mean two calls in this frame.
        queue_weapon();
    }
}

void WeaponController1::queue_weapon() {
    // The same as invoke("Weapon", 1.0), with the operation's number looked
    // up once: a gun in range queues a call every frame.
    if (weapon_op_ < 0) weapon_op_ = type().op_index("Weapon");
    ish::Engine::current().scheduler().invoke(*this, weapon_op_, 1.0, {});
    ++queued_;
}

void WeaponController1::Weapon() { LaunchWeapon(); }

void WeaponController1::LaunchWeapon() {
    // LaunchWeapon(int) stores its index unchecked, so the bounds are tested here, before the cast
    // to size_t would turn -1 into a huge index.
    if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int>(WeaponLists.size())) return;
    ish::SceneObject* weapon = WeaponLists[static_cast<std::size_t>(CurrentWeapon)].get();
    if (weapon == nullptr) return;
    // The launcher of the weapon last fired is kept: guns fire many times a second.
    ish::WeaponLauncher* launcher = launcher_.get();
    // The kept launcher counts only while it sits on the selected object; a new CurrentWeapon or a
    // replaced list entry leads to a fresh lookup.
    if (launcher == nullptr || &launcher->object() != weapon) {
        launcher = &weapon->require_component<ish::WeaponLauncher>();
        launcher_ = ish::Ref<ish::WeaponLauncher>(launcher);
    }
    launcher->fire();
}

// The selection outlasts this shot: Weapon calls already queued will use it too.
void WeaponController1::LaunchWeapon(int index) {
    CurrentWeapon = index;
    LaunchWeapon();
}
