#pragma once
// Level glue for enemy shooters: shows their hit points on their health bar.
// Every frame the fill of the ShooterHealth's `HealthBar` image becomes the
// DamageManager's HP / `MaxHP` (0..1), and the visible bar `Bar` (a mesh
// above the enemy's head) is scaled along x to match. Once the fill reaches 0
// the ShooterHealth's EnemyHealth() runs, so that an enemy whose hit points
// run out dies as a shooter does (its tag decides whether the kill counter
// takes it as well).
//
// Scene file (defaults shown): {"type": "EnemyHealthBar", "MaxHP": 60, "Bar": null}
#include "engine/core/Component.h"

#include <glm/glm.hpp>

class EnemyHealthBar : public ish::Component {
public:
    int MaxHP = 60;
    ish::Ref<ish::SceneObject> Bar;

    void start() override;
    void update() override;

private:
    glm::vec3 bar_scale_{1.0f};
    bool emptied_ = false;
};
