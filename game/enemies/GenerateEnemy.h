#pragma once
// The enemy generator: when it starts, makes `TatalEnemy` enemies, enemy i
// from template `EnemyPrefabs[i]`, all at the generator's position and
// rotation, and for each:
//   - copies the generator's `Target[0..2]` into entries 0..2 of the
//     `Target` of its EnemyShoot1, EnemyShoot2, EnemyShoot3 and ShooterHealth
//     (each one present, independently) and of the `target` of every
//     WeaponController1 on it or below it;
//   - when it carries a path follower: fills an empty `PathData[i].Path` with
//     `Path[i]`, puts the enemy on `Path[i]` with `PathData[i].Curved` (it
//     starts walking), then sets close-path, orient-to-path and speed from
//     `PathData[i]`; the path followed is always `Path[i]`;
//   - stores it in `EnemyInstance[i]`.
// `TatalEnemy` 0 or less makes nothing. `EnemyPrefabs`, `Path` and `PathData`
// must hold at least `TatalEnemy` entries and `Target` at least three (a
// missing entry stops the generation there, with one log line);
// `EnemyInstance` grows as needed.
#include "engine/core/Component.h"
#include "game/enemies/PathData.h"
#include "kits/waypoints/WaypointPath.h"

#include <vector>

class GenerateEnemy : public ish::Component {
public:
    std::vector<ish::Ref<ish::SceneObject>> Target;       // the level's target set
    int TatalEnemy = 0;
    std::vector<ish::Ref<ish::SceneObject>> EnemyPrefabs; // templates
    std::vector<ish::Ref<ish::WaypointPath>> Path;
    std::vector<::PathData> PathData;
    std::vector<ish::Ref<ish::SceneObject>> EnemyInstance;

    // Makes the enemies (see above). Runs once when the generator starts; a
    // further call makes TatalEnemy more and overwrites EnemyInstance.
    void SpawnEnemy();

    void start() override;
};
