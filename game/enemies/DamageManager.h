#pragma once
// The hit points of an object that projectiles can destroy: a player form
// (tag "Player"), an enemy car ("Enemy"), a droid ("tank") or any other
// target. Hit rules: HitPoints.h.
//
// Whenever the object becomes active (also after a form switch or a
// re-spawn) its hit points are reset by its tag: "Player" 3000, "tank" and
// "Enemy" 100, any other tag keeps its value; and the death handling is armed
// again (`checkonetime`).
//
// Dead(): disarms itself; a player form is removed 1.5 s of real time later
// (the dialog stops the game clock) and the mission-failed dialog opens (GameDialogs.Dia_Failed on the object tagged
// "MainCamera"); any other object goes to the kill counter
// (RocketColisionChecker.show_damgaecar on the object tagged "controls"),
// which counts enemies and tanks and puts their wrecks in their place.
#include "game/enemies/HitPoints.h"

class DamageManager : public HitPoints {
public:
    void on_enable() override;
    void Dead() override;

private:
    ish::Routine remove_after_real_seconds(double seconds);
};
