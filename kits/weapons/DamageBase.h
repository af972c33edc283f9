#pragma once
// What a projectile carries into a hit: the effect it leaves, who fired it,
// how much it hurts and which tags it is meant for. The weapon launcher writes
// `Owner` on every projectile it spawns. Games extend this with their own hit
// rules (they find it on a projectile as DamageBase whatever the subclass).
//
// Scene file (defaults shown):
//   {"type": "DamageBase", "Effect": null, "Owner": null, "Damage": 20, "TargetTag": ["Enemy"]}
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace ish {

class DamageBase : public Component {
public:
    Ref<SceneObject> Effect;  // template spawned where the projectile goes off
    Ref<SceneObject> Owner;   // the object that fired it
    int Damage = 20;          // hit points taken from each receiver
    std::vector<std::string> TargetTag{"Enemy"};
};

}  // namespace ish
