#pragma once
// The form the player drives, as the HUD's feedback sees it: the current
// form of the transformation controller (RoboTransformControler on the
// object tagged "controls") while it is on screen, and its hit points.
#include "engine/core/SceneObject.h"

#include <optional>

namespace hud {

// The current form while it is active in the scene; nullptr between forms
// (a transformation plays), before a level is set up, or after it fell.
[[nodiscard]] ish::SceneObject* current_form();

// The current form's hit points (its DamageManager's HP), or nullopt when
// there is no form on screen or it has no hit points.
[[nodiscard]] std::optional<int> current_form_hp();

}  // namespace hud
