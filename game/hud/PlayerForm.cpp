/*
 * Looks the current form up through the object tagged "controls" on every call and stores nothing,
 * so callers see a change of form at once.
 */
#include "game/hud/PlayerForm.h"

#include "engine/core/Engine.h"
#include "game/enemies/DamageManager.h"
#include "game/player/RoboTransformControler.h"

namespace hud {

ish::SceneObject* current_form() {
    ish::SceneObject* controls = ish::Engine::current().find_with_tag("controls");
    if (controls == nullptr) return nullptr;
    const auto* controller = controls->get_component<RoboTransformControler>();
    ish::SceneObject* form = controller != nullptr ? controller->getcurrent_objplayer().get() : nullptr;
    // The controller can still hold a form that is being removed or is hidden; callers get nullptr
    // for both.
    if (form == nullptr || form->destroy_pending() || !form->active_in_hierarchy()) return nullptr;
    return form;
}

// Goes through current_form, so a hidden form reports no hit points either.
std::optional<int> current_form_hp() {
    const ish::SceneObject* form = current_form();
    const auto* hp = form != nullptr ? form->get_component<DamageManager>() : nullptr;
    if (hp == nullptr) return std::nullopt;
    return hp->HP;
}

}  // namespace hud
