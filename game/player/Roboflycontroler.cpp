/*
 * Moves its object by the cruise and climb steps each frame while the two class-wide flags are
 * set, and clears both when a mover starts.
 */
#include "game/player/Roboflycontroler.h"

#include "engine/core/Registry.h"
#include "game/player/FlyStep.h"

bool Roboflycontroler::car_trans_check = false;
bool Roboflycontroler::car_trans_up_check = false;

ISH_REGISTER_TYPE(Roboflycontroler) {}

void Roboflycontroler::start() {
    car_trans_check = false;
    car_trans_up_check = false;
}

void Roboflycontroler::update() {
    player::fly_step(transform(), car_trans_check, kCruiseStep, car_trans_up_check, kClimbStep);
}
