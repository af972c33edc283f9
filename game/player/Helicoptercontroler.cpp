/*
 * Applies the shared fly step to its object each frame, as the static flags direct; flight mode
 * sets them from outside, so start() resets both.
 */
#include "game/player/Helicoptercontroler.h"

#include "engine/core/Registry.h"
#include "game/player/FlyStep.h"

bool Helicoptercontroler::heli_trans_check = false;
bool Helicoptercontroler::heli_trans_up_check = false;

ISH_REGISTER_TYPE(Helicoptercontroler) {}

void Helicoptercontroler::start() {
    heli_trans_check = false;
    heli_trans_up_check = false;
}

void Helicoptercontroler::update() {
    player::fly_step(transform(), heli_trans_check, kCruiseStep, heli_trans_up_check, kClimbStep);
}
