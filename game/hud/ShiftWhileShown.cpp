/*
 * Offsets a RectTransform from its home position, recorded in awake, for as long as at least one
 * listed panel is active in the hierarchy.
 */
#include "game/hud/ShiftWhileShown.h"

#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

ISH_REGISTER_TYPE(ShiftWhileShown) {
    t.field("Panels", &ShiftWhileShown::Panels);
    t.field("offset", &ShiftWhileShown::offset);
}

void ShiftWhileShown::awake() {
    if (const auto* rect = object().get_component<ish::RectTransform>()) home_ = rect->position;
}

void ShiftWhileShown::update() {
    bool shown = false;
    for (const auto& p : Panels) {
        const ish::SceneObject* panel = p.get();
        shown = shown || (panel != nullptr && panel->active_in_hierarchy());
    }
    shifted_ = shown;
    // Rebuilt from home_ each time, so the offset cannot add up over the frames.
    if (auto* rect = object().get_component<ish::RectTransform>()) rect->position = home_ + (shown ? offset : glm::vec2(0.0f));
}
