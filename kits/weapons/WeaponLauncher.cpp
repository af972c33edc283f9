/*
 * Fires projectiles on demand and picks the target they home on. Control enters through fire(),
 * which asks ready(), looks for a target when Seeker is on, books the shot's time and ammunition,
 * and then calls spawn_one() once per projectile. refresh_lock() leaves its result in locked_,
 * where spawn_one() reads it, so the search has to come before the spawning. Shots are spaced by
 * the engine clock's game time, not by counting frames.
 */
#include "kits/weapons/WeaponLauncher.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "kits/weapons/DamageBase.h"
#include "kits/weapons/ProjectileMover.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_TYPE(WeaponLauncher) {
    t.field("Projectile", &WeaponLauncher::Projectile);
    t.field("Muzzle", &WeaponLauncher::Muzzle);
    t.field("FireInterval", &WeaponLauncher::FireInterval);
    t.field("Ammo", &WeaponLauncher::Ammo);
    t.field("UnlimitedAmmo", &WeaponLauncher::UnlimitedAmmo);
    t.field("SpreadCount", &WeaponLauncher::SpreadCount);
    t.field("SpreadAngle", &WeaponLauncher::SpreadAngle);
    t.field("LaunchSpeed", &WeaponLauncher::LaunchSpeed);
    t.field("Owner", &WeaponLauncher::Owner);
    t.field("ShowHUD", &WeaponLauncher::ShowHUD);
    t.field("Seeker", &WeaponLauncher::Seeker);
    t.field("TargetTags", &WeaponLauncher::TargetTags);
    t.field("LockRange", &WeaponLauncher::LockRange);
    t.field("LockAngle", &WeaponLauncher::LockAngle);
    t.field("FireSound", &WeaponLauncher::FireSound);
    t.field("MuzzleEffect", &WeaponLauncher::MuzzleEffect);
    t.op("Shoot", &WeaponLauncher::Shoot);
}

namespace {

// Intervals are compared with this much slack, so that a shot due after a sum
// of frame times that should equal the interval is not pushed a frame later.
constexpr double kTimeSlack = 1e-6;

// Calls the game's after-shot hook on the object tagged "controls", if any.
void notify_controls(Engine& engine) {
    SceneObject* controls = engine.find_with_tag("controls");
    if (controls == nullptr) return;
    for (const auto& c : controls->components()) {
        // The first component that offers the operation gets the call; later ones on the same
        // object are passed over.
        if (c->type().find_op("onfirewithweaponsystem") != nullptr) {
            engine.call(*c, "onfirewithweaponsystem");
            return;
        }
    }
}

// Climbs the parent links to the top, so two objects belong to one tree exactly when this gives
// the same pointer for both.
const Transform* root_of(const SceneObject& o) {
    const Transform* t = &o.transform();
    while (t->parent() != nullptr) t = t->parent();
    return t;
}

// Two objects of one tree (a shooter and its own parts are never targets).
bool same_tree(const SceneObject& a, const SceneObject& b) { return root_of(a) == root_of(b); }

}  // namespace

bool WeaponLauncher::ready() const {
    if (!UnlimitedAmmo && Ammo <= 0) return false;
    // Before the first shot last_shot_ is just its initial 0.0, not a real shot time, so the
    // interval must not be measured from it.
    if (!fired_) return true;
    const double now = Engine::current().clock.time;
    // With a FireInterval of 0.5 and the last shot at 2.0, a call at 2.4 is refused and one at 2.5
    // passes.
    return now - last_shot_ >= static_cast<double>(FireInterval) - kTimeSlack;
}

