#pragma once
// The targets the HUD watches for hits: the active objects tagged "Enemy",
// "tank", "tank1", "tank2" or "tank3" that carry hit points (a
// DamageManager), frame after frame, without searching each target's
// components or last frame's list from the start every time.
//
// An entry type of the caller's keeps what it needs per target and has at
// least
//   ish::Ref<ish::SceneObject> target;  // the target
//   ish::Ref<DamageManager> hit_points;  // where its hit points were found
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/enemies/DamageManager.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace hud {

inline constexpr std::string_view kTargetTags[] = {"Enemy", "tank", "tank1", "tank2", "tank3"};

// Visits every target now, the tags in the order above and each tag's
// objects in the order they joined, as visit(object, its hit points, the
// entry of `last` for the same object or nullptr). The hit points are the
// first DamageManager among the object's components, as get_component finds
// it: the one found last time while it is still there (components only join
// at the end of the list), else found afresh. Objects without one are
// skipped.
template <typename Entry, typename Visit>
void visit_targets(ish::Engine& engine, const std::vector<Entry>& last, Visit&& visit) {
    // Targets come in the same order as last time, give or take a few: the
    // search for an object's entry starts after the last one found.
    std::size_t next = 0;
    std::vector<ish::SceneObject*> found;  // one allocation for all the tags
    for (std::string_view tag : kTargetTags) {
        engine.find_all_with_tag(tag, found);
        for (ish::SceneObject* o : found) {
            const ish::Ref<ish::SceneObject> ref(o);
            const Entry* before = nullptr;
            for (std::size_t n = 0; n < last.size(); ++n) {
                const std::size_t i = (next + n) % last.size();
                if (last[i].target == ref) {
                    before = &last[i];
                    next = i + 1;
                    break;
                }
            }
            DamageManager* hp = before != nullptr ? before->hit_points.get() : nullptr;
            if (hp == nullptr || &hp->object() != o) hp = o->get_component<DamageManager>();
            if (hp == nullptr) continue;
            visit(*o, *hp, before);
        }
    }
}

}  // namespace hud
