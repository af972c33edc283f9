#pragma once
// A droid enemy: finds the nearest active object tagged `TargetTag` ("Player"),
// and once it is within `DetectRange` turns toward it, closes in to
// `KeepDistance` (backing off when the target comes much nearer), and fires its
// launcher while the target is within `AttackRange` and no more than
// `AimAngle` degrees off its heading. The droid moves and turns in the
// horizontal plane at its own height; its launcher's muzzle is aimed at the
// target's position raised by `AimHeight`.
//
// Scene file (defaults shown):
//   {"type": "DroidAI", "Launcher": null, "TargetTag": "Player", "DetectRange": 90,
//    "AttackRange": 50, "KeepDistance": 18, "MoveSpeed": 6, "TurnSpeed": 120,
//    "AimAngle": 20, "AimHeight": 1}
// Speeds are per second of game time: with the clock stopped the droid stands
// still (and holds its fire, since its launcher's interval stands still too).
#include "engine/core/Component.h"
#include "kits/weapons/WeaponLauncher.h"

#include <string>
#include <vector>

namespace ish {

class DroidAI : public Component {
public:
    Ref<WeaponLauncher> Launcher;
    std::string TargetTag = "Player";
    float DetectRange = 90.0f;   // world units
    float AttackRange = 50.0f;   // world units
    float KeepDistance = 18.0f;  // world units
    float MoveSpeed = 6.0f;      // world units per second
    float TurnSpeed = 120.0f;    // degrees per second
    float AimAngle = 20.0f;      // degrees
    float AimHeight = 1.0f;      // world units above the target's origin

    // The target chosen this frame (empty when none is in range).
    [[nodiscard]] Ref<SceneObject> target() const { return target_; }

    void update() override;

private:
    Ref<SceneObject> target_;
    std::vector<SceneObject*> candidates_;  // this frame's search, kept for its memory
};

}  // namespace ish
