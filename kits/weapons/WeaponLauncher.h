#pragma once
// A weapon launcher: spawns copies of a projectile template from its muzzle
// (or from its own object when it has none), at most once per `FireInterval`
// seconds of game time, while it has ammunition.
//
// A shot spawns `SpreadCount` projectiles, each turned by a random angle of
// at most `SpreadAngle` degrees off the muzzle's forward axis. Every
// projectile gets the launcher's `Owner` in its DamageBase, the launcher's
// `LaunchSpeed` in its ProjectileMover (when that is above 0) and, with
// `Seeker` on, the locked target as its homing target.
//
// Target lock (with `Seeker` on): at each shot the launcher picks the active
// object carrying one of `TargetTags` that lies within `LockRange` world units
// of the muzzle and closest to its forward axis, no more than `LockAngle`
// degrees off it, and its projectiles home on it. A WeaponLockDisplay beside
// the launcher keeps the lock up to date every frame and, with `ShowHUD` on,
// shows it on the HUD. (A launcher on its own has no per-frame work, so
// hundreds of enemy guns cost nothing between shots.)
//
// After each projectile spawned by a launcher whose `Muzzle` is set, the log
// line "firebuttonin" is written and the operation "onfirewithweaponsystem" is
// called on the object tagged "controls" (the game's hook for anything that
// follows a shot), when such an object exists.
//
// Scene file (defaults shown):
//   {"type": "WeaponLauncher", "Projectile": null, "Muzzle": null, "FireInterval": 0.5,
//    "Ammo": 30, "UnlimitedAmmo": true, "SpreadCount": 1, "SpreadAngle": 0,
//    "LaunchSpeed": 0, "Owner": null, "ShowHUD": true, "Seeker": false,
//    "TargetTags": ["Enemy"], "LockRange": 200, "LockAngle": 25,
//    "FireSound": null, "MuzzleEffect": null}
// Operations by name: "Shoot".
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace ish {

class WeaponLauncher : public Component {
public:
    Ref<SceneObject> Projectile;    // template
    Ref<SceneObject> Muzzle;        // launch point; its forward axis is the launch direction
    float FireInterval = 0.5f;      // seconds of game time between shots
    int Ammo = 30;                  // shots left (when not unlimited)
    bool UnlimitedAmmo = true;
    int SpreadCount = 1;            // projectiles per shot
    float SpreadAngle = 0.0f;       // degrees off the forward axis, at most
    float LaunchSpeed = 0.0f;       // world units per second; 0 keeps the projectile's own
    Ref<SceneObject> Owner;         // written into every projectile's DamageBase
    bool ShowHUD = true;            // draw the target lock
    bool Seeker = false;            // lock on and home
    std::vector<std::string> TargetTags{"Enemy"};
    float LockRange = 200.0f;       // world units
    float LockAngle = 25.0f;        // degrees
    AudioClipPtr FireSound;         // played at the muzzle for each shot
    Ref<SceneObject> MuzzleEffect;  // template spawned at the muzzle for each shot

    // Fires when the interval has passed since the last shot (or it never
    // fired) and there is ammunition; returns whether it fired.
    bool fire();
    void Shoot() { (void)fire(); }

    // Whether a shot now would pass the interval and ammunition checks.
    [[nodiscard]] bool ready() const;
    [[nodiscard]] bool has_fired() const { return fired_; }
    [[nodiscard]] double last_shot_time() const { return last_shot_; }
    // The target locked at the last look (empty without Seeker or with nothing in sight).
    [[nodiscard]] Ref<SceneObject> locked_target() const { return locked_; }
    // Looks for a target now (each shot does, and a WeaponLockDisplay every frame).
    void refresh_lock();

private:
    void spawn_one(const Transform& from);

    Ref<SceneObject> locked_;
    double last_shot_ = 0.0;
    bool fired_ = false;
    std::vector<SceneObject*> candidates_;  // the last look's search, kept for its memory
};

}  // namespace ish
