#include "game/enemies/EnemyShootBase.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/enemies/Distance.h"
#include "game/enemies/WeaponController1.h"

ISH_REGISTER_BASE(EnemyShootBase) {
    t.field("Target", &EnemyShootBase::Target);
    t.field("anim", &EnemyShootBase::anim);
    t.field("shoot", &EnemyShootBase::shoot);
    t.op("Die", &EnemyShootBase::Die);
}

EnemyShootBase::~EnemyShootBase() {
    if (WeaponController1* gun = sharing_gun_.get()) gun->use_sight(nullptr);
}

void EnemyShootBase::awake() {
    if (WeaponController1* gun = get_component<WeaponController1>()) share_sight(*gun);
}

void EnemyShootBase::share_sight(WeaponController1& gun) {
    if (&gun.object() != &object()) return;  // the sight is from this object
    if (WeaponController1* before = sharing_gun_.get(); before != nullptr && before != &gun) before->use_sight(nullptr);
    gun.use_sight(&sight_);
    sharing_gun_ = ish::Ref<WeaponController1>(&gun);
}

ish::WaypointFollower& EnemyShootBase::follower() {
    if (ish::WaypointFollower* f = follower_.get()) return *f;
    ish::WaypointFollower& f = require_component<ish::WaypointFollower>();
    follower_ = ish::Ref<ish::WaypointFollower>(&f);
    return f;
}

void EnemyShootBase::face(ish::SceneObject& part, const ish::SceneObject& target) {
    const glm::vec3 to = target.transform().position();
    if (glm::distance(part.transform().position(), to) > 1e-5f) part.transform().look_at(to);
}

void EnemyShootBase::Die() {
    if (dead_) return;
    dead_ = true;
    ish::Engine& engine = ish::Engine::current();
    if (ish::SceneObject* gun = shoot.get()) engine.destroy(*gun);
    if (ish::WaypointFollower* f = object().get_component<ish::WaypointFollower>()) f->Pause();
    for (WeaponController1* w : object().get_components_in_children<WeaponController1>(true)) w->set_enabled(false);
    // Falls onto its back.
    transform().rotate(glm::vec3(-90.0f, 0.0f, 0.0f), ish::Space::Self);
    engine.destroy(object(), 5.0);
}