bool WeaponLauncher::fire() {
    if (!ready()) return false;
    // Comes before the time and ammunition change, so a shot that ends here costs nothing.
    Projectile.require("Projectile");
    Engine& engine = Engine::current();
    const Transform& from = Muzzle ? Muzzle->transform() : transform();
    if (Seeker) refresh_lock();
    last_shot_ = engine.clock.time;
    fired_ = true;
    // One round pays for the whole shot, whatever SpreadCount is.
    if (!UnlimitedAmmo) --Ammo;
    if (FireSound) play_clip_at_point(FireSound, from.position());
    if (const SceneObject* effect = MuzzleEffect.get()) engine.instantiate(*effect, from.position(), from.rotation());
    // A SpreadCount of 0 or less still spawns one projectile.
    const int count = std::max(1, SpreadCount);
    for (int i = 0; i < count; ++i) {
        spawn_one(from);
        if (Muzzle) {
            log("firebuttonin");
            notify_controls(engine);
        }
    }
    return true;
}

void WeaponLauncher::spawn_one(const Transform& from) {
    Engine& engine = Engine::current();
    glm::quat rotation = from.rotation();
    if (SpreadAngle > 0.0f) {
        const float yaw = engine.random.range(-SpreadAngle, SpreadAngle);
        const float pitch = engine.random.range(-SpreadAngle, SpreadAngle);
        // Multiplying on the right applies the spread in the muzzle's own axes, so it turns with
        // the weapon. A SpreadAngle of 5 draws yaw and pitch separately, each between -5 and 5
        // degrees.
        rotation = rotation * quat_from_euler(glm::vec3(pitch, yaw, 0.0f));
    }
    SceneObject& shot = engine.instantiate(Projectile.require("Projectile"), from.position(), rotation);
    if (auto* damage = shot.get_component<DamageBase>()) damage->Owner = Owner;
    // The shot passes through the one who fires it from its first step on.
    if (SceneObject* owner = Owner.get()) {
        auto* mine = shot.get_component<Collider>();
        auto* theirs = owner->get_component<Collider>();
        if (mine != nullptr && theirs != nullptr) PhysicsWorld::current().ignore_collision(*mine, *theirs, true);
    }
    if (auto* mover = shot.get_component<ProjectileMover>()) {
        if (LaunchSpeed > 0.0f) mover->Speed = LaunchSpeed;
        if (Seeker && locked_) mover->Target = locked_;
        // Uses the Speed as it stands after LaunchSpeed was applied, so the body has the right
        // velocity without waiting for the mover's update().
        if (auto* body = shot.get_component<RigidBody>(); body != nullptr && !body->is_kinematic && mover->Speed > 0.0f) {
            body->set_velocity(rotation * glm::vec3(0.0f, 0.0f, mover->Speed));
        }
    }
}

void WeaponLauncher::refresh_lock() {
    // Cleared first, so a search that finds nothing, or Seeker being off, leaves no old target
    // behind.
    locked_.reset();
    if (!Seeker) return;
    Engine& engine = Engine::current();
    const Transform& from = Muzzle ? Muzzle->transform() : transform();
    const glm::vec3 origin = from.position();
    const glm::vec3 forward = from.forward();
    // Angles are compared by cosine, which grows as the angle shrinks: the default 25 degrees
    // gives about 0.906, and a candidate needs at least that.
    const float cos_limit = std::cos(glm::radians(std::clamp(LockAngle, 0.0f, 180.0f)));
    // Below any cosine, so the first candidate inside the cone is accepted.
    float best = -2.0f;
    for (const std::string& tag : TargetTags) {
        engine.find_all_with_tag(tag, candidates_);
        for (SceneObject* candidate : candidates_) {
            if (same_tree(*candidate, object())) continue;
            if (const SceneObject* owner = Owner.get(); owner != nullptr && same_tree(*candidate, *owner)) continue;
            const glm::vec3 to = candidate->transform().position() - origin;
            const float dist = glm::length(to);
            // The lower bound also keeps the division below away from a zero length.
            if (dist > LockRange || dist < 1e-4f) continue;
            const float c = glm::dot(forward, to / dist);
            // A candidate 10 degrees off (0.985) beats one 20 degrees off (0.940) even when it is
            // farther away. On a tie the earlier one stays, so an object found again under a
            // second tag changes nothing.
            if (c < cos_limit || c <= best) continue;
            best = c;
            locked_ = Ref<SceneObject>(candidate);
        }
    }
}

}  // namespace ish
