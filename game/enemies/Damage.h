#pragma once
// The damage a projectile carries: applied to what it touches and, for an
// explosive projectile, to everything around the point where it goes off.
//
// Start-up (when the projectile starts): with an `Owner` that has a collider,
// the physics ignores contacts between the projectile's collider and the
// owner's, `timetemp` becomes the game time and `IsEnemy` becomes whether the
// projectile is named exactly "bullet_rocket(Clone)". Without an owner (or
// when the owner has no collider) all three are left as they are, so the
// fuse counts from game time 0.
//
// Contact: when `HitedActive` is on and the touched object is tagged neither
// "Particle" nor with the projectile's own tag, and is not the owner (nor a
// part of it), a DamageManager on the touched object takes `Damage`, then the
// projectile goes off. Otherwise nothing happens and it flies on. (The
// physics already keeps a projectile and its owner apart from the shot on;
// the owner rule covers contacts in the step before the projectile starts.)
//
// Fuse: with `HitedActive` off, the projectile goes off in the first frame at
// or past `timetemp + TimeActive` seconds of game time.
//
// Going off: the `Effect` template is spawned at the projectile (and removed
// 3 s later); an `Explosive` projectile then damages every DamageManager
// whose collider lies within `ExplosionRadius` (once per collider) and pushes
// every rigid body among them with an explosion of `ExplosionForce` (lift 3),
// considering only layers 0 and 3 (mask 9) while `IsEnemy` is on and every
// layer otherwise; the projectile is removed at once. A projectile goes off
// once, however many contacts its last step brought.
#include "engine/core/Component.h"
#include "kits/weapons/DamageBase.h"

class Damage : public ish::DamageBase {
public:
    static constexpr uint32_t kEnemyExplosionMask = 9;  // layers 0 and 3

    bool Explosive = false;
    float ExplosionRadius = 20.0f;   // world units
    float ExplosionForce = 1000.0f;
    bool HitedActive = true;
    float TimeActive = 0.0f;         // seconds
    float timetemp = 0.0f;           // game time at start-up
    bool IsEnemy = true;

    // Goes off now (see above); a second call does nothing.
    void go_off();
    [[nodiscard]] bool gone_off() const { return gone_off_; }

    void start() override;
    void update() override;
    void on_collision_enter(const ish::Collision& c) override;

private:
    void explode();
    [[nodiscard]] bool from_owner(const ish::SceneObject& other) const;
    bool gone_off_ = false;
};
