#pragma once
// The game's ready-made effects, picked by name in scene files
// ("preset": "explosion") and refined there with explicit emitter settings:
//
//   explosion        a fireball with a white flash, sparks and rising smoke; one shot, about 3 s
//   smoke            a steady grey column rising from the object; loops
//   spark            a short spray of hot sparks that fall; one shot
//   transform_flash  blue-white energy swirling and bursting around a form while it changes; loops
//   muzzle           a quick flash and puff along the object's forward axis; one shot
//   hit              an impact: sparks, a small flash and dust; one shot
#include "engine/particles/EmitterSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace ish {

// The emitters of preset `name`, or nullptr when there is no such preset.
[[nodiscard]] const std::vector<EmitterSettings>* particle_preset(std::string_view name);
// Every preset name, in the order above.
[[nodiscard]] const std::vector<std::string>& particle_preset_names();

}  // namespace ish
