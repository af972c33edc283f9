/*
 * Carries a projectile from its start to a single detonation. HitedActive selects the trigger,
 * either a contact or the fuse checked in update, and both end in go_off, which the gone_off_ flag
 * limits to one run. A contact damages the touched object first; go_off then spawns the effect,
 * runs the explosion if there is one and destroys the projectile.
 */
#include "game/enemies/Damage.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "game/enemies/DamageManager.h"

ISH_REGISTER_TYPE(Damage) {
    t.base<ish::DamageBase>();
    t.field("Explosive", &Damage::Explosive);
    t.field("ExplosionRadius", &Damage::ExplosionRadius);
    t.field("ExplosionForce", &Damage::ExplosionForce);
    t.field("HitedActive", &Damage::HitedActive);
    t.field("TimeActive", &Damage::TimeActive);
    t.field("timetemp", &Damage::timetemp);
    t.field("IsEnemy", &Damage::IsEnemy);
}

namespace {
constexpr float kExplosionLift = 3.0f;
constexpr double kEffectLife = 3.0;  // seconds of game time
}  // namespace

// Climbs from the touched object through its parents, so a hit on a child at any depth counts as
// the owner. With no owner nothing matches.
bool Damage::from_owner(const ish::SceneObject& other) const {
    const ish::SceneObject* owner = Owner.get();
    if (owner == nullptr) return false;
    for (const ish::Transform* t = &other.transform(); t != nullptr; t = t->parent()) {
        if (&t->object() == owner) return true;
    }
    return false;
}

void Damage::start() {
    ish::SceneObject* owner = Owner.get();
    if (owner == nullptr) return;
    ish::Collider* owner_collider = owner->get_component<ish::Collider>();
    if (owner_collider == nullptr) return;
    if (ish::Collider* mine = object().get_component<ish::Collider>()) {
        ish::PhysicsWorld::current().ignore_collision(*mine, *owner_collider, true);
    }
    timetemp = static_cast<float>(ish::Engine::current().clock.time);
    IsEnemy = object().name == "bullet_rocket(Clone)";
}

void Damage::update() {
    if (HitedActive || gone_off_) return;
    // With timetemp 10 and TimeActive 2, this fires in the first update at 12 s or later.
    if (ish::Engine::current().clock.time >= static_cast<double>(timetemp) + static_cast<double>(TimeActive)) go_off();
}

void Damage::on_collision_enter(const ish::Collision& c) {
    if (!HitedActive || gone_off_) return;
    ish::SceneObject* other = c.other.get();
    if (other == nullptr) return;
    if (other->compare_tag("Particle") || other->tag() == object().tag()) return;
    if (from_owner(*other)) return;
    if (auto* receiver = other->get_component<DamageManager>()) receiver->ApplyDamage(DamageBase::Damage);
    go_off();
}

void Damage::go_off() {
    if (gone_off_) return;
    // Set before any damage is dealt, so a call that arrives here while the explosion is still
    // running returns at once.
    gone_off_ = true;
    ish::Engine& engine = ish::Engine::current();
    const ish::Transform& tr = transform();
    if (const ish::SceneObject* effect = Effect.get()) {
        ish::SceneObject& copy = engine.instantiate(*effect, tr.position(), tr.rotation());
        engine.destroy(copy, kEffectLife);
    }
    if (Explosive) explode();
    // Comes last because the effect and explode() still read this object's transform.
    engine.destroy(object());
}

void Damage::explode() {
    const glm::vec3 centre = transform().position();
    const uint32_t mask = IsEnemy ? kEnemyExplosionMask : ish::kAllLayers;
    auto& world = ish::PhysicsWorld::current();
    // A hit may wreck and remove objects: every collider of the list is
    // looked up again through its handle before it is used.
    for (const ish::Ref<ish::Collider>& ref : world.overlap_sphere(centre, ExplosionRadius, mask)) {
        ish::Collider* collider = ref.get();
        if (collider == nullptr) continue;
        if (auto* receiver = collider->object().get_component<DamageManager>()) receiver->ApplyDamage(DamageBase::Damage);
        collider = ref.get();
        if (collider == nullptr) continue;
        // Looked up per collider, so a body with two colliders inside the sphere is pushed twice.
        if (ish::RigidBody* body = collider->attached_rigidbody()) {
            body->add_explosion_force(ExplosionForce, centre, ExplosionRadius, kExplosionLift);
        }
    }
}
