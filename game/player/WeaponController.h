#pragma once
// The player's gun: fires the weapon launcher of its current weapon from the
// current form (the gun button calls LaunchWeapon).
//
// When it starts at level index 9, the launcher of its first weapon
// (`WeaponLists`[0]) loses its target-lock display (`ShowHUD`) and its
// homing (`Seeker`): the last level is fought with unguided guns.
//
// The current weapon rides with the current form (the controller's form on
// the object tagged "controls"), every frame and before each shot: it takes
// the position and rotation of the form's child named "gunnozzle" when it has
// one, else of its "rocketnozzle", else of the form itself, so that its lock
// and its shots go where the form faces; the launcher's `Owner` becomes that
// form, so that the shots pass through it. Without a controller (a test
// scene) the weapon stays and fires where it is.
//
// Operations by name: "LaunchWeapon", "LaunchWeapon(int)" (selects first),
// "SwitchWeapon" (the next one, round the list).
#include "engine/core/Component.h"

#include <vector>

namespace ish {
class WeaponLauncher;
}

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
    void update() override;

private:
    // The current weapon and its launcher, or nullptr when the index is out
    // of the list or its entry is empty.
    ish::SceneObject* current_weapon(ish::WeaponLauncher*& launcher) const;
    static void follow_current_form(ish::SceneObject& weapon, ish::WeaponLauncher& launcher);
};
