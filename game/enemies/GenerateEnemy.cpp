/*
 * Spawns a batch of enemies from templates and wires each copy to the level's targets and its own
 * path. SpawnEnemy() walks one index through EnemyPrefabs, Path, PathData and EnemyInstance, so
 * these lists must line up entry by entry. Missing references throw, which ends the batch but
 * keeps the enemies already made.
 */
#include "game/enemies/GenerateEnemy.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/enemies/EnemyShoot1.h"
#include "game/enemies/EnemyShoot2.h"
#include "game/enemies/EnemyShoot3.h"
#include "game/enemies/PathDataField.h"
#include "game/enemies/ShooterHealth.h"
#include "game/enemies/WeaponController1.h"
#include "kits/waypoints/WaypointFollower.h"

#include <string>

ISH_REGISTER_TYPE(GenerateEnemy) {
    t.field("Target", &GenerateEnemy::Target);
    t.field("TatalEnemy", &GenerateEnemy::TatalEnemy);
    t.field("EnemyPrefabs", &GenerateEnemy::EnemyPrefabs);
    t.field("Path", &GenerateEnemy::Path);
    t.field("PathData", &GenerateEnemy::PathData);
    t.field("EnemyInstance", &GenerateEnemy::EnemyInstance);
    t.op("SpawnEnemy", &GenerateEnemy::SpawnEnemy);
}

namespace {

// Bounds-checked access whose error names the field and index: index 2 in a Path list of two
// entries throws "Path[2]".
template <typename T>
T& at(std::vector<T>& list, int index, const char* field) {
    if (index < 0 || index >= static_cast<int>(list.size())) {
        throw ish::MissingReference(std::string(field) + "[" + std::to_string(index) + "]");
    }
    return list[static_cast<std::size_t>(index)];
}

// Entries 0..2 of `from` into entries 0..2 of `to` (which keeps its own
// further entries and grows to three when shorter).
template <typename List>
void copy_targets(const std::vector<ish::Ref<ish::SceneObject>>& from, List& to) {
    // Only the destination is grown; `from` must already hold three entries, which SpawnEnemy()
    // checks before its loop.
    if (to.size() < 3) to.resize(3);
    for (std::size_t i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

void GenerateEnemy::start() { SpawnEnemy(); }

void GenerateEnemy::SpawnEnemy() {
    if (TatalEnemy <= 0) return;
    // Checked before anything is created. With two targets the message names Target[2], the first
    // missing slot.
    if (Target.size() < 3) throw ish::MissingReference("Target[" + std::to_string(Target.size()) + "]");
    ish::Engine& engine = ish::Engine::current();
    const ish::Transform& here = transform();
    // Grows but never shrinks, so after a larger earlier batch the slots past TatalEnemy keep
    // their old handles.
    if (EnemyInstance.size() < static_cast<std::size_t>(TatalEnemy)) EnemyInstance.resize(static_cast<std::size_t>(TatalEnemy));
    for (int i = 0; i < TatalEnemy; ++i) {
        // The template is resolved before instantiation, so a missing one leaves no copy behind
        // for this index.
        const ish::SceneObject& prefab = at(EnemyPrefabs, i, "EnemyPrefabs").require("EnemyPrefabs[" + std::to_string(i) + "]");
        ish::SceneObject& copy = engine.instantiate(prefab, here.position(), here.rotation());
        if (auto* s = copy.get_component<EnemyShoot1>()) copy_targets(Target, s->Target);
        if (auto* s = copy.get_component<EnemyShoot2>()) copy_targets(Target, s->Target);
        if (auto* s = copy.get_component<EnemyShoot3>()) copy_targets(Target, s->Target);
        if (auto* s = copy.get_component<ShooterHealth>()) copy_targets(Target, s->Target);
        // Path and PathData are read only for copies with a follower, so a list of stationary
        // enemies can leave both empty.
        if (auto* follower = copy.get_component<ish::WaypointFollower>()) {
            ::PathData& data = at(PathData, i, "PathData");
            ish::Ref<ish::WaypointPath>& path_ref = at(Path, i, "Path");
            // Writes into the generator's own PathData, so the filled-in path remains there after
            // the spawn.
            if (data.Path.empty()) data.Path = path_ref;
            ish::WaypointPath& path = path_ref.require("Path[" + std::to_string(i) + "]");
            follower->set_path(path, data.Curved);
            follower->set_close_path(data.ClosePath);
            follower->set_orient_to_path(data.OrientToPath);
            follower->ChangeSpeed(data.speed);
        }
        // Guns keep their own target lists, separate from the shooter's, so each one needs the
        // copy too.
        for (WeaponController1* gun : copy.get_components_in_children<WeaponController1>(true)) {
            copy_targets(Target, gun->target);
        }
        EnemyInstance[static_cast<std::size_t>(i)] = ish::Ref<ish::SceneObject>(&copy);
    }
}
