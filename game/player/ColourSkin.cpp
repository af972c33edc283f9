#include "game/player/ColourSkin.h"

#include "engine/render/MeshRenderer.h"

namespace player {

const std::vector<ish::Material>* skin_for(int colour, const SkinSets& sets) {
    switch (colour) {
        case 0: return sets.red;
        case 1: return sets.green;
        case 2: return sets.yellow;
        default: return nullptr;
    }
}

void dress(const ish::Ref<ish::SceneObject>& head1, const std::vector<ish::Material>& set) {
    ish::SceneObject& part = head1.require("head1");
    auto* renderer = part.get_component<ish::MeshRenderer>();
    if (renderer == nullptr) throw ish::MissingReference("MeshRenderer on \"" + part.name + "\" (head1)");
    renderer->materials = set;
}

}  // namespace player
