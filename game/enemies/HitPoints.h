#pragma once
// The hit-point rules shared by the two hit-point receivers, DamageManager and
// DamageManager1 (which are otherwise unrelated: a projectile's Damage finds
// only a DamageManager).
//
// ApplyDamage(damage): a hit on a receiver whose HP is already below 0 is
// ignored; otherwise one of `HitSound` (chosen at random) plays once at the
// object, `damage` is taken from HP, and if HP is now 0 or less while
// `checkonetime` is set, the receiver's death handling (Dead) runs. A hit that
// finds HP at exactly 0 is still heard and taken, but dies no second time.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <vector>

class HitPoints : public ish::Component {
public:
    std::vector<ish::AudioClipPtr> HitSound;  // one plays at random on every hit
    ish::Ref<ish::SceneObject> Effect;        // kept for the scenes; no rule reads it
    int HP = 100;
    bool checkonetime = false;                // the death handling runs only while set

    void ApplyDamage(int damage);
    // The death handling.
    virtual void Dead() = 0;
    // Alive: the death handling may still run and hit points are left.
    [[nodiscard]] bool alive() const { return checkonetime && HP > 0; }
};
