#pragma once
// An enemy's gun: fires the weapon launcher of its current weapon while a
// target is in range.
//
// Every frame, for each of target entries 0, 1, 2 that is live (active in the
// scene) and closer to this object than `Range`, one delayed call of `Weapon`
// is queued for 1 second of game time later ("shoooot" is logged first for
// entry 2). Queued calls are neither merged nor cancelled, so a target kept
// in range queues one call a frame and the launcher's own fire interval sets
// the real rate of fire: shots start about 1 s after a target comes into
// range and go on for about 1 s after it leaves. An entry that is missing
// (short array, empty slot, destroyed object) counts as not live.
//
// Operations by name: "Weapon", "LaunchWeapon", and "LaunchWeapon(int)" for
// the overload that first selects the weapon.
#include "engine/core/Component.h"
#include "engine/core/InlineList.h"

#include "kits/weapons/WeaponLauncher.h"

#include <cstdint>
#include <vector>

class WeaponController1 : public ish::Component {
public:
    // The fields every frame reads first, on the component's first cache line.
    int Range = 55;                                       // world units
    ish::InlineList<ish::Ref<ish::SceneObject>, 3> target;  // entries 0..2 are read, kept in the component
    std::vector<ish::Ref<ish::SceneObject>> WeaponLists;  // each entry carries a WeaponLauncher
    int CurrentWeapon = 0;

    // Fires the current weapon: the same as LaunchWeapon().
    void Weapon();
    // Fires the launcher on WeaponLists[CurrentWeapon] when that index is in
    // the list and its entry is set; otherwise does nothing.
    void LaunchWeapon();
    // Selects weapon `index` (kept even when out of range), then as LaunchWeapon().
    void LaunchWeapon(int index);

    // Delayed Weapon calls this gun has queued so far.
    [[nodiscard]] int64_t queued_calls() const { return queued_; }

    void update() override;

private:
    void queue_weapon();
    int64_t queued_ = 0;
    int weapon_op_ = -1;
    ish::Ref<ish::WeaponLauncher> launcher_;
};
