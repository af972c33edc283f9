#pragma once
// A fail zone: a trigger volume (a collider set as a trigger on the same
// object) that fails the mission when one of the player's forms (tag
// "Player") enters it. Other colliders are ignored.
#include "engine/core/Component.h"

class MissionFail : public ish::Component {
public:
    void on_trigger_enter(ish::Component& other_collider) override;
};
