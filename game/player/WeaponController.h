#pragma once
// The player's gun: fires the weapon launcher of its current weapon from the
// current form (the gun button calls LaunchWeapon).
//
// When it starts at level index 9, the launcher of its first weapon
// (`WeaponLists`[0]) loses its target-lock display (`ShowHUD`) and its
// homing (`Seeker`): the last level is fought with unguided guns.
//
// Firing: the weapon object is first brought to the current form (the
// controller's form on the object tagged "controls"): to the form's child
// named "gunnozzle" when it has one, else to its "rocketnozzle", else to the
// form itself, taking its position and rotation; the launcher's `Owner`
// becomes that form, so that the shots pass through it. Without a controller
// (a test scene) the weapon fires from where it is.
//
// Operations by name: "LaunchWeapon", "LaunchWeapon(int)" (selects first),
// "SwitchWeapon" (the next one, round the list).
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

#include <vector>

class WeaponController : public ish::Component {
public:
    std::vector<ish::Ref<ish::SceneObject>> WeaponLists;  // each entry carries a WeaponLauncher
    int CurrentWeapon = 0;

    // Fires the launcher on WeaponLists[CurrentWeapon] when that index is in
    // the list and its entry is set; otherwise does nothing.
    void LaunchWeapon();
    void LaunchWeapon(int index);
    void SwitchWeapon();

    void start() override;

    template <typename T>
    static void describe(ish::TypeBuilder<T>& t) {
        t.field("WeaponLists", &WeaponController::WeaponLists);
        t.field("CurrentWeapon", &WeaponController::CurrentWeapon);
        t.op("LaunchWeapon", static_cast<void (WeaponController::*)()>(&WeaponController::LaunchWeapon));
        t.op("LaunchWeapon(int)", static_cast<void (WeaponController::*)(int)>(&WeaponController::LaunchWeapon));
        t.op("SwitchWeapon", &WeaponController::SwitchWeapon);
    }
};
