/*
 * Maps a colour number to one of the caller's material sets, without taking ownership, and puts a
 * given set on a renderer; callers must skip dress on nullptr.
 */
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
    head1.require("head1").require_component<ish::MeshRenderer>("head1").materials = set;
}

}  // namespace player
