#pragma once
// What the three colour skins share: the material sets by colour and the
// step that dresses a renderer. The colour is the saved "Robot" value
// (0 red, 1 green, 2 yellow; absent reads 0).
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"

#include <vector>

namespace player {

struct SkinSets {
    const std::vector<ish::Material>* yellow;
    const std::vector<ish::Material>* red;
    const std::vector<ish::Material>* green;
};

// The material set of `colour`, or nullptr for a value that names no colour.
[[nodiscard]] const std::vector<ish::Material>* skin_for(int colour, const SkinSets& sets);

// Replaces the whole material list of the renderer on `head1` with `set`.
// An empty `head1` or one without a renderer stops the caller (MissingReference).
void dress(const ish::Ref<ish::SceneObject>& head1, const std::vector<ish::Material>& set);

}  // namespace player
