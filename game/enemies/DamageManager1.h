#pragma once
// A second hit-point receiver with the DamageManager's hit rules
// (HitPoints.h) that projectiles do not find: only level data calls its
// ApplyDamage. Whenever its object becomes active, HP becomes 100 and the
// death handling is armed, whatever the tag.
//
// Dead(): disarms itself, hands the object to the kill counter
// (RocketColisionChecker.show_damgaecar on the object tagged "controls"),
// then deactivates the object.
#include "game/enemies/HitPoints.h"

class DamageManager1 : public HitPoints {
public:
    void on_enable() override;
    void Dead() override;
};
