/*
 * Keeps the selected weapon posed on the player's current form and fires its launcher. update()
 * and both forms of LaunchWeapon go through current_weapon(), which checks the index, and then
 * follow_current_form(), which poses the weapon and sets the launcher's owner. CurrentWeapon is
 * the state they share: launching by index and switching both write it, and its range is checked
 * when it is read, not when it is stored.
 */
#include "game/player/WeaponController.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/mission/GlobalScripts.h"
#include "game/player/RoboTransformControler.h"
#include "kits/weapons/WeaponLauncher.h"

ISH_REGISTER_TYPE(WeaponController) {
    t.field("WeaponLists", &WeaponController::WeaponLists);
    t.field("CurrentWeapon", &WeaponController::CurrentWeapon);
    // The member name stands for two overloads, so each cast picks the one to bind.
    t.op("LaunchWeapon", static_cast<void (WeaponController::*)()>(&WeaponController::LaunchWeapon));
    t.op("LaunchWeapon(int)", static_cast<void (WeaponController::*)(int)>(&WeaponController::LaunchWeapon));
    t.op("SwitchWeapon", &WeaponController::SwitchWeapon);
}

namespace {

constexpr int kUnguidedLevel = 9;

ish::WeaponLauncher& launcher_on(ish::SceneObject& weapon) {
    return weapon.require_component<ish::WeaponLauncher>();
}

// The current form, when the scene has a controller that knows one.
ish::SceneObject* current_form() {
    ish::SceneObject* controls = ish::Engine::current().find_with_tag("controls");
    if (controls == nullptr) return nullptr;
    auto* controller = controls->get_component<RoboTransformControler>();
    return controller != nullptr ? controller->getcurrent_objplayer().get() : nullptr;
}

// Looks one level down only; when several children share the name, the first in order wins.
ish::Transform* direct_child(ish::Transform& parent, std::string_view name) {
    for (ish::Transform* c : parent.children()) {
        if (c->object().name == name) return c;
    }
    return nullptr;
}

}  // namespace

void WeaponController::start() {
    if (GlobalScripts::CurrLevelIndex != kUnguidedLevel) return;
    if (WeaponLists.empty()) throw ish::MissingReference("WeaponLists[0]");
    ish::WeaponLauncher& first = launcher_on(WeaponLists[0].require("WeaponLists[0]"));
    first.ShowHUD = false;
    first.Seeker = false;
}

void WeaponController::follow_current_form(ish::SceneObject& weapon, ish::WeaponLauncher& launcher) {
    ish::SceneObject* form = current_form();
    if (form == nullptr) return;
    ish::Transform& at = [&]() -> ish::Transform& {
        if (ish::Transform* t = direct_child(form->transform(), "gunnozzle")) return *t;
        if (ish::Transform* t = direct_child(form->transform(), "rocketnozzle")) return *t;
        return form->transform();
    }();
    weapon.transform().set_position(at.position());
    weapon.transform().set_rotation(at.rotation());
    launcher.Owner = ish::Ref<ish::SceneObject>(form);
}

ish::SceneObject* WeaponController::current_weapon(ish::WeaponLauncher*& launcher) const {
    launcher = nullptr;
    // Tested while still signed: cast to size_t first, -1 would become a huge index. With three
    // entries, 0 to 2 pass.
    if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int>(WeaponLists.size())) return nullptr;
    ish::SceneObject* weapon = WeaponLists[static_cast<std::size_t>(CurrentWeapon)].get();
    if (weapon == nullptr) return nullptr;
    launcher = &launcher_on(*weapon);
    return weapon;
}

void WeaponController::update() {
    ish::WeaponLauncher* launcher = nullptr;
    if (ish::SceneObject* weapon = current_weapon(launcher)) follow_current_form(*weapon, *launcher);
}

void WeaponController::LaunchWeapon() {
    ish::WeaponLauncher* launcher = nullptr;
    ish::SceneObject* weapon = current_weapon(launcher);
    if (weapon == nullptr) return;
    // Posed again here because the form may have moved or changed since the last update().
    follow_current_form(*weapon, *launcher);
    launcher->fire();
}

void WeaponController::LaunchWeapon(int index) {
    // Stored unchecked. With three weapons, 7 fires nothing and stays selected until the index is
    // changed again.
    CurrentWeapon = index;
    LaunchWeapon();
}

void WeaponController::SwitchWeapon() {
    if (WeaponLists.empty()) return;
    CurrentWeapon = (CurrentWeapon + 1) % static_cast<int>(WeaponLists.size());
    // The remainder keeps the sign of its left operand: with three entries, 2 wraps to 0, but -5
    // gives -4 % 3 = -1, which is raised to 0 here.
    if (CurrentWeapon < 0) CurrentWeapon = 0;
}
