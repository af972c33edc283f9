#pragma once
// Emitter settings as scene and preset files write them (the keys are listed
// in EmitterSettings.h).
#include "engine/particles/EmitterSettings.h"

#include <nlohmann/json.hpp>

namespace ish {

// Overwrites the settings named in `j` (an object) and leaves the others.
// Throws EmitterSettingsError for an unknown key or a bad value.
void apply_emitter_json(const nlohmann::json& j, EmitterSettings& settings);

}  // namespace ish
