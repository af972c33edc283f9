/*
 * Supplies the per-frame sighting, aiming, follower lookup and death that the shooters build on. A
 * shooter's update() calls look(), tests the resulting Sight and then calls face() and follower().
 * Die() sets dead_, which those updates check first, so a dying enemy no longer aims or walks
 * during its last seconds.
 */
#include "game/enemies/EnemyShootBase.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/enemies/Distance.h"
#include "game/enemies/WeaponController1.h"

#include <limits>

ISH_REGISTER_BASE(EnemyShootBase) {
    t.field("Target", &EnemyShootBase::Target);
    t.field("anim", &EnemyShootBase::anim);
    t.field("shoot", &EnemyShootBase::shoot);
    t.op("Die", &EnemyShootBase::Die);
}

EnemyShootBase::Sight EnemyShootBase::look() const {
    Sight s;
    const ish::Transform& self = object().transform();
    // Read once: the stores into `s` below could otherwise make every
    // iteration read the list and the table again.
    const ish::ObjectTable::View table = ish::ObjectTable::instance().view();
    // A shorter list leaves the remaining entries at their defaults: null, not live and infinitely
    // far.
    const std::size_t n = Target.size() < 3 ? Target.size() : 3;
    const ish::Ref<ish::SceneObject>* entries = Target.data();
    for (std::size_t i = 0; i < n; ++i) {
        ish::SceneObject* o = enemies::resolve(table, entries[i]);
        if (o == nullptr) continue;
        // Stored before the activity test, so an inactive object is still reachable through Sight
        // although it is not live.
        s.object[i] = o;
        // Every rule reads the distance of live entries only.
        if (!o->active_in_hierarchy()) continue;
        s.live[i] = true;
        s.distance2[i] = enemies::distance_squared(self, o->transform());
    }
    return s;
}

// Looks the component up once and keeps a handle; if that handle no longer resolves, the lookup
// runs again.
ish::WaypointFollower& EnemyShootBase::follower() {
    if (ish::WaypointFollower* f = follower_.get()) return *f;
    ish::WaypointFollower& f = require_component<ish::WaypointFollower>();
    follower_ = ish::Ref<ish::WaypointFollower>(&f);
    return f;
}

void EnemyShootBase::face(ish::SceneObject& part, const ish::SceneObject& target) {
    const glm::vec3 to = target.transform().position();
    // Two points that coincide give no direction to look along, so the part keeps its rotation.
    if (glm::distance(part.transform().position(), to) > 1e-5f) part.transform().look_at(to);
}

void EnemyShootBase::Die() {
    // A repeated call would tip the body over a second time and schedule another removal.
    if (dead_) return;
    dead_ = true;
    ish::Engine& engine = ish::Engine::current();
    if (ish::SceneObject* gun = shoot.get()) engine.destroy(*gun);
    // Fetched without follower(), because an enemy with no path follower must still be able to
    // die.
    if (ish::WaypointFollower* f = object().get_component<ish::WaypointFollower>()) f->Pause();
    for (WeaponController1* w : object().get_components_in_children<WeaponController1>(true)) w->set_enabled(false);
    // Falls onto its back.
    transform().rotate(glm::vec3(-90.0f, 0.0f, 0.0f), ish::Space::Self);
    engine.destroy(object(), 5.0);
}
