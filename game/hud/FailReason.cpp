#include "game/hud/FailReason.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Text.h"
#include "game/enemies/DamageManager.h"
#include "game/mission/MissionFail.h"
#include "game/player/RoboTransformControler.h"

ISH_REGISTER_TYPE(FailReason) {
    t.field("ReasonText", &FailReason::ReasonText);
    t.field("destroyed", &FailReason::destroyed);
    t.field("fell", &FailReason::fell);
    t.field("other", &FailReason::other);
}

namespace {

// The current form, even when it is on its way out (a fallen form is
// removed a moment after the dialog opens).
ish::SceneObject* last_form() {
    ish::SceneObject* controls = ish::Engine::current().find_with_tag("controls");
    const auto* controller = controls != nullptr ? controls->get_component<RoboTransformControler>() : nullptr;
    return controller != nullptr ? controller->getcurrent_objplayer().get() : nullptr;
}

// Whether the form stands in a fail zone: any of its colliders overlaps a
// MissionFail trigger. The form's own shapes are what entered the zone; its
// origin may still lie above a shallow zone (a harbour's water) when it does.
bool in_fail_zone(const ish::SceneObject& form) {
    auto* world = ish::Engine::current().get<ish::PhysicsWorld>();
    if (world == nullptr) return false;
    ish::QueryFilter zones;
    zones.include_triggers = true;
    zones.accept = [](const ish::Collider& c) { return c.is_trigger() && c.object().get_component<MissionFail>() != nullptr; };
    for (const ish::Collider* own : form.get_components_in_children<ish::Collider>()) {
        if (!own->is_trigger() && !world->penetrations(*own, zones).empty()) return true;
    }
    for (const ish::Ref<ish::Collider>& c : world->overlap_sphere(form.transform().position(), 1.0f, ish::kAllLayers, true)) {
        if (zones.accept(*c)) return true;
    }
    return false;
}

}  // namespace

void FailReason::on_enable() {
    ish::Text* text = ReasonText.get();
    if (text == nullptr) return;
    const ish::SceneObject* form = last_form();
    const auto* hp = form != nullptr ? form->get_component<DamageManager>() : nullptr;
    if (hp != nullptr && hp->HP <= 0) {
        text->text = destroyed;
    } else if (form != nullptr && in_fail_zone(*form)) {
        text->text = fell;
    } else {
        text->text = other;
    }
}
