#pragma once
// The death trigger of an enemy shooter. When a collider tagged "PlayerHand"
// (the robot's hand) enters the enemy's trigger, "Collider:" and that tag are
// logged and EnemyHealth() runs: if the fill amount of the image on
// `HealthBar` is exactly 0, the enemy's EnemyShoot1, EnemyShoot2 and
// EnemyShoot3 (those present, in that order) die, and this component removes
// itself so that later touches do nothing.
//
// `Target` is filled by the enemy generator; nothing here reads it.
#include "engine/core/Component.h"

#include <vector>

class ShooterHealth : public ish::Component {
public:
    ish::Ref<ish::SceneObject> HealthBar;            // carries the Image whose fill is the health
    std::vector<ish::Ref<ish::SceneObject>> Target;  // the enemy's target set

    void EnemyHealth();
    void on_trigger_enter(ish::Component& other_collider) override;

private:
    bool removed_ = false;
};
