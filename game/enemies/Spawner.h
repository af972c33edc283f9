#pragma once
// A timed spawner: while fewer than `ObjectCount` objects tagged "Enemy" are
// active in the scene (counting every such object, not only its own), it
// makes a copy of `ObjectSpawn` every `TimeSpawn` seconds of game time, the
// first once the game time reaches TimeSpawn. A copy is placed 20 units
// above the spawner, offset by whole units x and z each drawn from
// -Radiun .. Radiun - 1, with the world orientation, and scaled by a whole
// factor drawn from 5 .. 19. At most one copy a frame. A spawner with a mesh
// renderer does not show it. Whether the template carries the tag "Enemy"
// (and so counts toward the cap) is the level's choice.
#include "engine/core/Component.h"

class Spawner : public ish::Component {
public:
    ish::Ref<ish::SceneObject> ObjectSpawn;  // template; without it nothing spawns
    float timeSpawnTemp = 0.0f;              // game time of the last spawn
    float TimeSpawn = 20.0f;                 // seconds between spawns
    float ObjectCount = 0.0f;                // cap on objects tagged "Enemy"
    int Radiun = 0;                          // half-width of the placement square, world units

    // Copies made so far.
    [[nodiscard]] int spawned() const { return spawned_; }

    void start() override;
    void update() override;

private:
    int spawned_ = 0;
};
